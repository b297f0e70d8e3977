// A system for the storage layer that fails the calls a test names, as a
// full disk, a failing disk, a server or another user's file would, runs a
// test's own step just before a call (another program changing the
// directory at that moment), and counts every call. It can also keep locks
// the way a network file system keeps a whole-file lock: while one open
// file holds the lock, reads and writes of the same file through any other
// descriptor are refused (EACCES).
#pragma once
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/system.h"

namespace zantor::testing {

class FaultySystem : public storage::System {
 public:
  enum class Call : uint8_t {
    Open, OpenAt, Close, Dup, Flock, Read, PRead, PWrite, CopyFileRange, LSeek, FSync, FTruncate, FAllocate,
    FStat, FStatAt, Stat, LStat, FAccessAt, ReadLink, RealPath, FChown, FChmod, RenameAt, UnlinkAt,
    ListDirectory, Count
  };

  // The Nth call of Call from now on whose file's name holds Name (any file
  // when empty) fails with Error; the calls before it go through. A file's
  // name is the path or name the call is given (either name of a rename),
  // or for a descriptor the name it was opened by. With Written, a PWrite
  // writes that many bytes of its own and returns their count instead of
  // failing (a short write). With Before, that runs just before the call,
  // which then goes ahead (failing only when Error is not 0).
  struct Fault {
    Call call;
    std::string name = {};
    int nth = 1;
    int error = EIO;
    std::optional<size_t> written = {};
    std::function<void()> before = {};
  };
  void Add(Fault f) { faults_.push_back({std::move(f), 0}); }

  // Reads and writes of a file locked through another descriptor fail.
  bool wholeFileLocks = false;

  int calls(Call c) const { return counts_[static_cast<size_t>(c)]; }

  int Open(const char* path, int flags, mode_t mode) override {
    if (Fails(Call::Open, path)) return -1;
    return Opened(System::Open(path, flags, mode), path);
  }
  int OpenAt(int dir, const char* name, int flags, mode_t mode) override {
    if (Fails(Call::OpenAt, name)) return -1;
    return Opened(System::OpenAt(dir, name, flags, mode), name);
  }
  int Close(int fd) override {
    if (Fails(Call::Close, NameOf(fd))) return -1;
    Forget(fd);
    return System::Close(fd);
  }
  int Dup(int fd) override {
    if (Fails(Call::Dup, NameOf(fd))) return -1;
    const int copy = System::Dup(fd);
    if (copy >= 0 && open_.count(fd)) open_[copy] = open_[fd];
    return copy;
  }
  int Flock(int fd, int operation) override {
    if (Fails(Call::Flock, NameOf(fd))) return -1;
    const int r = System::Flock(fd, operation);
    if (r == 0 && open_.count(fd)) {
      const auto file = FileOf(fd);
      if (operation & LOCK_UN)
        locks_.erase(file);
      else
        locks_[file] = open_[fd].description;
    }
    return r;
  }
  ssize_t Read(int fd, void* buf, size_t n) override {
    if (Fails(Call::Read, NameOf(fd)) || LockedElsewhere(fd)) return -1;
    return System::Read(fd, buf, n);
  }
  ssize_t PRead(int fd, void* buf, size_t n, off_t at) override {
    if (Fails(Call::PRead, NameOf(fd)) || LockedElsewhere(fd)) return -1;
    return System::PRead(fd, buf, n, at);
  }
  ssize_t PWrite(int fd, const void* buf, size_t n, off_t at) override {
    Fault* f = Due(Call::PWrite, NameOf(fd));
    if (f && f->written) return System::PWrite(fd, buf, std::min(n, *f->written), at);
    if (f && f->error) return Failed(f->error);
    if (LockedElsewhere(fd)) return -1;
    return System::PWrite(fd, buf, n, at);
  }
  ssize_t CopyFileRange(int in, off_t* inAt, int out, off_t* outAt, size_t n) override {
    if (Fails(Call::CopyFileRange, NameOf(out)) || LockedElsewhere(in) || LockedElsewhere(out)) return -1;
    return System::CopyFileRange(in, inAt, out, outAt, n);
  }
  off_t LSeek(int fd, off_t at, int whence) override {
    if (Fails(Call::LSeek, NameOf(fd))) return -1;
    return System::LSeek(fd, at, whence);
  }
  int FSync(int fd) override {
    if (Fails(Call::FSync, NameOf(fd)) || LockedElsewhere(fd)) return -1;
    return System::FSync(fd);
  }
  int FTruncate(int fd, off_t size) override {
    if (Fails(Call::FTruncate, NameOf(fd)) || LockedElsewhere(fd)) return -1;
    return System::FTruncate(fd, size);
  }
  int FAllocate(int fd, off_t at, off_t n) override {
    if (Fails(Call::FAllocate, NameOf(fd)) || LockedElsewhere(fd)) return -1;
    return System::FAllocate(fd, at, n);
  }
  int FStat(int fd, struct stat* st) override {
    if (Fails(Call::FStat, NameOf(fd))) return -1;
    return System::FStat(fd, st);
  }
  int FStatAt(int dir, const char* name, struct stat* st, int flags) override {
    if (Fails(Call::FStatAt, name)) return -1;
    return System::FStatAt(dir, name, st, flags);
  }
  int Stat(const char* path, struct stat* st) override {
    if (Fails(Call::Stat, path)) return -1;
    return System::Stat(path, st);
  }
  int LStat(const char* path, struct stat* st) override {
    if (Fails(Call::LStat, path)) return -1;
    return System::LStat(path, st);
  }
  int FAccessAt(int dir, const char* name, int mode, int flags) override {
    if (Fails(Call::FAccessAt, name)) return -1;
    return System::FAccessAt(dir, name, mode, flags);
  }
  ssize_t ReadLink(const char* path, char* buf, size_t n) override {
    if (Fails(Call::ReadLink, path)) return -1;
    return System::ReadLink(path, buf, n);
  }
  char* RealPath(const char* path, char* resolved) override {
    if (Fails(Call::RealPath, path)) return nullptr;
    return System::RealPath(path, resolved);
  }
  int FChown(int fd, uid_t uid, gid_t gid) override {
    if (Fails(Call::FChown, NameOf(fd))) return -1;
    return System::FChown(fd, uid, gid);
  }
  int FChmod(int fd, mode_t mode) override {
    if (Fails(Call::FChmod, NameOf(fd))) return -1;
    return System::FChmod(fd, mode);
  }
  int RenameAt(int fromDir, const char* from, int toDir, const char* to) override {
    if (Fails(Call::RenameAt, std::string(from) + "\n" + to)) return -1;
    return System::RenameAt(fromDir, from, toDir, to);
  }
  int UnlinkAt(int dir, const char* name, int flags) override {
    if (Fails(Call::UnlinkAt, name)) return -1;
    return System::UnlinkAt(dir, name, flags);
  }
  int ListDirectory(int at, const char* path, std::vector<std::string>& names) override {
    if (Fails(Call::ListDirectory, path)) return errno;
    return System::ListDirectory(at, path, names);
  }

 private:
  struct Pending {
    Fault fault;
    int seen;
  };
  // An open descriptor: the name it was opened by, and which open file
  // (shared with its duplicates) it is.
  struct OpenFile {
    std::string name;
    int description;
  };
  using FileId = std::pair<dev_t, ino_t>;

  static int Failed(int error) {
    errno = error;
    return -1;
  }
  // The fault due at this call, its step run; nothing when none is.
  Fault* Due(Call call, const std::string& name) {
    ++counts_[static_cast<size_t>(call)];
    Fault* due = nullptr;
    for (Pending& p : faults_)
      if (p.fault.call == call && name.find(p.fault.name) != std::string::npos && ++p.seen == p.fault.nth && !due)
        due = &p.fault;
    if (due && due->before) due->before();
    return due;
  }
  bool Fails(Call call, const std::string& name) {
    const Fault* f = Due(call, name);
    return f && f->error && Failed(f->error) < 0;
  }
  std::string NameOf(int fd) const {
    const auto it = open_.find(fd);
    return it == open_.end() ? std::string() : it->second.name;
  }
  int Opened(int fd, const char* name) {
    if (fd >= 0) open_[fd] = {name, ++descriptions_};
    return fd;
  }
  void Forget(int fd) {
    const auto it = open_.find(fd);
    if (it == open_.end()) return;
    const int description = it->second.description;
    open_.erase(it);
    for (const auto& [other, file] : open_)
      if (file.description == description) return;
    for (auto l = locks_.begin(); l != locks_.end();)
      l = l->second == description ? locks_.erase(l) : std::next(l);
  }
  static FileId FileOf(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    return {st.st_dev, st.st_ino};
  }
  bool LockedElsewhere(int fd) {
    if (!wholeFileLocks) return false;
    const auto lock = locks_.find(FileOf(fd));
    const auto mine = open_.find(fd);
    if (lock == locks_.end() || (mine != open_.end() && mine->second.description == lock->second)) return false;
    return Failed(EACCES) < 0;
  }

  std::vector<Pending> faults_;
  std::array<int, static_cast<size_t>(Call::Count)> counts_{};
  std::map<int, OpenFile> open_;
  std::map<FileId, int> locks_;
  int descriptions_ = 0;
};

}  // namespace zantor::testing
