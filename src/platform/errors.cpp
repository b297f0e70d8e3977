/*
 * Raises failures and planned ends as C++ exceptions, and turns errno values into run-time error
 * codes. A source location is squeezed into two 16-bit numbers: a digest of the file's base name,
 * and the line, which wraps past 65535.
 */
#include "platform/errors.h"

#include <cerrno>
#include <string_view>

namespace zantor::platform {

namespace {
// A 16-bit digest of the source file's base name, so that the location names
// the failing file the same way in every build.
uint16_t FileDigest(std::string_view path) {
  auto slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  // A CRC-16 with polynomial 0x1021, high bit first, starting from 0xFFFF; an empty name therefore
  // gives 0xFFFF.
  uint16_t h = 0xFFFF;
  for (unsigned char c : path) {
    h ^= static_cast<uint16_t>(c << 8);
    for (int i = 0; i < 8; ++i) h = static_cast<uint16_t>((h & 0x8000) ? (h << 1) ^ 0x1021 : h << 1);
  }
  return h;
}
}  // namespace

void RunError(int code, std::source_location where) {
  throw RunTimeError{code, FileDigest(where.file_name()), static_cast<uint16_t>(where.line())};
}

void RunFileError(int code, std::string detail, const char* file, int line) {
  throw RunTimeError{code, FileDigest(file), static_cast<uint16_t>(line), std::move(detail)};
}

void EndProgram(int exitCode, std::vector<std::string> lines) { throw PlannedEnd{exitCode, std::move(lines)}; }

int ErrnoToCode(int err, bool writing) {
  switch (err) {
    case ENOENT: return errc::FileNotFound;
    case ENOTDIR: case ENAMETOOLONG: return errc::PathNotFound;
    case EMFILE: case ENFILE: return errc::TooManyOpenFiles;
    case EACCES: case EPERM: case EISDIR: case ETXTBSY: return errc::AccessDenied;
    case EROFS: return errc::WriteProtected;
    case EBADF: return errc::FileNotOpen;
    // An errno not listed, such as ENOSPC, falls back on the direction: 101 when writing, 100 when
    // reading.
    default: return writing ? errc::DiskWriteError : errc::DiskReadError;
  }
}

}  // namespace zantor::platform
