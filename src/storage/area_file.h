// One host area file as a desktop holds it: the one directory entry whose
// name matches without regard to letter case, its QZB backup beside it, the
// stamp taken when it was loaded, and whether it changed since. The ways to
// read it are in storage/read.h, its lock in storage/lock.h, and the one way
// to put new contents in its place in storage/replace.h. None of these
// throw: a failure comes back as a FileError naming the file and the
// system's reason.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/file_error.h"

namespace zantor::storage {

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

  // Whether an entry of the name stands for the file: the one regular file,
  // several spellings of it, or a link that is not followed (a desktop
  // opened on either says why it cannot be read). Nothing, or a directory,
  // FIFO ... of the name, is no file.
  bool present() const {
    return state == AreaFileState::Found || state == AreaFileState::Ambiguous || state == AreaFileState::NotFollowed;
  }
};

// Looks Name up once in Dir (the current directory when empty): which
// entries match it without regard to case, and what the one match is. A
// link is followed only where its owner is the user running the program or
// the owner of the file it leads to (NotFollowed), so that a link planted
// in a shared directory cannot lead a read or a write to another user's
// file. The backup is the same name with the extension QZB (in lower case
// when the name's last letter before the dot is), or the one existing
// entry that matches that name without regard to case.
AreaFile ResolveAreaFile(std::string_view name, std::string_view dir = {});

// The area file's stamp now; nothing when it cannot be looked at.
std::optional<FileStamp> CurrentStamp(const AreaFile& file);
// True when the area file has the stamp it was loaded with.
bool UnchangedSinceLoad(const AreaFile& file);

// Whether the area file may be written: one without any write permission
// is read-only whoever runs the program (as the host's read-only attribute
// was), and one the program may not write is refused as well.
std::optional<FileError> CheckWritable(const AreaFile& file);

}  // namespace zantor::storage
