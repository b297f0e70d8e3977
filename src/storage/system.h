// The system calls the storage layer makes, each through one function of
// System, so that a test can put in a system that fails any call on its
// n-th use. Each function does what the call it is named after does, and
// fails as it does: -1 (or nullptr) with errno set.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace zantor::storage {

class System {
 public:
  virtual ~System() = default;

  virtual int Open(const char* path, int flags, mode_t mode = 0);
  virtual int OpenAt(int dir, const char* name, int flags, mode_t mode = 0);
  virtual int Close(int fd);
  // fcntl(fd, F_DUPFD_CLOEXEC, 0): a second descriptor of the same open file.
  virtual int Dup(int fd);
  virtual int Flock(int fd, int operation);

  virtual ssize_t Read(int fd, void* buf, size_t n);
  virtual ssize_t PRead(int fd, void* buf, size_t n, off_t at);
  virtual ssize_t PWrite(int fd, const void* buf, size_t n, off_t at);
  virtual ssize_t CopyFileRange(int in, off_t* inAt, int out, off_t* outAt, size_t n);
  virtual off_t LSeek(int fd, off_t at, int whence);
  virtual int FSync(int fd);
  virtual int FTruncate(int fd, off_t size);
  // fallocate(fd, 0, at, n): room for N bytes from At on.
  virtual int FAllocate(int fd, off_t at, off_t n);

  virtual int FStat(int fd, struct stat* st);
  virtual int FStatAt(int dir, const char* name, struct stat* st, int flags);
  virtual int Stat(const char* path, struct stat* st);
  virtual int LStat(const char* path, struct stat* st);
  virtual int FAccessAt(int dir, const char* name, int mode, int flags);
  virtual ssize_t ReadLink(const char* path, char* buf, size_t n);
  virtual char* RealPath(const char* path, char* resolved);

  virtual int FChown(int fd, uid_t uid, gid_t gid);
  virtual int FChmod(int fd, mode_t mode);
  virtual int RenameAt(int fromDir, const char* from, int toDir, const char* to);
  virtual int UnlinkAt(int dir, const char* name, int flags);

  // Every entry of the directory Path (relative to the directory At), "."
  // and ".." left out, in the order the system lists them: 0, or the errno
  // of the open or of the listing.
  virtual int ListDirectory(int at, const char* path, std::vector<std::string>& names);
};

// The system the storage layer calls: the real one, unless a test has put
// in another.
System& Sys();

// Puts System in for the storage layer's calls while it lives (a test's
// failing system); the one before it is back when it goes.
class ScopedSystem {
 public:
  explicit ScopedSystem(System& system);
  ~ScopedSystem();
  ScopedSystem(const ScopedSystem&) = delete;
  ScopedSystem& operator=(const ScopedSystem&) = delete;

 private:
  System* before_;
};

}  // namespace zantor::storage
