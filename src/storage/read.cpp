#include "storage/read.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include "storage/file_steps.h"
#include "storage/system.h"

namespace zantor::storage {

using namespace detail;

namespace {

// Blocks of about 64 KB, a whole number of records: small enough to stay
// in the cache.
size_t BlockOf(size_t recordSize) { return std::max<size_t>(1, (size_t{1} << 16) / recordSize) * recordSize; }

// A regular file opened for reading without waiting (opening a FIFO for
// reading would wait for a writer), and its stamp. A link that is not
// followed is not opened.
std::optional<FileError> OpenRegular(const std::string& path, UniqueFd& fd, FileStamp& stamp) {
  if (auto e = CheckLinks(path)) return e;
  fd.Reset(Sys().Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return ErrorOf(path, FileStep::Open, errno);
  struct stat st;
  if (Sys().FStat(fd.get(), &st) != 0) return ErrorOf(path, FileStep::Look, errno);
  if (!S_ISREG(st.st_mode)) return NotRegular(path, st.st_mode);
  stamp = StampOf(st);
  return std::nullopt;
}

// One version of the area file at Path (RecordReader::OpenOneVersion): the
// copy left open in Copy at its start, or made in Bytes with Copy closed;
// Stamp is the file's.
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

// "larger than 16 MB" (or, for a cap of no whole megabytes, its bytes).
FileError TooLarge(const std::string& name, size_t maxBytes) {
  const size_t mb = size_t{1} << 20;
  return Refused(name, FileStep::Read,
                 "larger than " + (maxBytes % mb == 0 ? std::to_string(maxBytes / mb) + " MB"
                                                      : std::to_string(maxBytes) + " bytes"));
}

// What Fd gives from where it stands to its end, at most MaxBytes.
std::optional<FileError> ReadToEnd(int fd, const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes) {
  constexpr size_t Block = size_t{1} << 16;
  bytes.clear();
  for (;;) {
    if (bytes.size() > maxBytes) {
      std::vector<uint8_t>().swap(bytes);
      return TooLarge(name, maxBytes);
    }
    const size_t at = bytes.size();
    bytes.resize(at + std::min(Block, maxBytes + 1 - at));
    const ssize_t r = Sys().Read(fd, bytes.data() + at, bytes.size() - at);
    bytes.resize(at + static_cast<size_t>(std::max<ssize_t>(r, 0)));
    if (r > 0) continue;
    if (r == 0) return std::nullopt;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Standard input left non-blocking by whoever started the program.
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    const int err = errno;
    std::vector<uint8_t>().swap(bytes);
    return ErrorOf(name, FileStep::Read, err);
  }
}

}  // namespace

std::optional<FileError> ReadTextFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes) {
  bytes.clear();
  UniqueFd fd;
  FileStamp stamp;
  if (auto e = OpenRegular(path, fd, stamp)) return e;
  if (stamp.size > maxBytes) return TooLarge(path, maxBytes);
  return ReadToEnd(fd.get(), path, maxBytes, bytes);
}

std::optional<FileError> ReadTextStream(int fd, const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes) {
  return ReadToEnd(fd, name, maxBytes, bytes);
}

RecordReader::RecordReader(size_t recordSize) : size_(std::max<size_t>(recordSize, 1)), buf_(BlockOf(size_)) {}

std::optional<FileError> RecordReader::Open(const std::string& path) {
  path_ = path;
  error_ = OpenRegular(path, fd_, stamp_);
  return error_;
}

std::optional<FileError> RecordReader::OpenOneVersion(const std::string& path, int waitMs,
                                                      const std::function<bool(int waitedMs)>& waiting) {
  path_ = path;
  error_ = CopyOneVersion(path, waitMs, waiting, fd_, memory_, stamp_);
  inMemory_ = fd_.get() < 0;
  return error_;
}

int RecordReader::ReadFrom(uint64_t at, std::span<uint8_t> into, size_t& got) {
  if (!inMemory_) return ReadUpTo(fd_.get(), at, into, got);
  const size_t from = static_cast<size_t>(std::min<uint64_t>(memory_.size(), at));
  got = std::min(into.size(), memory_.size() - from);
  std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(from), got, into.begin());
  return 0;
}

std::span<const uint8_t> RecordReader::NextBlock() {
  if (ended_ || error_) return {};
  size_t got;
  if (int err = ReadFrom(read_, buf_, got)) {
    error_ = ErrorOf(path_, FileStep::Read, err);
    return {};
  }
  read_ += got;
  ended_ = got < buf_.size();
  return std::span<const uint8_t>(buf_.data(), got);
}

const uint8_t* RecordReader::Next() {
  if (at_ + size_ > block_.size()) {
    // A block ends with a record cut short only at the end of the file.
    if (at_ < block_.size()) return nullptr;
    block_ = NextBlock();
    at_ = 0;
    if (block_.size() < size_) return nullptr;
  }
  const uint8_t* record = block_.data() + at_;
  at_ += size_;
  ++count_;
  return record;
}

bool RecordReader::ReadAt(size_t index, uint8_t* record) {
  size_t got;
  return ReadFrom(static_cast<uint64_t>(index) * size_, std::span(record, size_), got) == 0 && got == size_;
}

std::optional<FileError> ReadFileInBlocks(const std::string& path, size_t unit, FileStamp& stamp,
                                          const std::function<void(std::span<const uint8_t>)>& take) {
  RecordReader file(unit);
  if (auto e = file.Open(path)) return e;
  stamp = file.stamp();
  for (std::span<const uint8_t> block; !(block = file.NextBlock()).empty();) take(block);
  return file.error();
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

}  // namespace zantor::storage
