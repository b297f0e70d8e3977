// The area list desktop: one engine for the host's three area files. It
// shows the list of a file (area_list.h), a line per area, lets the sysop
// tag, insert, delete and reorder lines, and on F2 rewrites the file in list
// order after copying it to its QZB backup. A profile makes each file's
// desktop. The desktop is the screen and the questions; the list is the
// data and the file.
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

#include "desktop/area_list.h"
#include "platform/machine.h"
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

// The save's progress line once the backup is in place.
inline constexpr std::string_view BackupMadeLine = "In case of failure a backup with a extension of QZB has been made";
// The widest line of the reason in the box of a failed write (longer
// reasons are broken between words).
constexpr size_t WriteErrorWidth = 74;

// How long the box that tells how many lines are tagged stays (a key closes
// it sooner).
constexpr int TaggedNoticeMs = 2000;

class AreaDesktop {
 public:
  // The desktop asks in Popups (the application's) on their machine;
  // working is the record buffer the save (and the global change) share;
  // it lives as long as the program.
  AreaDesktop(ui::Popups& popups, const AreaFileProfile& profile, std::span<uint8_t> working,
              std::string statusNotice);

  // Opens the desktop: loads, shows and runs it until the sysop leaves with
  // Esc or Alt-F10, then clears the screen.
  void Run();
  // The key hook of the list browser: runs the action of the key's row of
  // the desktop keys (desktop_keys.h); the browser's own keys pass on.
  platform::Reaction Hook(platform::Key key);

  // The list the desktop shows.
  AreaList& list() { return list_; }
  // The position of the highlighted line (0 in an empty list).
  int Highlighted() const { return browser_.HighlightedItem(); }

  // The desktop keys, for the hook and for tests.
  // Ins: false when there are lines and none of them is tagged. A list that
  // would grow beyond the areas its file can hold gets a box and stays.
  bool Insert();
  // Alt-C: a copy of the highlighted area on a new line directly below it,
  // with every byte of its record (a record of the file as the file holds
  // it now), named "Copy of " and its name (cut to the name field), the
  // profile's emptyInCopy fields empty; untagged, the highlight on it, one
  // step of the undo history. Nothing is written until F2. A placeholder,
  // "File not found" or an empty list has no area to copy: a beep
  // (PassOn). A file that cannot give the record as it was loaded gets the
  // box of ReadRecord; a list that would grow beyond the areas its file
  // can hold, a box.
  platform::Reaction CopyArea();
  // Alt-U (Alt-Backspace) and Alt-R: undo the last change of the list, or
  // redo the last change undone, and put the highlight on the first line it
  // changed; a beep when there is none (Redraw, or PassOn after the beep).
  platform::Reaction Undo();
  platform::Reaction Redo();
  // F3 (ask true) and Shift-F3: moves the highlight to the next line after
  // the highlighted one whose whole name holds the text asked for ("Find:",
  // the last text offered again; Esc asks nothing), letter case ignored,
  // from the top again after the last line; Shift-F3 takes the last text
  // without asking (it asks when there is none yet). Placeholder lines
  // have no name. When no name holds it: a beep and a box.
  void Find(bool ask);
  // + (tag true) and -: asks a pattern and tags (untags) every line whose
  // whole name matches it (* any run of characters, ? one, letter case
  // ignored), then says how many lines are tagged now. These and * change
  // tags through the list's RetagLines, as one step of the undo history.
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
  // Esc: the window goes from the screen, and the list with it.
  void Close();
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
  // Reads the area file as it is now into Bytes, when it is as it was
  // loaded. Otherwise a box says why nothing may be written (the file is
  // gone, cannot be read, or another program changed it since it was
  // loaded; then the sysop chooses between reloading the desktop from the
  // file and going back to the list) and the result is false.
  bool ReadUnchanged(std::vector<uint8_t>& bytes);
  // The list's LockForReading, waiting as storage::Replace does while another holds
  // the lock: a file that another ZANTOR is writing in place may keep its
  // stamp (its clock ticks coarsely) and must not be read half written.
  // ReadUnchanged and the area editor's read of its record hold it. After
  // half a second of waiting a box says so, and Esc stops the wait
  // (lock.stopped()).
  std::optional<storage::FileError> LockForReading(storage::AreaFileLock& lock);
  // The box after the sysop stopped waiting for another program's lock,
  // ending with Outcome (NothingWritten: that, and what is kept).
  void ShowStopped(std::string_view outcome);
  static std::string NothingWritten(std::string_view kept);
  // Reads record Number of the area file as it is now into Out (as
  // ReadUnchanged reads the whole file, under the lock, its wait shown and
  // stopped as LockForReading's): the outcome, and Error where it failed.
  AreaList::Reading ReadRecord(int32_t number, std::span<uint8_t> out, std::optional<storage::FileError>& error);
  // The box of a read that gave nothing (Failed: the file and why, then
  // NotDone; Stopped: the stop, then Stopped; Changed: the box of a file
  // changed since the load, which may reload the list).
  void ShowUnread(AreaList::Reading reading, const std::optional<storage::FileError>& error, std::string_view notDone,
                  std::string_view stopped);
  // The bytes of the record line Position stands for (AreaList::RecordAt),
  // a record of the file read as it is now; nothing for no such line, or
  // after ShowUnread's box (NotDone its last line) when the file cannot
  // give it as it was loaded.
  std::optional<std::vector<uint8_t>> RecordOfLine(int position, std::string_view notDone);
  // The same check without reading the file (without the lock: Write
  // checks again under it).
  // Where the changed-file box goes back to: the list, or the area editor
  // (whose changes Back keeps, and a reload only for the same area).
  enum class BackTo : uint8_t { List, Editor };
  bool CheckUnchanged(BackTo back = BackTo::List);
  // The list's Write, the screen shown again as the write goes on (a
  // progress of the options' own is told as well), and a wait for another
  // program's lock shown and stopped as LockForReading's. Where other
  // programs hold the file, a box asks first whether to write past them
  // (AskWritePastHolders; Cancel: Declined). Written, Same and Declined
  // need no box; ShowNotWritten gives the others theirs.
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

  // Asks a text in the desktop's pop-up: false when Esc ended the entry.
  bool AskText(std::string_view prompt, std::string& text);
  // "MESSAGES.PB can hold at most 65535 areas.", the first line of the boxes
  // of a list that would be longer.
  std::string AtMostLine() const;

  ui::ListBrowser& browser() { return browser_; }
  ui::Popups& popups() { return popups_; }
  // The name of the echo list Alt-I read last, offered again.
  std::string& lastEchoList() { return echoList_; }
  platform::Machine& machine() { return machine_; }
  const AreaFileProfile& profile() const { return profile_; }
  // Draws rows 1, 24 and 25 and the window's frame again.
  void DrawChrome();

 private:
  void DrawKeyRows();
  void Reload();
  // The highlight on the line an undo or redo step changed, or a beep.
  platform::Reaction ShowStep(std::optional<int> where);
  bool CheckPresent();  // false, after a box, when there is no file to write
  void ShowChanged(BackTo back = BackTo::List);  // the box of a file changed since the load
  enum class SaveOutcome { Written, Same, NotSaved };
  SaveOutcome SaveList();
  // The save's progress screen as the records of the new file are built.
  void ShowBuilt(const AreaList::Built& built);
  void ShowTagged();
  platform::Machine& machine_;
  const AreaFileProfile& profile_;
  ui::Popups& popups_;
  std::string statusNotice_;
  AreaList list_;
  std::string findText_, pattern_, echoList_;  // the last texts asked for
  ui::ListBrowser browser_;
  bool backupMade_ = false;  // the save under way has put its backup in place
};

}  // namespace zantor::desktop
