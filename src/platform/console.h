// The ordinary text output: an output window on the screen, a current text
// attribute, and writing at the cursor with wrapping at the window's right
// edge and scrolling at its bottom, as the DOS text run-time did.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/screen.h"

namespace zantor::platform {

struct Rect {
  int x1 = 1, y1 = 1, x2 = ScreenCols, y2 = ScreenRows;
  bool operator==(const Rect&) const = default;
};

class Console {
 public:
  explicit Console(Screen& screen) : screen_(screen) {}

  // Sets the output window (absolute, 1-based, inclusive) and puts the cursor
  // at its top-left cell. Corners outside the screen or crossed are ignored.
  void Window(int x1, int y1, int x2, int y2);
  const Rect& window() const { return window_; }

  // Characters: 7 rings the bell, 8 moves one cell left within the window,
  // 10 goes down a row, 13 goes to the window's left edge; any other byte is
  // written at the cursor in the text attribute.
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  void WriteChar(uint8_t ch);

  void ClrScr();  // the window in spaces of the text attribute, cursor to 1,1
  void ClrEol();  // from the cursor to the window's right edge
  // Relative to the window; a position outside it is ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return screen_.cursorX - window_.x1 + 1; }
  int WhereY() const { return screen_.cursorY - window_.y1 + 1; }

  uint8_t textAttr = 7;
  void TextColor(int fore) { textAttr = static_cast<uint8_t>((textAttr & 0x70) | (fore & 0x8F)); }
  void TextBackground(int back) { textAttr = static_cast<uint8_t>((textAttr & 0x8F) | ((back & 7) << 4)); }

  std::function<void()> bell;  // called for character 7

  Screen& screen() { return screen_; }

 private:
  void LineFeed();
  Screen& screen_;
  Rect window_;
};

}  // namespace zantor::platform
