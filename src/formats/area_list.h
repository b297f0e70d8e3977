// The reader of a network's area lists. The format is told from the
// content alone, never from a file's name.
//
// Text: lines end in CR LF or LF (a lone CR ends a line too); a ^Z ends
// the text (the DOS end-of-file mark). The text is taken as UTF-8 when it
// starts with the UTF-8 byte order mark, or when it is valid UTF-8 holding
// at least one character beyond ASCII; otherwise as code page 437. UTF-8
// is converted to code page 437 (a character with no form there becomes
// '?', and the line is named). A file with a NUL byte, or a UTF-16 byte
// order mark, is not text: nothing of it is read. The 16 MB cap on what
// is handed in is the caller's.
//
// Comments: blank lines and lines whose first character other than blanks
// is ';', '%' or '#'. A tab is a blank everywhere.
//
// The formats, as read (words are separated by blanks):
//   echo list        TAG [-] DESCRIPTION
//                    The description is the rest of the line trimmed at
//                    both ends, inner spacing as written, a tab a space; a
//                    lone '-' before it (a separator some lists use) is
//                    dropped. The description may be empty.
//   file echo list   Area TAG LEVEL FLAGS [DESCRIPTION]   ("Area" in any
//                    case, LEVEL decimal digits, FLAGS one word)
//   AREAS.BBS        The first line that is no comment is the system's
//                    line (its origin line) and is skipped; an address in
//                    parentheses at its end is the areas' address. Then
//                    PATH TAG [LINK ...], where PATH is $path (Squish),
//                    !path (JAM), a board number 1 to 200 (Hudson), P
//                    (passthrough: skipped and named) or a *.MSG directory;
//                    LINKs are addresses, shortened after the first.
//   tosser config    EchoArea TAG PATH [OPTION ...] [LINK ...] and
//                    FileArea TAG PATH [OPTION ...] [LINK ...], keywords in
//                    any case; every other line is ignored. Options:
//                    -b Squish|Jam|Msg (Msg when none is given), -d TEXT or
//                    -d "TEXT" (where \" is a double quote and \\ a
//                    backslash), -a ADDRESS, -pass (passthrough); the
//                    squish-style -$ (Squish), -0 (passthrough), -pADDRESS;
//                    -lr -lw -p -g -$m -dupeCheck -dupeHistory -sbadd
//                    -sbign take a value, other options none. A PATH of
//                    "passthrough" is a passthrough area: skipped and named.
//                    EchoAreaDefaults gives -b, -a and links to the EchoArea
//                    lines after it. Outside quotes, '#' between blanks and
//                    ';' after a blank start a comment; a line ending in a
//                    blank and '\' goes on in the next.
//
// A line that fits the file's format nowhere never becomes an area: it is
// a finding with its number and text. A tag named twice (letter case
// ignored; echo and file areas apart) is taken once, the first time. A
// file with no line but comments holds nothing; where the content does not
// say which format it is ("My BBS" and then only "1 GENERAL" lines: an
// AREAS.BBS of Hudson boards without links, or an echo list of number
// tags?), the reader says it cannot tell rather than guess.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/network_area.h"

namespace zantor::formats {

enum class ListFormat : uint8_t {
  Nothing,       // empty, or comments only
  CannotTell,    // lines, but no format that can be told
  NotText,       // NUL bytes or UTF-16
  EchoList,
  FileEchoList,
  AreasBbs,
  TosserConfig,
};

// "nothing", "no list that can be told", "not text", "an echo list",
// "a file echo list", "an AREAS.BBS", "a tosser configuration".
std::string_view ListFormatName(ListFormat format);

enum class TextEncoding : uint8_t { Auto, Cp437, Utf8 };

struct ReadOptions {
  TextEncoding encoding = TextEncoding::Auto;
  // At most this many findings are kept; a last LeftOut finding counts the rest.
  size_t maxFindings = 1000;
};

struct ListRead {
  ListFormat format = ListFormat::Nothing;
  TextEncoding encoding = TextEncoding::Cp437;  // how the text was taken
  std::vector<NetworkArea> areas;               // in the list's order
  std::vector<Finding> findings;                // in the order of the lines
  std::string systemLine;                       // AREAS.BBS: the line skipped
  // The lines that fit no format, those left out of the findings included.
  size_t unfitLines = 0;
  // Whether it holds message areas, file areas (a tosser configuration may
  // hold both).
  bool HasMessageAreas() const;
  bool HasFileAreas() const;
};

ListRead ReadAreaList(std::string_view bytes, const ReadOptions& options = {});

// Takes out the areas whose tag is longer than MaxLength bytes (the echo
// tag field of the caller's records) and names each in a TagTooLong
// finding (LongTag), kept in line order among the others.
void RefuseLongTags(ListRead& list, size_t maxLength);
// The TagTooLong finding of an area whose tag is longer than MaxLength.
Finding LongTag(const NetworkArea& area, size_t maxLength);
// More findings, each in line order, put among Findings in line order; a
// finding of no line (the count of those left out) stays last.
void MergeFindings(std::vector<Finding>& findings, std::vector<Finding> more);

}  // namespace zantor::formats
