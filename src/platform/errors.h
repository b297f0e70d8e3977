// The two ways out from deep inside: a planned end with an exit code (and
// perhaps message lines), and a run-time error with its code and location.
// Both travel to one place in main, which restores the terminal first.
#pragma once
#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

namespace zantor::platform {

struct RunTimeError {
  RunTimeError(int c = 0, uint16_t seg = 0, uint16_t off = 0, std::string why = {})
      : code(c), segment(seg), offset(off), detail(std::move(why)) {}
  int code = 0;
  uint16_t segment = 0;  // which source file failed
  uint16_t offset = 0;   // the line in it
  // The file and the reason, e.g. "FILECFG.PRO: Permission denied", printed
  // on a line of its own below the report; empty when there is none.
  std::string detail;
};

struct PlannedEnd {
  int exitCode = 0;
  // Lines written with the ordinary text output after the terminal is back.
  std::vector<std::string> lines;
};

// Run-time error codes used by the platform.
namespace errc {
constexpr int FileNotFound = 2, PathNotFound = 3, TooManyOpenFiles = 4, AccessDenied = 5, BadHandle = 6;
constexpr int DiskReadError = 100, DiskWriteError = 101, FileNotOpen = 103;
constexpr int WriteProtected = 150, HeapOverflow = 203;
}  // namespace errc

[[noreturn]] void RunError(int code, std::source_location where = std::source_location::current());
// A run-time error that names the file and the reason in its detail; the
// location is the caller's source file and line.
[[noreturn]] void RunFileError(int code, std::string detail, const char* file = __builtin_FILE(),
                               int line = __builtin_LINE());
[[noreturn]] void EndProgram(int exitCode, std::vector<std::string> lines = {});

// The run-time error code of a failed system call's errno, for an operation
// that was reading (read error 100) or writing (write error 101).
int ErrnoToCode(int err, bool writing);

}  // namespace zantor::platform
