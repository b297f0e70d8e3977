/*
 * Turns a numbered failure into an exception where it is raised, and a code with its location into
 * the framed text printed for it. RunError and RunFileError put the code, a digest of the caller's
 * file name and the line into platform::RunTimeError and throw it. ErrorReport takes the code and
 * two 16-bit location words and fills its rows through ErrorClass and ErrorText.
 */
#include "kept/run_time_errors.h"

#include <cstdio>
#include <map>
#include <string_view>

#include "kept/text.h"

namespace zantor::kept {

namespace {
// A 16-bit digest of the source file's base name, so that the location names
// the failing file the same way in every build.
uint16_t FileDigest(std::string_view path) {
  auto slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  uint16_t h = 0xFFFF;
  for (unsigned char c : path) {
    // A 16-bit CRC with polynomial 0x1021, high bit first; an empty name leaves the starting
    // 0xFFFF.
    h ^= static_cast<uint16_t>(c << 8);
    for (int i = 0; i < 8; ++i) h = static_cast<uint16_t>((h & 0x8000) ? (h << 1) ^ 0x1021 : h << 1);
  }
  return h;
}
}  // namespace

void RunError(int code, const char* file, int line) {
  throw platform::RunTimeError{code, FileDigest(file), static_cast<uint16_t>(line)};
}

void RunFileError(int code, std::string detail, const char* file, int line) {
  throw platform::RunTimeError{code, FileDigest(file), static_cast<uint16_t>(line), std::move(detail)};
}

std::string ErrorClass(int code) {
  if (code >= 1 && code <= 99) return "DOS";
  if (code >= 100 && code <= 149) return "I/O";
  if (code >= 150 && code <= 199) return "CRITICAL";
  if (code >= 200 && code <= 249) return "FATAL";
  // Zero, negative codes and those from 250 up end here.
  return "UNKNOWN";
}

std::string ErrorText(int code) {
  static const std::map<int, std::string> texts = {
      {2, "File not found"},
      {3, "Path not found"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {6, "Bad file handle"},
      {12, "Bad file access code"},
      {15, "Bad drive number"},
      {16, "Can't remove current dir"},
      {17, "Can't rename across drives"},
      {100, "Disk read error"},
      {101, "Disk write error"},
      {102, "File not assigned"},
      {103, "File not open"},
      {104, "File not open for input"},
      {105, "File not open for output"},
      {106, "Bad numeric format"},
      {150, "Disk is write-protected"},
      {151, "Unknown diskette unit"},
      {152, "Drive not ready"},
      {153, "Unknown command"},
      {154, "CRC error in data"},
      {155, "Bad drive request structure length"},
      {156, "Disk seek error"},
      {157, "Unknown diskette type"},
      {158, "Sector not found"},
      {159, "Printer out of paper"},
      {160, "Device write fault"},
      {161, "Device read fault"},
      {162, "Hardware failure"},
      {200, "Division by zero"},
      {201, "Range check"},
      {202, "Stack overflow"},
      {203, "Heap overflow"},
      {204, "Bad pointer operation"},
      {205, "Floating point overflow"},
      {206, "Floating point underflow"},
      {207, "Bad floating point operation"},
  };
  auto it = texts.find(code);
  // Code 99 has no entry, so its text is "99".
  return it != texts.end() ? it->second : kept::LongToStr(code);
}

std::string ErrorReport(int code, uint16_t segment, uint16_t offset) {
  const std::string shade5(5, '\xB1'), shade60(60, '\xB1'), end = "\r\n";
  char location[10];
  // Two groups of four hex digits, the colon and the closing zero fill the ten bytes exactly; an
  // offset of 300 prints as 012C.
  std::snprintf(location, sizeof location, "%04X:%04X", segment, offset);
  std::string r;
  r += '\a' + end;
  r += shade60 + end;
  // The padded code and fixed-length location keep this row as wide as the shaded lines: 5 + 20 +
  // 3 + 13 + 9 + 5 + 5 = 60.
  r += shade5 + "      Runtime error " + kept::PadLeft(kept::LongToStr(code), 3) + " at location " + location +
       "     " + shade5 + end;
  // The right border goes out first, in columns 56 to 60, and the carriage return brings the text
  // back to column 1, so its varying length needs no padding.
  r += kept::Spaces(55) + shade5 + "\r" + shade5 + "      " + ErrorClass(code) + " ERROR: " + ErrorText(code) + end;
  r += shade60 + end;
  return r;
}

}  // namespace zantor::kept
