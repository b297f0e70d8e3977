#include "fileareas/file_editor.h"

#include <string>

#include "areas/area_types.h"
#include "fileareas/file_global_change.h"
#include "kept/text.h"

namespace zantor::fileareas {

namespace {

constexpr uint8_t Box = 0x1B;

// The templet without F7's hints on the path rows: its keys 1 to 3 edit
// the whole paths here, which stand across those rows.
void DrawMenu(platform::Console& con) {
  DrawFileTemplate(con);
  con.screen().Fill(24, 6, 69, 7, ' ', Box);
}

void DrawTitle(platform::Screen& s, int32_t record) {
  s.Write(41, 4, record > 0 ? " - Area " + kept::LongToStr(record) : std::string(" - New area"), Box);
}

}  // namespace

const desktop::EditorScreen& FileEditorScreen() {
  static const desktop::EditorScreen screen = [] {
    desktop::EditorScreen s;
    s.type = &areas::FileAreas();
    s.drawMenu = DrawMenu;
    s.drawTitle = DrawTitle;
    s.keysRow = 23;
    s.wholeRow = 24;
    return s;
  }();
  return screen;
}

void EditFileArea(desktop::AreaDesktop& desk, ui::Popups& popups, const formats::DriveMap* drives) {
  desktop::EditorScreen screen = FileEditorScreen();
  screen.drives = drives;
  desktop::EditArea(desk, popups, screen);
}

}  // namespace zantor::fileareas
