// The host's DOS drives on Linux: which directory each drive letter is, and
// what a DOS path of an area record is there.
//
// The drive list (an environment variable or an option):
//   C=/srv/bbs:D=/srv/files
// entries are separated by ':' or ';'; inside a path "::" stands for ':'
// and ";;" for ';' (C=/srv/a::b is /srv/a:b). An entry is a drive letter
// (either case), '=' and an absolute path without control characters
// (a tab aside); blanks around an entry are dropped, a trailing '/' of the
// path too; empty entries are skipped.
//
// A DOS emulator's configuration: in each [autoexec] section, the lines
//   mount LETTER PATH [OPTION ...]       (also "@mount", any case)
// PATH in double quotes where it has blanks, "~/" for the home directory.
// -t dir|cdrom|floppy, -label, -freesize, -size and -usecd take a value,
// other options none; "-t overlay" lines add no drive; "mount -u LETTER"
// takes a drive back. Every other line and section is ignored; a mount
// line that cannot be read (no path, a relative path, a stray word) is a
// finding with its line number.
//
// A drive named twice is a finding; the first stands, as the emulator
// refuses to mount a drive twice.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/network_area.h"

namespace zantor::formats {

struct DriveMap {
  std::array<std::string, 26> roots;  // by letter from A; empty: not mapped

  // The directory of a drive letter (either case); empty when not mapped.
  const std::string& Root(char drive) const;
  bool Empty() const;
};

struct DriveMapRead {
  DriveMap map;
  std::vector<Finding> findings;  // BadEntry, DriveTwice
};

DriveMapRead ParseDriveList(std::string_view text);
// Home: the directory "~" stands for; empty where there is none.
DriveMapRead ReadDosboxMounts(std::string_view conf, std::string_view home = {});

// ---- DOS paths on Linux ----
//
// A DOS path is LETTER:\PART\PART... ('/' is a separator too; doubled
// separators are one, a trailing one is dropped, "." is skipped and ".."
// goes back a part, never above the root). Parts hold no control
// character and none of " * ? < > | :. It is mapped by its drive, then part
// by part: each part is the entry of its directory that has that name
// without regard to letter case (the name as written first, else the first
// such entry in byte order), as the emulators find it.

enum class PathState : uint8_t {
  Exists,      // every part was found
  Missing,     // a part was not found (or a part before the last is no directory)
  NotMapped,   // the map names no directory for its drive
  NotDosPath,  // not of the form of a DOS path
};

struct MappedPath {
  PathState state = PathState::NotDosPath;
  char drive = 0;          // upper case; 0 for NotDosPath
  // Exists: the path found. Missing: where it was looked for, the parts
  // found as found and the rest as written in upper case, as DOS writes
  // names. The bytes are the file system's: show them through Sanitise.
  std::string linuxPath;
  bool isDirectory = false;  // Exists: the last part is a directory
  std::string why;           // NotDosPath: what is wrong with it
};

// The directories a run of lookups has listed, so that many paths through
// one directory list it once (the check of 50,000 areas whose directories
// share one parent would otherwise list it 100,000 times). The last few
// directories are kept, by their Linux path; a name spelt as the path
// writes it is always looked up afresh. A directory made meanwhile is
// told with Made; Forget drops every listing.
class DirectoryListings {
 public:
  // The entry of the directory open at Dir (at Path) that Name matches
  // without regard to case, the first in byte order; nothing when none.
  std::optional<std::string> Find(int dir, const std::string& path, std::string_view name);
  // Path was made: its parent's listing, where kept, holds it now.
  void Made(std::string_view path);
  void Forget() { kept_.clear(); }

 private:
  struct Listing {
    std::string path;
    std::vector<std::pair<std::string, std::string>> byName;  // upper case, entry; sorted
  };
  static constexpr size_t Kept = 16;
  std::vector<Listing> kept_;  // the most recent last
};

// Listings: where the directories listed are kept (nullptr: each lookup
// lists afresh).
MappedPath MapDosPath(const DriveMap& map, std::string_view dosPath, DirectoryListings* listings = nullptr);

enum class MakeOutcome : uint8_t {
  Done,        // every directory is there now (made lists those made)
  NotDosPath,  // see MapDosPath; a ".." is refused here too
  NotMapped,
  Refused,     // a ".." or a link leading out of the drive's directory
  Failed,      // a system call failed (made lists those made before)
};

struct DirectoriesMade {
  MakeOutcome outcome = MakeOutcome::Failed;
  std::vector<std::string> made;  // each directory made, as a Linux path, in order
  std::string problem;            // Refused, Failed, NotDosPath: what and why
};

// Makes every missing directory of DosPath (each part is a directory),
// mode 0755 less the umask, with the names in upper case. It works from
// the drive's directory down, one directory at a time, through descriptors
// opened without following links; a link on the way is followed only where
// the directory it leads to is inside the drive's directory (checked on
// the directory opened, so a link planted meanwhile cannot lead it out).
// Listings: as MapDosPath takes them; each directory made is told to them.
DirectoriesMade MakeDirectories(const DriveMap& map, std::string_view dosPath, DirectoryListings* listings = nullptr);

// ---- An area's paths ----
//
// What a path of an area names decides which directory must exist for it:
// a directory itself; a file, its directory; a message base, the directory
// of its files, the base being their name without the extension
// (D:\MSG\FSXGEN is D:\MSG\FSXGEN.SQD and the rest). A path that ends in
// a separator names a directory whatever its use.

enum class PathUse : uint8_t {
  Directory,   // a file area's location, a *.MSG or Hudson message directory
  File,        // a listing file
  SquishBase,  // a Squish base: NAME.SQD, NAME.SQI, NAME.SQL
  JamBase,     // a JAM base: NAME.JHR, NAME.JDT, NAME.JDX, NAME.JLR
};

// The DOS path of the directory a path of that use needs.
std::string NeededDirectory(std::string_view dosPath, PathUse use);

struct AreaPath {
  // The path itself on Linux, each part as found: a message base by the
  // name its header file has there (FSXGEN for fsxgen.sqd: fsxgen), as
  // written in upper case while it has none.
  MappedPath path;
  // The directory it needs (NeededDirectory) and whether it is there.
  std::string directoryDos;
  MappedPath directory;
  bool DirectoryThere() const { return directory.state == PathState::Exists && directory.isDirectory; }
};

AreaPath MapAreaPath(const DriveMap& map, std::string_view dosPath, PathUse use,
                     DirectoryListings* listings = nullptr);

// ---- Where the map comes from ----
//
// The first of these that names one: the --drives option (a drive list),
// the variable ZANTOR_DRIVES (the same), the mount lines of the DOS
// emulator's configuration that ZANTOR_DOSBOX_CONF names. An empty
// variable names none; an empty --drives is no map at all, whatever the
// variables say.

struct DriveSources {
  std::optional<std::string> option;  // --drives, when given
  std::string drives;                 // ZANTOR_DRIVES
  std::string dosboxConf;             // ZANTOR_DOSBOX_CONF
  std::string home;                   // HOME: what "~" stands for in a mount line
  // The variables of this process, and the option.
  static DriveSources FromEnvironment(std::optional<std::string> option);
};

inline constexpr std::string_view DrivesOption = "--drives", DrivesVariable = "ZANTOR_DRIVES",
                                  DosboxVariable = "ZANTOR_DOSBOX_CONF";

struct HostDrives {
  DriveMap map;
  // Where it came from: DrivesOption, DrivesVariable or DosboxVariable;
  // empty where nothing names a map (paths are then checked for their form
  // alone).
  std::string_view source;
  // Each entry or mount line that could not be taken, and a configuration
  // that cannot be read, a line each with its source in front:
  // "ZANTOR_DRIVES: entry 2 (C/srv): not a drive letter, '=' and a directory".
  std::vector<std::string> problems;
  bool known() const { return !source.empty(); }
};

// The configuration is read as a regular file only (a FIFO of its name
// cannot hold the program).
HostDrives FindDriveMap(const DriveSources& sources);

}  // namespace zantor::formats
