// Host files. Names are matched against the directory's entries without
// regard to letter case, as the host's file system did; a new file gets the
// name as the caller spells it when no entry matches. Failures are run-time
// errors (RunTimeError) with the DOS codes, naming the file and the reason.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::platform {

// Whether two names are the same but for the letter case of A to Z.
bool SameIgnoringCase(std::string_view a, std::string_view b);
// The existing directory entry that Name denotes, matched without regard to
// case (an exact match wins); nothing when there is none.
std::optional<std::string> FindName(std::string_view name);
// Every directory entry that Name denotes without regard to case, as paths
// in Name's directory, sorted; several where the file system tells case apart.
std::vector<std::string> MatchingNames(std::string_view name);
// The path to use for Name: the matching entry, or Name as spelled.
std::string ResolveName(std::string_view name);
// True for a regular file whose name does not start with a dot.
bool IsOrdinaryFile(std::string_view name);

enum class OpenMode {
  Read,       // existing file, reading only
  ReadWrite,  // existing file, reading and writing (the DOS default mode)
  Create,     // new or truncated file, reading and writing
};

// A byte file; every operation that fails raises the run-time error.
class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens without waiting (a FIFO of the name cannot hold the program) and
  // only a regular file: anything else is refused as access denied.
  void Open(std::string_view name, OpenMode mode);
  // As Open, but a failure returns the error code instead of raising it.
  int TryOpen(std::string_view name, OpenMode mode);
  // The file and the reason of the last failed open, e.g.
  // "AKA.PRO: not a regular file".
  const std::string& failure() const { return failure_; }

  size_t Read(void* buf, size_t n);        // bytes read, 0 at the end
  size_t ReadAt(uint64_t pos, void* buf, size_t n);
  void Write(const void* buf, size_t n);   // all bytes, or write error
  void WriteAt(uint64_t pos, const void* buf, size_t n);
  uint64_t Size();
  void Sync();   // to the disk
  void Close();  // a failing close is a run-time error
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::string failure_;
};

// Deletes a file; a failure is a run-time error.
void DeleteFile(std::string_view name);
// Deletes a file by its exact path, ignoring failure (a temporary file).
void RemoveQuietly(const std::string& path) noexcept;

// A file the program makes for its own use in a directory that others may
// write too. It is made only as a new regular file, readable and writable
// by the owner alone: never through a link, never over an entry of the
// same name in any letter case, so nothing that was there is emptied or
// removed. It is removed again only while its name still denotes the file
// made (the same device and inode as the open descriptor).
class OwnFile {
 public:
  OwnFile() = default;
  ~OwnFile() { Remove(); }
  OwnFile(const OwnFile&) = delete;
  OwnFile& operator=(const OwnFile&) = delete;

  struct Made {
    int error = 0;          // errno when the file was not made, else 0
    std::string inTheWay;   // with EEXIST: the entry of that name found
  };
  // Makes the file Name (a path; its last part is the name looked for in
  // any letter case). EBUSY when this one is open already.
  Made Create(std::string_view name);
  // Closes the file, and deletes its name when that still denotes it.
  void Remove() noexcept;
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  int dirFd_ = -1;   // the directory it was made in, held for the removal
  std::string path_;  // as given
  std::string base_;  // the name in that directory
};

// Fixed-size records, numbered from 0, with no header and no trailer.
// Sequential reads and writes go through a buffer.
class RecordFile {
 public:
  explicit RecordFile(size_t recordSize) : size_(recordSize) {}
  ~RecordFile() = default;

  void Open(std::string_view name, OpenMode mode);
  int TryOpen(std::string_view name, OpenMode mode);
  const std::string& failure() const { return file_.failure(); }

  // Whole records in the file (a short last one not counted).
  uint32_t Count();
  // Reads the record at index; a missing or short record is read error 100.
  void Read(uint32_t index, uint8_t* rec);
  // The next record of a sequential read from the start: false at the end;
  // a short last record is read error 100.
  bool ReadNext(uint8_t* rec);
  // The same, without a copy: the next record in the read-ahead buffer, valid
  // until the next call; nullptr at the end.
  const uint8_t* NextRecord();
  void Write(uint32_t index, const uint8_t* rec);
  void Sync();
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  const std::string& path() const { return file_.path(); }
  size_t recordSize() const { return size_; }

 private:
  void FlushWrites();
  std::string NoRecord(uint32_t index);  // the detail of a record past the end
  size_t size_;
  File file_;
  // Read-ahead: the records [bufFirst_, bufFirst_ + bufCount_) are in readBuf_.
  std::vector<uint8_t> readBuf_;
  uint32_t bufFirst_ = 0, bufCount_ = 0, nextRead_ = 0;
  int64_t lastRead_ = -2;
  // Pending sequential writes starting at record writeFirst_.
  std::vector<uint8_t> writeBuf_;
  uint32_t writeFirst_ = 0;
};

}  // namespace zantor::platform
