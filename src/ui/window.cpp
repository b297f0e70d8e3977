// Whole-screen fill, centred writes, frames and framed windows.
#include <algorithm>

#include "ui/toolkit.h"

namespace zantor::ui {

namespace {

// Corners top-left, top-right, bottom-left, bottom-right, then the
// horizontal and the vertical line.
struct FrameChars {
  uint8_t tl, tr, bl, br, h, v;
};
constexpr FrameChars SingleFrame{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameChars DoubleFrame{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr FrameChars BlankFrame{' ', ' ', ' ', ' ', ' ', ' '};

const FrameChars& FrameOf(int style) {
  switch (style) {
    case 1: return SingleFrame;
    case 2: return DoubleFrame;
    // Any other style still writes blanks in the border colour, so whatever lay on those cells is
    // overwritten.
    default: return BlankFrame;
  }
}

}  // namespace

void FillScreen(Screen& screen, uint8_t ch, uint8_t attr) {
  screen.Fill(1, 1, platform::ScreenCols, platform::ScreenRows, ch, attr);
}

void WriteCentred(Screen& screen, int row, uint8_t attr, std::string_view text) {
  const int len = static_cast<int>(text.size());
  // Columns count from 1, hence the + 1. On 80 columns a text of 11 starts at 69 / 2 + 1 = 35, the
  // odd spare column falling to its right.
  screen.Write((platform::ScreenCols - len) / 2 + 1, row, text, attr);
}

void DrawFrame(Screen& screen, int x1, int y1, int x2, int y2, int style, uint8_t attr) {
  const FrameChars& f = FrameOf(style);
  for (int x = x1 + 1; x < x2; ++x) {
    screen.Put(x, y1, f.h, attr);
    screen.Put(x, y2, f.h, attr);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    screen.Put(x1, y, f.v, attr);
    screen.Put(x2, y, f.v, attr);
  }
  screen.Put(x1, y1, f.tl, attr);
  screen.Put(x2, y1, f.tr, attr);
  screen.Put(x1, y2, f.bl, attr);
  screen.Put(x2, y2, f.br, attr);
}

// A zero keeps the colour already set, so attribute 0 cannot be chosen here.
void Window::SetColours(uint8_t border, uint8_t body, uint8_t title, uint8_t icons) {
  if (border) border_ = border;
  if (body) body_ = body;
  if (title) titleAttr_ = title;
  if (icons) icons_ = icons;
}

void Window::Draw(Screen& screen) {
  if (!shown_) {
    // Saved on the first Draw only: a redraw would save the window's own cells, and Remove would
    // then put those back.
    under_ = platform::ScreenScope(screen, x1_, y1_, x2_, y2_);
    shown_ = true;
  }
  screen.Fill(x1_ + 1, y1_ + 1, x2_ - 1, y2_ - 1, ' ', body_);
  DrawFrameOnly(screen);
}

// Leaves the inside alone, so the border can be redrawn without losing the contents.
void Window::DrawFrameOnly(Screen& screen) {
  DrawFrame(screen, x1_, y1_, x2_, y2_, style_, border_);
  if (title_.empty()) return;
  const int width = x2_ - x1_ + 1;
  const int room = std::max(0, width - 2);
  const std::string_view title = std::string_view(title_).substr(0, static_cast<size_t>(room));
  const int len = static_cast<int>(title.size());
  // Written after the frame, as it replaces part of the top line. With x1_ 10, x2_ 29 and a title
  // of 5, it starts at 10 + 15 / 2 = 17.
  screen.Write(std::max(x1_ + 1, x1_ + (width - len) / 2), y1_, title, titleAttr_);
}

void Window::Remove() {
  if (!shown_) return;
  under_.Restore();
  // Lets the next Draw save the screen afresh.
  shown_ = false;
}

}  // namespace zantor::ui
