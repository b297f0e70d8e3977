/*
 * Supplies what the general global change needs for file areas: the drawing of the field menu and
 * the tidying of a record's paths. FileChangeTable hands both functions to the desktop code, and
 * FileGlobalChange starts the dialogue with that table. The area editor draws the same template as
 * its background.
 */
#include "fileareas/file_global_change.h"

#include "areas/area_types.h"
#include "records/file_area.h"
#include "kept/text.h"

namespace zantor::fileareas {

namespace {

namespace file = records::file;

// The texts of the field menu over its box, each at its column and row;
// the labels are the settings' own.
struct Piece {
  // Row comes before column here, the reverse of GotoXY, which put accounts for.
  int row, column;
  std::string_view text;
  uint8_t attr;
};
constexpr uint8_t Box = 0x1B, Label = desktop::LabelAttr, Choice = 0x1C, Gap = 0x1F, Hint = 0x0C;
// The area editor blanks columns 24 to 69 of rows 6 and 7 after drawing, so path hints moved
// outside that block would show there too.
constexpr Piece Pieces[] = {
    {4, 28, "Files Templet", Box},
    {6, 25, "1-", Box},   {6, 27, "Change drive only", Choice},  {6, 68, "  ", Label},
    {7, 25, "2-", Box},   {7, 27, "Change drive only", Choice},  {7, 45, "3", Box},
    {7, 46, "-Change drive and path", Choice},                   {7, 68, "  ", Label},
    {9, 7, "A-", Box},    {9, 24, "--------------------------------", Box},
    {10, 7, "B-", Box},
    {12, 7, "C-", Box},   {12, 49, " ", Gap},  {12, 50, "K-", Box},
    {13, 7, "D-", Box},   {13, 49, " ", Gap},  {13, 50, "L-", Box},
    {14, 7, "E-", Box},
    {16, 7, "F-", Box},   {17, 7, "G-", Box},  {18, 7, "H-", Box},  {19, 7, "I-", Box},
    {20, 7, "J-", Box},
    {23, 21, "Select item to change A - L or 1 - 3", Hint},
};

}  // namespace

const desktop::ChangeTable& FileChangeTable() {
  static const desktop::ChangeTable table{&areas::FileAreas(), DrawFileTemplate, NormalisePaths, true, {}};
  return table;
}

void DrawFileTemplate(platform::Console& con) {
  const uint8_t kept = con.textAttr;
  auto put = [&](int row, int column, std::string_view text, uint8_t attr) {
    con.GotoXY(column, row);
    con.textAttr = attr;
    con.Write(text);
  };
  // The box: columns 4 to 71 of rows 2 to 22, a double line from 5 to 70.
  const std::string lineRow(64, '\xCD'), emptyRow(64, ' ');
  // The text starts with a blank at column 4, so the corner falls on 5, the 64 line characters on
  // 6 to 69 and the other corner on 70.
  put(2, 4, " \xC9" + lineRow + "\xBB ", Box);
  for (int row = 3; row <= 21; ++row) put(row, 4, " \xBA" + emptyRow + "\xBA ", Box);
  put(22, 4, " \xC8" + lineRow + "\xBC ", Box);
  // The pieces and labels come after the box, whose blank rows would otherwise overwrite them.
  for (const Piece& p : Pieces) put(p.row, p.column, p.text, p.attr);
  desktop::DrawLabels(con.screen(), areas::FileAreas(), desktop::Labels::FieldMenu);
  con.textAttr = kept;
  con.GotoXY(1, 25);
}

void NormalisePaths(uint8_t* rec) {
  records::SetText(rec, file::fileLocation,
                   kept::AddBackslash(kept::UpperCase(records::TextView(rec, file::fileLocation))));
  // The list file is put in upper case like the location, but gets no AddBackslash.
  records::SetText(rec, file::listFile, kept::UpperCase(records::TextView(rec, file::listFile)));
}

void FileGlobalChange(desktop::AreaDesktop& desk, ui::Popups& popups, desktop::DialogueState& state) {
  desktop::GlobalChange(desk, popups, FileChangeTable(), state);
}

}  // namespace zantor::fileareas
