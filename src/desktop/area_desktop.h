// The area list desktop: one engine for the host's three area files. It
// loads every record of a file as one AreaLine, lets the sysop tag, insert,
// delete and reorder lines, and on F2 rewrites the file in list order after
// copying it to its QZB backup. A profile makes each file's desktop.
//
// The file is looked up once when the desktop opens (storage/area_file.h). Nothing
// is written from a list when the file has changed since it was loaded, and
// a save that fails leaves the file, its backup and the list as they were.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "areas/area_types.h"
#include "storage/area_file.h"
#include "storage/lock.h"
#include "storage/replace.h"
#include "desktop/name_store.h"
#include "desktop/undo.h"
#include "menu/menu.h"
#include "platform/machine.h"
#include "records/layout.h"
#include "ui/popup.h"
#include "ui/toolkit.h"

namespace zantor::desktop {

class AreaDesktop;

// Told when a desktop opens and closes, and of each key its hook is given
// before the key acts (the random-key soak follows the line list with it).
class DesktopWatch {
 public:
  virtual ~DesktopWatch() = default;
  virtual void Opened(AreaDesktop&) {}
  virtual void KeyGiven(AreaDesktop&, platform::Key) {}
  virtual void Closed(AreaDesktop&) {}
};

// The widest record number the line's 6 columns can show.
constexpr int32_t MaxRecordNumber = 999999;

// What makes one desktop out of the common engine.
struct AreaFileProfile {
  // The area file, e.g. "FILECFG.PRO": looked up without regard to case,
  // and how the messages name it. Its backup is derived from it.
  std::string fileName;

  size_t recordSize = 0;
  // The most areas the file may hold (MaxMessageAreas for a message list):
  // Ins makes no list longer, and F2 writes none.
  int32_t maxAreas = MaxRecordNumber;
  records::Field nameField;     // the zero-terminated area name
  uint16_t groupsOffset = 0;  // four group bytes, G1 to G4

  std::string title;          // in the list window's top border
  std::string progressTitle;  // the first line of the save's progress screen

  // An extra step of the line builder: what follows the common line.
  std::function<std::string(int32_t recordNumber)> lineSuffix;
  // The load reads into the working record (so that a placeholder saved as
  // the first line repeats the last record loaded).
  bool loadIntoWorkingRecord = false;
  // The save's step for each record before it is written as record number
  // position (from 1).
  std::function<void(uint8_t* record, int32_t position)> beforeWrite;
  // F7: the global change of the tagged records.
  std::function<void(AreaDesktop&)> globalChange;
  // F5: the area editor on the highlighted line's record.
  std::function<void(AreaDesktop&)> editArea;
  // Who follows the desktop, or nobody.
  DesktopWatch* watch = nullptr;
  // The pop-ups the desktop asks in (the application's); without them the
  // desktop asks in pop-ups of its own.
  ui::Popups* popups = nullptr;
};

// The profile of a file as its description gives it: its name, record
// size and limit of areas, the name and groups its lines show, and, where
// the file keeps one, the area number every save gives each record.
AreaFileProfile ProfileOf(const areas::AreaFileType& type);

// The save's progress line once the backup is in place.
inline constexpr std::string_view BackupMadeLine = "In case of failure a backup with a extension of QZB has been made";
// The widest line of the reason in the box of a failed write (longer
// reasons are broken between words).
constexpr size_t WriteErrorWidth = 74;

// How long the box that tells how many lines are tagged stays (a key closes
// it sooner).
constexpr int TaggedNoticeMs = 2000;

inline constexpr std::string_view FileNotFoundLine = "File not found";
// The common AreaLine's width.
constexpr size_t AreaLineWidth = 67;

// The AreaLine of a record: the name (or "---------" when empty) in 33
// columns, " G1-" ... the four group numbers in 3 columns each, and the
// record number in 6 columns, in upper case; then the suffix, as it is.
std::string BuildAreaLine(std::string_view name, const uint8_t groups[4], int32_t recordNumber,
                          std::string_view suffix = {});
// The common line written into P's AreaLineWidth characters.
void FormatAreaLine(char* p, std::string_view name, const uint8_t groups[4], int32_t recordNumber);

class AreaDesktop {
 public:
  // working is the record buffer the save (and the global change) share;
  // it lives as long as the program.
  AreaDesktop(platform::Machine& machine, const AreaFileProfile& profile, std::span<uint8_t> working,
              std::string statusNotice);

  // Opens the desktop: loads, shows and runs it until the sysop leaves with
  // Esc or Alt-F10, then clears the screen.
  void Run();

  enum class LoadResult {
    Loaded,
    NotFound,    // no such file, or it cannot be opened: the "File not found" line
    NotRegular,  // a directory, FIFO ... of that name: treated as missing
    Ambiguous,   // two or more entries match the name: no desktop opens
    NotFollowed, // the name is a link that is not followed: no desktop opens
    TooLarge,    // more areas than the record column can number
  };
  // Looks the area file up (again, while none was found) and builds the
  // lines from it. A record cut short at the end is a run-time error.
  LoadResult Load();
  // The key hook of the list browser: runs the action of the key's row of
  // the desktop keys (desktop_keys.h); the browser's own keys pass on.
  ui::HookResult Hook(platform::Key& key);

  // The desktop keys, for the hook and for tests.
  // Ins: false when there are lines and none of them is tagged. A list that
  // would grow beyond the areas its file can hold gets a box and stays.
  bool Insert();
  void Delete();
  // Alt-U (Alt-Backspace) and Alt-R: undo the last change of the list, or
  // redo the last change undone, and put the highlight on the first line it
  // changed; a beep when there is none (Refresh, or None after the beep).
  ui::HookResult Undo();
  ui::HookResult Redo();

  // Every change of the list is one step of the undo history, which F2 and
  // every load end. A key that rearranges the list hands its arrangement
  // (reorder.h) to Rearrange, which applies it as one step: false when
  // there was none. A key that changes tags tells TagsChanged the positions
  // (from 1, each once) whose tag it flipped, after it flipped them; the
  // browser's own tag keys are told so. RetagLines sets each line's tag to
  // what Tagged says of the line, as one step, and gives the number of lines
  // whose tag changed.
  bool Rearrange(std::optional<Arrangement> arrangement);
  void TagsChanged(std::span<const int32_t> flipped);
  int RetagLines(const std::function<bool(const ui::StringList::Line&)>& tagged);
  UndoHistory& history() { return history_; }

  // F3 (ask true) and Shift-F3: moves the highlight to the next line after
  // the highlighted one whose whole name holds the text asked for ("Find:",
  // the last text offered again; Esc asks nothing), letter case ignored,
  // from the top again after the last line; Shift-F3 takes the last text
  // without asking (it asks when there is none yet). Placeholder lines
  // have no name. When no name holds it: a beep and a box.
  void Find(bool ask);
  // The position of that line, searching after line After; nothing when no
  // name holds Text.
  std::optional<int> FindName(std::string_view text, int after) const;
  // + (tag true) and -: asks a pattern and tags (untags) every line whose
  // whole name matches it (* any run of characters, ? one, letter case
  // ignored), then says how many lines are tagged now. These and * change
  // tags through RetagLines, as one step of the undo history.
  void TagMatching(bool tag);
  // *: every line's tag the other way round, then the count as above.
  void InvertTags();
  // ? and Alt-H: the box of every desktop key and what it does; any key or
  // click closes it.
  void ShowKeyHelp();
  // Esc and Alt-F10: true when the desktop may close. While the list
  // differs from the file, asks "Save the changes to FILECFG.PRO?": Yes
  // saves as F2 does and leaves when the file then holds the list, No
  // leaves without saving, Esc stays.
  bool ConfirmLeave();
  // Whether the list is other than the file as loaded or last saved: other
  // lines, or the same in another order (tags do not count). A desktop
  // that found no file has nothing to differ from.
  bool ListDiffers() const;
  // The whole name of line n; nothing for a placeholder (or no line n).
  std::optional<std::string_view> NameOf(int n) const;
  std::optional<std::string_view> NameOf(const ui::StringList::Line& line) const;
  // Every record's whole name, by record number. A write that changes a
  // name (keeping the record numbers) gives it here with Replace.
  NameStore& names() { return names_; }
  // After a write that keeps the record numbers (F5, F7): Line, which names
  // a record, shows the name and groups of Record, that record as the file
  // now holds it, and the name store has its name. The line keeps its place
  // and its tag, and the undo history moves it as it is.
  void ShowAsWritten(ui::StringList::Line& line, const uint8_t* record);
  // F2: false when nothing was saved (the sysop was told why). A list
  // without areas is saved only when the sysop says Yes to it; a list the
  // file already holds is not written (and its backup is kept).
  bool Save();

  // For the global change, which rewrites the whole file (backed up only
  // where it is written in place):
  //   std::vector<uint8_t> bytes;
  //   if (!desk.ReadUnchanged(bytes)) return;  // the sysop was told why
  //   ... change the tagged records in bytes ...
  //   storage::ReplaceOptions options;
  //   options.backup = storage::BackupPolicy::BeforeInPlace;
  //   if (storage::ReplaceResult r = desk.Write(bytes, options); !r.written()) desk.ShowNotWritten(r, "F7");
  // The area file as looked up when the desktop opened, with the stamp of
  // the load (refreshed by each replacement through it).
  storage::AreaFile& areaFile() { return file_; }
  // Reads the area file as it is now into Bytes, when it is as it was
  // loaded. Otherwise a box says why nothing may be written (the file is
  // gone, cannot be read, or another program changed it since it was
  // loaded; then the sysop chooses between reloading the desktop from the
  // file and going back to the list) and the result is false.
  bool ReadUnchanged(std::vector<uint8_t>& bytes);
  // Takes the area file's lock (AreaFileLock) for a read that a write will
  // build on, waiting as Replace does while another holds it: a file that
  // another ZANTOR is writing in place may keep its stamp (its clock ticks
  // coarsely) and must not be read half written. ReadUnchanged and the
  // area editor's read of its record hold it. After half a second of
  // waiting a box says so, and Esc stops the wait (lock.stopped()).
  std::optional<storage::FileError> LockForReading(storage::AreaFileLock& lock);
  // The box after the sysop stopped waiting for another program's lock,
  // ending with Outcome (NothingWritten: that, and what is kept).
  void ShowStopped(std::string_view outcome);
  static std::string NothingWritten(std::string_view kept);
  // The same check without reading the file (without the lock: Write
  // checks again under it).
  // Where the changed-file box goes back to: the list, or the area editor
  // (whose changes Back keeps, and a reload only for the same area).
  enum class BackTo : uint8_t { List, Editor };
  bool CheckUnchanged(BackTo back = BackTo::List);
  // Puts Contents in place of the area file through storage::Replace:
  // under the lock every ZANTOR takes, and only when the file is still the
  // one loaded. The screen is shown again as the write goes on (a progress
  // of the options' own is told as well). Where other programs hold the
  // file, a box asks first whether to write past them (AskWritePastHolders;
  // Cancel: Declined). Written, Same and Declined need no box;
  // ShowNotWritten gives the others theirs.
  storage::ReplaceResult Write(std::span<const uint8_t> contents, storage::ReplaceOptions options);
  // The same for a change of the file as it is (the area editor's record).
  storage::ReplaceResult Write(const storage::Patch& patch, storage::ReplaceOptions options);
  // The box of a write that did not happen: the file changed since it was
  // loaded (the box of ReadUnchanged, which may reload the list), or the
  // write failed (ShowWriteError with RetryKey and Kept).
  void ShowNotWritten(const storage::ReplaceResult& result, std::string_view retryKey,
                      std::string_view kept = ListKept, BackTo back = BackTo::List);
  // The box after a failed write: names the file and the system's reason,
  // says what was (not) changed, and what is kept ("The list is kept") so
  // that the sysop can remove the cause and press RetryKey ("F2") again.
  // BackupMade: a backup of the contents before the write exists.
  void ShowWriteError(const storage::FileError& error, std::string_view retryKey, bool backupMade,
                      std::string_view kept = ListKept);
  static constexpr std::string_view ListKept = "The list is kept";
  // How many times the lines were loaded from the file: a record number
  // taken from a line before another load may name another area now (the
  // sysop chose Reload in the box of a file changed by another program).
  uint32_t loads() const { return loads_; }

  ui::StringList& lines() { return lines_; }
  ui::ListBrowser& browser() { return browser_; }
  platform::Machine& machine() { return machine_; }
  const AreaFileProfile& profile() const { return profile_; }
  std::span<uint8_t> workingRecord() { return working_; }
  // Draws rows 1, 24 and 25 and the window's frame again.
  void DrawChrome();

 private:
  void DrawKeyRows();
  void Reload();
  // The lines of whole Records, from line Count on (counted from 0).
  void TakeRecords(std::span<const uint8_t> records, size_t& count);
  // After a save: the list from the contents just written.
  void ReloadFrom(std::span<const uint8_t> contents);
  // The highlight on the line an undo or redo step changed, or a beep.
  ui::HookResult ShowStep(std::optional<int> where);
  bool CheckPresent();  // false, after a box, when there is no file to write
  // "MESSAGES.PB can hold at most 65535 areas.", the first line of the boxes
  // of a list that would be longer.
  std::string AtMostLine() const;
  void ShowChanged(BackTo back = BackTo::List);  // the box of a file changed since the load
  enum class SaveOutcome { Written, Same, NotSaved };
  SaveOutcome SaveList();
  // Asks a text in the desktop's pop-up: false when Esc ended the entry.
  bool AskText(std::string_view prompt, std::string& text);
  void ShowTagged();
  // The new contents of the area file from the list and the file's Bytes.
  // The new file's bytes, not set to zero first.
  struct NewFile {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0, capacity = 0;
  };
  std::optional<storage::FileError> BuildContents(const std::vector<uint8_t>& bytes, NewFile& out);
  platform::Machine& machine_;
  const AreaFileProfile& profile_;
  // The pop-ups of a desktop whose profile brings none.
  ui::PopupState ownPopupState_;
  menu::MenuKeyReader ownReader_;
  ui::Popups ownPopups_;
  ui::Popups& popups_;
  std::span<uint8_t> working_;
  std::string statusNotice_;
  ui::StringList lines_;
  NameStore names_;
  std::string findText_, pattern_;  // the last texts asked for
  ui::ListBrowser browser_;
  UndoHistory history_;
  storage::AreaFile file_;
  bool loadFailed_ = false;
  bool backupMade_ = false;  // the save under way has put its backup in place
  // What F2 reads and builds, kept while the desktop is open.
  struct SaveBuffers {
    std::vector<uint8_t> old;
    NewFile built;
  } saveBuffers_;
  uint32_t tooMany_ = 0;
  uint32_t loads_ = 0;
};

}  // namespace zantor::desktop
