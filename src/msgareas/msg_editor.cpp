#include "msgareas/msg_editor.h"

#include <string>

#include "msgareas/field_menu.h"
#include "ui/text.h"

namespace zantor::msgareas {

namespace {

using desktop::Align;
using desktop::EditorField;

constexpr ui::PromptWindow Wide{1, 10, 76, 14}, Level{10, 10, 65, 14}, Sysop{10, 10, 55, 14},
    Group1{25, 10, 55, 14}, Group{25, 10, 60, 14}, YesNoWindow{25, 10, 55, 16}, Days{25, 10, 65, 14},
    Limit{25, 10, 65, 14};

// The values on the menu: the left column from column 22, where the menu's
// own texts of the choices stand, to a blank before the right column's
// letters; the groups one blank after their colons; the levels one blank
// after theirs, in the five blanks before the flags' letters, and the days
// and the message limit right-aligned in those before "days" and "msgs";
// the path after its label, across the row where F7's hints for its keys
// 1 and 2 stand on its menu. The prompts are the global change's where it
// has one.
constexpr EditorField Fields[] = {
    {"name", 0, 3, 22, 28, Align::Left, 7, Wide, " Enter area name"},
    {"groups", 0, 3, 66, 12, Align::Left, 51, Group1, "  Enter Group 1  Number  "},
    {"path", 0, 4, 12, 38, Align::Left, 7, Wide, " Enter area path"},
    {"groups", 1, 4, 66, 12, Align::Left, 51, Group, "  Enter Group 2  Number  "},
    {"msgKind", 0, 5, 22, 28, Align::Left, 3, {0, 0, 0, 0}, {}},
    {"groups", 2, 5, 66, 12, Align::Left, 51, Group, "  Enter Group 3  Number  "},
    {"msgType", 0, 6, 22, 28, Align::Left, 3, {0, 0, 0, 0}, {}},
    {"groups", 3, 6, 66, 12, Align::Left, 51, Group, "  Enter Group 4  Number  "},
    {"nameOption", 0, 7, 22, 28, Align::Left, 3, {0, 0, 0, 0}, {}},
    {"msgBase", 0, 8, 22, 28, Align::Left, 3, {0, 0, 0, 0}, {}},
    {"allGroups", 0, 8, 68, 10, Align::Left, 51, YesNoWindow, "  In All Groups YES or NO"},
    {"readLevel", 0, 10, 21, 5, Align::OneIn, 3, Level, " Enter level needed to read messages in this area"},
    {"readFlags", 0, 10, 43, 32, Align::Left, 26, {0, 0, 0, 0}, {}},
    {"writeLevel", 0, 11, 21, 5, Align::OneIn, 3, Level, " Enter level needed to write messages in this area"},
    {"writeFlags", 0, 11, 43, 32, Align::Left, 26, {0, 0, 0, 0}, {}},
    {"sysopLevel", 0, 12, 21, 5, Align::OneIn, 3, Level, " Enter level needed for sysop access in this area"},
    {"sysopFlags", 0, 12, 43, 32, Align::Left, 26, {0, 0, 0, 0}, {}},
    {"originLine", 0, 14, 22, 56, Align::Left, 3, Wide, " Enter new Origin line "},
    {"akaIndex", 0, 15, 22, 56, Align::Left, 3, {0, 0, 0, 0}, {}},
    {"echoTag", 0, 16, 22, 22, Align::Left, 7, Wide, " Enter EchoMail tag"},
    {"killUnreadDays", 0, 16, 65, 5, Align::Right, 45, Days, "  Enter Max days to keep unread MAIL "},
    {"qwkName", 0, 17, 22, 22, Align::Left, 7, Sysop, " Enter QWK area name"},
    {"killRcvdDays", 0, 17, 65, 5, Align::Right, 45, Days, "  Enter MAX days to keep received mail"},
    {"replyBoard", 0, 18, 22, 22, Align::Left, 7, Limit, "  Enter reply area number"},
    {"maxMsgs", 0, 18, 65, 5, Align::Right, 45, Limit, "  Enter MAX messages for this area"},
    {"sysopName", 0, 19, 22, 56, Align::Left, 3, Sysop, "  Enter Sysop name  "},
};

constexpr uint8_t Box = 0x1B;

// The menu without F7's hints on the path row: its keys 1 and 2 edit the
// whole path here.
void DrawMenu(platform::Console& con) {
  DrawMessageAreaFieldMenu(con.screen());
  con.screen().Fill(12, 4, 49, 4, ' ', Box);
}

// On the empty box row above the name, centred in the box.
void DrawTitle(platform::Screen& s, int32_t record) {
  const std::string title = "Message Area " + ui::LongToStr(record);
  s.Write((78 - static_cast<int>(title.size())) / 2 + 1, 2, title, Box);
}

}  // namespace

std::span<const EditorField> MsgEditorFields() { return Fields; }

desktop::EditorScreen MsgEditorScreen(const areas::AreaFileType& type, AkaLines& aka) {
  desktop::EditorScreen s;
  s.settings = &type;
  s.fields = Fields;
  s.drawMenu = DrawMenu;
  s.drawTitle = DrawTitle;
  s.keysRow = 22;
  s.keys = "Up, Down, Enter: any field  A-U, 1-2: at once  F2: write  ?: keys  Esc: leave";
  s.wholeRow = 23;
  s.pick = [&aka](ui::Popups& p, const areas::Setting& setting, int64_t current) -> std::optional<int64_t> {
    const PickFrom from{static_cast<int>(current), true};
    if (setting.editor == areas::Editor::AkaPicker) {
      const std::optional<uint16_t> picked = AkaPicker(p.machine, aka, from);
      if (!picked) return std::nullopt;
      return *picked;
    }
    const std::optional<uint16_t> picked = ChoiceList(p.machine, setting.list, from);
    if (!picked) return std::nullopt;
    return *picked;
  };
  s.readAkas = ReadAkaRecords;
  return s;
}

void EditMsgArea(desktop::AreaDesktop& desk, ui::Popups& popups, const areas::AreaFileType& type,
                 AkaLines& aka) {
  desktop::EditArea(desk, popups, MsgEditorScreen(type, aka));
}

}  // namespace zantor::msgareas
