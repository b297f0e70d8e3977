#include "storage/read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include "storage/file_steps.h"
#include "storage/system.h"

namespace zantor::storage {

using namespace detail;

namespace {

// A regular file opened for reading without waiting (opening a FIFO for
// reading would wait for a writer), closed when it goes, and its stamp. A
// link that is not followed is not opened.
struct OpenForReading {
  int fd = -1;
  std::optional<FileError> error;
  OpenForReading(const std::string& path, FileStamp& stamp) {
    if ((error = CheckLinks(path))) return;
    fd = Sys().Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = ErrorOf(path, FileStep::Open, errno);
      return;
    }
    struct stat st;
    if (Sys().FStat(fd, &st) != 0)
      error = ErrorOf(path, FileStep::Look, errno);
    else if (!S_ISREG(st.st_mode))
      error = NotRegular(path, st.st_mode);
    else
      stamp = StampOf(st);
  }
  OpenForReading(const OpenForReading&) = delete;
  OpenForReading& operator=(const OpenForReading&) = delete;
  ~OpenForReading() {
    if (fd >= 0) Sys().Close(fd);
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

std::optional<FileError> ReadWholeFile(const AreaFileLock& lock, std::vector<uint8_t>& bytes, FileStamp& stamp) {
  if (auto e = StampOfLocked(lock, stamp)) return e;
  return ReadAllOf(lock.fd(), lock.display(), stamp.size, bytes);
}

std::optional<FileError> ReadRecordAt(const AreaFileLock& lock, uint64_t offset, std::span<uint8_t> record,
                                      FileStamp& stamp) {
  if (auto e = StampOfLocked(lock, stamp)) return e;
  return ReadAllAt(lock.fd(), lock.display(), offset, record);
}

std::optional<FileError> CopyOneVersion(const std::string& path, int waitMs,
                                        const std::function<bool(int waitedMs)>& waiting, UniqueFd& copy,
                                        std::vector<uint8_t>& bytes, FileStamp& stamp) {
  AreaFileLock lock;
  if (auto e = lock.Take(path, waitMs, waiting, AreaFileLock::Mode::Shared)) return e;
  if (auto e = StampOfLocked(lock, stamp)) return e;
  std::error_code ec;
  const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  copy.Reset(Sys().Open(ec ? "/tmp" : tmp.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (copy.get() >= 0) {
    const int err = CopyRange(lock.fd(), copy.get(), stamp.size, {});
    if (err == 0 && Sys().LSeek(copy.get(), 0, SEEK_SET) == 0) return std::nullopt;
    // A source cut short is the file's fault; anything else, the copy's.
    if (err == EIO) return Refused(path, FileStep::Read, "the file was cut short while it was read");
    copy.Reset();
  }
  return ReadAllOf(lock.fd(), path, stamp.size, bytes);
}
}  // namespace zantor::storage
