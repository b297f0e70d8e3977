/*
 * Writes text into a window of the screen the way a terminal does, wrapping at the right edge and
 * scrolling at the bottom. The cursor is the Screen's own and absolute, so code that writes to the
 * screen directly can move it between calls; GotoXY turns window positions into absolute ones.
 * Write sends short runs straight into the cells and leaves control characters and the edges to
 * WriteChar.
 */
#include "platform/console.h"

namespace zantor::platform {

void Console::Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > ScreenCols || y2 > ScreenRows || x1 > x2 || y1 > y2) return;
  window_ = Rect{x1, y1, x2, y2};
  screen_.cursorX = x1;
  screen_.cursorY = y1;
}

// Keeps the column; going to the left edge is left to character 13 or the wrap.
void Console::LineFeed() {
  if (screen_.cursorY < window_.y2) {
    ++screen_.cursorY;
    return;
  }
  // From the top down, so that each row is copied before it is overwritten: in rows 5 to 8, 6 goes
  // to 5, 7 to 6, 8 to 7, and then 8 is blanked.
  for (int y = window_.y1; y < window_.y2; ++y) screen_.CopyRow(y + 1, y, window_.x1, window_.x2);
  screen_.Fill(window_.x1, window_.y2, window_.x2, window_.y2, ' ', textAttr);
}

void Console::WriteChar(uint8_t ch) {
  // The cursor may have been left outside the window by direct screen writes.
  if (screen_.cursorX < window_.x1 || screen_.cursorX > window_.x2) screen_.cursorX = window_.x1;
  if (screen_.cursorY < window_.y1 || screen_.cursorY > window_.y2) screen_.cursorY = window_.y1;
  switch (ch) {
    case 7:
      if (bell) bell();
      return;
    case 8:
      if (screen_.cursorX > window_.x1) --screen_.cursorX;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      screen_.cursorX = window_.x1;
      return;
    default:
      screen_.Put(screen_.cursorX, screen_.cursorY, ch, textAttr);
      // The wrap comes at once, not with the next character, so filling the bottom right cell
      // scrolls the window.
      if (++screen_.cursorX > window_.x2) {
        screen_.cursorX = window_.x1;
        LineFeed();
      }
  }
}

void Console::Write(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = text[i];
    // The last column counts as special too, which leaves the wrap to WriteChar and makes room at
    // least 1 below. With the right edge at 80 and the cursor at 78, a run fills 78 and 79 and
    // WriteChar writes 80.
    if (c == 7 || c == 8 || c == 10 || c == 13 || screen_.cursorX < window_.x1 || screen_.cursorX >= window_.x2 ||
        screen_.cursorY < window_.y1 || screen_.cursorY > window_.y2) {
      WriteChar(c);
      ++i;
      continue;
    }
    // A run of ordinary characters that ends before the window's right edge
    // goes straight into the row.
    size_t room = static_cast<size_t>(window_.x2 - screen_.cursorX);
    size_t n = 0;
    while (n < room && i + n < text.size()) {
      unsigned char d = text[i + n];
      if (d == 7 || d == 8 || d == 10 || d == 13) break;
      screen_.At(screen_.cursorX + static_cast<int>(n), screen_.cursorY) = Cell{d, textAttr};
      ++n;
    }
    screen_.cursorX += static_cast<int>(n);
    i += n;
  }
}

void Console::WriteLn(std::string_view text) {
  Write(text);
  // Text that ends exactly at the right edge has wrapped already, so this leaves an empty row
  // after it.
  WriteChar(13);
  WriteChar(10);
}

void Console::ClrScr() {
  screen_.Fill(window_.x1, window_.y1, window_.x2, window_.y2, ' ', textAttr);
  screen_.cursorX = window_.x1;
  screen_.cursorY = window_.y1;
}

void Console::ClrEol() {
  screen_.Fill(screen_.cursorX, screen_.cursorY, window_.x2, screen_.cursorY, ' ', textAttr);
}

void Console::GotoXY(int x, int y) {
  int ax = window_.x1 + x - 1, ay = window_.y1 + y - 1;
  if (x < 1 || y < 1 || ax > window_.x2 || ay > window_.y2) return;
  screen_.cursorX = ax;
  screen_.cursorY = ay;
}

}  // namespace zantor::platform
