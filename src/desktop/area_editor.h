// The area editor (F5): every setting of one area on its file type's field
// menu, each value in the blanks the menu leaves after its label, changed
// one at a time with the editor its global change uses. One engine for every
// area file, driven by a table per file type of where each value stands;
// the layout's settings table says how a value is shown, read back and
// edited, within which limits. The changes are held in a working copy of
// the record until the sysop writes them (F2, or Yes on leaving), through
// the desktop's one Replace.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "areas/area_types.h"
#include "desktop/area_desktop.h"
#include "platform/console.h"
#include "platform/screen.h"
#include "ui/popup.h"

namespace zantor::desktop {

// How a value stands in its blanks: from the first (Left); against the
// last (Right: a number before its unit, "60 days"); or from the second
// (OneIn), where the first follows a label's colon and the last comes
// before the next text ("Read Level   : 321 P"): a value that needs every
// blank after the first touches the next text, and only a longer one takes
// the first blank too ("Sysop Level  :32000R").
enum class Align : uint8_t { Left, Right, OneIn };

// Where one setting's value stands on the editor's screen, and the pop-up
// a text, a number or a yes-or-no answer is asked in.
struct EditorField {
  std::string_view setting;  // its name in the layout's settings table
  int element = 0;           // the groups: which one, from 0
  int row = 0, column = 0, width = 0;  // the blanks the value stands in
  Align align = Align::Left;
  int from = 0;  // the first column of the row a click takes for it (its letter or label)
  ui::PromptWindow window{0, 0, 0, 0};
  std::string_view prompt;
};

// One file type's editor.
struct EditorScreen {
  const areas::AreaFileType* settings = nullptr;
  // In screen order, the order Up and Down go; a setting the layout lacks
  // is no field, and its blanks stay blank.
  std::span<const EditorField> fields;
  // Draws the field menu over the cleared whole-screen output window,
  // without the texts of F7's path keys: here they edit the whole path,
  // which stands across the row.
  std::function<void(platform::Console&)> drawMenu;
  // Says which area the screen shows, on the menu's title row.
  std::function<void(platform::Screen&, int32_t recordNumber)> drawTitle;
  int keysRow = 0;               // what the keys do, centred on it
  std::string_view keys;
  int wholeRow = 0;              // the highlighted field's whole value
  // A choice or an address from its list, the highlight on the area's own
  // value: the code or index picked; nothing when nothing was (Esc).
  std::function<std::optional<int64_t>(ui::Popups&, const areas::Setting&, int64_t current)> pick;
  // AKA.PRO's whole records, to show an address by (none: empty).
  std::function<std::vector<uint8_t>()> readAkas;
};

// The attributes of a value: as written, changed and not yet written, and
// the highlighted field; the whole value below the box on black.
inline constexpr uint8_t ValueAttr = 0x1B, ChangedAttr = 0x1F, HighlightAttr = 0x4F, KeysAttr = 0x0C,
                         WholeAttr = 0x0B, WholeChangedAttr = 0x0F;
// What ends a value cut to its blanks.
inline constexpr uint8_t CutMarker = 0xAF;

inline constexpr std::string_view NewAreaNotice = "This is a new area: save the list with F2, then edit it";

// F5 of a desktop: the editor on the highlighted line's record. A new line
// (not saved yet) gets a box instead, and "File not found" or an empty list
// nothing. While the file is not as the desktop loaded it, its box says so
// and nothing opens. Afterwards the screen is the desktop's again, with the
// line of the record showing its name and groups as written.
void EditArea(AreaDesktop& desk, ui::Popups& popups, const EditorScreen& screen);

// A value as its blanks show it: cut to Width with the marker last, or
// padded with blanks as Align puts it.
std::string FitValue(std::string_view text, int width, Align align);

}  // namespace zantor::desktop
