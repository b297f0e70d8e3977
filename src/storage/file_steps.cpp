/*
 * Carries out the single steps that reading and writing an area file are built from, and puts
 * their failures into words. The lower routines, WriteAllAt, CopyRange and ReadUpTo, return 0 or
 * an errno value and go on after short or interrupted transfers. ReadAllAt and ReadAllOf wrap
 * ReadUpTo and turn its result into a FileError that names the file. Reads and writes take
 * explicit offsets, so they neither use nor move the descriptor's own position.
 */
#include "storage/file_steps.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "storage/system.h"

namespace zantor::storage::detail {

FileError ErrorOf(const std::string& file, FileStep step, int err, bool changed) {
  return FileError{file, step, err, changed};
}

FileError Refused(const std::string& file, FileStep step, std::string why) {
  return FileError{file, step, 0, false, std::move(why)};
}

FileError NotRegular(const std::string& file, mode_t mode) {
  FileError e{file, FileStep::Open};
  e.notRegular = KindOf(mode);
  return e;
}

std::string DirOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string UserName(uid_t uid) {
  struct passwd pw, *found = nullptr;
  char buf[4096];
  if (::getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found) return found->pw_name;
  // A user id without an account entry, or one whose look-up fails, is shown by its number.
  return "user " + std::to_string(uid);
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

int WriteAllAt(int fd, const uint8_t* data, size_t n, off_t pos, const WriteTold& told) {
  constexpr size_t Block = size_t{1} << 20;
  size_t done = 0;
  if (told) told(0);
  while (done < n) {
    // Blocks of 1 MiB give the listener regular progress; without a listener the whole rest is
    // asked for at once.
    const size_t want = told ? std::min(Block, n - done) : n - done;
    ssize_t r = Sys().PWrite(fd, data + done, want, pos + static_cast<off_t>(done));
    if (r < 0) {
      // Interrupted by a signal before anything was written, so the same range is tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    // Writing nothing without an error would loop forever, so it is reported as a full disk.
    if (r == 0) return ENOSPC;
    done += static_cast<size_t>(r);
    if (told) told(done);
  }
  return 0;
}

int CopyRange(int source, int target, uint64_t size, const WriteTold& told) {
  constexpr size_t Block = size_t{1} << 20;
  // CopyFileRange moves both offsets itself; the fallback below has to add to them by hand.
  off_t in = 0, out = 0;
  bool bySystem = true;
  std::vector<uint8_t> buf;
  if (told) told(0);
  while (static_cast<uint64_t>(out) < size) {
    // 2,500,000 bytes are asked for as 1,048,576, 1,048,576 and 402,848. A short copy only makes
    // the next round start earlier.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(Block, size - static_cast<uint64_t>(out)));
    ssize_t r;
    if (bySystem) {
      r = Sys().CopyFileRange(source, &in, target, &out, want);
      // These errors mean the system cannot copy between these two files, not that the data is
      // bad. The loop goes on with plain reads and writes from the offsets reached so far.
      if (r < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        bySystem = false;
        continue;
      }
    } else {
      // The buffer is made only once the fallback is needed.
      if (buf.empty()) buf.resize(Block);
      size_t got;
      if (int err = ReadUpTo(source, static_cast<uint64_t>(in), std::span(buf.data(), want), got)) return err;
      if (got == 0) return EIO;
      if (int err = WriteAllAt(target, buf.data(), got, out)) return err;
      in += static_cast<off_t>(got);
      out += static_cast<off_t>(got);
      r = static_cast<ssize_t>(got);
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // The source ended before size bytes were copied, which is a failure and not a shorter copy.
    if (r == 0) return EIO;
    if (told) told(static_cast<uint64_t>(out));
  }
  return 0;
}

std::optional<FileError> WritableError(const struct stat& was, int dir, const std::string& entry,
                                       const std::string& display) {
  // Tested apart from the access check below, which the superuser would pass: mode 0444 has no bit
  // of 0222 and is refused, 0644 has one and goes on.
  if ((was.st_mode & 0222) == 0) return ErrorOf(display, FileStep::Write, EACCES);
  // AT_EACCESS asks for the effective user, the one an open would be judged by, and not the real
  // one.
  if (Sys().FAccessAt(dir, entry.c_str(), W_OK, AT_EACCESS) != 0) return ErrorOf(display, FileStep::Write, errno);
  return std::nullopt;
}

int ReadUpTo(int fd, uint64_t at, std::span<uint8_t> into, size_t& got) {
  got = 0;
  while (got < into.size()) {
    const ssize_t r = Sys().PRead(fd, into.data() + got, into.size() - got, static_cast<off_t>(at + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // The end of the file is no error here: got tells how much came, and each caller decides
    // whether that is enough.
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return 0;
}

std::optional<FileError> ReadAllAt(int fd, const std::string& path, uint64_t offset, std::span<uint8_t> bytes) {
  size_t got;
  if (int err = ReadUpTo(fd, offset, bytes, got)) return ErrorOf(path, FileStep::Read, err);
  if (got < bytes.size()) return Refused(path, FileStep::Read, "the file ends before the record");
  return std::nullopt;
}

std::optional<FileError> ReadAllOf(int fd, const std::string& path, uint64_t size, std::vector<uint8_t>& bytes) {
  bytes.resize(static_cast<size_t>(size));
  size_t got;
  if (int err = ReadUpTo(fd, 0, bytes, got)) return ErrorOf(path, FileStep::Read, err);
  // A file that shrank after size was taken gives a shorter vector and no error, unlike ReadAllAt,
  // so callers must go by bytes.size().
  bytes.resize(got);
  return std::nullopt;
}

std::optional<FileError> StampOfLocked(const AreaFileLock& lock, FileStamp& stamp) {
  struct stat st;
  // The reason "not open" is set beside EBADF, and Reason() prefers it to the system's wording.
  if (lock.fd() < 0) return FileError{lock.display(), FileStep::Look, EBADF, false, "not open"};
  if (Sys().FStat(lock.fd(), &st) != 0) return ErrorOf(lock.display(), FileStep::Look, errno);
  stamp = StampOf(st);
  return std::nullopt;
}

}  // namespace zantor::storage::detail
