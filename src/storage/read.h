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
// The whole file at Path, and the stamp of what was read. Only a regular
// file is read (anything else is refused without being opened for long, so
// a FIFO cannot block).
std::optional<FileError> ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, FileStamp& stamp);

// Record.size() bytes of the file at Path from byte Offset on, and the stamp
// of the file they were read from. Only a regular file is read (opened
// without waiting); a file that ends before the record does is an error.
std::optional<FileError> ReadRecordAt(const std::string& path, uint64_t offset, std::span<uint8_t> record,
                                      FileStamp& stamp);

// The whole of the file a lock holds, and its stamp.
std::optional<FileError> ReadWholeFile(const AreaFileLock& lock, std::vector<uint8_t>& bytes, FileStamp& stamp);
// Record.size() bytes of the file a lock holds from byte Offset on, and
// its stamp; a file that ends before the record does is an error.
std::optional<FileError> ReadRecordAt(const AreaFileLock& lock, uint64_t offset, std::span<uint8_t> record,
                                      FileStamp& stamp);

// One version of the area file at Path for a reader that takes its time
// (a listing written to a slow pipe): the file is copied under a shared
// lock into an unlinked temporary file (in TMPDIR, else /tmp), left open in
// Copy at its start, and the lock is let go once the copy is made. Where
// no such file can hold the copy (no room, a file-size limit), the copy
// is made in memory, into Bytes, and Copy is left closed. Stamp is the
// file's.
std::optional<FileError> CopyOneVersion(const std::string& path, int waitMs,
                                        const std::function<bool(int waitedMs)>& waiting, UniqueFd& copy,
                                        std::vector<uint8_t>& bytes, FileStamp& stamp);

}  // namespace zantor::storage
