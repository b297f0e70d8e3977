#include "desktop/area_desktop.h"

#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "desktop/reorder.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "ui/text.h"

namespace zantor::desktop {

namespace {

using ui::bkey::Del;
using ui::bkey::Esc;
using ui::bkey::F10;
using ui::bkey::F11;
using ui::bkey::F12;
using ui::bkey::F2;
using ui::bkey::F4;
using ui::bkey::F7;
using ui::bkey::F8;
using ui::bkey::Ins;

constexpr const char* KeyHelpTop = "F1 - UNTAG | F4 - SORT | INS - INSERT | DEL - DELETE | F8 - PACK";
constexpr const char* KeyHelpBottom = " F10 - SWAP | F11 - BLOCK MOVE SORT OFF | F12 - BLOCK MOVE SORT ON ";

// Right-aligned digits of a number in a field, keeping the last digits when
// it is wider; the same as PadLeft(LongToStr(v), width).
void PutNumber(char* at, int width, int32_t v) {
  char digits[16];
  int n = 0;
  bool neg = v < 0;
  uint32_t u = neg ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  do {
    digits[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (neg) digits[n++] = '-';
  for (int i = 0; i < width; ++i) at[width - 1 - i] = i < n ? digits[i] : ' ';
}

// The name of the backup when none exists yet: the area file's own name
// with the extension QZB, in the letter case of that name.
std::string NewBackupName(const AreaFileProfile& p) {
  std::string actual = platform::ResolveName(p.replaceName);
  auto dot = actual.find_last_of('.');
  std::string stem = dot == std::string::npos ? actual : actual.substr(0, dot);
  bool lower = !stem.empty() && std::islower(static_cast<unsigned char>(stem.back()));
  return stem + (lower ? ".qzb" : ".QZB");
}

// The temporary file of a save, removed unless it took the area file's place.
struct TempFile {
  std::string path;
  bool committed = false;
  ~TempFile() {
    if (!committed && !path.empty()) platform::RemoveQuietly(path);
  }
};

}  // namespace

std::string BuildAreaLine(std::string_view name, const uint8_t groups[4], int32_t recordNumber,
                          std::string_view suffix) {
  // 33 + 1 + 3 + 3 + (4 + 3) * 3 + 6 = 67 columns, laid out on a template.
  static constexpr char Template[] = "                                  G1-    G2-    G3-    G4-         ";
  static_assert(sizeof Template - 1 == 67);
  // The three columns of each group number, worked out once.
  static const auto GroupText = [] {
    std::array<std::array<char, 3>, 256> t{};
    for (int v = 0; v < 256; ++v) PutNumber(t[v].data(), 3, v);
    return t;
  }();
  char p[67];
  std::memcpy(p, Template, 67);
  std::string_view shown = name.empty() ? PlaceholderLine : name;
  std::memcpy(p, shown.data(), std::min<size_t>(shown.size(), 33));
  // Only the name can hold lower-case letters: a to z become A to Z, eight
  // bytes at a time (columns 34 to 40 hold no letters a to z).
  for (int i = 0; i < 40; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    constexpr uint64_t Ones = 0x0101010101010101ull, High = 0x8080808080808080ull;
    const uint64_t low7 = x & ~High;
    const uint64_t atLeastA = low7 + (0x80 - 'a') * Ones;  // top bit set from 'a' up
    const uint64_t aboveZ = low7 + (0x7F - 'z') * Ones;    // top bit set above 'z'
    const uint64_t lower = atLeastA & ~aboveZ & ~x & High;
    x ^= lower >> 2;  // 0x80 >> 2 is the case bit 0x20
    std::memcpy(p + i, &x, 8);
  }
  for (int g = 0; g < 4; ++g) std::memcpy(p + 37 + 7 * g, GroupText[groups[g]].data(), 3);
  PutNumber(p + 61, 6, recordNumber);
  std::string line;
  line.reserve(67 + suffix.size());  // one allocation for the whole line
  line.append(p, 67).append(suffix);
  return line;
}

AreaDesktop::AreaDesktop(platform::Machine& machine, const AreaFileProfile& profile, std::span<uint8_t> working,
                         std::string statusNotice)
    : machine_(machine),
      profile_(profile),
      working_(working),
      statusNotice_(std::move(statusNotice)),
      browser_(machine, lines_) {}

AreaDesktop::LoadResult AreaDesktop::Load() {
  lines_.Clear();
  loadFailed_ = false;
  platform::RecordFile file(profile_.recordSize);
  if (file.TryOpen(profile_.loadName, platform::OpenMode::Read) != 0) {
    lines_.Append(std::string(FileNotFoundLine));
    loadFailed_ = true;
    return LoadResult::NotFound;
  }
  if (uint32_t n = file.Count(); n > static_cast<uint32_t>(MaxRecordNumber)) {
    file.Close();
    tooMany_ = n;
    loadFailed_ = true;
    return LoadResult::TooLarge;
  }
  lines_.lines().reserve(file.Count());
  const records::Field& nameField = profile_.nameField;
  while (const uint8_t* rec = file.NextRecord()) {
    if (profile_.loadIntoWorkingRecord) std::memcpy(working_.data(), rec, profile_.recordSize);
    int32_t number = lines_.Count() + 1;
    const std::string suffix = profile_.lineSuffix ? profile_.lineSuffix(number) : std::string();
    lines_.Append(BuildAreaLine(records::TextView(rec, nameField), rec + profile_.groupsOffset, number, suffix), 0,
                  number);
  }
  file.Close();
  lines_.SetCurrent(lines_.Empty() ? 0 : 1);
  return LoadResult::Loaded;
}

void AreaDesktop::DrawKeyRows() {
  platform::Screen& scr = machine_.screen;
  ui::WriteCentred(scr, 1, 3, KeyHelpTop);
  ui::WriteCentred(scr, 24, 7, KeyHelpBottom);
  ui::WriteCentred(scr, 25, 6, statusNotice_);
}

void AreaDesktop::DrawChrome() {
  DrawKeyRows();
  browser_.window().DrawFrameOnly(machine_.screen);
}

void AreaDesktop::Run() {
  platform::Screen& scr = machine_.screen;
  ui::FillScreen(scr, ' ', 2);
  if (Load() == LoadResult::TooLarge) {
    ui::ShowMessage(machine_, {profile_.fileLabel + " holds " + ui::LongToStr(static_cast<int32_t>(tooMany_)) +
                                   " areas;",
                               "the desktop can show at most 999999. Nothing was changed."});
    machine_.console.ClrScr();
    return;
  }
  browser_.AssignList(lines_);
  browser_.SetHook([this](ui::BrowserKey& k) { return Hook(k); });
  ui::BrowserLook& look = browser_.look();
  look.endKey1 = ui::bkey::AltF10;
  look.endKey2 = ui::bkey::Esc;
  look.toggleKey = ui::bkey::Space;
  look.tagAllKey = ui::bkey::AltT;
  look.untagAllKey = ui::bkey::F1;
  browser_.SetColumnWidth(78);
  ui::Window& w = browser_.window();
  w.SetShadow(0, 0);
  w.SetFixed(true);
  w.SetColours(8, 0, 2, 14);
  w.SetTitle(profile_.title);
  w.SetArea(1, 2, 78, 23);
  w.SetFrameStyle(1);
  browser_.SetTagging(true);
  DrawKeyRows();

  browser_.Run();

  lines_.Clear();
  machine_.console.ClrScr();
  scr.cursorVisible = true;
}

ui::HookResult AreaDesktop::Hook(ui::BrowserKey& key) {
  using ui::HookResult;
  HookResult result = HookResult::None;
  if (key == F10 && SwapWithReference(lines_)) result = HookResult::Refresh;
  if (key == Del) {
    Delete();
    result = HookResult::Refresh;
  }
  if (key == Ins && Insert()) result = HookResult::Refresh;
  if (key == F11 && BlockMove(lines_, false)) result = HookResult::Refresh;
  if (key == F12 && BlockMove(lines_, true)) result = HookResult::Refresh;
  if (key == F8) {
    PackLines(lines_);
    browser_.AssignList(lines_);
    result = HookResult::Refresh;
  }
  if (key == F7) {
    if (profile_.globalChange) {
      profile_.globalChange(*this);
      DrawChrome();
    }
    result = HookResult::Refresh;
  }
  if (key == F4) {
    SortLines(lines_);
    browser_.AssignList(lines_);
    result = HookResult::Refresh;
  }
  if (key == F2) {
    Save();
    result = HookResult::Refresh;
  }
  if (key == Esc) {
    browser_.window().Remove(machine_.screen);
    lines_.Clear();
    browser_.AssignList(lines_);
  }
  return result;
}

void AreaDesktop::Delete() {
  lines_.RemoveWhere(0, true);
  browser_.AssignList(lines_);
}

bool AreaDesktop::Insert() {
  // Each tagged line gets a placeholder directly below it, a tagged first
  // line one above it; the highlight goes to the row of the last tagged line.
  bool any = false;
  for (const auto& l : lines_.lines()) any = any || (l.status & 1);
  if (!any) return false;
  std::vector<ui::StringList::Line> out;
  out.reserve(lines_.lines().size() * 2);
  int lastRow = 0;
  for (auto& l : lines_.lines()) {
    if (!(l.status & 1)) {
      out.push_back(std::move(l));
      continue;
    }
    l.status &= static_cast<uint8_t>(~1);
    if (out.empty()) {
      lastRow = 1;
      out.push_back({std::string(PlaceholderLine), 0, 0});
      out.push_back(std::move(l));
    } else {
      lastRow = static_cast<int>(out.size()) + 1;
      out.push_back(std::move(l));
      out.push_back({std::string(PlaceholderLine), 0, 0});
    }
  }
  lines_.lines() = std::move(out);
  lines_.SetCurrentAfterRebuild(lastRow);
  browser_.AssignList(lines_);
  browser_.SetHighlightRow(lastRow);
  return true;
}

bool AreaDesktop::Save() {
  const std::string& label = profile_.fileLabel;
  if (!ui::FileExists(profile_.existsName)) {
    ui::ShowMessage(machine_, {label + (loadFailed_ ? " is not" : " is no longer") + " in this directory.",
                               "Nothing was saved."});
    DrawChrome();
    return false;
  }
  if (loadFailed_) {
    ui::ShowMessage(machine_, {label + " could not be read when the desktop opened,",
                               "so there is nothing to save. The file was left as it is."});
    DrawChrome();
    return false;
  }

  // The backup first: a failure here ends the program before anything else.
  std::string backup = platform::FindName(profile_.backupName).value_or(NewBackupName(profile_));
  ui::CopyFile(profile_.copySource, backup);

  // The new records go to a temporary file beside the area file, which takes
  // its place only when every record is written and on the disk.
  platform::RecordFile in(profile_.recordSize), out(profile_.recordSize);
  in.Open(profile_.backupReadName, platform::OpenMode::Read);
  TempFile temp;
  out.CreateTempNear(profile_.replaceName);
  temp.path = out.path();

  platform::Console& con = machine_.console;
  uint8_t* rec = working_.data();
  const records::Field& nameField = profile_.nameField;
  const int n = lines_.Count();
  for (int i = 1; i <= n; ++i) {
    const ui::StringList::Line& line = lines_.lines()[i - 1];
    const int32_t index = line.data - 1;
    if (line.text != PlaceholderLine)
      in.Read(static_cast<uint32_t>(index), rec);
    else
      rec[nameField.offset] = 0;
    con.WriteLn("Reading in " + records::GetText(rec, nameField));
    if (profile_.beforeWrite) profile_.beforeWrite(rec, i);
    out.Write(static_cast<uint32_t>(i - 1), rec);
    con.ClrScr();
    con.GotoXY(1, 5);
    con.WriteLn(profile_.progressTitle);
    con.WriteLn("In case of failure a backup with a extension of QZB has been made");
    con.WriteLn("Scaning for Record #" + ui::LongToStr(index));
    con.WriteLn("Reading in " + records::GetText(rec, nameField));
    machine_.Tick();
  }
  in.Close();
  out.Sync();
  out.Close();
  platform::ReplaceFile(temp.path, profile_.replaceName);
  temp.committed = true;

  Load();
  browser_.AssignList(lines_);
  DrawChrome();
  return true;
}

}  // namespace zantor::desktop
