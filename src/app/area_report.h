// The area files seen from the command line: every record listed as text
// or JSON, and a check of every file for what the host or the desktops
// would stumble over. Both only read, in the current directory, record by
// record: the memory they use does not grow with the files.
#pragma once
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "areas/area_types.h"
#include "formats/drive_map.h"
#include "records/aka.h"
#include "storage/directory.h"

namespace zantor::app {

enum class AreaKind { Files, Messages };
enum class ListFormat { Text, Json };

// Every record of FILECFG.PRO (Files) or of the message list
// (areas::FindMessageList: MESSAGES.PB or MSGAREAS.PB) on out, one line each
// after a header line (Text: fields separated by tabs) or as a JSON array of
// objects. Texts are converted from code page 437 to UTF-8. Exit code: 0; 1
// when bytes follow the last whole record (they are not listed); 2 when the
// file is missing, unreadable or present in two spellings (FILECFG.PRO and
// filecfg.pro), both message lists are present (ChooseMessageList), or
// the directory cannot be listed (the reason on err).
int ListAreas(AreaKind kind, ListFormat format, std::ostream& out, std::ostream& err);

// One line on out per finding in the area files present and AKA.PRO, each
// with its weight first ("error: ", "warning: " or "note: "). The paths of
// an area (its file location, its listing file's directory, its message
// base's directory) are looked for on Linux through the drive map: a
// directory that is not there, or a path of no DOS form, is a warning, a
// drive the map does not name a note; without a map only the form is
// looked at. The map's problems are said on err. Exit code: 0 when
// nothing is found or notes only, 1 for an error or a warning or a problem
// of the map, 2 when a file cannot be read or is present in two spellings,
// both message lists are present (neither is checked), or the directory
// cannot be listed (the reason on err; the other files are still checked).
// Writes nothing.
int CheckAreas(std::ostream& out, std::ostream& err, const formats::HostDrives& drives = {});

// Makes every directory --check finds missing (MakeDirectories: mode 0755
// less the umask, upper-case names, nothing outside a drive's directory),
// a line on out for each made ("FILECFG.PRO: record 3 "Uploads":
// fileLocation: made /srv/bbs/FILES/UP"); a path it cannot make, and the
// ones --check warns or notes of, as --check's lines. Exit code: 0 when
// every missing directory was made (notes aside), 1 for a warning or a
// problem of the map, 2 without a drive map, and as --check for the files.
int MakeAreaDirectories(std::ostream& out, std::ostream& err, const formats::HostDrives& drives);

// AKA.PRO as the options need it: the number of its whole records, and
// the first 65,536 of them (all an akaIndex can name); nothing when there
// is no file.
struct Akas {
  bool present = false;
  std::string name;   // the entry read
  std::string error;  // why it could not be read, naming it; empty when read
  size_t count = 0;
  size_t leftOver = 0;
  std::vector<uint8_t> first;  // the first records, as stored

  // What a setting's value needs: the records held; nothing when there
  // is no AKA.PRO to name an address.
  std::optional<records::AkaAddresses> addresses() const {
    if (!present) return std::nullopt;
    return records::AkaAddresses{first};
  }
};
// AKA.PRO of the directory listed (its entry as Pick finds it).
Akas ReadAkas(const storage::HostDirectory& dir);

// "zantor: cannot list this directory: Permission denied" on err.
void CannotList(const storage::HostDirectory& dir, std::ostream& err);

// The words the options share.
// The message list an option reads or writes (areas::FindMessageList), or
// MESSAGES.PB where there is neither (the caller says that it is missing).
// Nothing when both are present: no option reads or writes either of them
// then, and what Msg Areas says is said on err, a line each.
const areas::AreaFileType* ChooseMessageList(std::ostream& err);
// A value as a tab-separated line gives it: texts converted from code page
// 437 to UTF-8, yes or no, the groups as 1,22,0,0, no value as nothing.
std::string ListedValue(const areas::FieldValue& v);
// Why an area file present in two spellings (or more) is read by none of
// the options, as the desktop opens none: "FILECFG.PRO and filecfg.pro are
// both in this directory; one of them must be removed".
std::string TwoSpellings(const std::vector<std::string>& names);
// "FILECFG.PRO: 3 bytes after the last whole record of 266 bytes".
std::string LeftOver(const std::string& file, size_t bytes, size_t recordSize);

// How long another program may hold an area file's lock (while it writes
// the file) before an option gives up.
constexpr int LockWaitMs = 30000;
// The wait for another program's lock on File, as the options take it:
// said once on Err when it has lasted half a second ("zantor: FILECFG.PRO
// is locked by another program; waiting"), never stopped.
std::function<bool(int waitedMs)> TellWaiting(const std::string& file, std::ostream& err);

}  // namespace zantor::app
