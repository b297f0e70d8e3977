// The lock every ZANTOR takes on an area file while it reads it for a write
// or replaces it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "storage/file_error.h"

namespace zantor::storage {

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
// does not matter (nothing is created). The exclusive lock is held on a
// descriptor that may also write the file, where the file may be written,
// and every read and write of the file while it is held goes through that
// one descriptor: a file system that keeps a whole-file lock for the
// descriptor holding it (a network file system) refuses reads and writes
// through any other, and where a server keeps the locks (NFS) an exclusive
// lock needs the file open for writing anyway. Where the file system has no
// locks at all, none is taken and the file is used unlocked, as before. A
// reader that only copies the file takes a shared lock, which excludes the
// writers (who write in place under the exclusive one) but no other
// reader.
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
  // The file, open for reading (and for writing when writable()); -1 when
  // none is open.
  int fd() const { return file_; }
  // Whether fd() may write the file (an exclusive lock on a file the
  // program may write); else why the file could not be opened for writing.
  bool writable() const { return writable_; }
  int writeError() const { return writeError_; }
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
  void OpenForWriting();
  int file_ = -1, dir_ = -1, nameDir_ = -1;
  bool held_ = false, stopped_ = false, writable_ = false;
  int writeError_ = 0;
  std::string entry_, dirPath_, display_;
};

// How long another program may hold an area file's lock before the wait is
// told (a box in the desktops that Esc closes, a line on the command line):
// a shorter wait is not worth a word.
constexpr int LockWaitToldMs = 500;

}  // namespace zantor::storage
