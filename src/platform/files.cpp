/*
 * Finds, opens, reads and writes files whose names may differ in letter case from the name asked
 * for, and turns system errors into run-time errors that carry the path and the reason. File does
 * the plain input and output, repeating short transfers until they are complete. RecordFile lays
 * fixed-size records over a File, reading ahead and gathering writes in two buffers; its reads
 * flush waiting writes first, and a write drops what was read ahead. Sync or Close must come
 * before a RecordFile is opened again, because opening empties the write buffer. OwnFile makes a
 * file that must not exist yet and later removes that same file.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/errors.h"

namespace zantor::platform {

namespace {

// The directory keeps its slash, so dir + base is the name again: "a/b" gives "a/" and "b". A name
// ending in a slash has an empty base, which the callers take as no file.
void SplitPath(std::string_view name, std::string& dir, std::string& base) {
  auto slash = name.find_last_of('/');
  if (slash == std::string_view::npos) {
    dir.clear();
    base = name;
  } else {
    dir = name.substr(0, slash + 1);
    base = name.substr(slash + 1);
  }
}

// "NAME: the system's reason", for the detail line of a run-time error.
std::string Reason(const std::string& path, int err) { return path + ": " + std::strerror(err); }

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read: return O_RDONLY;
    case OpenMode::ReadWrite: return O_RDWR;
    case OpenMode::Create: return O_RDWR | O_CREAT | O_TRUNC;
  }
  return O_RDONLY;
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// Only the last part is matched without regard to case; the directory must be spelled as it is on
// disk. A directory that cannot be opened gives an empty list.
std::vector<std::string> MatchingNames(std::string_view name) {
  std::string dir, base;
  SplitPath(name, dir, base);
  std::vector<std::string> found;
  if (base.empty()) return found;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return found;
  while (dirent* e = readdir(d))
    if (SameIgnoringCase(e->d_name, base)) found.push_back(dir + e->d_name);
  closedir(d);
  // readdir promises no order; sorting makes FindName choose the same file each time.
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::string> FindName(std::string_view name) {
  std::string dir, base;
  SplitPath(name, dir, base);
  if (base.empty()) return std::nullopt;
  struct stat st;
  std::string exact = dir + base;
  // The exact spelling wins over other matches. lstat does not follow links, so a link whose
  // target is gone still counts as found.
  if (lstat(exact.c_str(), &st) == 0) return exact;
  std::vector<std::string> found = MatchingNames(name);
  if (found.empty()) return std::nullopt;
  return found.front();
}

// A name that is not found comes back unchanged, so Create makes the file as spelled and errors
// name what was asked for.
std::string ResolveName(std::string_view name) {
  if (auto f = FindName(name)) return *f;
  return std::string(name);
}

// Takes the name exactly as spelled, with no search for other letter cases, and turns down names
// that begin with a dot. A link to a regular file passes, since stat follows it.
bool IsOrdinaryFile(std::string_view name) {
  std::string dir, base;
  SplitPath(name, dir, base);
  if (base.empty() || base[0] == '.') return false;
  struct stat st;
  return stat(std::string(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ---- File

File::~File() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns 0, or an error code with the reason left in failure_. A file still open is closed first,
// and that Close can itself raise an error.
int File::TryOpen(std::string_view name, OpenMode mode) {
  if (fd_ >= 0) Close();
  std::string path = ResolveName(name);
  // Without waiting: a FIFO or a device that someone gave the name would
  // hold the open until a writer came. Only a regular file is used.
  int fd = ::open(path.c_str(), OpenFlags(mode) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    failure_ = Reason(path, errno);
    return ErrnoToCode(errno, mode == OpenMode::Create);
  }
  struct stat st;
  int refused = 0;
  // Asks about the open descriptor, not the name, so the checks hold for the very file that was
  // opened.
  if (fstat(fd, &st) != 0) {
    refused = errno;
  } else if (S_ISDIR(st.st_mode)) {
    refused = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    // No system error fits this case; -1 selects the text of its own below and EINVAL for errno.
    refused = -1;
  } else if (mode != OpenMode::Read && (st.st_mode & 0222) == 0) {
    refused = EACCES;  // a file with no write permission is read-only, whoever we run as
  } else if (int flags = fcntl(fd, F_GETFL); flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    refused = errno;  // reads and writes of the regular file wait as they should
  }
  if (refused != 0) {
    ::close(fd);
    failure_ = refused > 0 ? Reason(path, refused) : path + ": not a regular file";
    // Set after the close, which may have changed errno.
    errno = refused > 0 ? refused : EINVAL;
    return errc::AccessDenied;
  }
  fd_ = fd;
  path_ = path;
  failure_.clear();
  return 0;
}

void File::Open(std::string_view name, OpenMode mode) {
  if (int code = TryOpen(name, mode)) RunFileError(code, failure_);
}

namespace {

// Reads until n bytes or the end of the file; step(done) reads once more.
template <typename Step>
size_t ReadAll(size_t n, const std::string& path, Step step) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = step(got);
    if (r < 0) {
      // A signal came before any byte was moved, so the same step is repeated.
      if (errno == EINTR) continue;
      RunFileError(errc::DiskReadError, Reason(path, errno));
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

// Writes all n bytes, or ends with the write error (write-protected media
// keep their own code).
template <typename Step>
void WriteAll(size_t n, const std::string& path, Step step) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = step(done);
    if (r < 0) {
      if (errno == EINTR) continue;
      RunFileError(errno == EROFS ? errc::WriteProtected : errc::DiskWriteError, Reason(path, errno));
    }
    // A write that moves nothing would repeat forever; it is reported as a full disk.
    if (r == 0) RunFileError(errc::DiskWriteError, Reason(path, ENOSPC));
    done += static_cast<size_t>(r);
  }
}

}  // namespace

size_t File::Read(void* buf, size_t n) {
  if (fd_ < 0) RunError(errc::FileNotOpen);
  return ReadAll(n, path_, [&](size_t got) { return ::read(fd_, static_cast<char*>(buf) + got, n - got); });
}

// Leaves the file position alone, so it can be mixed with Read, which moves it.
size_t File::ReadAt(uint64_t pos, void* buf, size_t n) {
  if (fd_ < 0) RunError(errc::FileNotOpen);
  return ReadAll(n, path_, [&](size_t got) {
    return ::pread(fd_, static_cast<char*>(buf) + got, n - got, static_cast<off_t>(pos + got));
  });
}

void File::Write(const void* buf, size_t n) {
  if (fd_ < 0) RunError(errc::FileNotOpen);
  WriteAll(n, path_, [&](size_t done) { return ::write(fd_, static_cast<const char*>(buf) + done, n - done); });
}

void File::WriteAt(uint64_t pos, const void* buf, size_t n) {
  if (fd_ < 0) RunError(errc::FileNotOpen);
  WriteAll(n, path_, [&](size_t done) {
    return ::pwrite(fd_, static_cast<const char*>(buf) + done, n - done, static_cast<off_t>(pos + done));
  });
}

uint64_t File::Size() {
  if (fd_ < 0) RunError(errc::FileNotOpen);
  struct stat st;
  if (fstat(fd_, &st) != 0) RunFileError(errc::DiskReadError, Reason(path_, errno));
  return static_cast<uint64_t>(st.st_size);
}

void File::Sync() {
  if (fd_ < 0) RunError(errc::FileNotOpen);
  // fsync gives EINVAL for a file that does not support syncing; that is not a write error.
  if (fsync(fd_) != 0 && errno != EINVAL) RunFileError(errc::DiskWriteError, Reason(path_, errno));
}

void File::Close() {
  if (fd_ < 0) RunError(errc::FileNotOpen);
  int fd = fd_;
  // Cleared before the close, so an error raised below leaves the object closed and the destructor
  // does not close the descriptor twice.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) RunFileError(errc::DiskWriteError, Reason(path_, errno));
}

void RemoveQuietly(const std::string& path) noexcept { ::unlink(path.c_str()); }

// Where several names differ only in case, one is deleted: the exact spelling if it exists, else
// the first in sorted order.
void DeleteFile(std::string_view name) {
  std::string path = ResolveName(name);
  if (::unlink(path.c_str()) != 0) RunFileError(ErrnoToCode(errno, true), Reason(path, errno));
}

// ---- OwnFile

OwnFile::Made OwnFile::Create(std::string_view name) {
  // The result holds an errno value and, for EEXIST, the name in the way; both are empty on
  // success.
  if (fd_ >= 0) return {EBUSY, {}};
  std::string dir, base;
  SplitPath(name, dir, base);
  if (base.empty()) return {ENOENT, {}};
  // The directory stays open until Remove, which then looks in this same directory even if its
  // path has come to mean another.
  int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return {errno, {}};
  // Any entry of the name in another letter case is the host's file as much
  // as one spelled alike.
  std::vector<std::string> found = MatchingNames(name);
  if (!found.empty()) {
    ::close(dirFd);
    return {EEXIST, found.front()};
  }
  // O_EXCL makes the open fail if the name has appeared since the look above, so an existing file
  // is never taken over.
  const int fd = ::openat(dirFd, base.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int err = errno;
    ::close(dirFd);
    // Made by someone else between the look and the open.
    return {err, err == EEXIST ? std::string(name) : std::string()};
  }
  fd_ = fd;
  dirFd_ = dirFd;
  path_ = std::string(name);
  base_ = base;
  return {};
}

void OwnFile::Remove() noexcept {
  if (fd_ < 0) return;
  struct stat mine, named;
  // The name is removed only while it still leads to the file made here, told by device and inode.
  // If someone has put another file in its place, that one stays.
  if (::fstat(fd_, &mine) == 0 && ::fstatat(dirFd_, base_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
      mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
    ::unlinkat(dirFd_, base_.c_str(), 0);
  ::close(fd_);
  ::close(dirFd_);
  fd_ = dirFd_ = -1;
}

// ---- RecordFile

namespace {
// Sizes the block read ahead, and is the amount of waiting writes that sets off a flush.
constexpr size_t BufferBytes = 1 << 16;
}

int RecordFile::TryOpen(std::string_view name, OpenMode mode) {
  bufCount_ = nextRead_ = 0;
  // Makes a first Read of record 0 count as a jump, not as reading on (-2 + 1 is not 0), so it
  // fetches one record and not a block.
  lastRead_ = -2;
  writeBuf_.clear();
  return file_.TryOpen(name, mode);
}

void RecordFile::Open(std::string_view name, OpenMode mode) {
  bufCount_ = nextRead_ = 0;
  lastRead_ = -2;
  writeBuf_.clear();
  file_.Open(name, mode);
}

std::string RecordFile::NoRecord(uint32_t index) {
  // Records count from 0 in the code and from 1 in the message. Widening first keeps the highest
  // index from wrapping to 0.
  return path() + ": record " + std::to_string(uint64_t(index) + 1) + " is not in the file";
}

uint32_t RecordFile::Count() {
  // Waiting records must be in the file before its size is taken. The division leaves out a
  // partial last record: 1050 bytes of 100-byte records count as 10.
  FlushWrites();
  return static_cast<uint32_t>(file_.Size() / size_);
}

// Takes the record from the block in memory, or fetches a new block when reading on in order, or
// else reads that one record. A jump leaves the block in place for later reads.
void RecordFile::Read(uint32_t index, uint8_t* rec) {
  FlushWrites();
  if (index >= bufFirst_ && index < bufFirst_ + bufCount_) {
    std::memcpy(rec, readBuf_.data() + (index - bufFirst_) * size_, size_);
  } else if (index == lastRead_ + 1) {
    // Reading on in order: fetch a block of records at once.
    uint32_t want = static_cast<uint32_t>(std::max<size_t>(1, BufferBytes / size_));
    // Whole records only: a size of 200 gives 327 records, or 65400 bytes. A record larger than
    // the buffer is still read, one at a time.
    readBuf_.resize(want * size_);
    size_t got = file_.ReadAt(uint64_t(index) * size_, readBuf_.data(), readBuf_.size());
    bufFirst_ = index;
    bufCount_ = static_cast<uint32_t>(got / size_);
    if (bufCount_ == 0) RunFileError(errc::DiskReadError, NoRecord(index));
    std::memcpy(rec, readBuf_.data(), size_);
  } else {
    if (file_.ReadAt(uint64_t(index) * size_, rec, size_) != size_)
      RunFileError(errc::DiskReadError, NoRecord(index));
  }
  lastRead_ = index;
}

// Hands out records in order by its own counter, which Read does not move. The pointer leads into
// the read buffer, so use it before the next read of either kind; nullptr means the end of the
// file.
const uint8_t* RecordFile::NextRecord() {
  FlushWrites();
  // Also true after a Write dropped the block or a Read moved it elsewhere; the block is then
  // fetched again from nextRead_.
  if (nextRead_ >= bufFirst_ + bufCount_ || nextRead_ < bufFirst_) {
    uint32_t want = static_cast<uint32_t>(std::max<size_t>(1, BufferBytes / size_));
    readBuf_.resize(want * size_);
    size_t got = file_.ReadAt(uint64_t(nextRead_) * size_, readBuf_.data(), readBuf_.size());
    bufFirst_ = nextRead_;
    bufCount_ = static_cast<uint32_t>(got / size_);
    if (bufCount_ == 0) {
      // The whole records come out first: 320 bytes of 100-byte records give three, and the fourth
      // call raises the error.
      if (got != 0)  // a short last record
        RunFileError(errc::DiskReadError, path() + ": " + std::to_string(got) +
                                              " bytes after the last whole record of " + std::to_string(size_) +
                                              " bytes");
      return nullptr;
    }
  }
  lastRead_ = nextRead_++;
  return readBuf_.data() + (lastRead_ - bufFirst_) * size_;
}

bool RecordFile::ReadNext(uint8_t* rec) {
  const uint8_t* next = NextRecord();
  if (next) std::memcpy(rec, next, size_);
  return next != nullptr;
}

void RecordFile::Write(uint32_t index, const uint8_t* rec) {
  bufCount_ = 0;  // what was read ahead may be stale now
  // Only records that follow one another share a write: 4, 5, 6 wait together, and a 9, or 6
  // again, first sends them to the file.
  if (!writeBuf_.empty() && index != writeFirst_ + writeBuf_.size() / size_) FlushWrites();
  if (writeBuf_.empty()) writeFirst_ = index;
  writeBuf_.insert(writeBuf_.end(), rec, rec + size_);
  if (writeBuf_.size() >= BufferBytes) FlushWrites();
}

void RecordFile::FlushWrites() {
  if (writeBuf_.empty()) return;
  std::vector<uint8_t> pending;
  // Emptied before the write, so if that fails, a later Close does not try the same bytes again.
  pending.swap(writeBuf_);
  file_.WriteAt(uint64_t(writeFirst_) * size_, pending.data(), pending.size());
}

void RecordFile::Sync() {
  // Records still in the buffer would otherwise miss the sync.
  FlushWrites();
  file_.Sync();
}

void RecordFile::Close() {
  FlushWrites();
  bufCount_ = 0;
  file_.Close();
}

}  // namespace zantor::platform
