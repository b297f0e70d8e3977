// One host area file as a desktop holds it: the one directory entry whose
// name matches without regard to letter case, its QZB backup beside it, the
// stamp taken when it was loaded, and the safe ways to read it, back it up
// and put new contents in its place. None of these throw: a failure comes
// back as a FileError naming the file and the system's reason.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::desktop {

// Why a file operation failed, in words the sysop can act on.
struct FileError {
  std::string file;    // the file that failed, as found in the directory
  std::string reason;  // the system's reason ("No space left on device"), or ours
  int code = 0;        // the run-time error code the failure stands for
  // True when the area file itself may no longer hold what it held before
  // (a write in place failed part way, or the new file is in place but the
  // directory could not be flushed).
  bool fileChanged = false;
  std::string Text() const { return file + ": " + reason; }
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
};

struct AreaFile {
  std::string name;  // as the desktop looks for it and names it: "FILECFG.PRO"
  AreaFileState state = AreaFileState::Missing;
  std::string path;        // the matching entry (Found, NotRegular)
  std::string backupPath;  // the QZB backup the save writes (Found)
  std::vector<std::string> matches;  // every matching entry, sorted
  std::string kind;        // NotRegular: "a directory", "a FIFO", ...
  std::optional<FileStamp> stamp;  // as loaded; refreshed by ReplaceAreaFile
};

// Looks Name up once in Dir (the current directory when empty): which
// entries match it without regard to case, and what the one match is.
AreaFile ResolveAreaFile(std::string_view name, std::string_view dir = {});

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

// The area file's stamp now; nothing when it cannot be looked at.
std::optional<FileStamp> CurrentStamp(const AreaFile& file);
// True when the area file has the stamp it was loaded with.
bool UnchangedSinceLoad(const AreaFile& file);

// Whether the area file may be written: one without any write permission
// is read-only whoever runs the program (as the host's read-only attribute
// was), and one the program may not write is refused as well.
std::optional<FileError> CheckWritable(const AreaFile& file);

// Writes Bytes as the area file's backup: into a temporary file beside the
// backup, flushed to the disk, then renamed over the previous backup, with
// the area file's mode (and its owner and group where that is allowed). The
// previous backup stays whole until the new one is complete.
std::optional<FileError> WriteBackup(const AreaFile& file, std::span<const uint8_t> bytes);

// How the new contents reach the area file.
enum class ReplaceRoute {
  Renamed,  // a new file beside the target, renamed over it
  InPlace,  // the target overwritten where it is
};

// Puts new contents in place of the area file's, in two steps so that a
// backup can be made between them. Through a link, the link's target is
// replaced and the link stays.
//
// Prepare writes the contents to a temporary file beside the target, with
// the target's mode, owner and group, and flushes it to the disk. Where a
// new file cannot be given that owner and group, or the target has more
// than one hard link, it chooses to write the target in place instead (the
// caller's backup comes before Commit). A file CheckWritable refuses is not
// prepared.
//
// Commit renames the temporary file over the target and flushes the
// directory, or writes the target in place (room for a longer file is
// taken first, so a full disk shows before a byte changes), then flushes
// it. The area file's stamp becomes that of the new contents, so the list
// it was loaded with is not taken for stale.
//
// Every result is checked. On failure the temporary file is gone and,
// unless the error says fileChanged, the target is as it was. A replacement
// destroyed before Commit removes its temporary file. The bytes must stay
// valid until Commit.
//
// A temporary file is held locked while it exists; before making one, the
// backup and the replacement remove the unlocked ones beside it, which
// saves killed part way have left. Their names never match an area file.
class AreaFileReplacement {
 public:
  explicit AreaFileReplacement(AreaFile& file);
  ~AreaFileReplacement();
  AreaFileReplacement(const AreaFileReplacement&) = delete;
  AreaFileReplacement& operator=(const AreaFileReplacement&) = delete;

  std::optional<FileError> Prepare(std::span<const uint8_t> bytes);
  std::optional<FileError> Commit();
  ReplaceRoute route() const { return route_; }

 private:
  AreaFile& file_;
  std::span<const uint8_t> bytes_;
  ReplaceRoute route_ = ReplaceRoute::Renamed;
  std::string target_, display_;  // where the contents live, and how messages name it
  std::string tempPath_;          // the prepared file, until it is renamed
  int tempLock_ = -1;             // holds the prepared file's lock meanwhile
  FileStamp stamp_;
  int64_t oldSize_ = 0;
  bool prepared_ = false;
};

// Both steps at once, where no backup is made (the global change).
std::optional<FileError> ReplaceAreaFile(AreaFile& file, std::span<const uint8_t> bytes,
                                         ReplaceRoute* route = nullptr);

}  // namespace zantor::desktop
