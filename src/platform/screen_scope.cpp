/*
 * Copies screen cells, and on request console state, at construction and writes them back at
 * Restore or destruction. A non-null screen_ marks a scope that still holds something; Restore,
 * Keep and being moved from clear it, so nothing is put back twice. The scope keeps plain
 * pointers, so the screen and console must outlive it while it holds.
 */
#include "platform/screen_scope.h"

#include <algorithm>
#include <utility>

namespace zantor::platform {

ScreenScope::ScreenScope(Screen& screen, int x1, int y1, int x2, int y2)
    : screen_(&screen), block_(screen.SaveRect(x1, y1, x2, y2)) {}

ScreenScope::ScreenScope(Console& console, const Rect& cells, uint8_t keeps)
    : screen_(&console.screen()),
      console_(&console),
      block_(console.screen().SaveRect(cells.x1, cells.y1, cells.x2, cells.y2)),
      keeps_(keeps),
      window_(console.window()),
      cursorX_(console.WhereX()),
      cursorY_(console.WhereY()),
      attr_(console.textAttr),
      cursorShown_(console.screen().cursorVisible) {}

// The members start at their defaults, so the Restore inside the assignment finds no screen and
// does nothing.
ScreenScope::ScreenScope(ScreenScope&& other) noexcept { *this = std::move(other); }

ScreenScope& ScreenScope::operator=(ScreenScope&& other) noexcept {
  if (this != &other) {
    // This scope's own cells go back before block_ is overwritten, or they would be lost.
    Restore();
    screen_ = std::exchange(other.screen_, nullptr);
    console_ = std::exchange(other.console_, nullptr);
    block_ = std::move(other.block_);
    keeps_ = other.keeps_;
    window_ = other.window_;
    cursorX_ = other.cursorX_;
    cursorY_ = other.cursorY_;
    attr_ = other.attr_;
    cursorShown_ = other.cursorShown_;
  }
  return *this;
}

void ScreenScope::Restore() {
  if (!screen_) return;
  screen_->PutBlock(block_);
  if (console_) {
    // The output window first: setting it puts the cursor at its corner.
    if (keeps_ & OutputWindow) console_->Window(window_.x1, window_.y1, window_.x2, window_.y2);
    if (keeps_ & Cursor) console_->GotoXY(cursorX_, cursorY_);
    if (keeps_ & Attribute) console_->textAttr = attr_;
    if (keeps_ & CursorShown) screen_->cursorVisible = cursorShown_;
  }
  Keep();
}

void ScreenScope::RestorePart(int x1, int y1, int x2, int y2) const {
  if (!screen_) return;
  const CellBlock& b = block_;
  const int width = b.x2 - b.x1 + 1;
  // Clipping to the block keeps the index valid: in a block 10 columns wide, two rows down and two
  // across is 2 * 10 + 2 = 22.
  for (int y = std::max(y1, b.y1); y <= std::min(y2, b.y2); ++y)
    for (int x = std::max(x1, b.x1); x <= std::min(x2, b.x2); ++x)
      if (Screen::OnScreen(x, y)) screen_->At(x, y) = b.cells[static_cast<size_t>((y - b.y1) * width + (x - b.x1))];
}

void ScreenScope::Keep() {
  screen_ = nullptr;
  console_ = nullptr;
  block_ = {};
}

}  // namespace zantor::platform
