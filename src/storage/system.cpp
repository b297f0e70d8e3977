/*
 * Passes storage calls on to the operating system through one replaceable object. Sys() hands out
 * whatever current points to, at first the built-in instance, and a ScopedSystem swaps that
 * pointer for its lifetime. The thin wrappers leave errno to the caller; ListDirectory runs a
 * whole open, read and close sequence and returns the error number itself.
 */
#include "storage/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace zantor::storage {

namespace {
System real;
System* current = &real;
}  // namespace

System& Sys() { return *current; }

// Scopes must end in the reverse order of their creation: an inner one that outlived the outer
// would put the outer one's system back.
ScopedSystem::ScopedSystem(System& system) : before_(current) { current = &system; }
ScopedSystem::~ScopedSystem() { current = before_; }

int System::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int System::OpenAt(int dir, const char* name, int flags, mode_t mode) { return ::openat(dir, name, flags, mode); }
int System::Close(int fd) { return ::close(fd); }
int System::Dup(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }
int System::Flock(int fd, int operation) { return ::flock(fd, operation); }

ssize_t System::Read(int fd, void* buf, size_t n) { return ::read(fd, buf, n); }
ssize_t System::PRead(int fd, void* buf, size_t n, off_t at) { return ::pread(fd, buf, n, at); }
ssize_t System::PWrite(int fd, const void* buf, size_t n, off_t at) { return ::pwrite(fd, buf, n, at); }
ssize_t System::CopyFileRange(int in, off_t* inAt, int out, off_t* outAt, size_t n) {
  return ::copy_file_range(in, inAt, out, outAt, n, 0);
}
off_t System::LSeek(int fd, off_t at, int whence) { return ::lseek(fd, at, whence); }
int System::FSync(int fd) { return ::fsync(fd); }
int System::FTruncate(int fd, off_t size) { return ::ftruncate(fd, size); }
int System::FAllocate(int fd, off_t at, off_t n) { return ::fallocate(fd, 0, at, n); }

int System::FStat(int fd, struct stat* st) { return ::fstat(fd, st); }
int System::FStatAt(int dir, const char* name, struct stat* st, int flags) { return ::fstatat(dir, name, st, flags); }
int System::Stat(const char* path, struct stat* st) { return ::stat(path, st); }
int System::LStat(const char* path, struct stat* st) { return ::lstat(path, st); }
int System::FAccessAt(int dir, const char* name, int mode, int flags) { return ::faccessat(dir, name, mode, flags); }
ssize_t System::ReadLink(const char* path, char* buf, size_t n) { return ::readlink(path, buf, n); }
char* System::RealPath(const char* path, char* resolved) { return ::realpath(path, resolved); }

int System::FChown(int fd, uid_t uid, gid_t gid) { return ::fchown(fd, uid, gid); }
int System::FChmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int System::RenameAt(int fromDir, const char* from, int toDir, const char* to) {
  return ::renameat(fromDir, from, toDir, to);
}
int System::UnlinkAt(int dir, const char* name, int flags) { return ::unlinkat(dir, name, flags); }

// Names are appended to what the vector already holds, and those read before a failure stay in it.
int System::ListDirectory(int at, const char* path, std::vector<std::string>& names) {
  const int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    // fdopendir takes the descriptor over only on success, so it is closed here, with errno saved
    // first because close may change it.
    const int err = errno;
    ::close(fd);
    return err;
  }
  // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
  // them apart.
  errno = 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
    // Storing the name may have changed errno.
    errno = 0;
  }
  const int err = errno;
  ::closedir(d);
  return err;
}

}  // namespace zantor::storage
