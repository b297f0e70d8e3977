/*
 * Writes text through a Console and reads the Screen it was built on, to pin down wrapping,
 * scrolling, clearing and the bounds of a window. The table cases set a window, then a start
 * position inside it, write one string and compare the cursor and chosen rows. Window takes
 * absolute screen corners, while cursor positions count from 1 at the window's top left.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

namespace zantor::platform {
namespace {

struct ConsoleCase {
  const char* what;
  Rect window;
  int startX, startY;  // relative cursor before writing
  std::string text;
  int endX, endY;  // relative cursor after writing
  // Rows (absolute) and the text expected there from the window's left edge.
  std::vector<std::pair<int, std::string>> rows;
};

class ConsoleRules : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleRules, WritesWrapsAndScrollsInsideTheWindow) {
  const ConsoleCase& c = GetParam();
  Screen screen;
  // Dots tell the cells the console left alone from the blanks that a scroll brings in.
  screen.Fill(1, 1, 80, 25, '.', 0x07);
  Console con(screen);
  con.Window(c.window.x1, c.window.y1, c.window.x2, c.window.y2);
  con.textAttr = 0x1E;
  con.GotoXY(c.startX, c.startY);
  con.Write(c.text);
  EXPECT_EQ(con.WhereX(), c.endX) << c.what;
  EXPECT_EQ(con.WhereY(), c.endY) << c.what;
  for (auto& [row, want] : c.rows)
    EXPECT_EQ(screen.RowText(row, c.window.x1, c.window.x1 + static_cast<int>(want.size()) - 1), want)
        << c.what << " row " << row;
}

// In the scrolling case a window of 5 columns and 3 rows takes 17 characters: the wrap after the
// fifteenth scrolls 11111 away, and 44 lands on absolute row 7 with the cursor at 3,3.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleRules,
    ::testing::Values(
        ConsoleCase{"plain text advances", {1, 1, 80, 25}, 1, 1, "AB", 3, 1, {{1, "AB.."}}},
        ConsoleCase{"writing the last column wraps at once", {1, 1, 80, 25}, 79, 1, "XY", 1, 2, {}},
        ConsoleCase{"wrap inside a narrow window", {10, 5, 14, 8}, 1, 1, "ABCDEFG", 3, 2, {{5, "ABCDE"}, {6, "FG..."}}},
        ConsoleCase{"CR LF goes to the window's left edge", {10, 5, 14, 8}, 3, 1, "A\r\nB", 2, 2, {{5, "..A.."}, {6, "B...."}}},
        ConsoleCase{"line feed at the bottom scrolls the window only",
                    {10, 5, 14, 7}, 1, 1, "11111222223333344",
                    3, 3, {{4, "....."}, {5, "22222"}, {6, "33333"}, {7, "44   "}, {8, "....."}}},
        ConsoleCase{"backspace stops at the left edge", {10, 5, 14, 8}, 2, 1, "\b\bZ", 2, 1, {{5, "Z...."}}},
        ConsoleCase{"the bell writes nothing", {1, 1, 80, 25}, 1, 1, "\aQ", 2, 1, {{1, "Q."}}}));

TEST(Console, ClearedCellsTakeTheTextAttribute) {
  Screen screen;
  Console con(screen);
  con.Window(3, 3, 6, 4);
  con.textAttr = 0x4F;
  con.ClrScr();
  EXPECT_EQ(screen.At(3, 3), (Cell{' ', 0x4F}));
  EXPECT_EQ(screen.At(6, 4), (Cell{' ', 0x4F}));
  EXPECT_EQ(screen.At(7, 4), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.At(2, 3), (Cell{' ', 0x07}));
  EXPECT_EQ(con.WhereX(), 1);
  EXPECT_EQ(con.WhereY(), 1);
  // A scrolled-in bottom row is blank in the attribute current at the scroll.
  con.textAttr = 0x21;
  // Row 2 is the window's last, so the line end of WriteLn scrolls: ab moves up to absolute row 3.
  con.GotoXY(1, 2);
  con.WriteLn("ab");
  EXPECT_EQ(screen.At(3, 4), (Cell{' ', 0x21}));
  EXPECT_EQ(screen.At(3, 3), (Cell{'a', 0x21}));
}

TEST(Console, NestedWindowsAndPositionsOutsideThemAreIgnored) {
  Screen screen;
  Console con(screen);
  con.Window(20, 10, 40, 12);
  con.Window(0, 1, 10, 10);  // off the screen: ignored
  EXPECT_EQ(con.window(), (Rect{20, 10, 40, 12}));
  con.GotoXY(22, 1);  // beyond the window's width: ignored
  EXPECT_EQ(con.WhereX(), 1);
  con.GotoXY(21, 3);
  // Column 20 + 21 - 1 and row 10 + 3 - 1: the window's last cell is still a valid position.
  EXPECT_EQ(screen.cursorX, 40);
  EXPECT_EQ(screen.cursorY, 12);
  con.Window(25, 11, 30, 11);  // an inner window, one row
  // The 6 fills the last of six columns and scrolls the row away, which leaves the 7 alone.
  con.Write("1234567");
  EXPECT_EQ(screen.RowText(11, 25, 30), "7     ");  // wrapped and scrolled within its one row
}

}  // namespace
}  // namespace zantor::platform
