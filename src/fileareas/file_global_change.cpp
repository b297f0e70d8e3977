#include "fileareas/file_global_change.h"

#include <array>

#include "areas/area_types.h"
#include "records/file_area.h"
#include "ui/text.h"

namespace zantor::fileareas {

namespace {

using desktop::Change;
using desktop::ChangeRow;
using desktop::Entry;
using desktop::Question;
namespace file = records::file;

constexpr ui::PromptWindow Narrow{25, 10, 55, 14}, Drive{25, 10, 65, 14}, Wide{1, 10, 76, 14},
    YesNoWindow{25, 10, 55, 16};

ChangeRow Row(char key, ui::PromptWindow w, std::vector<Question> qs, std::string_view confirm,
              const records::Field& field, Change change, int byteIndex = 0) {
  ChangeRow r;
  r.key = key;
  r.window = w;
  r.questions = std::move(qs);
  r.confirm = confirm;
  r.field = field;
  r.change = change;
  r.byteIndex = byteIndex;
  return r;
}

// The setting of that name in FILECFG.PRO's table.
const areas::Setting& Setting(std::string_view name) { return *areas::FileAreas().Find(name); }

// The editor and length of a setting, as its table gives them.
Question Ask(std::string_view prompt, const areas::Setting& f) {
  return AsItsSettingAsks(Question{{prompt}}, f);
}
Question Capitals(std::string_view prompt, int length, bool keepLast = false) {
  return Question{{prompt}, Entry::Text, length, true, keepLast};
}
// Y and N stand for the bytes the setting stores for them.
Question YesOrNo(std::string_view prompt, const areas::Setting& f) {
  return AsItsSettingAsks(Question{{prompt, ""}, Entry::YesNo}, f);
}

constexpr std::string_view GroupConfirm = "   Update FILECFG.PRO with new Group number   ";

const std::vector<ChangeRow>& Rows() {
  static const std::vector<ChangeRow> rows = [] {
    std::vector<ChangeRow> v;
    const areas::Setting &location = Setting("fileLocation"), &list = Setting("listFile");
    v.push_back(Row('1', Drive, {Capitals(" Enter new drive for file path", 1)},
                    "   Update FILECFG.PRO with new file path  ", location.field, Change::Drive));
    v.push_back(Row('2', Drive, {Capitals(" Enter new drive for file path ", 1)},
                    "   Update FILECFG.PRO with new list path  ", list.field, Change::Drive));
    // The replacement path starts with the one entered last time.
    v.push_back(Row('3', Wide, {Capitals(" Enter path to search for", 70), Capitals(" Enter new path ", 70, true)},
                    "   Update FILECFG.PRO with new drive and path  ", list.field, Change::ReplacePart));
    v.push_back(Row('A', {}, {Question{{}, Entry::Flags}}, "", Setting("flags").field, Change::Flags));
    const areas::Setting& level = Setting("level");
    v.push_back(Row('B', Narrow, {Ask("  Enter Level ", level)}, "   Update FILECFG.PRO with new levels.  ",
                    level.field, Change::Number));
    const areas::Setting &copyLocal = Setting("cdromFlags"), &topFiles = Setting("notInTopFiles"),
                             &free = Setting("freeArea");
    v.push_back(Row('C', YesNoWindow, {YesOrNo("   Local copy YES or NO", copyLocal)},
                    "   Update FILECFG.PRO with new Cdrom Flags  ", copyLocal.field, Change::Number));
    v.push_back(Row('D', YesNoWindow, {YesOrNo("  In top files YES or NO", topFiles)},
                    "   Update FILECFG.PRO with new top files flags  ", topFiles.field, Change::Number));
    v.push_back(Row('E', YesNoWindow, {YesOrNo("  Is Area Free YES or NO", free)},
                    "   Update FILECFG.PRO with new Free Areas   ", free.field, Change::Number));
    static constexpr std::string_view GroupPrompts[4] = {"  Enter Group 1  Number  ", "  Enter Group 2  Number  ",
                                                         "  Enter Group 3  Number  ", "  Enter Group 4  Number  "};
    const areas::Setting& groups = Setting("groups");
    for (int g = 0; g < 4; ++g)
      v.push_back(Row(groups.keys[static_cast<size_t>(g)].key, Narrow, {Ask(GroupPrompts[g], groups)}, GroupConfirm,
                      groups.field, Change::ByteOf, g));
    const areas::Setting& all = Setting("allGroups");
    v.push_back(Row('J', YesNoWindow, {YesOrNo("  In All Groups YES or NO", all)},
                    "   Update FILECFG.PRO with new all groups flag  ", all.field, Change::Number));
    const areas::Setting &files = Setting("maxFiles"), &kb = Setting("maxKb");
    v.push_back(Row('K', Narrow, {Ask("  Enter MAX files per day", files)},
                    "   Update FILECFG.PRO with new MAX files per day   ", files.field, Change::Number));
    v.push_back(Row('L', Narrow, {Ask("  Enter MAX KB per day", kb)}, "   Update FILECFG.PRO with new MAX KB per day   ",
                    kb.field, Change::Number));
    return v;
  }();
  return rows;
}

// The texts of the field menu over its box, each at its column and row.
struct Piece {
  int row, column;
  std::string_view text;
  uint8_t attr;
};
constexpr uint8_t Box = 0x1B, Label = 0x1E, Choice = 0x1C, Gap = 0x1F, Hint = 0x0C;
constexpr Piece Pieces[] = {
    {4, 28, "Files Templet", Box},
    {6, 9, "File Location:", Label},  {6, 25, "1-", Box},  {6, 27, "Change drive only", Choice},
    {6, 68, "  ", Label},
    {7, 9, "Listing file :", Label},  {7, 25, "2-", Box},  {7, 27, "Change drive only", Choice},
    {7, 45, "3", Box},                {7, 46, "-Change drive and path", Choice},  {7, 68, "  ", Label},
    {9, 7, "A-", Box},   {9, 9, "Access Flags :", Label},  {9, 24, "--------------------------------", Box},
    {10, 7, "B-", Box},  {10, 9, "Access Level :", Label},
    {12, 7, "C-", Box},  {12, 9, "Copy local   :", Label}, {12, 49, " ", Gap}, {12, 50, "K-", Box},
    {12, 52, "Max files:", Label},
    {13, 7, "D-", Box},  {13, 9, "In TOPFILES  :", Label}, {13, 49, " ", Gap}, {13, 50, "L-", Box},
    {13, 52, "Max Kb   :", Label},
    {14, 7, "E-", Box},  {14, 9, "Free Area    :", Label},
    {16, 7, "F-", Box},  {16, 9, "Group #1     :", Label},
    {17, 7, "G-", Box},  {17, 9, "Group #2     :", Label},
    {18, 7, "H-", Box},  {18, 9, "Group #3     :", Label},
    {19, 7, "I-", Box},  {19, 9, "Group #4     :", Label},
    {20, 7, "J-", Box},  {20, 9, "All Groups   :", Label},
    {23, 21, "Select item to change A - L or 1 - 3", Hint},
};

}  // namespace

std::span<const ChangeRow> FileChangeRows() { return Rows(); }

const desktop::ChangeTable& FileChangeTable() {
  static const desktop::ChangeTable table{Rows(), DrawFileTemplate, NormalisePaths};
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
  put(2, 4, " \xC9" + lineRow + "\xBB ", Box);
  for (int row = 3; row <= 21; ++row) put(row, 4, " \xBA" + emptyRow + "\xBA ", Box);
  put(22, 4, " \xC8" + lineRow + "\xBC ", Box);
  for (const Piece& p : Pieces) put(p.row, p.column, p.text, p.attr);
  con.textAttr = kept;
  con.GotoXY(1, 25);
}

void NormalisePaths(uint8_t* rec) {
  records::SetText(rec, file::fileLocation,
                   ui::AddBackslash(ui::UpperCase(records::TextView(rec, file::fileLocation))));
  records::SetText(rec, file::listFile, ui::UpperCase(records::TextView(rec, file::listFile)));
}

void FileGlobalChange(desktop::AreaDesktop& desk, ui::Popups& popups, desktop::DialogueState& state) {
  desktop::GlobalChange(desk, popups, FileChangeTable(), state);
}

}  // namespace zantor::fileareas
