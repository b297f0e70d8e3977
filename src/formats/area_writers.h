// The writers of a network's area lists, for a tosser or a hub: the text of
// the list, line by line, from areas in the neutral shape. An area a format
// would read back differently is not written: a Refused finding names it
// (by its index in the list given and its tag) and the rest is written.
// What a writer prints, ReadAreaList reads back as the same areas; an na
// whose tags after the first are all board numbers (1 to 200) with names of
// one word is the one exception, which the reader cannot tell from an
// AREAS.BBS of Hudson boards.
//
//   na          TAG, padded with blanks to the longest tag and one more,
//               then the description (the tag alone when it has none). A
//               description starting with "- " gets one more "- " in front,
//               since the reader drops a separator dash.
//   areas.bbs   The system's line, then PATH TAG [LINK ...] per area: $path
//               (Squish), !path (JAM), the *.MSG directory as it is, the
//               board number (Hudson), P (passthrough).
//   fidoconfig  EchoArea TAG PATH -b Squish|Jam|Msg [-d "DESCRIPTION"]
//               [-a ADDRESS] [LINK ...]; a passthrough area's PATH is
//               "passthrough" and it has no -b; in the description a double
//               quote is written \" and a backslash before a quote (or at
//               the end) \\. A Hudson board, which the format has no form
//               for, is a comment line naming it (and a NotNamed finding).
//
// A finding's message names the tag; the caller puts the record in front.
// Refused everywhere: a file area (no echo area), a tag that is no tag
// (IsTag: a blank, a quote, a leading ';' or '#', ...), a link that is no
// address. In na also a name with a control character (a tab is a blank,
// blanks at the ends are dropped), a line another list's reader would
// take (the tag EchoArea, Area before a number and a word, a board number
// before addresses) and an na of tosser keywords alone. In areas.bbs and
// fidoconfig also a path with a blank or one the format reads as
// something else, a base kind the format has no form for; in fidoconfig a
// name with a control character or blanks at an end, an address that is
// no address.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "formats/network_area.h"

namespace zantor::formats {

struct ListWritten {
  std::string text;  // LF line ends, code page 437 (or UTF-8 when asked)
  std::vector<Finding> findings;
};

struct WriteOptions {
  bool utf8 = false;   // the text in UTF-8 instead of code page 437
  bool crlf = false;   // CR LF line ends, as DOS programs write them
};

ListWritten WriteNa(const std::vector<NetworkArea>& areas, const WriteOptions& options = {});
// SystemLine: the first line, which tossers skip (an origin line); a
// control character in it is written as a blank, and one the reader would
// take for a comment (blank, or ';', '%' or '#' first) after "- ", so that
// the first area is not taken for the system's line.
ListWritten WriteAreasBbs(const std::vector<NetworkArea>& areas, std::string_view systemLine,
                          const WriteOptions& options = {});
ListWritten WriteFidoconfig(const std::vector<NetworkArea>& areas, const WriteOptions& options = {});

}  // namespace zantor::formats
