// The message-area field menu compared with its picture, cell for cell.
#include "msgareas/field_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace zantor::msgareas {
namespace {

// The menu as the sysop sees it, and the colour of each cell: c light cyan
// on blue, y yellow on blue, w white on blue, r light red on black, . light
// grey on black.
const char* const Picture[25] = {
    "╔════════════════════════════════════════════════════════════════════════════╗  ",
    "║                                                                            ║  ",
    "║     Name         :                              K - Group #1 :             ║  ",
    "║     Path 1-Change drive only 2-Drive and path   L - Group #2 :             ║  ",
    "║ A - Message Kind : Local/Netmail/Echomail       M - Group #3 :             ║  ",
    "║ B - Message Type : Private/Public               N - Group #4 :             ║  ",
    "║ C - Name Options : Real Names Only                                         ║  ",
    "║ D - Message Base : Hudson/Jam/Squish/*.MSG      O - All groups :           ║  ",
    "║                                                                            ║  ",
    "║ E - Read Level   :     P -  Read Flags: --------------------------------   ║  ",
    "║ F - Write Level  :     Q - Write Flags: --------------------------------   ║  ",
    "║ G - Sysop Level  :     R - Sysop Flags: --------------------------------   ║  ",
    "║                                                                            ║  ",
    "║ H - Origin Line  :                                                         ║  ",
    "║ I - Use AKA      :                                                         ║  ",
    "║     EchoMail Tag :                        S -      Kill after       days   ║  ",
    "║     QWK Area Name:                        T - Kill rcvd after       days   ║  ",
    "║     Reply Area   :                        U -             Max       msgs   ║  ",
    "║ J - Sysop        :                                                         ║  ",
    "║                                                                            ║  ",
    "╚════════════════════════════════════════════════════════════════════════════╝  ",
    "                   Select item to change A - U  or 1 - 2                        ",
    "                                                                                ",
    "                                                                                ",
    "                                                                                ",
};
// One letter per cell, in the same 25 rows of 80 columns as the picture. Blanks have a colour too
// and are compared: in row 14 the yellow runs on through the empty field to column 77, and column
// 79, right of the frame, is still blue. In row 22 the first of the two blanks before "or" is
// light grey and the second light red, so a change to the text must be matched here blank by
// blank.
const char* const Colours[25] = {
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc.",
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc.",
    "ccccccyyyyyyyyyyyyyyycccccccccccccccccccccccccccccwcwyyyyyyyyyyyycccccccccccccc.",
    "ccccccyyyyywwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwcwwwyyyyyyyyyyyycccccccccccccc.",
    "ccwwwcyyyyyyyyyyyyyyycccccccccccccccccccccccccccccwwwcyyyyyyyyyyycccccccccccccc.",
    "ccwwwcyyyyyyyyyyyyyyycccccccccccccccccccccccccccccwwwcyyyyyyyyyyycccccccccccccc.",
    "ccwwwcyyyyyyyyyyyyyyycccccccccccccccccccccccccccccccccccccccccccccccccccccccccc.",
    "ccwwwcyyyyyyyyyyyyyyycccccccccccccccccccccccccccccwwwyyyyyyyyyyyyyccccccccccccc.",
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc.",
    "ccwwwcyyyyyyyyyyyyyyyccccwcwccyyyyyyyyyyyyccccccccccccccccccccccccccccccccccccc.",
    "ccwwwcyyyyyyyyyyyyyyyccccwcwcyyyyyyyyyyyyyccccccccccccccccccccccccccccccccccccc.",
    "ccwwwcyyyyyyyyyyyyyyyccccwcwcyyyyyyyyyyyyyccccccccccccccccccccccccccccccccccccc.",
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc.",
    "ccwwwcyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyycc.",
    "ccwwwcyyyyyyyyyyyyyyycccccccccccccccccccccccccccccccccccccccccccccccccccccccccc.",
    "ccccccyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywcwyyyyyyyyyyyyyyyyyccccccyyyyyyycc.",
    "ccccccyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywcwyyyyyyyyyyyyyyyyyccccccyyyyyyycc.",
    "ccccccyyyyyyyyyyyyyyycccccccccccccccccccccccwcwcccccccccccccyyyyccccccyyyyyyycc.",
    "ccwwwcyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyycc.",
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc.",
    "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc.",
    "...................rrrrrrrrrrrrrrrrrrrrrrrrrrr.rrrrrrrrr........................",
    "................................................................................",
    "................................................................................",
    "................................................................................",
};

// The high digit of an attribute is the background and the low digit the foreground: 0x1B is blue
// (1) behind light cyan (B). A letter without a case of its own counts as light grey on black, so
// a new colour needs its case here before the table can use it.
uint8_t AttrOf(char c) {
  switch (c) {
    case 'c': return 0x1B;
    case 'y': return 0x1E;
    case 'w': return 0x1F;
    case 'r': return 0x0C;
    default: return 0x07;
  }
}

TEST(FieldMenu, IsThePictureCellForCell) {
  platform::Screen s;
  // No letter maps to 0x4F, so a cell the menu leaves untouched fails on its colour even where the
  // character would happen to match. This makes the test prove that the menu covers the whole
  // screen, the blank rows at the bottom included.
  s.Fill(1, 1, 80, 25, 'x', 0x4F);  // whatever was there before
  DrawMessageAreaFieldMenu(s);
  for (int y = 1; y <= 25; ++y) {
    // The frame characters take three bytes each in UTF-8, so the row is decoded first. After that
    // one element stands for one screen column and can be indexed by x.
    const std::u32string want = platform::Utf8Decode(Picture[y - 1]);
    // Both lengths are asserted before the inner loop because it indexes 80 elements of each row.
    // A row typed too short stops the test here with its number instead of being read past its
    // end.
    ASSERT_EQ(want.size(), 80u) << "picture row " << y;
    // The table holds plain pointers, so a string is built to get the length. Its letters are
    // ASCII, which makes the byte count equal to the column count without decoding.
    ASSERT_EQ(std::string(Colours[y - 1]).size(), 80u) << "colour row " << y;
    for (int x = 1; x <= 80; ++x) {
      // The screen counts columns and rows from 1 and the tables from 0, hence the minus one on
      // each table index: cell (1,1) is compared with element 0 of row 0.
      const platform::Cell& c = s.At(x, y);
      // The screen stores code page 437 bytes, so each is converted before comparing: the top left
      // corner is byte 0xC9 there and U+2554 in the picture. EXPECT lets the loop go on, so one
      // run reports all differing cells.
      EXPECT_EQ(platform::Cp437ToUnicode(c.ch), want[x - 1]) << "character at column " << x << ", row " << y;
      EXPECT_EQ(c.attr, AttrOf(Colours[y - 1][x - 1])) << "colour at column " << x << ", row " << y;
    }
  }
}

}  // namespace
}  // namespace zantor::msgareas
