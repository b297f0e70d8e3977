// The manual page's key lists against the key tables of the screens: each
// screen's keys are listed in its section, in the table's order, with the
// names the key help gives them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area_types.h"
#include "desktop/area_editor.h"
#include "desktop/desktop_keys.h"
#include "desktop/echo_import.h"
#include "desktop/global_change.h"
#include "menu/menu.h"
#include "msgareas/pick_lists.h"
#include "ui/flag_set.h"
#include "ui/toolkit.h"

namespace zantor::app {
namespace {

// The key list of a section (".SH THE AREA DESKTOPS") or subsection (".SS
// Keys of a box") of the manual page: the .TP labels in order up to the
// next heading, roff's "\-" read as "-" and the alternating parts of .BR
// and .IR joined.
std::vector<std::string> ManualKeyList(std::istream& in, std::string_view section) {
  std::vector<std::string> labels;
  std::string line;
  bool inSection = false, label = false;
  while (std::getline(in, line)) {
    if (line.starts_with(".SH ") || line.starts_with(".SS ")) {
      if (inSection) break;
      inSection = line.substr(4) == section;
      continue;
    }
    if (!inSection) continue;
    if (line == ".TP") {
      label = true;
      continue;
    }
    if (!label) continue;
    label = false;
    std::string text;
    bool quoted = false;
    const size_t start = line.find(' ');
    for (size_t i = start == std::string::npos ? line.size() : start + 1; i < line.size(); ++i) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else if (line[i] == ' ' && !quoted) {
        continue;
      } else if (line.compare(i, 2, "\\-") == 0) {
        text += '-';
        ++i;
      } else {
        text += line[i];
      }
    }
    labels.push_back(text);
  }
  return labels;
}

template <class Screen>
std::vector<std::string> Names(std::span<const platform::KeyRow<Screen>> rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.emplace_back(row.name);
  return names;
}

// The F7 field menu of a file: its table is made from the file's settings.
std::vector<std::string> FieldMenu(const areas::AreaFileType& type) {
  const auto rows = desktop::FieldMenuKeys(type);
  return Names(std::span<const platform::KeyRow<desktop::FieldMenuChoice>>(rows));
}

TEST(ManualPage, ListsEveryScreensKeysInItsTablesOrder) {
  const std::pair<std::string_view, std::vector<std::string>> sections[] = {
      {"THE MAIN MENU", Names(menu::MenuKeys())},
      {"THE AREA DESKTOPS", Names(desktop::DesktopKeys())},
      {"Keys of the echo list", Names(desktop::EchoImport::Keys())},
      {"THE AREA EDITOR", Names(desktop::EditorKeys())},
      {"Keys of the file areas' field menu", FieldMenu(areas::FileAreas())},
      {"Keys of the message areas' field menu", FieldMenu(areas::Messages())},
      {"Keys of the message areas' field menu", FieldMenu(areas::MsgAreas())},
      {"Keys of the flag editor", Names(ui::FlagEditorKeys())},
      {"Keys of a pick list", Names(msgareas::PickListKeys())},
      {"Keys of a box", Names(ui::MessageBox::OwnKeys())},
  };
  for (const auto& [section, want] : sections) {
    std::ifstream manual(ZANTOR_MANUAL_PAGE);
    ASSERT_TRUE(manual) << "the manual page " << ZANTOR_MANUAL_PAGE;
    EXPECT_EQ(ManualKeyList(manual, section), want) << section;
  }
}

// The reading of the labels itself: sections and subsections end at the
// next heading of either kind.
TEST(ManualPage, KeyListsAreReadFromTheLabels) {
  const std::string page =
      ".SH THE AREA DESKTOPS\n.TP\n.BR Esc \", \" Alt\\-F10\nLeave.\n.TP\n.B +\nTag.\n.SS Keys of a box\n"
      ".TP\n.IR \"A to Z\" \", \" \"1 to 6\"\nToggle.\n.TP\n.I letter\n.SH NEXT\n.TP\n.B F9\n";
  std::istringstream desktop(page), box(page);
  EXPECT_EQ(ManualKeyList(desktop, "THE AREA DESKTOPS"), (std::vector<std::string>{"Esc, Alt-F10", "+"}));
  EXPECT_EQ(ManualKeyList(box, "Keys of a box"), (std::vector<std::string>{"A to Z, 1 to 6", "letter"}));
}

}  // namespace
}  // namespace zantor::app
