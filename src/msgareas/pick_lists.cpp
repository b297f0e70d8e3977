#include "msgareas/pick_lists.h"

#include <algorithm>
#include <array>

#include "platform/errors.h"
#include "platform/files.h"
#include "records/aka.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace zantor::msgareas {

namespace {

struct ChoiceTable {
  std::string_view title;
  std::array<std::string_view, 4> entries;
};
const ChoiceTable Choices[4] = {
    {" Message Kind ", {"Local", "Netmail", "EchoMail", "Pvt EchoMail"}},
    {" Message Type ", {"Private/Public", "Private Only  ", "Public Only   ", "To All        "}},
    {" Name Option ",
     {"Real Names Only           ", "Free Alias                ", "Fixed Alias (or real name)",
      "Fixed Alias (enforced)    "}},
    {" Message Base ", {"Hudson     ", "Squish     ", "Fido *.MSG ", "JAM        "}},
};

// The window and list colours both pick lists share: black and white on
// green, the highlight yellow on brown.
void SetUpPickList(ui::ListBrowser& b, int x1, int y1, int x2, int y2, std::string_view title, int columnWidth) {
  b.SetTagging(false);
  b.SetColumnWidth(columnWidth);
  ui::BrowserLook& look = b.look();
  look.normal = 0x20;
  look.highlight = 0x6E;
  look.special = 0x1F;
  ui::Window& w = b.window();
  w.SetArea(x1, y1, x2, y2);
  w.SetFrameStyle(2);
  w.SetFixed(true);
  w.SetShadow(0, 0);
  w.SetColours(0x20, 0x20, 0x2F, 0x2E);
  w.SetTitle(std::string(title));
}

// Runs the list until Enter, Esc or Alt-F10; the highlighted position from 0.
uint16_t RunPickList(platform::Machine& machine, ui::ListBrowser& b) {
  b.Run();
  const int picked = b.HighlightedItem();
  b.window().Remove(machine.screen);
  return static_cast<uint16_t>(picked > 0 ? picked - 1 : 0);
}

}  // namespace

std::vector<std::string_view> ChoiceEntries(int list) {
  const ChoiceTable& t = Choices[list - 1];
  size_t count = list == NameOptionList && !ui::FileExists("MESSAGES.PB") ? 3 : 4;
  return {t.entries.begin(), t.entries.begin() + count};
}

uint16_t ChoiceList(platform::Machine& machine, int list) {
  ui::StringList entries;
  for (std::string_view e : ChoiceEntries(list)) entries.Append(std::string(e));
  entries.SetCurrent(1);
  ui::ListBrowser b(machine, entries);
  SetUpPickList(b, 20, 12, 55, 18, Choices[list - 1].title, 30);
  return RunPickList(machine, b);
}

std::optional<uint16_t> AkaPicker(platform::Machine& machine, AkaLines& aka) {
  platform::RecordFile file(records::AkaRecordSize);
  if (int err = file.TryOpen("AKA.PRO", platform::OpenMode::Read); err != 0) {
    if (err != platform::errc::FileNotFound) platform::RunError(err);
    ui::ShowMessage(machine, {"AKA.PRO is not in this directory,",
                              "so there is no address to pick. Nothing was changed."});
    return std::nullopt;
  }
  size_t k = 0;
  while (const uint8_t* rec = file.NextRecord()) {
    if (k == aka.lines.size()) aka.lines.emplace_back();
    aka.lines[k++] = records::FormatAka(rec);
  }
  file.Close();
  aka.lines.resize(std::max<size_t>(k, 20));

  ui::StringList lines;
  for (const std::string& l : aka.lines) lines.Append(l);
  lines.SetCurrent(1);
  ui::ListBrowser b(machine, lines);
  SetUpPickList(b, 34, 7, 55, 18, " Pick AKA ", 20);
  return RunPickList(machine, b);
}

}  // namespace zantor::msgareas
