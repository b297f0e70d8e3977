// The paths of an area on the host's drives: what each path setting of a
// record names (a message area's base by the kind its msgBase says), and
// where the drive map leads it on Linux. The area editor's value row,
// --check, --make-dirs and --export take them from here.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "areas/area_types.h"
#include "formats/drive_map.h"
#include "formats/network_area.h"

namespace zantor::desktop {

// The kind of base a message area's msgBase code names (Hudson, Squish,
// *.MSG, JAM); Unknown for a code outside the list, and in a file without
// message bases.
formats::BaseKind MessageBaseOf(const areas::AreaFileType& type, const uint8_t* record);

// What the path of Setting names in Record: a directory, a file in one,
// or a Squish or JAM base; a Hudson or *.MSG base and a code outside the
// list name their directory as it is. Nothing for a setting that is no path.
std::optional<formats::PathUse> PathUseOf(const areas::AreaFileType& type, const areas::Setting& setting,
                                          const uint8_t* record);

// How a path stands on Linux, as the value row and --check tell it.
enum class PathStanding : uint8_t {
  There,           // the directory it needs is there
  Missing,         // it is not
  NotDirectory,    // something else is in its place
  NotMapped,       // the map names no directory for its drive
  NotDosPath,      // not of the form of a DOS path
  NotLookedFor,    // there is no map: only its form was checked
};

PathStanding StandingOf(const formats::AreaPath& path, bool mapKnown);

// A name from the file system as the screen's cells show it: UTF-8 as code
// page 437, a character the code page lacks, a byte that is no UTF-8 and a
// control character as '?'.
std::string LinuxNameOnScreen(std::string_view name);

}  // namespace zantor::desktop
