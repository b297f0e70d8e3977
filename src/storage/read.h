// The safe ways to read a host file: only a regular file, opened without
// waiting, a block at a time; or through the lock an area file's writers
// take; or one version of it copied for a reader that takes its time.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "storage/area_file.h"
#include "storage/file_error.h"
#include "storage/lock.h"
#include "storage/unique_fd.h"

namespace zantor::storage {

// The file at Path read block by block, each block a whole number of
// Unit-byte pieces (the last block may end with a piece cut short), handed
// to Take in turn; and the stamp of what was read. Only a regular file is
// read (anything else is refused without being opened for long, so a FIFO
// cannot block).
std::optional<FileError> ReadFileInBlocks(const std::string& path, size_t unit, FileStamp& stamp,
                                          const std::function<void(std::span<const uint8_t>)>& take);
// The whole of the file a lock holds, and its stamp.
std::optional<FileError> ReadWholeFile(const AreaFileLock& lock, std::vector<uint8_t>& bytes, FileStamp& stamp);
// Record.size() bytes of the file a lock holds from byte Offset on, and
// its stamp; a file that ends before the record does is an error.
std::optional<FileError> ReadRecordAt(const AreaFileLock& lock, uint64_t offset, std::span<uint8_t> record,
                                      FileStamp& stamp);

// A text from outside read whole (a network's area list): the regular file
// at Path (opened as RecordReader::Open opens it), or what the open
// descriptor Fd gives to its end (standard input, a pipe; Name names it in
// the error). At most MaxBytes are taken: a larger input is refused
// ("larger than 16 MB") once more than that has come, so that input without
// end stops there, and Bytes is then empty.
std::optional<FileError> ReadTextFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes);
std::optional<FileError> ReadTextStream(int fd, const std::string& name, size_t maxBytes, std::vector<uint8_t>& bytes);

// A file read record by record, a block of about 64 KB at a time, so that
// the memory used does not grow with the file.
class RecordReader {
 public:
  explicit RecordReader(size_t recordSize);
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Opens the file at Path: only a regular file, opened without waiting (a
  // FIFO of the name cannot hold the program), and not through a link that
  // is not followed (CheckLinks).
  std::optional<FileError> Open(const std::string& path);
  // Opens one version of the area file at Path for a reader that takes its
  // time (a listing written to a slow pipe): the file is copied under a
  // shared lock (waiting up to WaitMs for another's, Waiting told as
  // AreaFileLock::Take tells it) into an unlinked temporary file (in
  // TMPDIR, else /tmp), and the lock is let go once the copy is made; a
  // write in place by another program is never seen half done. Where no
  // such file can hold the copy (no room, a file-size limit), it is made in
  // memory.
  std::optional<FileError> OpenOneVersion(const std::string& path, int waitMs,
                                          const std::function<bool(int waitedMs)>& waiting);

  // A file is read either a block at a time or a record at a time.
  // The next block from the start: whole records, the last block of the
  // file ending with what there is of a record cut short; empty at the end
  // and after a read error (error() says which). Valid until the next call.
  std::span<const uint8_t> NextBlock();
  // The next whole record, valid until the next call; nullptr at the end of
  // the file or after a read error.
  const uint8_t* Next();
  // Record Index (from 0) read once more, to compare it with a later one;
  // false when it cannot be read whole.
  bool ReadAt(size_t index, uint8_t* record);

  // Why the file could not be opened or read to its end; nothing while it
  // can.
  const std::optional<FileError>& error() const { return error_; }
  // The stamp of the file as it was opened.
  const FileStamp& stamp() const { return stamp_; }
  size_t count() const { return count_; }  // whole records Next gave so far
  // Bytes after the last whole record, once Next has come to the end.
  size_t leftOver() const { return block_.size() - at_; }

 private:
  // Up to Into.size() bytes from byte At on, of the file or the copy in
  // memory: the errno of a read that failed, else 0.
  int ReadFrom(uint64_t at, std::span<uint8_t> into, size_t& got);

  size_t size_;
  std::string path_;
  UniqueFd fd_;
  bool inMemory_ = false;  // the copy is in memory_, not in fd_
  std::vector<uint8_t> memory_;
  std::vector<uint8_t> buf_;
  std::span<const uint8_t> block_;  // the block Next takes records from
  size_t at_ = 0;                   // the next record's place in it
  uint64_t read_ = 0;               // bytes read from the start
  bool ended_ = false;
  size_t count_ = 0;
  FileStamp stamp_;
  std::optional<FileError> error_;
};

}  // namespace zantor::storage
