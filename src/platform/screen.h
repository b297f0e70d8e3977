// The 80 x 25 text screen: a buffer of cells, each a code page 437 character
// byte and an attribute byte, with the cursor. Columns and rows count from 1.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::platform {

constexpr int ScreenCols = 80;
constexpr int ScreenRows = 25;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

// A rectangle of saved cells, row by row from the top.
struct CellBlock {
  int x1 = 1, y1 = 1, x2 = 0, y2 = 0;
  std::vector<Cell> cells;
};

class Screen {
 public:
  Screen();

  static bool OnScreen(int x, int y) { return x >= 1 && x <= ScreenCols && y >= 1 && y <= ScreenRows; }

  // Cell access; At() on a cell off the screen is a programming error.
  Cell& At(int x, int y) { return cells_[Index(x, y)]; }
  const Cell& At(int x, int y) const { return cells_[Index(x, y)]; }

  // Writes that fall off the screen are clipped.
  void Put(int x, int y, uint8_t ch, uint8_t attr);
  void Write(int x, int y, std::string_view text, uint8_t attr);  // no wrapping
  void Fill(int x1, int y1, int x2, int y2, uint8_t ch, uint8_t attr);
  // Copies columns x1..x2 of row fromY into row toY.
  void CopyRow(int fromY, int toY, int x1, int x2);

  // A copy of every cell (to compare with); a ScreenScope puts cells back.
  std::vector<Cell> SaveAll() const { return {cells_.begin(), cells_.end()}; }
  CellBlock SaveRect(int x1, int y1, int x2, int y2) const;
  void PutBlock(const CellBlock& block);

  // The characters of a row (or part of it) as CP437 bytes.
  std::string RowText(int y, int x1 = 1, int x2 = ScreenCols) const;

  int cursorX = 1;
  int cursorY = 1;
  bool cursorVisible = true;

 private:
  static int Index(int x, int y) { return (y - 1) * ScreenCols + (x - 1); }
  std::array<Cell, ScreenCols * ScreenRows> cells_;
};

}  // namespace zantor::platform
