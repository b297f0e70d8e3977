#include "msgareas/msg_editor.h"

#include <string>

#include "msgareas/field_menu.h"
#include "kept/text.h"

namespace zantor::msgareas {

namespace {

constexpr uint8_t Box = 0x1B;

// The menu without F7's hints on the path row: its keys 1 and 2 edit the
// whole path here.
void DrawMenu(platform::Console& con) {
  DrawMessageAreaFieldMenu(con.screen());
  con.screen().Fill(12, 4, 49, 4, ' ', Box);
}

// On the empty box row above the name, centred in the box.
void DrawTitle(platform::Screen& s, int32_t record) {
  const std::string title = record > 0 ? "Message Area " + kept::LongToStr(record) : std::string("New area");
  s.Write((78 - static_cast<int>(title.size())) / 2 + 1, 2, title, Box);
}

}  // namespace

desktop::EditorScreen MsgEditorScreen(const areas::AreaFileType& type, AkaLines& aka) {
  desktop::EditorScreen s;
  s.type = &type;
  s.drawMenu = DrawMenu;
  s.drawTitle = DrawTitle;
  s.keysRow = 22;
  s.wholeRow = 23;
  s.pick = PickFromLists(aka);
  s.readAkas = ReadAkaRecords;
  return s;
}

void EditMsgArea(desktop::AreaDesktop& desk, ui::Popups& popups, const areas::AreaFileType& type, AkaLines& aka,
                 const formats::DriveMap* drives) {
  desktop::EditorScreen screen = MsgEditorScreen(type, aka);
  screen.drives = drives;
  desktop::EditArea(desk, popups, screen);
}

}  // namespace zantor::msgareas
