// Whole-screen copies around a global-change dialogue: a push keeps the
// screen and the output window, a pop puts both back, so the desktop is on
// the screen again, exactly as it was, when the dialogue ends.
#pragma once
#include <vector>

#include "platform/console.h"
#include "platform/screen.h"

namespace zantor::desktop {

class ScreenSaveStack {
 public:
  // A dialogue pushes one entry; ten are room enough for any nesting.
  static constexpr int Capacity = 10;

  // Saves the output window's corners and the whole screen, then makes
  // (x1, y1)-(x2, y2) the output window. A push beyond the capacity is a
  // programming error and is refused (false).
  bool Push(platform::Console& console, int x1, int y1, int x2, int y2);
  // Puts the newest saved screen and output window back and releases the
  // entry; nothing when the stack is empty.
  void Pop(platform::Console& console);
  int Count() const { return static_cast<int>(entries_.size()); }

  // One push for the length of a scope: popped again on every way out
  // (nothing is popped when the push was refused).
  class Pushed {
   public:
    Pushed(ScreenSaveStack& stack, platform::Console& console, int x1, int y1, int x2, int y2)
        : stack_(stack), console_(console), pushed_(stack.Push(console, x1, y1, x2, y2)) {}
    Pushed(const Pushed&) = delete;
    Pushed& operator=(const Pushed&) = delete;
    ~Pushed() {
      if (pushed_) stack_.Pop(console_);
    }

   private:
    ScreenSaveStack& stack_;
    platform::Console& console_;
    bool pushed_;
  };

 private:
  struct Entry {
    platform::Rect window;
    platform::SaveUnder cells;
  };
  std::vector<Entry> entries_;
};

}  // namespace zantor::desktop
