// A network's list of areas added to an area file from the command line
// (--import): the areas of the list the file lacks, made by the same rules
// as the desktop's import (newareas/), appended after the last area and
// written once through the same Replace as a save.
#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/area_report.h"

namespace zantor::app {

struct ImportRequest {
  AreaKind kind = AreaKind::Messages;
  std::vector<uint8_t> list;    // the list's bytes, read whole
  std::string listName;         // as the lines name it ("FSXNET.NA", "standard input")
  std::optional<int64_t> like;  // the record the new areas copy (from 1)
  bool dryRun = false;          // print what would be added, write nothing
};

// Imports the list into MESSAGES.PB (Messages; MSGAREAS.PB, which keeps no
// echo tag, is refused) or FILECFG.PRO (Files). The new areas copy the
// record Like names, else the last area with an echo tag (a file area: with
// a file location), else newareas::BlankTemplate.
//
// Standard output, one line per area of the list in its order, then per
// echo area of the file the list lacks (message lists only: a file area
// keeps no echo tag), then the counts:
//   added FSX_GEN "General Chat + More.." as record 61, path D:\MSG\FSXGEN
//   have FSX_BOT "Bots" as record 12
//   not in FSXNET.NA: FSX_OLD "Old chat" as record 14
//   MESSAGES.PB: 17 added, 1 there already, 1 not in FSXNET.NA (copies of record 14)
// Nothing is removed. What the list has to tell (a tag named twice, a
// passthrough area, a tag too long) goes to err, a line each.
//
// Exit code: 0 when added, or when nothing was to be added (nothing is
// written); 1 where the list has lines that fit no list, cannot be told or
// is no text, holds areas of the other kind only, the file is not a whole
// number of records, or the new areas would pass what the file may hold
// (nothing is written); 2 when a file cannot be read or written, another
// program changed the area file meanwhile, --like names no record of the
// file, or the file is MSGAREAS.PB (the reason on err).
int ImportAreas(const ImportRequest& request, std::ostream& out, std::ostream& err);

// Text from outside (a name the command line gives, perhaps not UTF-8)
// made fit for a terminal: bytes that are no UTF-8 become U+FFFD, control
// characters (C0, DEL and C1) '?'.
std::string PrintableText(std::string_view text);

}  // namespace zantor::app
