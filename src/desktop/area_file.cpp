#include "desktop/area_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"

namespace zantor::desktop {

namespace {

using platform::errc::DiskReadError;

FileError ErrorOf(const std::string& file, int err, bool writing, bool changed = false) {
  return FileError{file, std::strerror(err), platform::ErrnoToCode(err, writing), changed};
}

std::string DirOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

FileStamp StampOf(const struct stat& st) {
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                   static_cast<uint64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                   static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// How many bytes of a write are done, for the progress of a replacement.
using WriteTold = std::function<void(uint64_t done)>;

// All n bytes at offset pos, or the errno of the failure; in blocks of
// about a megabyte when someone is told of each.
int WriteAllAt(int fd, const uint8_t* data, size_t n, off_t pos, const WriteTold& told = {}) {
  constexpr size_t Block = size_t{1} << 20;
  size_t done = 0;
  if (told) told(0);
  while (done < n) {
    const size_t want = told ? std::min(Block, n - done) : n - done;
    ssize_t r = ::pwrite(fd, data + done, want, pos + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (r == 0) return ENOSPC;
    done += static_cast<size_t>(r);
    if (told) told(done);
  }
  return 0;
}

// fsync, where a file system that cannot sync this kind of file says EINVAL.
int Flush(int fd) { return ::fsync(fd) != 0 && errno != EINVAL ? errno : 0; }

int FlushDirectory(const std::string& dir) {
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return errno;
  int err = Flush(dfd);
  ::close(dfd);
  return err;
}

int CloseChecked(int& fd) {
  int f = fd;
  fd = -1;
  return ::close(f) != 0 && errno != EINTR ? errno : 0;
}

// What a replacement writes: new contents whole, or the area file as it is
// (Size bytes read from Source) with a patch put into it.
struct NewContents {
  std::span<const uint8_t> whole;
  const Patch* patch = nullptr;
  int source = -1;
  uint64_t size = 0;
};

NewContents Whole(std::span<const uint8_t> bytes) { return NewContents{bytes, nullptr, -1, bytes.size()}; }

// The first Size bytes of Source into Target from its start, copied by the
// system where it can (nothing passes through this program's memory), else
// through a buffer; the errno of a failure, EIO for a source that ends
// before Size.
int CopyRange(int source, int target, uint64_t size, const WriteTold& told) {
  constexpr size_t Block = size_t{1} << 20;
  off_t in = 0, out = 0;
  bool bySystem = true;
  std::vector<uint8_t> buf;
  if (told) told(0);
  while (static_cast<uint64_t>(out) < size) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(Block, size - static_cast<uint64_t>(out)));
    ssize_t r;
    if (bySystem) {
      r = ::copy_file_range(source, &in, target, &out, want, 0);
      if (r < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        bySystem = false;
        continue;
      }
    } else {
      if (buf.empty()) buf.resize(Block);
      r = ::pread(source, buf.data(), want, in);
      if (r > 0) {
        if (int err = WriteAllAt(target, buf.data(), static_cast<size_t>(r), out)) return err;
        in += r;
        out += r;
      }
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (r == 0) return EIO;
    if (told) told(static_cast<uint64_t>(out));
  }
  return 0;
}

// The new contents into an open file from its start.
int WriteContents(int fd, const NewContents& c, const WriteTold& told) {
  if (!c.patch) return WriteAllAt(fd, c.whole.data(), c.whole.size(), 0, told);
  if (int err = CopyRange(c.source, fd, c.size, told)) return err;
  return WriteAllAt(fd, c.patch->bytes.data(), c.patch->bytes.size(), static_cast<off_t>(c.patch->offset));
}

// Temporary files of a save are named TempPrefix and six characters. The
// save holds a lock on its temporary file (flock, released by the system
// when the process ends, however it ends) from its creation until it is
// renamed into place or removed; an unlocked one is a leftover of a save
// that was killed, and the next save removes it.
constexpr std::string_view TempPrefix = ".zantor-save-";
constexpr size_t TempNameLength = TempPrefix.size() + 6;

// Removes the leftovers of killed saves from Dir. One that another running
// save holds, or that cannot be looked at, is left alone: its name never
// matches an area file, so nothing reads it.
void RemoveLeftoverTemps(const std::string& dir) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n.size() == TempNameLength && n.starts_with(TempPrefix)) names.emplace_back(n);
  }
  ::closedir(d);
  for (const std::string& n : names) {
    const std::string path = dir + n;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      ::unlink(path.c_str());
    ::close(fd);
  }
}

// A new file beside another, locked as a save's own, which disappears
// unless it is kept (renamed into place). The lock is held on a descriptor
// of its own, so that the file can be closed (and its close checked)
// before the rename.
class TempFile {
 public:
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
    if (lockFd >= 0) ::close(lockFd);
  }
  int Create(const std::string& beside) {
    const std::string dir = DirOf(beside);
    RemoveLeftoverTemps(dir);
    for (;;) {
      std::string tmpl = dir + std::string(TempPrefix) + "XXXXXX";
      int f = ::mkostemp(tmpl.data(), O_CLOEXEC);
      if (f < 0) return errno;
      // Another save's sweep may have taken the new file for a leftover in
      // the moment before the lock: then it is gone, and a new one is made.
      // Where the file system has no locks, the file is left unlocked (and
      // no sweep can lock it to remove it).
      struct stat st;
      if (::flock(f, LOCK_EX) == 0 && ::fstat(f, &st) == 0 && st.st_nlink == 0) {
        ::close(f);
        continue;
      }
      int l = ::fcntl(f, F_DUPFD_CLOEXEC, 0);
      if (l < 0) {
        int err = errno;
        ::close(f);
        ::unlink(tmpl.c_str());
        return err;
      }
      fd = f;
      lockFd = l;
      path = tmpl;
      return 0;
    }
  }
  // Renamed into place: the name is no longer ours to remove. The lock
  // passes to the caller on the descriptor returned, to be closed once the
  // file is in place.
  int Kept() {
    path.clear();
    int l = lockFd;
    lockFd = -1;
    return l;
  }

  int fd = -1;
  int lockFd = -1;
  std::string path;
};

// The file a save writes to: the area file, or the final target of the
// link it is.
struct Target {
  std::string path;     // where the contents live
  std::string display;  // how a message names it
};

std::optional<FileError> TargetOf(const AreaFile& file, Target& t) {
  struct stat lst;
  if (::lstat(file.path.c_str(), &lst) != 0) return ErrorOf(file.path, errno, false);
  if (!S_ISLNK(lst.st_mode)) {
    t = Target{file.path, file.path};
    return std::nullopt;
  }
  char buf[PATH_MAX];
  if (!::realpath(file.path.c_str(), buf)) return ErrorOf(file.path, errno, false);
  t = Target{buf, buf};
  return std::nullopt;
}

// Writes the temporary file whole and flushed, with the given mode and
// owner; false in *ownerRefused when the system will not give it that owner.
std::optional<FileError> FillTemp(TempFile& temp, const std::string& display, const NewContents& contents,
                                  const struct stat& like, bool ownerRequired, bool* ownerRefused,
                                  FileStamp* stamp, const WriteTold& told) {
  // The owner before the mode: a change of owner may clear set-id bits.
  mode_t mode = like.st_mode & 07777;
  if (::fchown(temp.fd, like.st_uid, like.st_gid) != 0) {
    if (errno != EPERM) return ErrorOf(display, errno, true);
    if (ownerRequired) {
      *ownerRefused = true;
      return std::nullopt;
    }
    // Without the owner, the group where the system allows it (the program's
    // user is a member); else the file's rights for its group would go to
    // the group the new file got, and they are left out.
    struct stat got;
    if (::fchown(temp.fd, static_cast<uid_t>(-1), like.st_gid) != 0 && errno != EPERM)
      return ErrorOf(display, errno, true);
    if (::fstat(temp.fd, &got) != 0) return ErrorOf(display, errno, true);
    if (got.st_gid != like.st_gid) mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
  }
  if (::fchmod(temp.fd, mode) != 0) return ErrorOf(display, errno, true);
  if (int err = WriteContents(temp.fd, contents, told)) return ErrorOf(display, err, true);
  if (int err = Flush(temp.fd)) return ErrorOf(display, err, true);
  struct stat st;
  if (::fstat(temp.fd, &st) != 0) return ErrorOf(display, errno, true);
  if (stamp) *stamp = StampOf(st);
  if (int err = CloseChecked(temp.fd)) return ErrorOf(display, err, true);
  return std::nullopt;
}

// The target's contents overwritten where they are, for a file whose owner
// a new file could not get or that has several names. Only the file that
// was locked and checked (Checked's device and inode) is written: when the
// name has been given another file or a link since, nothing is written and
// Moved is set.
std::optional<FileError> WriteInPlace(const Target& t, const FileStamp& checked, const NewContents& contents,
                                      off_t oldSize, FileStamp& stamp, bool& moved, const WriteTold& told) {
  platform::UniqueFd file(::open(t.path.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  const int fd = file.get();
  if (fd < 0 && errno == ELOOP) {
    moved = true;
    return std::nullopt;
  }
  if (fd < 0) return ErrorOf(t.display, errno, true);
  struct stat opened;
  if (::fstat(fd, &opened) != 0) return ErrorOf(t.display, errno, true);
  if (static_cast<uint64_t>(opened.st_dev) != checked.device || static_cast<uint64_t>(opened.st_ino) != checked.inode) {
    moved = true;
    return std::nullopt;
  }
  if (const Patch* p = contents.patch) {
    // Only the patch changes: the rest of the file is already in place.
    if (told) told(0);
    if (int err = WriteAllAt(fd, p->bytes.data(), p->bytes.size(), static_cast<off_t>(p->offset)))
      return ErrorOf(t.display, err, true, true);
    if (told) told(contents.size);
  } else {
    const std::span<const uint8_t> bytes = contents.whole;
    const off_t newSize = static_cast<off_t>(bytes.size());
    // Room for a longer file first, so that a full disk or a size limit
    // shows before a byte is overwritten.
    if (newSize > oldSize && ::fallocate(fd, 0, oldSize, newSize - oldSize) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
      int err = errno;
      if (::ftruncate(fd, oldSize) != 0) return ErrorOf(t.display, err, true, true);
      return ErrorOf(t.display, err, true);
    }
    if (int err = WriteAllAt(fd, bytes.data(), bytes.size(), 0, told)) return ErrorOf(t.display, err, true, true);
    if (::ftruncate(fd, newSize) != 0) return ErrorOf(t.display, errno, true, true);
  }
  if (int err = Flush(fd)) return ErrorOf(t.display, err, true, true);
  struct stat st;
  if (::fstat(fd, &st) != 0) return ErrorOf(t.display, errno, true, true);
  stamp = StampOf(st);
  int held = file.Release();
  if (int err = CloseChecked(held)) return ErrorOf(t.display, err, true, true);
  return std::nullopt;
}

// The blocks of an open regular file from its start, each a whole number of
// Unit-byte pieces (the last may end with a piece cut short).
std::optional<FileError> ReadBlocks(int fd, const std::string& path, size_t unit,
                                    const std::function<void(std::span<const uint8_t>)>& take) {
  // Blocks of about 64 KB: small enough to stay in the cache.
  unit = std::max<size_t>(unit, 1);
  const size_t block = std::max<size_t>(1, (size_t{1} << 16) / unit) * unit;
  std::vector<uint8_t> buf(block);
  off_t pos = 0;
  for (;;) {
    size_t got = 0;
    while (got < block) {
      ssize_t r = ::pread(fd, buf.data() + got, block - got, pos + static_cast<off_t>(got));
      if (r < 0) {
        if (errno == EINTR) continue;
        return FileError{path, std::strerror(errno), DiskReadError};
      }
      if (r == 0) break;
      got += static_cast<size_t>(r);
    }
    if (got > 0) take(std::span<const uint8_t>(buf.data(), got));
    if (got < block) return std::nullopt;
    pos += static_cast<off_t>(got);
  }
}

// Bytes.size() bytes of an open file from byte Offset on; a file that ends
// before them is an error.
std::optional<FileError> ReadAllAt(int fd, const std::string& path, uint64_t offset, std::span<uint8_t> bytes) {
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t r = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return FileError{path, std::strerror(errno), DiskReadError};
    }
    if (r == 0) return FileError{path, "the file ends before the record", DiskReadError};
    got += static_cast<size_t>(r);
  }
  return std::nullopt;
}

// The whole of an open regular file of the given size, straight into Bytes.
std::optional<FileError> ReadAllOf(int fd, const std::string& path, uint64_t size, std::vector<uint8_t>& bytes) {
  bytes.resize(static_cast<size_t>(size));
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t r = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return FileError{path, std::strerror(errno), DiskReadError};
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  bytes.resize(got);
  return std::nullopt;
}

// Writes Bytes as the area file's backup: into a temporary file beside the
// backup, flushed to the disk, then renamed over the previous backup, with
// the area file's mode and its owner and group as far as that is allowed
// (see FillTemp). The previous backup stays whole until the new one is
// complete.
std::optional<FileError> WriteBackup(const AreaFile& file, std::span<const uint8_t> bytes, const WriteTold& told) {
  const std::string& backup = file.backupPath;
  struct stat like;
  if (::stat(file.path.c_str(), &like) != 0) return ErrorOf(file.path, errno, false);
  TempFile temp;
  if (int err = temp.Create(backup)) return ErrorOf(backup, err, true);
  // The backup is a new file of ours: it keeps the area file's owner and
  // group only where the system allows it.
  if (auto e = FillTemp(temp, backup, Whole(bytes), like, false, nullptr, nullptr, told)) return e;
  if (::rename(temp.path.c_str(), backup.c_str()) != 0) return ErrorOf(backup, errno, true);
  ::close(temp.Kept());
  if (int err = FlushDirectory(DirOf(backup))) return ErrorOf(backup, err, true);
  return std::nullopt;
}

// New contents for the area file in two steps, so that the backup can be
// made between them. Prepare writes the temporary file (or, for a file to
// be written in place, only chooses that route); Commit puts the contents
// in place. A replacement destroyed before Commit removes its temporary
// file; the new file stays locked until the replacement is destroyed, so
// that no other program takes the lock on it before the write is done.
class Replacement {
 public:
  // Checked: the stamp of the file as it was found under the lock.
  Replacement(AreaFile& file, const FileStamp& checked) : file_(file), checked_(checked) {}
  ~Replacement() {
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
    if (tempLock_ >= 0) ::close(tempLock_);
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  std::optional<FileError> Prepare(const NewContents& contents, const WriteTold& told) {
    contents_ = contents;
    Target t;
    if (auto e = TargetOf(file_, t)) return e;
    target_ = t;
    struct stat was;
    if (::stat(target_.path.c_str(), &was) != 0) return ErrorOf(target_.display, errno, false);
    if (!S_ISREG(was.st_mode))
      return FileError{target_.display, KindOf(was.st_mode) + ", not a regular file", platform::errc::FileNotFound};
    if (auto e = CheckWritable(file_)) return e;
    oldSize_ = was.st_size;
    route_ = was.st_nlink > 1 ? ReplaceRoute::InPlace : ReplaceRoute::Renamed;
    if (route_ == ReplaceRoute::Renamed) {
      TempFile temp;
      if (int err = temp.Create(target_.path)) return ErrorOf(target_.display, err, true);
      bool ownerRefused = false;
      if (auto e = FillTemp(temp, target_.display, contents, was, true, &ownerRefused, &stamp_, told)) return e;
      if (ownerRefused) {
        route_ = ReplaceRoute::InPlace;
      } else {
        tempPath_ = temp.path;
        tempLock_ = temp.Kept();
      }
    }
    return std::nullopt;
  }

  std::optional<FileError> Commit(const WriteTold& told) {
    if (route_ == ReplaceRoute::Renamed) {
      if (::rename(tempPath_.c_str(), target_.path.c_str()) != 0) return ErrorOf(target_.display, errno, true);
      tempPath_.clear();
      if (int err = FlushDirectory(DirOf(target_.path))) return ErrorOf(target_.display, err, true, true);
    } else {
      if (auto e = WriteInPlace(target_, checked_, contents_, oldSize_, stamp_, moved_, told)) return e;
      if (moved_) return std::nullopt;
    }
    file_.stamp = stamp_;
    return std::nullopt;
  }

  ReplaceRoute route() const { return route_; }
  // Commit wrote nothing: the name no longer leads to the file checked.
  bool moved() const { return moved_; }

 private:
  AreaFile& file_;
  FileStamp checked_;
  bool moved_ = false;
  NewContents contents_;
  ReplaceRoute route_ = ReplaceRoute::Renamed;
  Target target_;          // where the contents live, and how messages name it
  std::string tempPath_;   // the prepared file, until it is renamed
  int tempLock_ = -1;      // holds the prepared file's lock meanwhile, and the new file's after
  FileStamp stamp_;
  int64_t oldSize_ = 0;
};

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

AreaFile ResolveAreaFile(std::string_view name, std::string_view dir) {
  AreaFile f;
  f.name = std::string(name);
  std::string look = dir.empty() ? f.name : std::string(dir) + (dir.back() == '/' ? "" : "/") + f.name;
  f.matches = platform::MatchingNames(look);
  if (f.matches.empty()) return f;
  if (f.matches.size() > 1) {
    f.state = AreaFileState::Ambiguous;
    return f;
  }
  f.path = f.matches.front();
  struct stat st;
  if (::stat(f.path.c_str(), &st) != 0) {
    f.state = AreaFileState::NotRegular;
    f.kind = "a link to nothing";
  } else if (!S_ISREG(st.st_mode)) {
    f.state = AreaFileState::NotRegular;
    f.kind = KindOf(st.st_mode);
  } else {
    f.state = AreaFileState::Found;
    f.backupPath = BackupPathOf(f.path);
  }
  return f;
}

std::string BackupPathOf(std::string_view path) {
  std::string p(path);
  const size_t slash = p.find_last_of('/');
  const size_t dot = p.find_last_of('.');
  std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? p : p.substr(0, dot);
  const unsigned char last = stem.empty() ? 'A' : static_cast<unsigned char>(stem.back());
  std::string derived = stem + (last >= 'a' && last <= 'z' ? ".qzb" : ".QZB");
  std::vector<std::string> existing = platform::MatchingNames(derived);
  return existing.size() == 1 ? existing.front() : derived;
}

namespace {

// A regular file opened for reading without waiting (opening a FIFO for
// reading would wait for a writer), closed when it goes, and its stamp.
struct OpenForReading {
  int fd = -1;
  std::optional<FileError> error;
  OpenForReading(const std::string& path, FileStamp& stamp) {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = ErrorOf(path, errno, false);
      return;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0)
      error = ErrorOf(path, errno, false);
    else if (!S_ISREG(st.st_mode))
      error = FileError{path, KindOf(st.st_mode) + ", not a regular file", platform::errc::FileNotFound};
    else
      stamp = StampOf(st);
  }
  OpenForReading(const OpenForReading&) = delete;
  OpenForReading& operator=(const OpenForReading&) = delete;
  ~OpenForReading() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::optional<FileError> ReadFileInBlocks(const std::string& path, size_t unit, FileStamp& stamp,
                                          const std::function<void(std::span<const uint8_t>)>& take) {
  const OpenForReading file(path, stamp);
  if (file.error) return file.error;
  return ReadBlocks(file.fd, path, unit, take);
}

std::optional<FileError> ReadRecordAt(const std::string& path, uint64_t offset, std::span<uint8_t> record,
                                      FileStamp& stamp) {
  const OpenForReading file(path, stamp);
  if (file.error) return file.error;
  return ReadAllAt(file.fd, path, offset, record);
}

std::optional<FileError> ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, FileStamp& stamp) {
  bytes.clear();
  return ReadFileInBlocks(path, 1, stamp, [&](std::span<const uint8_t> b) {
    if (bytes.empty()) bytes.reserve(static_cast<size_t>(stamp.size));
    bytes.insert(bytes.end(), b.begin(), b.end());
  });
}

std::optional<FileStamp> CurrentStamp(const AreaFile& file) {
  struct stat st;
  if (file.path.empty() || ::stat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return StampOf(st);
}

bool UnchangedSinceLoad(const AreaFile& file) { return file.stamp && CurrentStamp(file) == file.stamp; }

std::optional<FileError> CheckWritable(const AreaFile& file) {
  Target t;
  if (auto e = TargetOf(file, t)) return e;
  struct stat st;
  if (::stat(t.path.c_str(), &st) != 0) return ErrorOf(t.display, errno, false);
  if ((st.st_mode & 0222) == 0) return ErrorOf(t.display, EACCES, true);
  if (::faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0) return ErrorOf(t.display, errno, true);
  return std::nullopt;
}

std::optional<FileError> AreaFileLock::Take(const std::string& path, int waitMs,
                                            const std::function<void(int waitedMs)>& waiting) {
  Release();
  const int64_t start = MonotonicMs();
  for (int pause = 1;;) {
    // Not blocking: a FIFO put in the file's place must not make us wait.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return ErrorOf(path, errno, false);
    struct stat held;
    if (::fstat(fd, &held) != 0) {
      int err = errno;
      ::close(fd);
      return ErrorOf(path, err, false);
    }
    if (!S_ISREG(held.st_mode)) {
      ::close(fd);
      return FileError{path, KindOf(held.st_mode) + ", not a regular file", platform::errc::FileNotFound};
    }
    int err = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    if (err == EBADF) {
      // Where a server keeps the locks (NFS), an exclusive lock needs the
      // file open for writing.
      int rw = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      struct stat st;
      if (rw >= 0 && ::fstat(rw, &st) == 0 && st.st_dev == held.st_dev && st.st_ino == held.st_ino) {
        ::close(fd);
        fd = rw;
        err = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
      } else if (rw >= 0) {
        ::close(rw);
      }
    }
    if (err == 0) {
      // The name may have been given a new file while we waited for the
      // old one: then the new one is to be locked.
      struct stat named;
      if (::stat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        fd_ = fd;
        return std::nullopt;
      }
      ::close(fd);
    } else {
      ::close(fd);
      // A file system without locks: the file is written unlocked.
      if (err != EWOULDBLOCK && err != EINTR) return std::nullopt;
    }
    const int waited = static_cast<int>(MonotonicMs() - start);
    if (waited >= waitMs)
      return FileError{path, "locked by another program for " + std::to_string((waited + 500) / 1000) + " seconds",
                       platform::errc::AccessDenied};
    if (waiting) waiting(waited);
    Pause(pause);
    pause = std::min(pause * 2, 16);
  }
}

void AreaFileLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

namespace {

// Replace, for new contents whole or for a patch of the file as it is.
ReplaceResult ReplaceWith(AreaFile& file, std::span<const uint8_t> contents, const Patch* patch,
                          const ReplaceOptions& options) {
  ReplaceResult result;
  auto failed = [&](FileError e) {
    result.outcome = ReplaceOutcome::Failed;
    result.error = std::move(e);
    return result;
  };
  auto tell = [&](ReplaceStage stage, uint64_t total) -> WriteTold {
    if (!options.progress) return {};
    return [&options, stage, total](uint64_t done) { options.progress(ReplaceProgress{stage, done, total}); };
  };
  if (!file.stamp) {
    result.outcome = ReplaceOutcome::Changed;
    return result;
  }

  AreaFileLock lock;
  std::function<void(int)> waiting;
  if (options.progress)
    waiting = [&](int ms) {
      options.progress(ReplaceProgress{ReplaceStage::WaitingForLock, static_cast<uint64_t>(ms),
                                       static_cast<uint64_t>(options.lockWaitMs)});
    };
  if (auto e = lock.Take(file.path, options.lockWaitMs, waiting)) return failed(*e);
  // Under the lock: the file as it is now is the one loaded, or nothing is
  // written. Without locks, the file at the name is looked at.
  std::optional<FileStamp> now;
  struct stat st;
  if (lock.fd() < 0)
    now = CurrentStamp(file);
  else if (::fstat(lock.fd(), &st) == 0)
    now = StampOf(st);
  if (!now || now != file.stamp) {
    result.outcome = ReplaceOutcome::Changed;
    return result;
  }

  // The file as it is is read from the locked descriptor or, without locks,
  // from the file at the name, opened once.
  platform::UniqueFd unlocked;
  auto source = [&]() -> int {
    if (lock.fd() >= 0) return lock.fd();
    if (unlocked.get() < 0) unlocked.Reset(::open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return unlocked.get();
  };
  // The file's contents, from the caller or read now, once they are needed.
  std::vector<uint8_t> read;
  std::optional<std::span<const uint8_t>> current = options.current;
  auto currentBytes = [&]() -> std::optional<FileError> {
    if (current) return std::nullopt;
    const int fd = source();
    if (fd < 0) return ErrorOf(file.path, errno, false);
    if (auto e = ReadAllOf(fd, file.path, now->size, read)) return e;
    current = std::span<const uint8_t>(read);
    return std::nullopt;
  };
  // A patch: the file as it is, read by the system, with the patch put
  // into it.
  NewContents next = Whole(contents);
  if (patch) {
    if (patch->offset > now->size || patch->bytes.size() > now->size - patch->offset)
      return failed(FileError{file.path, "the record is not in the file", DiskReadError});
    const int fd = source();
    if (fd < 0) return failed(ErrorOf(file.path, errno, false));
    next = NewContents{{}, patch, fd, now->size};
  }
  if (options.skipWhenSame && now->size == next.size) {
    bool same = false;
    if (patch) {
      std::vector<uint8_t> there(patch->bytes.size());
      if (auto e = ReadAllAt(next.source, file.path, patch->offset, there)) return failed(*e);
      same = std::equal(there.begin(), there.end(), patch->bytes.begin(), patch->bytes.end());
    } else {
      if (auto e = currentBytes()) return failed(*e);
      same = std::equal(contents.begin(), contents.end(), current->begin(), current->end());
    }
    if (same) {
      result.outcome = ReplaceOutcome::Same;
      return result;
    }
  }

  Replacement replacement(file, *now);
  auto e = replacement.Prepare(next, tell(ReplaceStage::WritingNewFile, next.size));
  result.route = replacement.route();
  if (e) return failed(*e);
  const bool backUp = options.backup == BackupPolicy::Always ||
                      (options.backup == BackupPolicy::BeforeInPlace && result.route == ReplaceRoute::InPlace);
  if (backUp) {
    if (auto e = currentBytes()) return failed(*e);
    if (auto e = WriteBackup(file, *current, tell(ReplaceStage::WritingBackup, current->size()))) return failed(*e);
    result.backupMade = true;
  }
  const bool inPlace = result.route == ReplaceRoute::InPlace;
  if (auto e = replacement.Commit(inPlace ? tell(ReplaceStage::WritingNewFile, next.size) : WriteTold{}))
    return failed(*e);
  result.outcome = replacement.moved() ? ReplaceOutcome::Changed : ReplaceOutcome::Written;
  return result;
}

}  // namespace

ReplaceResult Replace(AreaFile& file, std::span<const uint8_t> contents, const ReplaceOptions& options) {
  return ReplaceWith(file, contents, nullptr, options);
}

ReplaceResult Replace(AreaFile& file, const Patch& patch, const ReplaceOptions& options) {
  return ReplaceWith(file, {}, &patch, options);
}


}  // namespace zantor::desktop
