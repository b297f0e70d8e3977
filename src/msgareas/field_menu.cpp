#include "msgareas/field_menu.h"

#include <string_view>

#include "areas/area_types.h"
#include "desktop/global_change.h"

namespace zantor::msgareas {

namespace {

constexpr uint8_t Box = 0x1B, Label = desktop::LabelAttr, Letter = 0x1F, Hint = 0x0C, Black = 0x07;

struct Text {
  // The row comes first here, while Screen::Write takes the column first; the loop that draws the
  // table swaps them.
  int row, col;
  std::string_view text;
  uint8_t attr;
};

// Everything inside the box that is neither a blank on blue nor a label,
// and the line below it.
constexpr Text Texts[] = {
    {3, 51, "K", Letter},
    {3, 53, "-", Letter},
    {4, 12, "1-Change drive only 2-Drive and path  ", Letter},
    {4, 51, "L -", Letter},
    {5, 3, "A -", Letter},
    {5, 22, "Local/Netmail/Echomail       ", Box},
    {5, 51, "M -", Letter},
    {6, 3, "B -", Letter},
    {6, 22, "Private/Public               ", Box},
    {6, 51, "N -", Letter},
    {7, 3, "C -", Letter},
    {7, 22, "Real Names Only", Box},
    {8, 3, "D -", Letter},
    {8, 22, "Hudson/Jam/Squish/*.MSG      ", Box},
    {8, 51, "O -", Letter},
    {10, 3, "E -", Letter},
    {10, 26, "P", Letter},
    {10, 28, "-", Letter},
    {10, 43, "--------------------------------", Box},
    {11, 3, "F -", Letter},
    {11, 26, "Q", Letter},
    {11, 28, "-", Letter},
    {11, 43, "--------------------------------", Box},
    {12, 3, "G -", Letter},
    {12, 26, "R", Letter},
    {12, 28, "-", Letter},
    {12, 43, "--------------------------------", Box},
    {14, 3, "H -", Letter},
    {15, 3, "I -", Letter},
    {16, 45, "S", Letter},
    {16, 47, "-", Letter},
    {16, 71, "days   ", Label},
    {17, 45, "T", Letter},
    {17, 47, "-", Letter},
    {17, 71, "days   ", Label},
    {18, 45, "U", Letter},
    {18, 47, "-", Letter},
    {18, 71, "msgs   ", Label},
    {19, 3, "J -", Letter},
    {22, 20, "Select item to change A - U", Hint},
    {22, 48, " or 1 - 2", Hint},
};

// The cells in the labels' colour, from and to a column of a row: each
// label (the settings' own) and the blanks around it.
struct LabelCells {
  int row, from, to;
};
constexpr LabelCells Labels[] = {
    {3, 7, 21},   {3, 54, 65},  {4, 7, 11},   {4, 54, 65},  {5, 7, 21},   {5, 55, 65},  {6, 7, 21},
    {6, 55, 65},  {7, 7, 21},   {8, 7, 21},   {8, 54, 66},  {10, 7, 21},  {10, 31, 42}, {11, 7, 21},
    {11, 30, 42}, {12, 7, 21},  {12, 30, 42}, {14, 7, 77},  {15, 7, 21},  {16, 7, 44},  {16, 48, 64},
    {17, 7, 44},  {17, 48, 64}, {18, 7, 21},  {18, 61, 64}, {19, 7, 77},
};

}  // namespace

void DrawMessageAreaFieldMenu(platform::Screen& s) {
  s.Fill(1, 1, 80, 25, ' ', Black);
  // The double-line box, columns 1 to 78 and rows 1 to 21, on blue; column
  // 79 beside it is blue as well.
  s.Fill(1, 1, 79, 21, ' ', Box);
  s.Fill(2, 1, 77, 1, 0xCD, Box);
  s.Fill(2, 21, 77, 21, 0xCD, Box);
  s.Fill(1, 2, 1, 20, 0xBA, Box);
  s.Fill(78, 2, 78, 20, 0xBA, Box);
  s.Put(1, 1, 0xC9, Box);
  s.Put(78, 1, 0xBB, Box);
  s.Put(1, 21, 0xC8, Box);
  s.Put(78, 21, 0xBC, Box);
  for (const LabelCells& l : Labels) s.Fill(l.from, l.row, l.to, l.row, ' ', Label);
  for (const Text& t : Texts) s.Write(t.col, t.row, t.text, t.attr);
  // Both lists show the same menu: MESSAGES.PB's labels, the reply area,
  // echomail tag and QWK name included.
  desktop::DrawLabels(s, areas::Messages(), desktop::Labels::FieldMenu);
  s.cursorX = 1;
  s.cursorY = 25;
}

}  // namespace zantor::msgareas
