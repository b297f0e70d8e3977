// An area of a network, the one shape that every list read and written here
// shares: an echo list's line, an AREAS.BBS line, a tosser's EchoArea line
// and a record of the host's area files all become (or come from) one.
//
// All text here is code page 437, the host's character set, as the area
// records store it; a caller printing it on a UTF-8 terminal converts it
// with platform::Cp437ToUtf8.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::formats {

// How an area keeps its messages.
enum class BaseKind : uint8_t {
  Unknown,      // not named by the list (echo lists, file areas)
  Squish,       // AREAS.BBS "$path", -b Squish
  Jam,          // AREAS.BBS "!path", -b Jam
  Msg,          // a directory of *.MSG files: a plain path, -b Msg
  Hudson,       // a board of the Hudson base: AREAS.BBS gives its number
  Passthrough,  // kept by the tosser for its links only, never stored here
};

// "Squish", "JAM", "*.MSG", "Hudson", "passthrough", "unknown".
std::string_view BaseKindName(BaseKind kind);

struct NetworkArea {
  std::string tag;          // the echo tag as written
  std::string description;  // trimmed at both ends, inner spacing kept
  BaseKind base = BaseKind::Unknown;
  int board = 0;            // Hudson: the board number, 1 to 200
  std::string path;         // as written, without the $ or ! marker
  std::string address;      // the system's own address for it; empty when none
  std::vector<std::string> links;  // the addresses it is sent to, as written
  bool fileArea = false;    // a file echo (file echo list, FileArea line)
  std::string level;        // file echo list: the level, as written
  std::string flags;        // file echo list: the flags, as written
  uint32_t line = 0;        // the line it came from, from 1; 0 when made
};

enum class FindingKind : uint8_t {
  NotText,        // NUL bytes or UTF-16: the file is read no further
  CannotTell,     // no format can be told from the content
  Unfit,          // a line that fits the format of the file nowhere
  Duplicate,      // a tag named a second time: the first is taken
  Passthrough,    // a passthrough area: skipped
  SystemLine,     // AREAS.BBS: the line skipped as the system's line reads as an area
  Replaced,       // characters with no code page 437 form became '?'
  TagTooLong,     // a tag longer than the caller's field: refused
  LeftOut,        // more findings than are kept: how many were left out
  Refused,        // a writer could not write an area as the format reads it
  NotNamed,       // a writer wrote an area as a comment: the format has no form for it
  BadEntry,       // a drive list entry or mount line that cannot be read
  DriveTwice,     // a drive named a second time: the first is kept
  PathTooLong,    // a path made for a new area longer than its field: refused
};

constexpr size_t NoArea = static_cast<size_t>(-1);

// What a reader or writer has to tell about its input.
struct Finding {
  FindingKind kind;
  uint32_t line = 0;     // the line (or list entry) it is about, from 1; 0 for none
  size_t area = NoArea;  // writers: the index of the area in the list given
  std::string subject;   // the tag, the drive, or the line's text, sanitised
  std::string message;   // one line for a box or standard error
};

// Text from outside made fit to show: every control character and DEL is
// a '?', a tab a space, and a text longer than MaxLength bytes is cut with
// "..." after it, so that nothing read can move a terminal's cursor.
std::string Sanitise(std::string_view text, size_t maxLength = 120);

// Tags compare without regard to the letter case of A to Z.
bool SameTag(std::string_view a, std::string_view b);
// Text with a to z in upper (lower) case, every other byte as it is.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

}  // namespace zantor::formats
