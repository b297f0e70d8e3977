// The area editor (F5): every setting of one area on its file type's field
// menu, each value in the blanks the menu leaves after its label, changed
// one at a time with the editor its global change uses. One engine for every
// area file, driven by the file's description: its settings say where each
// value stands, how it is shown, read back and edited, within which limits.
// The changes are held in a working copy of the record until the sysop
// writes them (F2, or Yes on leaving), through the desktop's one Replace.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "areas/area_types.h"
#include "desktop/area_desktop.h"
#include "desktop/global_change.h"
#include "formats/drive_map.h"
#include "platform/console.h"
#include "platform/key_table.h"
#include "platform/screen.h"
#include "ui/popup.h"

namespace zantor::desktop {

using areas::Align;

// One file type's editor. Its fields are the places its settings have on
// the screen, in screen order (row by row, left to right), the order Up and
// Down go; a setting the file lacks is no field, and its blanks stay blank.
struct EditorScreen {
  const areas::AreaFileType* type = nullptr;
  // Draws the field menu over the cleared whole-screen output window,
  // without the texts of F7's path keys: here they edit the whole path,
  // which stands across the row. The labels the field menu lacks are the
  // editor's own.
  std::function<void(platform::Console&)> drawMenu;
  // Says which area the screen shows, on the menu's title row: its record
  // number, or 0 for a new area (a line not in the file yet).
  std::function<void(platform::Screen&, int32_t recordNumber)> drawTitle;
  int keysRow = 0;               // what the keys do (EditorKeyLine), centred on it
  // The highlighted field's whole value; a path's place on Linux after it,
  // or on the row below (free on every editor's screen) where it does not
  // fit beside it.
  int wholeRow = 0;
  // The host's drives, where a path's place on Linux is found; nullptr
  // where no drive map is known, and only a path's form is told.
  const formats::DriveMap* drives = nullptr;
  // A choice or an address from its list, the highlight on the area's own
  // value.
  PickHook pick;
  // AKA.PRO's whole records, to show an address by (none: empty).
  std::function<std::vector<uint8_t>()> readAkas;
};

// The attributes of a value: as written, changed and not yet written, and
// the highlighted field; the whole value below the box on black.
inline constexpr uint8_t ValueAttr = 0x1B, ChangedAttr = 0x1F, HighlightAttr = 0x4F, KeysAttr = 0x0C,
                         WholeAttr = 0x0B, WholeChangedAttr = 0x0F;
// A path's place on Linux after its whole value, and what is wrong with it
// ("missing") in red.
inline constexpr uint8_t LinuxPathAttr = 0x07, PathFaultAttr = 0x0C;
// What ends a value cut to its blanks.
inline constexpr uint8_t CutMarker = 0xAF;

// The keys of the area editor, in the order of the key help and the manual:
// a typed character that no other row has edits the field of that letter.
class AreaEditor;
using EditorKey = platform::KeyRow<AreaEditor>;
std::span<const EditorKey> EditorKeys();

// The line of the keys on the editor's screen, with the letters and digits
// of the file's settings as ranges ("A-L, 1-3"); Keep for a new area, whose
// F2 keeps the changes in the list.
std::string EditorKeyLine(const areas::AreaFileType& type, bool keep = false);

// The editor's field menu without values: the screen's menu and the labels
// only the editor shows.
void DrawEditorMenu(platform::Console& console, const EditorScreen& screen);

// F5 of a desktop: the editor on the highlighted line's record; "File not
// found" or an empty list opens nothing. A record of the file is written
// through the file's one Replace (F2, Yes on leaving); while the file is
// not as the desktop loaded it, its box says so and nothing opens. A new
// line (a copy, an imported area, a placeholder) is edited in the list:
// the title says "New area", F2 and Yes keep the changes in its line (a
// placeholder, from the record the save would give it now, becomes a line
// of its own record), and nothing is written until the desktop's F2.
// Afterwards the screen is the desktop's again, with the line showing its
// name and groups as written or kept.
void EditArea(AreaDesktop& desk, ui::Popups& popups, const EditorScreen& screen);

// A value as its blanks show it: cut to Width with the marker last, or
// padded with blanks as Align puts it.
std::string FitValue(std::string_view text, int width, Align align);

}  // namespace zantor::desktop
