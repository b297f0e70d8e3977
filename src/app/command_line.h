// The command line: GNU-style options that need no terminal (help, version,
// listing, checking and changing the area files) and the host directory to
// work in.
#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/area_apply.h"
#include "app/area_export.h"
#include "app/area_import.h"
#include "app/area_report.h"
#include "formats/drive_map.h"

namespace zantor::app {

inline constexpr const char* ProgramName = "zantor";
inline constexpr const char* ProgramVersion = "1.0";

struct CommandLine {
  enum class Action { Run, Help, Version, List, Check, Apply, Import, MakeDirs, Export, Error };
  Action action = Action::Run;
  std::vector<std::string> directories;  // -C, entered in order
  AreaKind list = AreaKind::Files;
  ListFormat format = ListFormat::Text;
  AreaKind apply = AreaKind::Files;
  std::string applyFile;  // the JSON to apply; "-" for standard input
  bool dryRun = false;
  AreaKind import = AreaKind::Messages;
  std::string importFile;       // the network's list; "-" for standard input
  std::optional<int64_t> like;  // --like: the record the new areas copy
  std::optional<std::string> drives;  // --drives, as given
  ExportFormat exportFormat = ExportFormat::Na;
  std::vector<std::string> links;  // --link, in order
  std::vector<std::string> errors;  // the lines of a usage error
};

// Reads the options; the first of --help and --version ends the reading, as
// does the first error.
CommandLine ParseCommandLine(int argc, char** argv);

// The text of --help.
std::string Usage();

// Carries out the options: the exit code when the program ends here, or
// nothing when it is to run on the terminal, in the directory -C named,
// with the drive map put in Drives (when given).
std::optional<int> RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err,
                                  formats::HostDrives* drives = nullptr);

}  // namespace zantor::app
