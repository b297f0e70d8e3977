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

  // A copy of every cell (to compare with); SaveUnder puts cells back.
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

// The save-under of whatever is drawn over the screen for a while (a box, a
// pop-up window, the menu, a dialogue): the cells of a rectangle, or of the
// whole screen, saved when the guard is made and put back when it goes, on
// every way out of the scope that drew over them. Keep() leaves what was
// drawn instead. Making one may throw std::bad_alloc.
class SaveUnder {
 public:
  SaveUnder() = default;  // holds nothing
  explicit SaveUnder(Screen& screen) : SaveUnder(screen, 1, 1, ScreenCols, ScreenRows) {}
  SaveUnder(Screen& screen, int x1, int y1, int x2, int y2);
  SaveUnder(const SaveUnder&) = delete;
  SaveUnder& operator=(const SaveUnder&) = delete;
  SaveUnder(SaveUnder&& other) noexcept;
  // Puts back what this one holds, then takes the other's.
  SaveUnder& operator=(SaveUnder&& other) noexcept;
  ~SaveUnder() { Restore(); }

  // Puts the cells back now; the guard then holds nothing.
  void Restore();
  // Puts back the saved cells of one rectangle (clipped to what was saved)
  // and goes on holding them all.
  void RestorePart(int x1, int y1, int x2, int y2) const;
  // Lets go of the cells: what was drawn stays.
  void Keep();
  bool holding() const { return screen_ != nullptr; }

 private:
  Screen* screen_ = nullptr;
  CellBlock block_;
};

}  // namespace zantor::platform
