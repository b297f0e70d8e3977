/*
 * Draws known cells on a Screen and reads them back to pin down which cells filling, saving and
 * restoring touch. Coordinates start at 1, column before row, and both corners belong to the
 * rectangle. SaveAll gives a flat list row by row, so cell (x, y) sits at (y - 1) * 80 + (x - 1).
 * The restoring tests look at cells on the rectangle's edge and just outside it.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

namespace zantor::platform {
namespace {

TEST(Screen, FillCoversExactlyItsRectangleAndClipsAtTheEdges) {
  struct Case {
    int x1, y1, x2, y2;
  };
  // The last two rows are the edge cases: columns -3 to 90 of rows 24 to 40 must paint just the 80
  // columns of rows 24 and 25, and a right edge left of the left edge paints nothing.
  const Case cases[] = {{1, 1, 80, 25}, {1, 3, 80, 7}, {5, 2, 9, 4}, {-3, 24, 90, 40}, {10, 10, 9, 12}};
  for (const Case& c : cases) {
    Screen s;
    s.Fill(c.x1, c.y1, c.x2, c.y2, 'x', 0x1E);
    for (int y = 1; y <= ScreenRows; ++y)
      for (int x = 1; x <= ScreenCols; ++x) {
        bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
        ASSERT_EQ(s.At(x, y), inside ? (Cell{'x', 0x1E}) : (Cell{' ', 7}))
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2 << " at " << x << "," << y;
      }
  }
}

TEST(Screen, SavedRectanglesComeBackExactly) {
  Screen s;
  for (int y = 1; y <= ScreenRows; ++y) s.Fill(1, y, 80, y, static_cast<uint8_t>('a' + y), static_cast<uint8_t>(y));
  const std::vector<Cell> all = s.SaveAll();
  CellBlock block = s.SaveRect(70, 20, 82, 26);  // partly off the screen
  s.Fill(1, 1, 80, 25, ' ', 0);
  s.PutBlock(block);
  EXPECT_EQ(s.At(70, 20), all[19 * 80 + 69]);
  EXPECT_EQ(s.At(80, 25), all[24 * 80 + 79]);
  EXPECT_EQ(s.At(69, 20), (Cell{' ', 0}));
}

// The save-under comes back on every way out of its scope, a part of it on
// request, and not at all once kept; a moved guard restores once.
TEST(SaveUnder, PutsTheScreenBackWhenItGoes) {
  Screen s;
  for (int y = 1; y <= ScreenRows; ++y) s.Fill(1, y, 80, y, static_cast<uint8_t>('a' + y), static_cast<uint8_t>(y));
  const std::vector<Cell> all = s.SaveAll();
  auto drawnOver = [&] { s.Fill(1, 1, 80, 25, '#', 0x4F); };
  try {
    const SaveUnder under(s, 5, 5, 20, 10);
    drawnOver();
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(s.At(5, 5), all[4 * 80 + 4]);
  EXPECT_EQ(s.At(20, 10), all[9 * 80 + 19]);
  EXPECT_EQ(s.At(21, 10), (Cell{'#', 0x4F}));

  s.Fill(1, 1, 80, 25, 'x', 1);
  {
    const SaveUnder whole(s);
    drawnOver();
    whole.RestorePart(1, 1, 10, 2);
    EXPECT_EQ(s.At(10, 2), (Cell{'x', 1}));
    EXPECT_EQ(s.At(11, 2), (Cell{'#', 0x4F}));
  }
  EXPECT_EQ(s.At(80, 25), (Cell{'x', 1}));

  {
    SaveUnder kept(s);
    drawnOver();
    kept.Keep();
  }
  EXPECT_EQ(s.At(1, 1), (Cell{'#', 0x4F}));

  s.Fill(1, 1, 80, 25, 'y', 2);
  {
    SaveUnder first(s, 1, 1, 1, 1);
    SaveUnder moved(std::move(first));
    s.Put(1, 1, 'z', 3);
    // Both guards would put back the same 'y', so the cell alone could not show a second restore;
    // holding() does.
    EXPECT_FALSE(first.holding());
  }
  EXPECT_EQ(s.At(1, 1), (Cell{'y', 2}));
}

}  // namespace
}  // namespace zantor::platform
