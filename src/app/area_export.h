// The message areas handed to a tosser: every area of the message list
// that has an echo tag, printed in a tosser's or a hub's format (--export).
// It only reads, like --list.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "formats/drive_map.h"

namespace zantor::app {

enum class ExportFormat { Na, AreasBbs, Fidoconfig };

// The areas of MESSAGES.PB with an echo tag, in file order, on out, in
// UTF-8 with LF line ends (formats/area_writers.h says each format):
//   Na          the tag, padded, and the area's name;
//   AreasBbs    the first echo area's origin line, then PATH TAG LINKS;
//   Fidoconfig  EchoArea TAG PATH -b KIND -d "NAME" -a ADDRESS LINKS, the
//               address from AKA.PRO by the area's akaIndex; a Hudson
//               area a comment line.
// A Squish or JAM base and a *.MSG directory are written as their Linux
// paths through the drive map, as stored where the map names no directory
// for their drive. Links: the addresses every area is sent to.
//
// An area a format would read differently (a tag of odd characters, a path
// with a blank) is left out, with a line on err naming its record, and the
// rest is written: a script gets every area there is a line for. So is a
// net area's akaIndex that names no address (the line has no -a). Exit
// code: 0 when every area is written (a Hudson area's comment counts), 1
// when one was left out or lacks its address, or the map had problems
// (said on err); 2 when the list cannot be read, is MSGAREAS.PB (which
// keeps no echo tags), is present in two spellings, both lists are there,
// or the directory cannot be listed.
int ExportAreas(ExportFormat format, const std::vector<std::string>& links, const formats::HostDrives& drives,
                std::ostream& out, std::ostream& err);

}  // namespace zantor::app
