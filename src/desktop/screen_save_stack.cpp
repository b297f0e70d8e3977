#include "desktop/screen_save_stack.h"

namespace zantor::desktop {

bool ScreenSaveStack::Push(platform::Console& console, int x1, int y1, int x2, int y2) {
  if (Count() >= Capacity) return false;
  entries_.push_back(Entry{console.window(), console.screen().SaveAll()});
  console.Window(x1, y1, x2, y2);
  return true;
}

void ScreenSaveStack::Pop(platform::Console& console) {
  if (entries_.empty()) return;
  const Entry& e = entries_.back();
  console.screen().RestoreAll(e.cells);
  console.Window(e.window.x1, e.window.y1, e.window.x2, e.window.y2);
  entries_.pop_back();
}

}  // namespace zantor::desktop
