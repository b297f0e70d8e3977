/*
 * Paints a fixed full-screen form from a table of positioned texts. The drawing function clears
 * the screen, lays down the blue box with its border and then writes each table entry over it, so
 * the texts must come after the fills. Nothing is read or remembered between calls: the same
 * picture appears each time, and the caller handles the keys the picture names.
 */
#include "msgareas/field_menu.h"

#include <string_view>

namespace zantor::msgareas {

namespace {

// Text-mode attributes with the background in the high digit and the foreground in the low one:
// 0x1E is colour 14 on 1, and the two that start with 0 are on black.
constexpr uint8_t Box = 0x1B, Label = 0x1E, Letter = 0x1F, Hint = 0x0C, Black = 0x07;

struct Text {
  // The row comes first here, while Screen::Write takes the column first; the loop that draws the
  // table swaps them.
  int row, col;
  std::string_view text;
  uint8_t attr;
};

// Everything inside the box that is not a blank on blue, and the line below it.
constexpr Text Texts[] = {
    {3, 7, "Name         : ", Label},
    {3, 51, "K", Letter},
    {3, 53, "-", Letter},
    {3, 54, " Group #1 : ", Label},
    {4, 7, "Path ", Label},
    {4, 12, "1-Change drive only 2-Drive and path  ", Letter},
    {4, 51, "L -", Letter},
    {4, 54, " Group #2 : ", Label},
    {5, 3, "A -", Letter},
    {5, 7, "Message Kind : ", Label},
    {5, 22, "Local/Netmail/Echomail       ", Box},
    {5, 51, "M -", Letter},
    {5, 55, "Group #3 : ", Label},
    {6, 3, "B -", Letter},
    {6, 7, "Message Type : ", Label},
    {6, 22, "Private/Public               ", Box},
    {6, 51, "N -", Letter},
    {6, 55, "Group #4 : ", Label},
    {7, 3, "C -", Letter},
    {7, 7, "Name Options : ", Label},
    {7, 22, "Real Names Only", Box},
    {8, 3, "D -", Letter},
    {8, 7, "Message Base : ", Label},
    {8, 22, "Hudson/Jam/Squish/*.MSG      ", Box},
    {8, 51, "O -", Letter},
    {8, 54, " All groups :", Label},
    {10, 3, "E -", Letter},
    {10, 7, "Read Level   : ", Label},
    {10, 26, "P", Letter},
    {10, 28, "-", Letter},
    {10, 31, "Read Flags: ", Label},
    {10, 43, "--------------------------------", Box},
    {11, 3, "F -", Letter},
    {11, 7, "Write Level  : ", Label},
    {11, 26, "Q", Letter},
    {11, 28, "-", Letter},
    {11, 30, "Write Flags: ", Label},
    {11, 43, "--------------------------------", Box},
    {12, 3, "G -", Letter},
    {12, 7, "Sysop Level  : ", Label},
    {12, 26, "R", Letter},
    {12, 28, "-", Letter},
    {12, 30, "Sysop Flags: ", Label},
    {12, 43, "--------------------------------", Box},
    {14, 3, "H -", Letter},
    {14, 7, "Origin Line  :                                                         ", Label},
    {15, 3, "I -", Letter},
    {15, 7, "Use AKA      : ", Label},
    {16, 7, "EchoMail Tag :                        ", Label},
    {16, 45, "S", Letter},
    {16, 47, "-", Letter},
    {16, 48, "      Kill after ", Label},
    {16, 71, "days   ", Label},
    {17, 7, "QWK Area Name:                        ", Label},
    {17, 45, "T", Letter},
    {17, 47, "-", Letter},
    {17, 48, " Kill rcvd after ", Label},
    {17, 71, "days   ", Label},
    {18, 7, "Reply Area   : ", Label},
    {18, 45, "U", Letter},
    {18, 47, "-", Letter},
    {18, 61, "Max ", Label},
    {18, 71, "msgs   ", Label},
    {19, 3, "J -", Letter},
    {19, 7, "Sysop        :                                                         ", Label},
    {22, 20, "Select item to change A - U", Hint},
    {22, 48, " or 1 - 2", Hint},
};

}  // namespace

// Positions count from 1 and assume a screen of 80 columns and 25 rows.
void DrawMessageAreaFieldMenu(platform::Screen& s) {
  s.Fill(1, 1, 80, 25, ' ', Black);
  // The double-line box, columns 1 to 78 and rows 1 to 21, on blue; column
  // 79 beside it is blue as well.
  s.Fill(1, 1, 79, 21, ' ', Box);
  // The sides stop one cell short of each corner, and the four Put calls below fill the corners
  // in.
  s.Fill(2, 1, 77, 1, 0xCD, Box);
  s.Fill(2, 21, 77, 21, 0xCD, Box);
  s.Fill(1, 2, 1, 20, 0xBA, Box);
  s.Fill(78, 2, 78, 20, 0xBA, Box);
  s.Put(1, 1, 0xC9, Box);
  s.Put(78, 1, 0xBB, Box);
  s.Put(1, 21, 0xC8, Box);
  s.Put(78, 21, 0xBC, Box);
  // Write does not wrap at the box, so each text has to end before the border in column 78: "days
  // " at column 71 takes seven cells and ends at 77.
  for (const Text& t : Texts) s.Write(t.col, t.row, t.text, t.attr);
  // Parks the cursor in the bottom row, below the box and the hint line.
  s.cursorX = 1;
  s.cursorY = 25;
}

}  // namespace zantor::msgareas
