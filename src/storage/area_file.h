// One host area file as a desktop holds it: the one directory entry whose
// name matches without regard to letter case, its QZB backup beside it, the
// stamp taken when it was loaded, the safe ways to read it, and the one
// way to put new contents in its place (Replace). None of these throw: a
// failure comes back as a FileError naming the file and the system's reason.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/unique_fd.h"

namespace zantor::storage {

// Why a file operation failed, in words the sysop can act on.
struct FileError {
  std::string file;    // the file that failed, as found in the directory
  std::string reason;  // the system's reason ("No space left on device"), or ours
  int code = 0;        // the run-time error code the failure stands for
  // True when the area file itself may no longer hold what it held before
  // (a write in place failed part way, or the new file is in place but the
  // directory could not be flushed).
  bool fileChanged = false;
  // The whole message where it says more than the file and the reason
  // ("cannot create a file in /srv/bbs: Permission denied").
  std::string text = {};
  std::string Text() const { return text.empty() ? file + ": " + reason : text; }
};

// What identifies a file's contents between a load and a write: a file
// with another stamp was changed (or replaced) by someone else meanwhile.
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t mtimeSec = 0;
  int64_t mtimeNsec = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

enum class AreaFileState {
  Found,       // one regular file (or a link to one) matches
  Missing,     // no entry matches
  NotRegular,  // one entry matches, and it is a directory, FIFO, device ...
  Ambiguous,   // two or more entries match
  NotFollowed, // one entry matches, and it is a link that is not followed (see refusal)
};

struct AreaFile {
  std::string name;  // as the desktop looks for it and names it: "FILECFG.PRO"
  AreaFileState state = AreaFileState::Missing;
  std::string path;        // the matching entry (Found, NotRegular)
  std::string backupPath;  // the QZB backup the save writes (Found)
  std::vector<std::string> matches;  // every matching entry, sorted
  std::string kind;        // NotRegular: "a directory", "a FIFO", ...
  std::string refusal;     // NotFollowed: which link, whose, to whose file
  std::optional<FileStamp> stamp;  // as loaded; refreshed by Replace
};

// Looks Name up once in Dir (the current directory when empty): which
// entries match it without regard to case, and what the one match is.
AreaFile ResolveAreaFile(std::string_view name, std::string_view dir = {});

// Why the link at Path (or a link it leads through) is not followed: a
// link whose owner is neither the user running the program nor the owner
// of the file it leads to, so that a link planted in a shared directory
// cannot lead a read or a write to another user's file. Nothing for a name
// that is no link, or a link that may be followed.
std::optional<FileError> CheckLinks(const std::string& path);

// The backup of the area file at Path: the same name with the extension QZB
// (in lower case when the name's last letter before the dot is), or the one
// existing entry that matches that name without regard to case.
std::string BackupPathOf(std::string_view path);

// The file at Path read block by block, each block a whole number of
// Unit-byte pieces (the last block may end with a piece cut short), handed
// to Take in turn; and the stamp of what was read. Only a regular file is
// read (anything else is refused without being opened for long, so a FIFO
// cannot block).
std::optional<FileError> ReadFileInBlocks(const std::string& path, size_t unit, FileStamp& stamp,
                                          const std::function<void(std::span<const uint8_t>)>& take);
// The whole file at Path, and the stamp of what was read. Only a regular
// file is read (anything else is refused without being opened for long, so
// a FIFO cannot block).
std::optional<FileError> ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, FileStamp& stamp);

// Record.size() bytes of the file at Path from byte Offset on, and the stamp
// of the file they were read from. Only a regular file is read (opened
// without waiting); a file that ends before the record does is an error.
std::optional<FileError> ReadRecordAt(const std::string& path, uint64_t offset, std::span<uint8_t> record,
                                      FileStamp& stamp);

// The area file's stamp now; nothing when it cannot be looked at.
std::optional<FileStamp> CurrentStamp(const AreaFile& file);
// True when the area file has the stamp it was loaded with.
bool UnchangedSinceLoad(const AreaFile& file);

// Whether the area file may be written: one without any write permission
// is read-only whoever runs the program (as the host's read-only attribute
// was), and one the program may not write is refused as well.
std::optional<FileError> CheckWritable(const AreaFile& file);

// The lock every ZANTOR holds on an area file while it checks the file and
// replaces it, so that of two programs writing the same file at once the
// second sees what the first wrote. It is an advisory lock (flock) on the
// file the name leads to (through a link, its target), held on an open
// descriptor: the system releases it when the holder ends, however it ends,
// and nothing is left behind. The name is looked up once, before the lock:
// the file it leads to is opened through a descriptor of its directory, and
// from then on the holder works only through these two (and one of the
// name's own directory, where the backup lives), so that a name given a
// link meanwhile cannot lead it elsewhere. A replacement renames a new
// file over the old one, so a lock on the old file does not hold the name:
// after the lock is taken the name must still lead to the locked file, or
// the new file is locked instead. The replacement holds the new file locked
// from its creation until the replacement is done. A read-only directory
// does not matter (nothing is created). Where a server keeps the locks
// (NFS), the file is opened for writing to take it; where the file system
// has no locks at all, none is taken and the file is used unlocked, as
// before. A reader that only copies the file takes a shared lock, which
// excludes the writers (who write in place under the exclusive one) but no
// other reader.
class AreaFileLock {
 public:
  enum class Mode : uint8_t { Exclusive, Shared };
  AreaFileLock() = default;
  ~AreaFileLock() { Release(); }
  AreaFileLock(const AreaFileLock&) = delete;
  AreaFileLock& operator=(const AreaFileLock&) = delete;

  // Takes the lock on the file at Path, trying again every few milliseconds
  // for up to WaitMs while another holds it (Waiting is told the milliseconds
  // waited each time; false from it stops the wait, and stopped() is then
  // true). Fails when the file cannot be opened, is not a regular file, is
  // reached through a link that is not followed (CheckLinks), or is still
  // held after WaitMs. A negative WaitMs opens the file without locking it
  // (a look before the work).
  std::optional<FileError> Take(const std::string& path, int waitMs,
                                const std::function<bool(int waitedMs)>& waiting = {}, Mode mode = Mode::Exclusive);
  void Release();
  // The file, open for reading; -1 when none is open.
  int fd() const { return file_; }
  // Whether the lock is held (false where the file system has no locks).
  bool held() const { return held_; }
  // The last Take ended because Waiting said to stop.
  bool stopped() const { return stopped_; }
  // The directory that holds the file, the file's name in it, and how a
  // message names that directory ("" for the current one) and the file.
  int dirFd() const { return dir_; }
  const std::string& entry() const { return entry_; }
  const std::string& dirPath() const { return dirPath_; }
  const std::string& display() const { return display_; }
  // The directory of the name itself (where the backup lives).
  int nameDirFd() const { return nameDir_ >= 0 ? nameDir_ : dir_; }
  // Whether Path still leads to the open file, and its directory still
  // names it so.
  bool StillNamed(const std::string& path) const;

 private:
  std::optional<FileError> Open(const std::string& path);
  int file_ = -1, dir_ = -1, nameDir_ = -1;
  bool held_ = false, stopped_ = false;
  std::string entry_, dirPath_, display_;
};

// How long another program may hold an area file's lock before the wait is
// told (a box in the desktops that Esc closes, a line on the command line):
// a shorter wait is not worth a word.
constexpr int LockWaitToldMs = 500;

// The whole of the file a lock holds, and its stamp.
std::optional<FileError> ReadWholeFile(const AreaFileLock& lock, std::vector<uint8_t>& bytes, FileStamp& stamp);
// Record.size() bytes of the file a lock holds from byte Offset on, and
// its stamp; a file that ends before the record does is an error.
std::optional<FileError> ReadRecordAt(const AreaFileLock& lock, uint64_t offset, std::span<uint8_t> record,
                                      FileStamp& stamp);

// One version of the area file at Path for a reader that takes its time
// (a listing written to a slow pipe): the file is copied under a shared
// lock into an unlinked temporary file (in TMPDIR, else /tmp), left open in
// Copy at its start, and the lock is let go once the copy is made. Where
// no such file can hold the copy (no room, a file-size limit), the copy
// is made in memory, into Bytes, and Copy is left closed. Stamp is the
// file's.
std::optional<FileError> CopyOneVersion(const std::string& path, int waitMs,
                                        const std::function<bool(int waitedMs)>& waiting, UniqueFd& copy,
                                        std::vector<uint8_t>& bytes, FileStamp& stamp);

// How the new contents reach the area file.
enum class ReplaceRoute : uint8_t {
  Renamed,  // a new file beside the target, renamed over it
  InPlace,  // the target overwritten where it is
};

// When Replace copies the area file as it is to its backup first.
enum class BackupPolicy : uint8_t {
  Always,         // the save (F2): every write is backed up
  BeforeInPlace,  // the global change (F7): a rename puts every change in place or none, a
                  // write in place cut short holds part of each, so only that is backed up
  Never,
};

// How far a replacement has got, for whoever shows it.
enum class ReplaceStage : uint8_t {
  WaitingForLock,  // another program holds the lock; done and total are milliseconds
  WritingNewFile,  // the new contents, beside the file or in place; bytes
  WritingBackup,   // the file as it was, to its backup; bytes
  BackupMade,      // the backup is in place, told once; bytes
};
struct ReplaceProgress {
  ReplaceStage stage;
  uint64_t done = 0, total = 0;
  // Set by whoever is told of a WaitingForLock to stop waiting: nothing is
  // written, and the outcome is Stopped.
  bool stopWaiting = false;
};

struct ReplaceOptions {
  BackupPolicy backup = BackupPolicy::Always;
  // When the file already holds exactly the new contents, nothing is
  // written and the backup is kept (the outcome is Same).
  bool skipWhenSame = false;
  // The file's contents as the caller read them with the stamp of the load
  // (file.stamp). Once the stamp is found unchanged under the lock they are
  // still the file's, and the backup and the comparison use them instead of
  // reading the file again; without them the file is read under the lock
  // where it is needed.
  std::optional<std::span<const uint8_t>> current;
  // Told as each write begins and after each block of it (about 1 MB), and
  // of each try for a lock another holds; a writer without a screen leaves
  // it empty.
  std::function<void(ReplaceProgress&)> progress;
  // How long another program may hold the lock before Replace gives up.
  int lockWaitMs = 30000;
  // Told once the lock is held, before the file is checked (a test changes
  // the directory there, as another program may).
  std::function<void()> locked;
};

enum class ReplaceOutcome : uint8_t {
  Written,  // the new contents are in place; file.stamp is theirs
  Same,     // skipWhenSame, and the file already held them: nothing was written
  Changed,  // the file is not the one loaded (another program wrote or replaced it), or
            // there is no stamp of a load: nothing was written
  Stopped,  // the wait for another program's lock was stopped: nothing was written
  Failed,   // see error
};

struct ReplaceResult {
  ReplaceOutcome outcome = ReplaceOutcome::Failed;
  std::optional<FileError> error;  // Failed: what failed, and whether the file may be changed
  ReplaceRoute route = ReplaceRoute::Renamed;
  bool backupMade = false;  // the backup holds what the file held before this write
  bool written() const { return outcome == ReplaceOutcome::Written; }
};

// Puts Contents in place of the area file's, the one way every writer of an
// area file takes (the save, the global change, and any later one):
//  1. takes the area file's lock (AreaFileLock), and holds it to the end;
//  2. checks the file against the stamp of the load (Changed when it
//     differs), then, with skipWhenSame, against the new contents (Same);
//  3. writes the new contents to a temporary file beside the target, with
//     the target's mode, owner and group, and flushes it; where a new file
//     cannot be given that owner and group, or the target has more than one
//     hard link, the target is to be written in place instead; a file
//     CheckWritable refuses is not written;
//  4. writes the backup as the policy says (the file as it was, into a
//     temporary file beside the backup, flushed, with the area file's owner
//     and group where allowed (the group alone where only that is), and its
//     mode, without the group's rights when the group could not be kept);
//  5. renames the temporary file over the target and flushes the directory,
//     or writes the target in place (a size limit and room for a longer
//     file are checked first, so that either shows before a byte changes)
//     and flushes it. Only the file checked in step 2 is written: a name
//     that leads elsewhere by then (another file or a link put there) gets
//     nothing, and the outcome is Changed. The backup of step 4 is renamed
//     over the previous one just before the area file first changes, so a
//     write refused before that leaves the previous backup as it was.
// Through a link, the link's target is replaced and the link stays. The
// area file's stamp becomes that of the new contents, so that the list it
// was loaded with is not taken for stale.
//
// Every result is checked. On failure the temporary files are gone and,
// unless the error says fileChanged, the target is as it was; backupMade
// says whether the backup was replaced. A temporary file is held locked
// while it exists; before making one, Replace removes the unlocked ones
// beside it, which writes killed part way have left. Their names never
// match an area file.
ReplaceResult Replace(AreaFile& file, std::span<const uint8_t> contents, const ReplaceOptions& options = {});

// New contents given as a change of the file as it is: Bytes put at Offset,
// every other byte as the file holds it under the lock (the area editor's
// one record). The same steps as above; the file is copied beside itself by
// the system, without passing through this program's memory, so that
// writing one record costs what writing the file once does, and a file
// written in place gets only the patch. A patch beyond the file's end is
// refused (Failed).
struct Patch {
  uint64_t offset = 0;
  std::span<const uint8_t> bytes;
};
ReplaceResult Replace(AreaFile& file, const Patch& patch, const ReplaceOptions& options = {});

}  // namespace zantor::storage
