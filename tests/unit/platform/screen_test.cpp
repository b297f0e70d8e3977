#include "platform/screen.h"

#include "platform/screen_scope.h"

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

// The cells come back on every way out of the scope, a part of them on
// request, and not at all once kept; a moved scope restores once.
TEST(ScreenScope, PutsTheScreenBackWhenItGoes) {
  Screen s;
  for (int y = 1; y <= ScreenRows; ++y) s.Fill(1, y, 80, y, static_cast<uint8_t>('a' + y), static_cast<uint8_t>(y));
  const std::vector<Cell> all = s.SaveAll();
  auto drawnOver = [&] { s.Fill(1, 1, 80, 25, '#', 0x4F); };
  try {
    const ScreenScope under(s, 5, 5, 20, 10);
    drawnOver();
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(s.At(5, 5), all[4 * 80 + 4]);
  EXPECT_EQ(s.At(20, 10), all[9 * 80 + 19]);
  EXPECT_EQ(s.At(21, 10), (Cell{'#', 0x4F}));

  s.Fill(1, 1, 80, 25, 'x', 1);
  {
    const ScreenScope whole(s);
    drawnOver();
    whole.RestorePart(1, 1, 10, 2);
    EXPECT_EQ(s.At(10, 2), (Cell{'x', 1}));
    EXPECT_EQ(s.At(11, 2), (Cell{'#', 0x4F}));
  }
  EXPECT_EQ(s.At(80, 25), (Cell{'x', 1}));

  {
    ScreenScope kept(s);
    drawnOver();
    kept.Keep();
  }
  EXPECT_EQ(s.At(1, 1), (Cell{'#', 0x4F}));

  s.Fill(1, 1, 80, 25, 'y', 2);
  {
    ScreenScope first(s, 1, 1, 1, 1);
    ScreenScope moved(std::move(first));
    s.Put(1, 1, 'z', 3);
    EXPECT_FALSE(first.holding());
  }
  EXPECT_EQ(s.At(1, 1), (Cell{'y', 2}));
}

// With a console, the scope puts back what it was asked to keep of it, and
// nothing else: the output window, the cursor where that window had it, the
// text attribute and whether the cursor shows.
TEST(ScreenScope, PutsBackWhatItKeepsOfTheConsole) {
  struct Case {
    const char* what;
    uint8_t keeps;
    Rect window;
    int cursorX, cursorY;  // absolute
    uint8_t attr;
    bool shown;
  };
  using S = ScreenScope;
  // Before: window 11,6-59,19, cursor at 9,2 of it (19,7), attribute 0x1E,
  // the cursor shown. Inside: window 1,1-80,25, cursor 40,20, 0x4F, hidden.
  const Case cases[] = {
      {"cells only", S::CellsOnly, {1, 1, 80, 25}, 40, 20, 0x4F, false},
      {"the window: its corner takes the cursor", S::OutputWindow, {11, 6, 59, 19}, 11, 6, 0x4F, false},
      {"window and cursor", S::OutputWindow | S::Cursor, {11, 6, 59, 19}, 19, 7, 0x4F, false},
      {"attribute and visibility", S::Attribute | S::CursorShown, {1, 1, 80, 25}, 40, 20, 0x1E, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s;
    Console con(s);
    s.Fill(1, 1, 80, 25, 'a', 1);
    con.Window(11, 6, 59, 19);
    con.GotoXY(9, 2);
    con.textAttr = 0x1E;
    s.cursorVisible = true;
    {
      const ScreenScope scope(con, {5, 5, 30, 8}, c.keeps);
      s.Fill(1, 1, 80, 25, '#', 2);
      con.Window(1, 1, 80, 25);
      con.GotoXY(40, 20);
      con.textAttr = 0x4F;
      s.cursorVisible = false;
    }
    EXPECT_EQ(s.At(5, 5), (Cell{'a', 1}));
    EXPECT_EQ(s.At(30, 8), (Cell{'a', 1}));
    EXPECT_EQ(s.At(31, 8), (Cell{'#', 2}));
    EXPECT_EQ(con.window(), c.window);
    EXPECT_EQ(s.cursorX, c.cursorX);
    EXPECT_EQ(s.cursorY, c.cursorY);
    EXPECT_EQ(con.textAttr, c.attr);
    EXPECT_EQ(s.cursorVisible, c.shown);
  }
}

}  // namespace
}  // namespace zantor::platform
