/*
 * Keeps the grid of character and attribute cells in memory; nothing here reaches a terminal.
 * Writes are clipped to the grid, so callers may pass positions partly or wholly outside it.
 * SaveRect and PutBlock walk a rectangle in the same row order, which lets a block be put back
 * without a position stored for each cell.
 */
#include "platform/screen.h"

#include <algorithm>
#include <cstring>

namespace zantor::platform {

Screen::Screen() { cells_.fill(Cell{' ', 7}); }

void Screen::Put(int x, int y, uint8_t ch, uint8_t attr) {
  if (OnScreen(x, y)) cells_[Index(x, y)] = Cell{ch, attr};
}

void Screen::Write(int x, int y, std::string_view text, uint8_t attr) {
  if (y < 1 || y > ScreenRows) return;
  for (unsigned char c : text) {
    if (x > ScreenCols) break;
    // Text that starts left of column 1 loses its first characters and the rest keeps its place:
    // with x = -1 the third character lands in column 1.
    if (x >= 1) cells_[Index(x, y)] = Cell{c, attr};
    ++x;
  }
}

void Screen::Fill(int x1, int y1, int x2, int y2, uint8_t ch, uint8_t attr) {
  x1 = std::max(x1, 1);
  y1 = std::max(y1, 1);
  x2 = std::min(x2, ScreenCols);
  y2 = std::min(y2, ScreenRows);
  if (x1 > x2 || y1 > y2) return;
  const Cell blank{ch, attr};
  Cell* first = &cells_[Index(x1, y1)];
  if (x1 == 1 && x2 == ScreenCols) {
    // Whole rows are one run of cells: fill a row, then double what is done.
    const size_t total = static_cast<size_t>(y2 - y1 + 1) * ScreenCols;
    std::fill_n(first, ScreenCols, blank);
    // For three rows, 240 cells, the first pass copies 80 and the second min(160, 80) = 80; the
    // min keeps the last copy inside the rectangle.
    for (size_t done = ScreenCols; done < total; done *= 2)
      std::memcpy(first + done, first, sizeof(Cell) * std::min(done, total - done));
    return;
  }
  // One row is filled cell by cell; the others are copies of it.
  std::fill_n(first, x2 - x1 + 1, blank);
  const size_t bytes = sizeof(Cell) * static_cast<size_t>(x2 - x1 + 1);
  for (int y = y1 + 1; y <= y2; ++y) std::memcpy(&cells_[Index(x1, y)], first, bytes);
}

void Screen::CopyRow(int fromY, int toY, int x1, int x2) {
  if (fromY < 1 || fromY > ScreenRows || toY < 1 || toY > ScreenRows) return;
  x1 = std::max(x1, 1);
  x2 = std::min(x2, ScreenCols);
  if (x1 > x2) return;
  std::memmove(&cells_[Index(x1, toY)], &cells_[Index(x1, fromY)], sizeof(Cell) * static_cast<size_t>(x2 - x1 + 1));
}

CellBlock Screen::SaveRect(int x1, int y1, int x2, int y2) const {
  CellBlock b{x1, y1, x2, y2, {}};
  // Cells off the screen are saved as default blanks, so that PutBlock's running index stays in
  // step.
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) b.cells.push_back(OnScreen(x, y) ? cells_[Index(x, y)] : Cell{});
  return b;
}

void Screen::PutBlock(const CellBlock& b) {
  size_t i = 0;
  for (int y = b.y1; y <= b.y2; ++y)
    for (int x = b.x1; x <= b.x2; ++x, ++i)
      if (OnScreen(x, y)) cells_[Index(x, y)] = b.cells[i];
}

std::string Screen::RowText(int y, int x1, int x2) const {
  std::string s;
  for (int x = std::max(x1, 1); x <= std::min(x2, ScreenCols); ++x) s += static_cast<char>(At(x, y).ch);
  return s;
}

}  // namespace zantor::platform
