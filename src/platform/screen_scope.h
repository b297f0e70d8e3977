// What lies under whatever is drawn over the screen for a while (a box, a
// pop-up window, a list's window, the menu, a dialogue, the area editor):
// the one way the program puts a screen back.
#pragma once
#include <cstdint>

#include "platform/console.h"
#include "platform/screen.h"

namespace zantor::platform {

// The cells of a rectangle, or of the whole screen, saved when the scope is
// made and put back when it goes, on every way out of the code that drew
// over them; with a console, also those of its output window, cursor, text
// attribute and hardware cursor that the scope is asked to keep. Keep()
// leaves what was drawn instead. Making one may throw std::bad_alloc.
class ScreenScope {
 public:
  // What comes back besides the cells.
  enum Keeps : uint8_t {
    CellsOnly = 0,
    OutputWindow = 1 << 0,  // the console's output window
    Cursor = 1 << 1,        // the cursor, where the output window had it
    Attribute = 1 << 2,     // the console's text attribute
    CursorShown = 1 << 3,   // whether the hardware cursor shows
  };

  ScreenScope() = default;  // holds nothing
  explicit ScreenScope(Screen& screen) : ScreenScope(screen, 1, 1, ScreenCols, ScreenRows) {}
  ScreenScope(Screen& screen, int x1, int y1, int x2, int y2);
  // The cells of Cells and what Keeps names of the console's state.
  ScreenScope(Console& console, const Rect& cells, uint8_t keeps);
  ScreenScope(const ScreenScope&) = delete;
  ScreenScope& operator=(const ScreenScope&) = delete;
  ScreenScope(ScreenScope&& other) noexcept;
  // Puts back what this one holds, then takes the other's.
  ScreenScope& operator=(ScreenScope&& other) noexcept;
  ~ScreenScope() { Restore(); }

  // Puts everything back now: the cells, then the output window, the
  // cursor in it, the attribute and the cursor's visibility. The scope then
  // holds nothing.
  void Restore();
  // Puts back the saved cells of one rectangle (clipped to what was saved)
  // and goes on holding them all.
  void RestorePart(int x1, int y1, int x2, int y2) const;
  // Lets go: what was drawn stays.
  void Keep();
  bool holding() const { return screen_ != nullptr; }

 private:
  Screen* screen_ = nullptr;
  Console* console_ = nullptr;
  CellBlock block_;
  uint8_t keeps_ = CellsOnly;
  Rect window_;
  int cursorX_ = 1, cursorY_ = 1;
  uint8_t attr_ = 7;
  bool cursorShown_ = true;
};

}  // namespace zantor::platform
