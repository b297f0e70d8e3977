#include "storage/lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include "storage/file_steps.h"
#include "storage/system.h"

namespace zantor::storage {

using namespace detail;

namespace {

// A directory opened to work in: for reading where that is allowed, else
// only to name files in it (a directory that may be entered but not read).
int OpenDirectory(int at, const std::string& dir) {
  const char* name = dir.empty() ? "." : dir.c_str();
  int fd = Sys().OpenAt(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = Sys().OpenAt(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// Sleeps a few milliseconds between two tries for a lock.
void Pause(int ms) {
  struct timespec req{0, ms * 1000000L}, rem{};
  while (::nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

int64_t MonotonicMs() {
  struct timespec t;
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

std::optional<FileError> AreaFileLock::Open(const std::string& path) {
  if (auto e = CheckLinks(path)) return e;
  struct stat named;
  if (Sys().LStat(path.c_str(), &named) != 0) return ErrorOf(path, FileStep::Look, errno);
  std::string target = path;
  if (S_ISLNK(named.st_mode)) {
    // The link's target, looked up once: from here on the file is reached
    // through its directory only.
    char buf[PATH_MAX];
    if (!Sys().RealPath(path.c_str(), buf)) return ErrorOf(path, FileStep::Look, errno);
    target = buf;
  }
  display_ = target;
  dirPath_ = DirOf(target);
  entry_ = BaseOf(target);
  dir_ = OpenDirectory(AT_FDCWD, dirPath_);
  if (dir_ < 0) return ErrorOf(display_, FileStep::Open, errno);
  if (target != path) {
    nameDir_ = OpenDirectory(AT_FDCWD, DirOf(path));
    if (nameDir_ < 0) return ErrorOf(path, FileStep::Open, errno);
  }
  // Not blocking: a FIFO put in the file's place must not make us wait.
  file_ = Sys().OpenAt(dir_, entry_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (file_ < 0) return ErrorOf(display_, FileStep::Open, errno);
  struct stat held;
  if (Sys().FStat(file_, &held) != 0) return ErrorOf(display_, FileStep::Look, errno);
  if (!S_ISREG(held.st_mode))
    return NotRegular(path, held.st_mode);
  return std::nullopt;
}

void AreaFileLock::OpenForWriting() {
  // The file already opened is opened again, the same device and inode, so
  // that nothing but that regular file is ever opened for writing; the
  // descriptor open for reading goes.
  const int rw = Sys().OpenAt(dir_, entry_.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (rw < 0) {
    writeError_ = errno;
    return;
  }
  struct stat st, held;
  if (Sys().FStat(rw, &st) == 0 && Sys().FStat(file_, &held) == 0 && st.st_dev == held.st_dev &&
      st.st_ino == held.st_ino) {
    Sys().Close(file_);
    file_ = rw;
    writable_ = true;
    return;
  }
  // Another file at the name meanwhile: the lock on the first is taken, and
  // the name found to lead elsewhere.
  Sys().Close(rw);
}

bool AreaFileLock::StillNamed(const std::string& path) const {
  struct stat held, named, entry;
  return Sys().FStat(file_, &held) == 0 && Sys().Stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino && Sys().FStatAt(dir_, entry_.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         entry.st_dev == held.st_dev && entry.st_ino == held.st_ino;
}

std::optional<FileError> AreaFileLock::Take(const std::string& path, int waitMs,
                                            const std::function<bool(int waitedMs)>& waiting, Mode mode) {
  Release();
  const int64_t start = MonotonicMs();
  const int how = mode == Mode::Shared ? LOCK_SH : LOCK_EX;
  for (int pause = 1;;) {
    if (auto e = Open(path)) {
      Release();
      return e;
    }
    // A negative wait: the file opened only, no lock taken.
    if (waitMs < 0) return std::nullopt;
    if (mode == Mode::Exclusive) OpenForWriting();
    const int err = Sys().Flock(file_, how | LOCK_NB) == 0 ? 0 : errno;
    if (err == 0) {
      // The name may have been given a new file while we waited for the
      // old one: then the new one is to be locked.
      if (StillNamed(path)) {
        held_ = true;
        return std::nullopt;
      }
    } else if (err != EWOULDBLOCK && err != EINTR) {
      // A file system without locks: the file is used unlocked.
      return std::nullopt;
    }
    Release();
    const int waited = static_cast<int>(MonotonicMs() - start);
    if (waited >= waitMs)
      return Refused(path, FileStep::Lock,
                     "locked by another program for " + std::to_string((waited + 500) / 1000) + " seconds");
    if (waiting && !waiting(waited)) {
      stopped_ = true;
      return Refused(path, FileStep::Lock, "the wait for another program was stopped");
    }
    Pause(pause);
    pause = std::min(pause * 2, 16);
  }
}

void AreaFileLock::Release() {
  for (int* fd : {&file_, &dir_, &nameDir_}) {
    if (*fd >= 0) Sys().Close(*fd);
    *fd = -1;
  }
  held_ = false;
  stopped_ = false;
  writable_ = false;
  writeError_ = 0;
}
}  // namespace zantor::storage
