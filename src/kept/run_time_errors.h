// The DOS program's run-time errors, kept because the report and the exit
// status show them: their codes, raising one at the caller's place (its
// source file as a 16-bit digest and its line, where the DOS run-time gave
// a segment and an offset), and the framed report printed when the program
// ends with one. The error travels to main as platform::RunTimeError.
#pragma once
#include <cstdint>
#include <string>

#include "platform/errors.h"

namespace zantor::kept {

namespace errc {
constexpr int FileNotFound = 2, PathNotFound = 3, TooManyOpenFiles = 4, AccessDenied = 5, BadHandle = 6;
constexpr int DiskReadError = 100, DiskWriteError = 101, FileNotOpen = 103;
constexpr int WriteProtected = 150, RangeCheck = 201, HeapOverflow = 203;
}  // namespace errc

// The location is the caller's source file and line, filled in at the call
// (the compilers' __FILE__ and __LINE__ of the call site).
[[noreturn]] void RunError(int code, const char* file = __builtin_FILE(), int line = __builtin_LINE());
// A run-time error that names the file and the reason in its detail.
[[noreturn]] void RunFileError(int code, std::string detail, const char* file = __builtin_FILE(),
                               int line = __builtin_LINE());

// The class word of an error code: "DOS", "I/O", "CRITICAL", "FATAL" or
// "UNKNOWN".
std::string ErrorClass(int code);
// The message of an error code, or its digits when it has none.
std::string ErrorText(int code);
// The framed report as code page 437 text with DOS line ends (the text line
// overwrites its own right border through a carriage return).
std::string ErrorReport(int code, uint16_t segment, uint16_t offset);

}  // namespace zantor::kept
