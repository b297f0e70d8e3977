// The steps the storage layer's own files share: errors made from a failed
// call, names split into directory and entry, stamps, the loops that read
// and write a whole range, and the copy of one file into another. Not for
// use outside src/storage.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "storage/area_file.h"
#include "storage/file_error.h"
#include "storage/lock.h"

namespace zantor::storage::detail {

// The error of a step whose call failed with Err.
FileError ErrorOf(const std::string& file, FileStep step, int err, bool changed = false);
// A step the program refuses itself, for the reason Why.
FileError Refused(const std::string& file, FileStep step, std::string why);
// A file refused for being no regular file, Mode saying what it is.
FileError NotRegular(const std::string& file, mode_t mode);

// The directory part of a path with its slash ("" for none), and the rest.
std::string DirOf(const std::string& path);
std::string BaseOf(const std::string& path);

// The user's name, or "user N" where the system has none.
std::string UserName(uid_t uid);

FileStamp StampOf(const struct stat& st);
// What an entry that is not a regular file is: "a directory", "a FIFO", ...
std::string KindOf(mode_t mode);

// How many bytes of a write are done, for the progress of a replacement.
using WriteTold = std::function<void(uint64_t done)>;

// All n bytes at offset pos, or the errno of the failure; in blocks of
// about a megabyte when someone is told of each.
int WriteAllAt(int fd, const uint8_t* data, size_t n, off_t pos, const WriteTold& told = {});

// The first Size bytes of Source into Target from its start, copied by the
// system where it can (nothing passes through this program's memory), else
// through a buffer; the errno of a failure, EIO for a source that ends
// before Size.
int CopyRange(int source, int target, uint64_t size, const WriteTold& told);

// Whether the file (as Was describes it, named Entry in Dir) may be
// written: one without any write permission is read-only whoever runs the
// program (as the host's read-only attribute was), and one the program may
// not write is refused as well.
std::optional<FileError> WritableError(const struct stat& was, int dir, const std::string& entry,
                                       const std::string& display);

// The one read loop: Into.size() bytes of an open file from byte At on,
// fewer only where the file ends (Got says how many); the errno of a read
// that failed, else 0.
int ReadUpTo(int fd, uint64_t at, std::span<uint8_t> into, size_t& got);
// Bytes.size() bytes of an open file from byte Offset on; a file that ends
// before them is an error.
std::optional<FileError> ReadAllAt(int fd, const std::string& path, uint64_t offset, std::span<uint8_t> bytes);
// The whole of an open regular file of the given size, straight into Bytes.
std::optional<FileError> ReadAllOf(int fd, const std::string& path, uint64_t size, std::vector<uint8_t>& bytes);

// Why the link at Path (or a link it leads through) is not followed: a
// link whose owner is neither the user running the program nor the owner
// of the file it leads to, so that a link planted in a shared directory
// cannot lead a read or a write to another user's file. Nothing for a name
// that is no link, or a link that may be followed.
std::optional<FileError> CheckLinks(const std::string& path);

// The stamp of the file a lock holds.
std::optional<FileError> StampOfLocked(const AreaFileLock& lock, FileStamp& stamp);

}  // namespace zantor::storage::detail
