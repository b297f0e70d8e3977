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
#include "platform/screen_scope.h"
#include "kept/text.h"
#include "ui/text.h"

namespace zantor::desktop {

namespace {


constexpr const char* KeyHelpTop = "F1 - UNTAG | F4 - SORT | INS - INSERT | DEL - DELETE | F8 - PACK";
constexpr const char* KeyHelpBottom = " F10 - SWAP | F11 - BLOCK MOVE SORT OFF | F12 - BLOCK MOVE SORT ON ";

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

AreaDesktop::AreaDesktop(ui::Popups& popups, const AreaFileProfile& profile, std::span<uint8_t> working,
                         std::string statusNotice)
    : machine_(popups.machine),
      profile_(profile),
      popups_(popups),
      statusNotice_(std::move(statusNotice)),
      list_(profile, working),
      browser_(popups.machine, list_.lines()) {}

void AreaDesktop::Reload() { list_.Load(); }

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
  using LoadResult = AreaList::LoadResult;
  const LoadResult loaded = list_.Load();
  const storage::AreaFile& file = list_.areaFile();
  if (loaded == LoadResult::TooLarge || loaded == LoadResult::Ambiguous || loaded == LoadResult::NotFollowed) {
    if (loaded == LoadResult::TooLarge)
      ui::ShowMessage(machine_, {profile_.fileName + " holds " +
                                     kept::LongToStr(static_cast<int32_t>(list_.tooMany())) + " areas;",
                                 "the desktop can show at most 999999. Nothing was changed."});
    else if (loaded == LoadResult::NotFollowed)
      ui::ShowMessage(machine_, NotFollowedLines(file.refusal));
    else
      ui::ShowMessage(machine_, AmbiguousLines(file.matches));
    machine_.console.ClrScr();
    return;
  }
  if (loaded == LoadResult::NotRegular)
    ui::ShowMessage(machine_, {file.path + " in this directory is " + file.kind + ", not a regular file;",
                               "it is treated as a missing file."});
  browser_.SetHook([this](platform::Key k) { return Hook(k); });
  browser_.SetTagWatch([this](std::span<const int32_t> flipped) { list_.TagsChanged(flipped); });
  browser_.SetColumnWidth(78);
  ui::Window& w = browser_.window();
  w.SetColours(8, 0, 2, 14);
  w.SetTitle(profile_.title);
  w.SetArea(1, 2, 78, 23);
  w.SetFrameStyle(1);
  browser_.SetTagging(true);
  DrawKeyRows();

  if (profile_.watch) profile_.watch->Opened(*this);
  browser_.Run();
  if (profile_.watch) profile_.watch->Closed(*this);

  list_.Clear();
  machine_.console.ClrScr();
  scr.cursorVisible = true;
}

platform::Reaction AreaDesktop::Hook(platform::Key key) {
  if (profile_.watch) profile_.watch->KeyGiven(*this, key);
  return platform::React(DesktopKeys(), *this, key);
}

bool AreaDesktop::Insert() {
  using Outcome = AreaList::Insertion::Outcome;
  const AreaList::Insertion inserted = list_.Insert();
  if (inserted.outcome == Outcome::NothingTagged) return false;
  if (inserted.outcome == Outcome::TooMany) {
    ui::ShowMessage(machine_, {AtMostLine(), "Ins would make " + kept::LongToStr(inserted.lines) +
                                                 " lines. No line was inserted."});
    return true;
  }
  browser_.HighlightItem(inserted.highlight);
  return true;
}

platform::Reaction AreaDesktop::Undo() { return ShowStep(list_.Undo()); }

platform::Reaction AreaDesktop::Redo() { return ShowStep(list_.Redo()); }

platform::Reaction AreaDesktop::ShowStep(std::optional<int> where) {
  if (!where) {
    machine_.Beep();
    return platform::Reaction::PassOn;
  }
  browser_.HighlightItem(*where);
  return platform::Reaction::Redraw;
}

std::string AreaDesktop::AtMostLine() const {
  return profile_.fileName + " can hold at most " + kept::LongToStr(profile_.maxAreas) + " areas.";
}

bool AreaDesktop::CheckPresent() {
  const std::string& name = profile_.fileName;
  switch (list_.CheckPresent()) {
    case AreaList::Presence::Present: return true;
    case AreaList::Presence::Unread:
      if (storage::ResolveAreaFile(name).state == storage::AreaFileState::Found)
        ui::ShowMessage(machine_, {name + " could not be read when the desktop opened,",
                                   "so there is nothing to save. The file was left as it is."});
      else
        ui::ShowMessage(machine_, {name + " is not in this directory.", "Nothing was saved."});
      return false;
    case AreaList::Presence::Gone:
      ui::ShowMessage(machine_, {name + " is no longer in this directory.", "Nothing was saved."});
      return false;
  }
  return false;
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
  box.AddButton(editor ? " ~B~ack to the editor " : " ~B~ack to the list ", ui::Answer::Back);
  box.AddButton(" ~R~eload from the file ", ui::Answer::Reload);
  box.SetEscAnswer(ui::Answer::Back);
  box.SetF10Answer(ui::Answer::Back);
  if (box.Show() == ui::Answer::Reload) Reload();
}

bool AreaDesktop::CheckUnchanged(BackTo back) {
  if (!CheckPresent()) return false;
  if (storage::UnchangedSinceLoad(list_.areaFile())) return true;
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
        under_ = platform::ScreenScope(machine_.screen);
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
  platform::ScreenScope under_;
  bool shown_ = false;
};

}  // namespace

std::optional<storage::FileError> AreaDesktop::LockForReading(storage::AreaFileLock& lock) {
  LockWait wait(machine_, profile_.fileName);
  return list_.LockForReading(lock, [&](int ms) { return wait(ms); });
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
  std::optional<storage::FileError> e;
  AreaList::Reading read;
  {
    LockWait wait(machine_, profile_.fileName);  // its box goes before any other
    read = list_.ReadUnchanged(bytes, [&](int ms) { return wait(ms); }, e);
  }
  ShowUnread(read, e, "Nothing was written.", NothingWritten(ListKept));
  return read == AreaList::Reading::Read;
}

AreaList::Reading AreaDesktop::ReadRecord(int32_t number, std::span<uint8_t> out,
                                          std::optional<storage::FileError>& error) {
  LockWait wait(machine_, profile_.fileName);
  return list_.ReadRecord(number, out, [&](int ms) { return wait(ms); }, error);
}

void AreaDesktop::ShowUnread(AreaList::Reading reading, const std::optional<storage::FileError>& error,
                             std::string_view notDone, std::string_view stopped) {
  switch (reading) {
    case AreaList::Reading::Read: break;
    case AreaList::Reading::Stopped: ShowStopped(stopped); break;
    case AreaList::Reading::Failed:
      ui::ShowMessage(machine_, {profile_.fileName + " could not be read.", error ? error->Text() : std::string(),
                                 std::string(notDone)});
      break;
    case AreaList::Reading::Changed: ShowChanged(); break;
  }
}

std::optional<std::vector<uint8_t>> AreaDesktop::RecordOfLine(int position, std::string_view notDone) {
  std::vector<uint8_t> record(profile_.recordSize), fromFile(profile_.recordSize);
  AreaList::Reading read = AreaList::Reading::Read;
  std::optional<storage::FileError> error;
  bool told = false;  // CheckPresent's box said why
  const bool got = list_.RecordAt(
      position,
      [&](int32_t number) -> const uint8_t* {
        told = !CheckPresent();
        if (told) return nullptr;
        read = ReadRecord(number, fromFile, error);
        return read == AreaList::Reading::Read ? fromFile.data() : nullptr;
      },
      record);
  if (got) return record;
  if (!told) ShowUnread(read, error, notDone, notDone);
  return std::nullopt;
}

platform::Reaction AreaDesktop::CopyArea() {
  const int at = Highlighted();
  const AreaList::LineRecord line = list_.RecordOf(at);
  if (line.kind != AreaList::LineRecord::Kind::InFile && line.kind != AreaList::LineRecord::Kind::Own) {
    machine_.Beep();
    return platform::Reaction::PassOn;
  }
  if (list_.Count() >= profile_.maxAreas) {
    ui::ShowMessage(machine_, {AtMostLine(), "Alt-C would make " + kept::LongToStr(list_.Count() + 1) +
                                                 " lines. No area was copied."});
    return platform::Reaction::Redraw;
  }
  std::optional<std::vector<uint8_t>> record = RecordOfLine(at, "No area was copied.");
  if (!record) return platform::Reaction::Redraw;
  uint8_t* rec = record->data();
  const records::Field& nameField = profile_.nameField;
  records::SetText(rec, nameField, "Copy of " + std::string(records::TextView(rec, nameField)));
  for (const records::Field& f : profile_.emptyInCopy) records::SetText(rec, f, "");
  const AreaList::Insertion added = list_.AddOwnLines(at, *record);
  if (added.outcome == AreaList::Insertion::Outcome::Inserted) browser_.HighlightItem(added.highlight);
  return platform::Reaction::Redraw;
}

void AreaDesktop::ShowWriteError(const storage::FileError& error, std::string_view retryKey, bool backupMade,
                                 std::string_view kept) {
  const std::string& name = profile_.fileName;
  std::vector<std::string> lines = {name + " could not be written."};
  for (std::string& l : ui::WrapWords(error.Text(), WriteErrorWidth)) lines.push_back(std::move(l));
  // Whether there is a backup at all: a failure before the first backup
  // leaves none.
  struct stat st;
  const std::string& backupPath = list_.areaFile().backupPath;
  const bool anyBackup = backupMade || ::lstat(backupPath.c_str(), &st) == 0;
  std::string outcome;
  if (!error.fileChanged)
    outcome = backupMade  ? "Nothing was changed: " + name + " is as it was, and " + backupPath +
                                " holds a copy of it."
              : anyBackup ? "Nothing was changed: " + name + " and its backup are as they were."
                          : "Nothing was changed: " + name + " is as it was; no backup was made.";
  else if (backupMade)
    outcome = name + " may be incomplete; what it held before is in " + backupPath + ".";
  else
    outcome = name + " may be incomplete; no backup was made.";
  // Broken between words as the reason is: the line that names the backup
  // is wider than the box.
  for (std::string& l : ui::WrapWords(outcome, WriteErrorWidth)) lines.push_back(std::move(l));
  lines.push_back(std::string(kept) + ": remove the cause and press " + std::string(retryKey) + " again.");
  ui::ShowMessage(machine_, lines);
}

void AreaDesktop::ShowBuilt(const AreaList::Built& built) {
  // The progress screen of a record is wiped by the next one, so it is
  // drawn only when it will be seen: when the picture is due to be shown,
  // for the last record, and for a name that rings the bell.
  const records::Field& nameField = profile_.nameField;
  const std::string_view name = records::TextView(built.record, nameField);
  if (built.position != built.lines && !machine_.PresentDue() && name.find('\a') == std::string_view::npos) return;
  platform::Console& con = machine_.console;
  con.WriteLn("Reading in " + records::GetText(built.record, nameField));
  con.ClrScr();
  con.GotoXY(1, 5);
  con.WriteLn(profile_.progressTitle);
  // The backup's line comes once the backup is made (BackupMadeLine).
  con.WriteLn(backupMade_ ? std::string(BackupMadeLine) : std::string());
  con.WriteLn("Scaning for Record #" + kept::LongToStr(built.number - 1));
  con.WriteLn("Reading in " + records::GetText(built.record, nameField));
  machine_.Tick();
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
  return list_.Write(contents, Ticking(machine_, wait, std::move(options)));
}

storage::ReplaceResult AreaDesktop::Write(const storage::Patch& patch, storage::ReplaceOptions options) {
  LockWait wait(machine_, profile_.fileName);
  return list_.Write(patch, Ticking(machine_, wait, std::move(options)));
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
  if (list_.Count() > profile_.maxAreas) {
    // A message list loaded from a file that holds more already.
    ui::ShowMessage(machine_, {AtMostLine() + " The list has " + kept::LongToStr(list_.Count()) + " lines.",
                               "Nothing was saved: delete lines and press F2 again."});
    return notSaved();
  }
  if (list_.Count() == 0 &&
      popups_.AskYesNo("Save an empty list? " + name + " will hold no areas.", "") != ui::Answer::Yes)
    return notSaved();
  // The file as it is and the new file, in buffers kept from one save to
  // the next: memory the program has already touched is filled faster.
  AreaList::SaveBuffers& buffers = list_.saveBuffers();
  std::vector<uint8_t>& bytes = buffers.old;
  if (!ReadUnchanged(bytes)) return notSaved();
  // A save that fails or is refused leaves the working record as it found
  // it, so that the next F2 writes what this one would have; it is put
  // back before the box, since the sysop may reload the list from there.
  const std::span<uint8_t> working = list_.workingRecord();
  const std::vector<uint8_t> workingBefore(working.begin(), working.end());
  auto failed = [&](const storage::ReplaceResult& r) {
    std::copy(workingBefore.begin(), workingBefore.end(), working.begin());
    ShowNotWritten(r, "F2");
    return notSaved();
  };
  auto failedWith = [&](storage::FileError e) {
    storage::ReplaceResult r;
    r.error = std::move(e);
    return failed(r);
  };
  const storage::AreaFile& file = list_.areaFile();
  if (auto e = storage::CheckWritable(file)) return failedWith(*e);

  // The new file is written whole and flushed beside the area file first;
  // the backup follows, complete and on the disk before the area file is
  // touched; then the new file takes the area file's place. A failed
  // step's temporary file is gone before the box is shown: on a full disk,
  // it would hold the room the sysop is asked to make.
  AreaList::NewFile& built = buffers.built;
  if (auto e = list_.BuildContents(bytes, built, [this](const AreaList::Built& b) { ShowBuilt(b); }))
    return failedWith(*e);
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
  list_.ReloadFrom(contents);
  if (r.outcome == storage::ReplaceOutcome::Same) {
    struct stat st;
    if (::stat(file.backupPath.c_str(), &st) == 0)
      ui::ShowMessage(machine_, {name + " already holds this list;",
                                 "nothing was written and " + file.backupPath + " was kept"});
    else
      ui::ShowMessage(machine_, {name + " already holds this list;", "nothing was written"});
  }
  DrawChrome();
  return r.written() ? SaveOutcome::Written : SaveOutcome::Same;
}

// ---- Finding, tagging by name, the key help and the leave question

bool AreaDesktop::AskText(std::string_view prompt, std::string& text) {
  // The pop-up of the global change's longer questions, narrower.
  static constexpr ui::PromptWindow Corners{12, 10, 69, 14};
  static constexpr int Length = 50;
  ui::Entered<kept::Text> typed;
  const std::string_view lines[] = {prompt};
  ui::AskInWindow(popups_, Corners, lines, [&] { typed = popups_.EnterString(text.substr(0, Length), Length, 4, 2); });
  // A function key (F3 pressed again, say) leaves as Esc does, the last
  // text kept for the next time.
  if (!typed.Taken()) return false;
  text = typed.value;
  return true;
}

void AreaDesktop::Find(bool ask) {
  if ((ask || findText_.empty()) && !AskText("  Find:", findText_)) return;
  if (findText_.empty()) return;
  if (const auto at = list_.FindName(findText_, browser_.HighlightedItem())) {
    browser_.HighlightItem(*at);
    return;
  }
  machine_.Beep();
  ui::ShowMessage(machine_, {"No area name holds \"" + findText_ + "\"."});
}

void AreaDesktop::ShowTagged() {
  browser_.DrawAll();  // the new tags behind the box
  const int tagged = list_.TaggedCount();
  const int n = list_.Count();
  ui::ShowNotice(machine_,
                 {kept::LongToStr(tagged) + " of " + kept::LongToStr(n) + (n == 1 ? " line is" : " lines are") +
                  " tagged now."},
                 TaggedNoticeMs);
}

void AreaDesktop::TagMatching(bool tag) {
  if (!AskText(tag ? "  Tag the areas whose name is like (* and ?):" : "  Untag the areas whose name is like (* and ?):",
               pattern_) ||
      pattern_.empty())
    return;
  list_.RetagLines([&](const ui::StringList::Line& line) {
    const auto name = list_.NameOf(line);
    if (!name || !ui::MatchesWildcards(*name, pattern_)) return line.tagged;
    return tag;
  });
  ShowTagged();
}

void AreaDesktop::InvertTags() {
  list_.RetagLines([](const ui::StringList::Line& line) { return !line.tagged; });
  ShowTagged();
}

void AreaDesktop::ShowKeyHelp() {
  ui::ShowKeyHelp(machine_, " Keys of this desktop ", ui::KeyHelpRows(DesktopKeys()), {"Any key goes back to the list."});
}

void AreaDesktop::Close() {
  browser_.window().Remove();
  list_.Clear();
}

bool AreaDesktop::ConfirmLeave() {
  if (!list_.Differs()) return true;
  ui::MessageBox box(machine_, 1, "");
  box.AddLine("Save the changes to " + profile_.fileName + "?");
  box.AddButton(" ~Y~es ", ui::Answer::Yes);
  box.AddButton(" ~N~o ", ui::Answer::No);
  box.SetEscAnswer(ui::Answer::Stay);
  box.SetF10Answer(ui::Answer::Yes);
  switch (box.Show()) {
    case ui::Answer::Yes: return SaveList() != SaveOutcome::NotSaved;
    case ui::Answer::No: return true;
    default: return false;  // Stay: back to the list
  }
}

}  // namespace zantor::desktop
