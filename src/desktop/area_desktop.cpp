#include "desktop/area_desktop.h"

#include <sys/stat.h>

#include <array>
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "desktop/desktop_keys.h"
#include "desktop/held_file_box.h"
#include "desktop/reorder.h"
#include "platform/errors.h"
#include "storage/read.h"
#include "ui/text.h"

namespace zantor::desktop {

AreaFileProfile ProfileOf(const areas::AreaFileType& type) {
  AreaFileProfile p;
  p.fileName = type.fileName;
  p.recordSize = type.recordSize;
  if (type.maxAreas) p.maxAreas = type.maxAreas;
  p.nameField = type.name;
  p.groupsOffset = type.groups.offset;
  if (const std::optional<records::Field> areaNumber = type.areaNumber)
    // Every save numbers the areas 1, 2, 3, ... in list order.
    p.beforeWrite = [number = *areaNumber](uint8_t* rec, int32_t position) {
      records::SetU16(rec, number, static_cast<uint16_t>(position));
    };
  return p;
}

namespace {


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

// The box for a link that is not followed.
std::vector<std::string> NotFollowedLines(const std::string& refusal) {
  std::vector<std::string> lines = ui::WrapWords(refusal + ".", WriteErrorWidth);
  lines.push_back("Nothing was read or written.");
  return lines;
}

// The box for a name that several entries match.
std::vector<std::string> AmbiguousLines(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size(); ++i)
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  const bool two = names.size() == 2;
  return {list + (two ? " are both" : " are all") + " in this directory;",
          std::string(two ? "one of them" : "all but one of them") + " must be removed before the desktop can open."};
}

}  // namespace

void FormatAreaLine(char* p, std::string_view name, const uint8_t groups[4], int32_t recordNumber) {
  // 33 + 1 + 3 + 3 + (4 + 3) * 3 + 6 = 67 columns, laid out on a template.
  static constexpr char Template[] = "                                  G1-    G2-    G3-    G4-         ";
  static_assert(sizeof Template - 1 == AreaLineWidth);
  // The three columns of each group number, worked out once.
  static const auto GroupText = [] {
    std::array<std::array<char, 3>, 256> t{};
    for (int v = 0; v < 256; ++v) PutNumber(t[v].data(), 3, v);
    return t;
  }();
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
}

std::string BuildAreaLine(std::string_view name, const uint8_t groups[4], int32_t recordNumber,
                          std::string_view suffix) {
  char p[AreaLineWidth];
  FormatAreaLine(p, name, groups, recordNumber);
  std::string line;
  line.reserve(AreaLineWidth + suffix.size());  // one allocation for the whole line
  line.append(p, AreaLineWidth).append(suffix);
  return line;
}

AreaDesktop::AreaDesktop(platform::Machine& machine, const AreaFileProfile& profile, std::span<uint8_t> working,
                         std::string statusNotice)
    : machine_(machine),
      profile_(profile),
      ownPopups_(machine, ownPopupState_, ownReader_),
      popups_(profile.popups ? *profile.popups : ownPopups_),
      working_(working),
      statusNotice_(std::move(statusNotice)),
      browser_(machine, lines_) {}

AreaDesktop::LoadResult AreaDesktop::Load() {
  ++loads_;
  loadFailed_ = true;
  names_.Clear();
  history_.Clear();
  if (file_.state != storage::AreaFileState::Found) file_ = storage::ResolveAreaFile(profile_.fileName);
  auto empty = [this](LoadResult r) {
    lines_.Clear();
    return r;
  };
  auto notFound = [this](LoadResult r) {
    lines_.Clear();
    lines_.Append(std::string(FileNotFoundLine));
    return r;
  };
  if (file_.state == storage::AreaFileState::Ambiguous) return empty(LoadResult::Ambiguous);
  if (file_.state == storage::AreaFileState::NotFollowed) return empty(LoadResult::NotFollowed);
  if (file_.state == storage::AreaFileState::Missing) return notFound(LoadResult::NotFound);
  if (file_.state == storage::AreaFileState::NotRegular) return notFound(LoadResult::NotRegular);

  const size_t size = profile_.recordSize;
  if (auto now = storage::CurrentStamp(file_); now && now->size / size > static_cast<uint64_t>(MaxRecordNumber)) {
    tooMany_ = static_cast<uint32_t>(std::min<uint64_t>(now->size / size, UINT32_MAX));
    return empty(LoadResult::TooLarge);
  }
  // Whole records, block by block; the bytes after the last whole record
  // end the program when the file is read to its end.
  storage::FileStamp stamp;
  size_t count = 0, rest = 0;
  auto take = [&](std::span<const uint8_t> block) {
    if (count == 0) {
      lines_.lines().reserve(static_cast<size_t>(stamp.size / size));
      names_.Reserve(static_cast<size_t>(stamp.size / size));
    }
    rest = block.size() % size;
    TakeRecords(block.first(block.size() - rest), count);
  };
  if (auto e = storage::ReadFileInBlocks(file_.path, size, stamp, take)) {
    // A file that cannot be opened is not found; one that fails while it is
    // read ends the program.
    if (e->step == storage::FileStep::Read) platform::RunFileError(platform::errc::DiskReadError, e->Text());
    return notFound(LoadResult::NotFound);
  }
  if (rest)
    platform::RunFileError(platform::errc::DiskReadError,
                           file_.path + ": " + ui::LongToStr(static_cast<int32_t>(rest)) +
                           " bytes after the last whole record of " + ui::LongToStr(static_cast<int32_t>(size)) +
                           " bytes");
  lines_.lines().resize(count);
  file_.stamp = stamp;
  loadFailed_ = false;
  lines_.SetCurrentAfterRebuild(1);
  return LoadResult::Loaded;
}

void AreaDesktop::TakeRecords(std::span<const uint8_t> records, size_t& count) {
  // The lines of a reload take the place of those there were, in their
  // storage: a list of many areas is rebuilt without a new allocation per
  // line.
  const size_t size = profile_.recordSize;
  const records::Field& nameField = profile_.nameField;
  std::vector<ui::StringList::Line>& lines = lines_.lines();
  char text[AreaLineWidth];
  for (size_t at = 0; at + size <= records.size(); at += size, ++count) {
    const uint8_t* rec = records.data() + at;
    const auto number = static_cast<int32_t>(count + 1);
    const std::string_view name = records::TextView(rec, nameField);
    FormatAreaLine(text, name, rec + profile_.groupsOffset, number);
    names_.Add(name);
    const std::string suffix = profile_.lineSuffix ? profile_.lineSuffix(number) : std::string();
    if (count == lines.size()) {
      lines.emplace_back();
      lines.back().text.reserve(AreaLineWidth + suffix.size());  // one allocation for the whole line
    }
    ui::StringList::Line& line = lines[count];
    line.text.assign(text, AreaLineWidth).append(suffix);
    line.status = 0;
    line.data = number;
  }
  if (profile_.loadIntoWorkingRecord && records.size() >= size)
    std::memcpy(working_.data(), records.data() + (records.size() / size - 1) * size, size);
}

void AreaDesktop::ShowAsWritten(ui::StringList::Line& line, const uint8_t* record) {
  const std::string_view name = records::TextView(record, profile_.nameField);
  char text[AreaLineWidth];
  FormatAreaLine(text, name, record + profile_.groupsOffset, line.data);
  line.text.assign(text, AreaLineWidth);
  if (profile_.lineSuffix) line.text += profile_.lineSuffix(line.data);
  // An unchanged name is not stored again: the store only grows.
  if (names_.Name(line.data) != name) names_.Replace(line.data, name);
}

void AreaDesktop::ReloadFrom(std::span<const uint8_t> contents) {
  // The same lines as a load of the file just written would give; a file
  // the list could not number is loaded as such.
  if (contents.size() / profile_.recordSize > static_cast<size_t>(MaxRecordNumber)) {
    Reload();
    return;
  }
  history_.Clear();  // the lines now name the records of the new file
  size_t count = 0;
  names_.Clear();
  TakeRecords(contents, count);
  lines_.lines().resize(count);
  loadFailed_ = false;
  lines_.SetCurrentAfterRebuild(1);
  browser_.AssignList(lines_);
}

void AreaDesktop::Reload() {
  Load();
  browser_.AssignList(lines_);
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
  const LoadResult loaded = Load();
  if (loaded == LoadResult::TooLarge || loaded == LoadResult::Ambiguous || loaded == LoadResult::NotFollowed) {
    if (loaded == LoadResult::TooLarge)
      ui::ShowMessage(machine_, {profile_.fileName + " holds " + ui::LongToStr(static_cast<int32_t>(tooMany_)) +
                                     " areas;",
                                 "the desktop can show at most 999999. Nothing was changed."});
    else if (loaded == LoadResult::NotFollowed)
      ui::ShowMessage(machine_, NotFollowedLines(file_.refusal));
    else
      ui::ShowMessage(machine_, AmbiguousLines(file_.matches));
    machine_.console.ClrScr();
    return;
  }
  if (loaded == LoadResult::NotRegular)
    ui::ShowMessage(machine_, {file_.path + " in this directory is " + file_.kind + ", not a regular file;",
                               "it is treated as a missing file."});
  browser_.AssignList(lines_);
  browser_.SetHook([this](platform::Key& k) { return Hook(k); });
  browser_.SetTagWatch([this](std::span<const int32_t> flipped) { TagsChanged(flipped); });
  ui::BrowserLook& look = browser_.look();
  look.endKey1 = platform::key::AltF10;
  look.endKey2 = platform::key::Esc;
  look.toggleKey = platform::key::Space;
  look.tagAllKey = platform::key::AltT;
  look.untagAllKey = platform::key::F(1);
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

  if (profile_.watch) profile_.watch->Opened(*this);
  browser_.Run();
  if (profile_.watch) profile_.watch->Closed(*this);

  lines_.Clear();
  history_.Clear();
  saveBuffers_ = {};
  machine_.console.ClrScr();
  scr.cursorVisible = true;
}

ui::HookResult AreaDesktop::Hook(platform::Key& key) {
  if (profile_.watch) profile_.watch->KeyGiven(*this, key);
  // Every row that has the key acts; a key is in one row only.
  ui::HookResult result = ui::HookResult::None;
  for (const DesktopKey& row : DesktopKeys()) {
    if (!row.action || !row.Has(key)) continue;
    if (const ui::HookResult r = row.action(*this, key); r != ui::HookResult::None) result = r;
  }
  return result;
}

void AreaDesktop::Delete() { Rearrange(PlanDelete(lines_)); }

bool AreaDesktop::Insert() {
  std::optional<Arrangement> plan = PlanInsert(lines_);
  if (!plan) return false;
  if (plan->from.size() > static_cast<size_t>(profile_.maxAreas)) {
    ui::ShowMessage(machine_, {AtMostLine(), "Ins would make " + ui::LongToStr(static_cast<int32_t>(plan->from.size())) +
                                                 " lines. No line was inserted."});
    return true;
  }
  const int highlight = plan->highlight;
  Rearrange(std::move(plan));
  browser_.HighlightItem(highlight);
  return true;
}

bool AreaDesktop::Rearrange(std::optional<Arrangement> arrangement) {
  if (!arrangement) return false;
  history_.Rearrange(lines_, std::move(*arrangement));
  browser_.AssignList(lines_);
  return true;
}

void AreaDesktop::TagsChanged(std::span<const int32_t> flipped) { history_.TagsFlipped(lines_, flipped); }

int AreaDesktop::RetagLines(const std::function<bool(const ui::StringList::Line&)>& tagged) {
  std::vector<int32_t> flipped;
  std::vector<ui::StringList::Line>& lines = lines_.lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    ui::StringList::Line& line = lines[i];
    const bool on = tagged(line);
    if (static_cast<bool>(line.status & 1) == on) continue;
    line.status = on ? static_cast<uint8_t>(line.status | 1) : static_cast<uint8_t>(line.status & ~1);
    flipped.push_back(static_cast<int32_t>(i) + 1);
  }
  TagsChanged(flipped);
  return static_cast<int>(flipped.size());
}

ui::HookResult AreaDesktop::Undo() { return ShowStep(history_.Undo(lines_)); }

ui::HookResult AreaDesktop::Redo() { return ShowStep(history_.Redo(lines_)); }

ui::HookResult AreaDesktop::ShowStep(std::optional<int> where) {
  if (!where) {
    machine_.Beep();
    return ui::HookResult::None;
  }
  browser_.AssignList(lines_);
  browser_.HighlightItem(*where);
  return ui::HookResult::Refresh;
}

std::string AreaDesktop::AtMostLine() const {
  return profile_.fileName + " can hold at most " + ui::LongToStr(profile_.maxAreas) + " areas.";
}

bool AreaDesktop::CheckPresent() {
  const std::string& name = profile_.fileName;
  if (loadFailed_) {
    if (storage::ResolveAreaFile(name).state == storage::AreaFileState::Found)
      ui::ShowMessage(machine_, {name + " could not be read when the desktop opened,",
                                 "so there is nothing to save. The file was left as it is."});
    else
      ui::ShowMessage(machine_, {name + " is not in this directory.", "Nothing was saved."});
    return false;
  }
  if (!storage::CurrentStamp(file_)) {
    ui::ShowMessage(machine_, {name + " is no longer in this directory.", "Nothing was saved."});
    return false;
  }
  return true;
}

void AreaDesktop::ShowChanged(BackTo back) {
  const bool editor = back == BackTo::Editor;
  ui::MessageBox box(machine_, 1, "");
  box.AddLine(profile_.fileName + " was changed by another program since it was loaded.");
  box.AddLine("Nothing was written.");
  box.AddLine("");
  box.AddLine("Reload the desktop from the file (the unsaved list is lost),");
  if (editor) {
    // Back keeps the editor's changes; after a reload the editor keeps them
    // only for the same area (its name) at the same record, and otherwise
    // drops them with a box of its own.
    box.AddLine("or go back to the area editor as it is, its changes kept.");
    box.AddLine("A reload keeps them too where the file still has this area in its");
    box.AddLine("place; otherwise a box says so, and they are dropped.");
  } else {
    box.AddLine("or go back to the list as it is.");
  }
  box.SetButton(1, editor ? " ~B~ack to the editor " : " ~B~ack to the list ", 'B', 1);
  box.SetButton(2, " ~R~eload from the file ", 'R', 2);
  if (box.Show() == 2) Reload();
}

bool AreaDesktop::CheckUnchanged(BackTo back) {
  if (!CheckPresent()) return false;
  if (storage::UnchangedSinceLoad(file_)) return true;
  ShowChanged(back);
  return false;
}

namespace {

// While another program holds the area file's lock: after half a second a
// box says so, and Esc stops the wait; the box goes with the wait.
class LockWait {
 public:
  LockWait(platform::Machine& machine, std::string fileName) : machine_(machine), name_(std::move(fileName)) {}
  // False once Esc was pressed.
  bool operator()(int waitedMs) {
    if (waitedMs >= storage::LockWaitToldMs) {
      if (!shown_) {
        shown_ = true;
        under_ = platform::SaveUnder(machine_.screen);
        ui::MessageBox box(machine_, 1, "");
        box.AddLine("Waiting for another program to finish with " + name_ + " ...");
        box.AddLine("(Esc stops waiting)");
        box.DrawOnly();
        machine_.Present();
      }
      // The keys typed meanwhile are read without waiting; only Esc counts.
      while (const auto e = machine_.PollEvent())
        if (e->type == platform::InputEvent::Type::Key && e->key == platform::key::Esc) return false;
    }
    machine_.Tick();
    return true;
  }
  const std::string& fileName() const { return name_; }

 private:
  platform::Machine& machine_;
  std::string name_;
  platform::SaveUnder under_;
  bool shown_ = false;
};

}  // namespace

std::optional<storage::FileError> AreaDesktop::LockForReading(storage::AreaFileLock& lock) {
  LockWait wait(machine_, profile_.fileName);
  return lock.Take(file_.path, storage::ReplaceOptions{}.lockWaitMs, [&](int ms) { return wait(ms); });
}

void AreaDesktop::ShowStopped(std::string_view outcome) {
  ui::ShowMessage(machine_,
                  {"You stopped waiting for another program to finish with " + profile_.fileName + ".", std::string(outcome)});
}

std::string AreaDesktop::NothingWritten(std::string_view kept) {
  return "Nothing was written. " + std::string(kept) + ".";
}

bool AreaDesktop::ReadUnchanged(std::vector<uint8_t>& bytes) {
  if (!CheckPresent()) return false;
  storage::FileStamp now;
  std::optional<storage::FileError> e;
  bool stopped = false;
  {
    storage::AreaFileLock lock;  // let go before any box waits for the sysop
    e = LockForReading(lock);
    stopped = lock.stopped();
    if (!e) e = storage::ReadWholeFile(lock, bytes, now);
  }
  if (stopped) {
    ShowStopped(NothingWritten(ListKept));
    return false;
  }
  if (e) {
    ui::ShowMessage(machine_, {profile_.fileName + " could not be read.", e->Text(), "Nothing was written."});
    return false;
  }
  if (file_.stamp && now == *file_.stamp) return true;
  ShowChanged();
  return false;
}

void AreaDesktop::ShowWriteError(const storage::FileError& error, std::string_view retryKey, bool backupMade,
                                 std::string_view kept) {
  const std::string& name = profile_.fileName;
  std::vector<std::string> lines = {name + " could not be written."};
  for (std::string& l : ui::WrapWords(error.Text(), WriteErrorWidth)) lines.push_back(std::move(l));
  // Whether there is a backup at all: a failure before the first backup
  // leaves none.
  struct stat st;
  const bool anyBackup = backupMade || ::lstat(file_.backupPath.c_str(), &st) == 0;
  std::string outcome;
  if (!error.fileChanged)
    outcome = backupMade  ? "Nothing was changed: " + name + " is as it was, and " + file_.backupPath +
                                " holds a copy of it."
              : anyBackup ? "Nothing was changed: " + name + " and its backup are as they were."
                          : "Nothing was changed: " + name + " is as it was; no backup was made.";
  else if (backupMade)
    outcome = name + " may be incomplete; what it held before is in " + file_.backupPath + ".";
  else
    outcome = name + " may be incomplete; no backup was made.";
  // Broken between words as the reason is: the line that names the backup
  // is wider than the box.
  for (std::string& l : ui::WrapWords(outcome, WriteErrorWidth)) lines.push_back(std::move(l));
  lines.push_back(std::string(kept) + ": remove the cause and press " + std::string(retryKey) + " again.");
  ui::ShowMessage(machine_, lines);
}

std::optional<storage::FileError> AreaDesktop::BuildContents(const std::vector<uint8_t>& bytes, NewFile& out) {
  platform::Console& con = machine_.console;
  const size_t size = profile_.recordSize;
  const size_t count = bytes.size() / size;
  const records::Field& nameField = profile_.nameField;
  const std::vector<ui::StringList::Line>& lines = lines_.lines();
  const int n = lines_.Count();
  // Each record is built where the new file holds it, without first being
  // set to zero: the records come from all over the old file once the list
  // is sorted, and the next ones are fetched while one is built.
  out.size = static_cast<size_t>(n) * size;
  if (out.size > out.capacity || !out.bytes) {
    out.capacity = std::max<size_t>(out.size, 1);
    out.bytes.reset(new uint8_t[out.capacity]);
  }
  constexpr int Ahead = 8;
  auto source = [&](int i) -> const uint8_t* {
    const int32_t index = lines[static_cast<size_t>(i - 1)].data - 1;
    return index >= 0 && static_cast<size_t>(index) < count ? bytes.data() + static_cast<size_t>(index) * size
                                                            : nullptr;
  };
  // A placeholder repeats the record before it (the working record as the
  // last one left it), its name empty.
  const uint8_t* previous = working_.data();
  for (int i = 1; i <= n; ++i) {
    if (i + Ahead <= n)
      if (const uint8_t* next = source(i + Ahead)) __builtin_prefetch(next);
    const ui::StringList::Line& line = lines[static_cast<size_t>(i - 1)];
    uint8_t* rec = out.bytes.get() + static_cast<size_t>(i - 1) * size;
    if (line.text != PlaceholderLine) {
      const uint8_t* from = source(i);
      if (!from)
        return storage::FileError{file_.path, storage::FileStep::Read, 0, false,
                                  "record " + ui::LongToStr(line.data) + " of the list is not in the file"};
      std::memcpy(rec, from, size);
    } else {
      std::memmove(rec, previous, size);
      rec[nameField.offset] = 0;
    }
    // The progress screen of a record is wiped by the next one, so it is
    // drawn only when it will be seen: when the picture is due to be shown,
    // for the last record, and for a name that rings the bell.
    const std::string_view name = records::TextView(rec, nameField);
    const bool drawn = i == n || machine_.PresentDue() || name.find('\a') != std::string_view::npos;
    if (drawn) con.WriteLn("Reading in " + records::GetText(rec, nameField));
    if (profile_.beforeWrite) profile_.beforeWrite(rec, i);
    previous = rec;
    if (!drawn) continue;
    con.ClrScr();
    con.GotoXY(1, 5);
    con.WriteLn(profile_.progressTitle);
    // The backup's line comes once the backup is made (BackupMadeLine).
    con.WriteLn(backupMade_ ? std::string(BackupMadeLine) : std::string());
    con.WriteLn("Scaning for Record #" + ui::LongToStr(line.data - 1));
    con.WriteLn("Reading in " + records::GetText(rec, nameField));
    machine_.Tick();
  }
  // The working record as the last record left it.
  if (n > 0) std::memcpy(working_.data(), previous, size);
  return std::nullopt;
}

namespace {

// The options with the screen shown again as the write goes on, the wait
// for another program's lock shown and stopped as LockWait does (a
// progress of the options' own is told as well), and the sysop asked
// whether to write past the programs that hold the file.
storage::ReplaceOptions Ticking(platform::Machine& machine, LockWait& wait, storage::ReplaceOptions options) {
  options.holdersFound = [&machine, &wait](const std::vector<storage::FileHolder>& holders) {
    return AskWritePastHolders(machine, wait.fileName(), holders);
  };
  options.progress = [&machine, &wait, own = std::move(options.progress)](storage::ReplaceProgress& p) {
    if (own) own(p);
    if (p.stage == storage::ReplaceStage::WaitingForLock)
      p.stopWaiting = p.stopWaiting || !wait(static_cast<int>(p.done));
    else
      machine.Tick();
  };
  return options;
}

}  // namespace

storage::ReplaceResult AreaDesktop::Write(std::span<const uint8_t> contents, storage::ReplaceOptions options) {
  LockWait wait(machine_, profile_.fileName);
  return storage::Replace(file_, contents, Ticking(machine_, wait, std::move(options)));
}

storage::ReplaceResult AreaDesktop::Write(const storage::Patch& patch, storage::ReplaceOptions options) {
  LockWait wait(machine_, profile_.fileName);
  return storage::Replace(file_, patch, Ticking(machine_, wait, std::move(options)));
}

void AreaDesktop::ShowNotWritten(const storage::ReplaceResult& result, std::string_view retryKey, std::string_view kept,
                                 BackTo back) {
  if (result.outcome == storage::ReplaceOutcome::Changed) ShowChanged(back);
  if (result.outcome == storage::ReplaceOutcome::Stopped) ShowStopped(NothingWritten(kept));
  if (result.outcome == storage::ReplaceOutcome::Failed) ShowWriteError(*result.error, retryKey, result.backupMade, kept);
}

bool AreaDesktop::Save() { return SaveList() == SaveOutcome::Written; }

AreaDesktop::SaveOutcome AreaDesktop::SaveList() {
  auto notSaved = [this] {
    DrawChrome();
    return SaveOutcome::NotSaved;
  };
  if (!CheckPresent()) return notSaved();
  const std::string& name = profile_.fileName;
  if (lines_.Count() > profile_.maxAreas) {
    // A message list loaded from a file that holds more already.
    ui::ShowMessage(machine_, {AtMostLine() + " The list has " + ui::LongToStr(lines_.Count()) + " lines.",
                               "Nothing was saved: delete lines and press F2 again."});
    return notSaved();
  }
  if (lines_.Count() == 0 && !popups_.AskYesNo("Save an empty list? " + name + " will hold no areas.", ""))
    return notSaved();
  // The file as it is and the new file, in buffers kept from one save to
  // the next: memory the program has already touched is filled faster.
  std::vector<uint8_t>& bytes = saveBuffers_.old;
  if (!ReadUnchanged(bytes)) return notSaved();
  // A save that fails or is refused leaves the working record as it found
  // it, so that the next F2 writes what this one would have; it is put
  // back before the box, since the sysop may reload the list from there.
  const std::vector<uint8_t> workingBefore(working_.begin(), working_.end());
  auto failed = [&](const storage::ReplaceResult& r) {
    std::copy(workingBefore.begin(), workingBefore.end(), working_.begin());
    ShowNotWritten(r, "F2");
    return notSaved();
  };
  auto failedWith = [&](storage::FileError e) {
    storage::ReplaceResult r;
    r.error = std::move(e);
    return failed(r);
  };
  if (auto e = storage::CheckWritable(file_)) return failedWith(*e);

  // The new file is written whole and flushed beside the area file first;
  // the backup follows, complete and on the disk before the area file is
  // touched; then the new file takes the area file's place. A failed
  // step's temporary file is gone before the box is shown: on a full disk,
  // it would hold the room the sysop is asked to make.
  NewFile& built = saveBuffers_.built;
  if (auto e = BuildContents(bytes, built)) return failedWith(*e);
  const std::span<const uint8_t> contents(built.bytes.get(), built.size);
  // The progress screen stays up while the files are written and flushed,
  // which can take longer than building the records did.
  machine_.Present();
  // A second F2 must not replace the only backup with a copy of the file.
  storage::ReplaceOptions options;
  options.backup = storage::BackupPolicy::Always;
  options.skipWhenSame = true;
  options.current = bytes;
  backupMade_ = false;
  options.progress = [this](const storage::ReplaceProgress& p) {
    if (p.stage != storage::ReplaceStage::BackupMade) return;
    backupMade_ = true;
    machine_.console.GotoXY(1, 6);
    machine_.console.WriteLn(std::string(BackupMadeLine));
  };
  const storage::ReplaceResult r = Write(contents, options);
  if (r.outcome != storage::ReplaceOutcome::Written && r.outcome != storage::ReplaceOutcome::Same) return failed(r);
  // The list as a load of the file would give it, before the box waits.
  ReloadFrom(contents);
  if (r.outcome == storage::ReplaceOutcome::Same) {
    struct stat st;
    if (::stat(file_.backupPath.c_str(), &st) == 0)
      ui::ShowMessage(machine_, {name + " already holds this list;",
                                 "nothing was written and " + file_.backupPath + " was kept"});
    else
      ui::ShowMessage(machine_, {name + " already holds this list;", "nothing was written"});
  }
  DrawChrome();
  return r.written() ? SaveOutcome::Written : SaveOutcome::Same;
}

// ---- Finding, tagging by name, the key help and the leave question

std::optional<std::string_view> AreaDesktop::NameOf(const ui::StringList::Line& line) const {
  if (line.data < 1 || line.data > names_.Count()) return std::nullopt;
  return names_.Name(line.data);
}

std::optional<std::string_view> AreaDesktop::NameOf(int n) const {
  const ui::StringList::Line* line = lines_.LineAt(n);
  if (!line) return std::nullopt;
  return NameOf(*line);
}

bool AreaDesktop::AskText(std::string_view prompt, std::string& text) {
  // The pop-up of the global change's longer questions, narrower.
  static constexpr ui::PromptWindow Corners{12, 10, 69, 14};
  static constexpr int Length = 50;
  ui::Text typed = text.substr(0, Length);
  uint8_t ended = 0;
  const std::string_view lines[] = {prompt};
  ui::AskInWindow(popups_, Corners, lines, [&] { ended = popups_.EnterString(typed, Length, 4, 2); });
  // A function key (F3 pressed again, say) leaves as Esc does, the last
  // text kept for the next time.
  if (ui::LeftWithoutText(ended)) return false;
  text = typed;
  return true;
}

std::optional<int> AreaDesktop::FindName(std::string_view text, int after) const {
  const int n = lines_.Count();
  if (n == 0) return std::nullopt;
  after = std::clamp(after, 0, n);
  // The lines after After, then from the first line up to After itself.
  for (int i = 1; i <= n; ++i) {
    const int at = (after + i - 1) % n + 1;
    if (const auto name = NameOf(at); name && ui::ContainsIgnoringCase(*name, text)) return at;
  }
  return std::nullopt;
}

void AreaDesktop::Find(bool ask) {
  if ((ask || findText_.empty()) && !AskText("  Find:", findText_)) return;
  if (findText_.empty()) return;
  if (const auto at = FindName(findText_, browser_.HighlightedItem())) {
    browser_.HighlightItem(*at);
    return;
  }
  machine_.Beep();
  ui::ShowMessage(machine_, {"No area name holds \"" + findText_ + "\"."});
}

void AreaDesktop::ShowTagged() {
  browser_.DrawAll();  // the new tags behind the box
  int tagged = 0;
  for (const auto& l : lines_.lines()) tagged += l.status & 1;
  const int n = lines_.Count();
  ui::ShowNotice(machine_,
                 {ui::LongToStr(tagged) + " of " + ui::LongToStr(n) + (n == 1 ? " line is" : " lines are") +
                  " tagged now."},
                 TaggedNoticeMs);
}

void AreaDesktop::TagMatching(bool tag) {
  if (!AskText(tag ? "  Tag the areas whose name is like (* and ?):" : "  Untag the areas whose name is like (* and ?):",
               pattern_) ||
      pattern_.empty())
    return;
  RetagLines([&](const ui::StringList::Line& line) {
    const auto name = NameOf(line);
    if (!name || !ui::MatchesWildcards(*name, pattern_)) return static_cast<bool>(line.status & 1);
    return tag;
  });
  ShowTagged();
}

void AreaDesktop::InvertTags() {
  RetagLines([](const ui::StringList::Line& line) { return !(line.status & 1); });
  ShowTagged();
}

void AreaDesktop::ShowKeyHelp() {
  std::vector<KeyHelpRow> rows;
  for (const DesktopKey& k : DesktopKeys()) rows.push_back({k.name, k.help});
  ShowKeyHelpBox(machine_, " Keys of this desktop ", rows, {"Any key goes back to the list."});
}

bool AreaDesktop::ListDiffers() const {
  if (loadFailed_) return false;
  const auto& lines = lines_.lines();
  if (static_cast<int32_t>(lines.size()) != names_.Count()) return true;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].data != static_cast<int32_t>(i + 1)) return true;
  return false;
}

bool AreaDesktop::ConfirmLeave() {
  if (!ListDiffers()) return true;
  constexpr int Yes = ui::MessageBox::F10Result, No = 1;
  ui::MessageBox box(machine_, 1, "");
  box.AddLine("Save the changes to " + profile_.fileName + "?");
  box.SetButton(1, " ~Y~es ", 'Y', Yes);
  box.SetButton(2, " ~N~o ", 'N', No);
  switch (box.Show()) {
    case Yes: return SaveList() != SaveOutcome::NotSaved;
    case No: return true;
    default: return false;  // Esc: back to the list
  }
}

}  // namespace zantor::desktop
