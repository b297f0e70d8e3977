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
    const size_t want = told ? std::min(Block, n - done) : n - done;
    ssize_t r = Sys().PWrite(fd, data + done, want, pos + static_cast<off_t>(done));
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
      r = Sys().CopyFileRange(source, &in, target, &out, want);
      if (r < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        bySystem = false;
        continue;
      }
    } else {
      if (buf.empty()) buf.resize(Block);
      r = Sys().PRead(source, buf.data(), want, in);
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

std::optional<FileError> WritableError(const struct stat& was, int dir, const std::string& entry,
                                       const std::string& display) {
  if ((was.st_mode & 0222) == 0) return ErrorOf(display, FileStep::Write, EACCES);
  if (Sys().FAccessAt(dir, entry.c_str(), W_OK, AT_EACCESS) != 0) return ErrorOf(display, FileStep::Write, errno);
  return std::nullopt;
}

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
      ssize_t r = Sys().PRead(fd, buf.data() + got, block - got, pos + static_cast<off_t>(got));
      if (r < 0) {
        if (errno == EINTR) continue;
        return ErrorOf(path, FileStep::Read, errno);
      }
      if (r == 0) break;
      got += static_cast<size_t>(r);
    }
    if (got > 0) take(std::span<const uint8_t>(buf.data(), got));
    if (got < block) return std::nullopt;
    pos += static_cast<off_t>(got);
  }
}

std::optional<FileError> ReadAllAt(int fd, const std::string& path, uint64_t offset, std::span<uint8_t> bytes) {
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t r = Sys().PRead(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return ErrorOf(path, FileStep::Read, errno);
    }
    if (r == 0) return Refused(path, FileStep::Read, "the file ends before the record");
    got += static_cast<size_t>(r);
  }
  return std::nullopt;
}

std::optional<FileError> ReadAllOf(int fd, const std::string& path, uint64_t size, std::vector<uint8_t>& bytes) {
  bytes.resize(static_cast<size_t>(size));
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t r = Sys().PRead(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return ErrorOf(path, FileStep::Read, errno);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  bytes.resize(got);
  return std::nullopt;
}

std::optional<FileError> StampOfLocked(const AreaFileLock& lock, FileStamp& stamp) {
  struct stat st;
  if (lock.fd() < 0) return FileError{lock.display(), FileStep::Look, EBADF, false, "not open"};
  if (Sys().FStat(lock.fd(), &st) != 0) return ErrorOf(lock.display(), FileStep::Look, errno);
  stamp = StampOf(st);
  return std::nullopt;
}

}  // namespace zantor::storage::detail
