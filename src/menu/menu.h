// The pull-down menu: a framed bar of main items near the top of the screen,
// each of which may open a framed drop-down of sub-items, and its combined
// keyboard and mouse reader, which the flag-set editor shares. The menu writes straight into the machine's screen cells.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/events.h"
#include "platform/key_table.h"
#include "platform/machine.h"

namespace zantor::menu {

// The settings of the menu, read on every call. The colours are those of a
// colour display; an attribute is fore + 16 * back.
struct MenuSettings {
  int BarLeft = 1;          // left column of the bar frame
  int BarTop = 1;           // top row of the bar frame
  int BorderStyle = 1;      // 0 no frame (spaces), 1 single line, 2 double line
  int ItemGap = 2;          // columns between main items on the bar
  uint8_t NormalFore = 7;   // item text
  uint8_t NormalBack = 0;   // item text, frames and fills
  uint8_t HotFore = 15;     // the hot letter of an item that is not highlighted
  uint8_t SelectedFore = 14;
  uint8_t SelectedBack = 4;     // the highlighted main item
  uint8_t SubSelectedBack = 4;  // the highlighted sub-item
  uint8_t FrameFore = 4;        // frames and the bar and drop-down fill
  uint8_t SubMarkLeft = 16;     // written before the highlighted sub-item
  uint8_t SubMarkRight = 17;    // written after it
  bool EscAllowed = true;         // Esc may end the menu with main 0
  bool RestoreScreen = true;      // put the screen found at entry back on return
  bool EscLeavesDropDown = true;  // off: Esc first closes an open drop-down
};

// The whole menu as a list of texts (at most 30 characters each): "\Name" is
// a main item, any other non-empty text a sub-item of the main item above it,
// "\\" ends the list; empty entries are skipped.
using MenuDefinition = std::array<std::string, 60>;

// The item to start on, and on return the pick: main 0 means Esc (or the
// right mouse button); a main item without sub-items returns sub 0.
struct MenuPick {
  uint8_t main = 0, sub = 0;
  bool operator==(const MenuPick&) const = default;
};

// What the reader keeps between calls. The terminal reports where the pointer
// is instead of parking it, so movement is measured from a reference cell
// that follows the pointer each time a movement is given. The flag-set
// editor reads with it through the KeyReader it is.
struct MenuKeyReader : platform::KeyReader {
  static constexpr int RowStep = 1;       // more rows than this give PointerUp/PointerDown
  static constexpr int ColumnStep = 4;    // more columns than this give PointerLeft/PointerRight
  static constexpr int ButtonPauseMs = 200;  // a press of the same button this soon after is dropped

  bool pointerKnown = false;  // no pointer report yet: the first one only sets the reference
  int refX = 0, refY = 0;
  // The cell of the last button press that gave a code, so that a caller of
  // MouseSelect or MouseCancel can see where it happened.
  bool clickKnown = false;
  int clickX = 0, clickY = 0;
  // The last button press and when it came (on the machine's clock): a press
  // of the same button less than ButtonPauseMs later is taken for the second
  // press of a double click and dropped. The headless clock moves only when
  // the program sleeps, so a script of two clicks must move it in between.
  std::optional<platform::MouseAction> lastButton;
  uint64_t lastButtonMs = 0;

  // Waits for a key or mouse action that has a code of the menu's rules
  // (kept/key_codes.h), and returns it.
  platform::Key ReadKey(platform::Machine& machine) override;
};

// The menu's state owned by the application: the settings and the reader.
struct MenuState {
  MenuSettings settings;
  MenuKeyReader reader;
};

// The key of a mouse event, or nothing: the buttons and the wheel, and the
// pointer moved more than a step from the reference. Updates the reader's
// pointer and button memory; nowMs is the machine's clock.
std::optional<platform::Key> MenuMouseKey(MenuKeyReader& reader, const platform::MouseEvent& mouse, uint64_t nowMs);

// The menu's keys, in the order of the manual.
class Menu;
std::span<const platform::KeyRow<Menu>> MenuKeys();

// Runs the menu over whatever is on the screen and returns with the pick in
// pick. A bad definition ends the program with exit code 12.
void PullDownMenu(platform::Machine& machine, MenuState& state, const MenuDefinition& definition, MenuPick& pick);

}  // namespace zantor::menu
