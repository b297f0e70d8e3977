#include "fileareas/file_editor.h"

#include <string>

#include "fileareas/file_global_change.h"
#include "areas/area_types.h"
#include "records/file_area.h"
#include "ui/text.h"

namespace zantor::fileareas {

namespace {

using desktop::Align;
using desktop::EditorField;

constexpr ui::PromptWindow Narrow{25, 10, 55, 14}, Wide{1, 10, 76, 14}, YesNoWindow{25, 10, 55, 16};

// The values on the templet: the left column one blank after the labels'
// colons (where the flags' dashes are), the right column one blank after
// "Max files:"; the paths, like the name, across the rest of their rows,
// where F7's hints for its keys 1 to 3 stand on its templet. The prompts
// are the global change's where it has one.
constexpr EditorField Fields[] = {
    {"name", 0, 5, 24, 46, Align::Left, 9, Wide, " Enter area name"},
    {"fileLocation", 0, 6, 24, 46, Align::Left, 9, Wide, " Enter file location"},
    {"listFile", 0, 7, 24, 46, Align::Left, 9, Wide, " Enter listing file"},
    {"flags", 0, 9, 24, 32, Align::Left, 7, {0, 0, 0, 0}, {}},
    {"level", 0, 10, 24, 25, Align::Left, 7, Narrow, "  Enter Level "},
    {"cdromFlags", 0, 12, 24, 25, Align::Left, 7, YesNoWindow, "   Local copy YES or NO"},
    {"maxFiles", 0, 12, 63, 7, Align::Left, 50, Narrow, "  Enter MAX files per day"},
    {"notInTopFiles", 0, 13, 24, 25, Align::Left, 7, YesNoWindow, "  In top files YES or NO"},
    {"maxKb", 0, 13, 63, 7, Align::Left, 50, Narrow, "  Enter MAX KB per day"},
    {"freeArea", 0, 14, 24, 25, Align::Left, 7, YesNoWindow, "  Is Area Free YES or NO"},
    {"groups", 0, 16, 24, 25, Align::Left, 7, Narrow, "  Enter Group 1  Number  "},
    {"groups", 1, 17, 24, 25, Align::Left, 7, Narrow, "  Enter Group 2  Number  "},
    {"groups", 2, 18, 24, 25, Align::Left, 7, Narrow, "  Enter Group 3  Number  "},
    {"groups", 3, 19, 24, 25, Align::Left, 7, Narrow, "  Enter Group 4  Number  "},
    {"allGroups", 0, 20, 24, 25, Align::Left, 7, YesNoWindow, "  In All Groups YES or NO"},
};

constexpr uint8_t Box = 0x1B, Label = 0x1E;

// The templet without F7's hints on the path rows (its keys 1 to 3 edit
// the whole paths here), and the name's label on the empty box row above
// them.
void DrawMenu(platform::Console& con) {
  DrawFileTemplate(con);
  con.screen().Fill(24, 6, 69, 7, ' ', Box);
  con.screen().Write(9, 5, areas::FileAreas().Find("name")->label(), Label);
}

void DrawTitle(platform::Screen& s, int32_t record) { s.Write(41, 4, " - Area " + ui::LongToStr(record), Box); }

}  // namespace

const desktop::EditorScreen& FileEditorScreen() {
  static const desktop::EditorScreen screen = [] {
    desktop::EditorScreen s;
    s.settings = &areas::FileAreas();
    s.fields = Fields;
    s.drawMenu = DrawMenu;
    s.drawTitle = DrawTitle;
    s.keysRow = 23;
    s.keys = "Up, Down, Enter: any field  A-L, 1-3: at once  F2: write  ?: keys  Esc: leave";
    s.wholeRow = 24;
    return s;
  }();
  return screen;
}

void EditFileArea(desktop::AreaDesktop& desk, ui::Popups& popups) {
  desktop::EditArea(desk, popups, FileEditorScreen());
}

}  // namespace zantor::fileareas
