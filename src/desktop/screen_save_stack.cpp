/*
 * Pushes and pops copies of the screen together with the output window, newest first out.
 */
#include "desktop/screen_save_stack.h"

namespace zantor::desktop {

bool ScreenSaveStack::Push(platform::Console& console, int x1, int y1, int x2, int y2) {
  if (Count() >= Capacity) return false;
  // The old window is read here, before the next line replaces it.
  entries_.push_back(Entry{console.window(), platform::SaveUnder(console.screen())});
  console.Window(x1, y1, x2, y2);
  return true;
}

void ScreenSaveStack::Pop(platform::Console& console) {
  if (entries_.empty()) return;
  Entry& e = entries_.back();
  e.cells.Restore();
  console.Window(e.window.x1, e.window.y1, e.window.x2, e.window.y2);
  entries_.pop_back();
}

}  // namespace zantor::desktop
