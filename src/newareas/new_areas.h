// New areas of an area file made from a network's list (formats/): each
// area of the list that the file does not hold yet becomes a copy of a
// template record with a name, echo tag, kind and path of its own. The
// desktop's import and the command line's --import both make their areas
// here, so that the two give the same records for the same list.
//
// The rules, for an area of the list and the template copied:
//   name      the description, cut to the name field (trailing blanks
//             dropped); the tag where the description is empty
//   echo tag  the tag (MESSAGES.PB); a tag longer than the field is refused
//             and named
//   kind      EchoMail where the template is Local or Netmail (Pvt EchoMail
//             and EchoMail stay)
//   base      the list's, where it names one (AREAS.BBS, a tosser
//             configuration); else the template's
//   path      the template's with its last part replaced by a DOS name made
//             from the tag (formats::DosNames: at most 8 letters and digits,
//             upper case, unique among the paths of the file and of the
//             other new areas); a Hudson area keeps no path. A template
//             without a path gives the blank template's directory.
//   address   the list's, where it is an address of AKA.PRO; else the
//             template's
//   QWK name  the tag cut to the field, where no area uses it yet; else none
//   numbers   areaNumber and, where the template's replies go to itself,
//             replyBoard: the new area's own record number where it is known
//             (Request::firstNumber), else 0 for replyBoard
// File areas (FILECFG.PRO) come from file echo lists the same way: the name
// from the description, the file location with its last directory replaced
// and the listing file's directory replaced (an empty listing file stays
// empty). A path longer than its field is refused and named.
//
// An area the file holds already is marked Have and not made: a message
// area holds the echo of its echo tag (letter case ignored). FILECFG.PRO
// keeps no echo tag, so a file area holds the file echo whose tag, or the
// DOS name made from it, is the last directory of its file location (which
// is where the import puts it); or, where that name was in use and the
// import numbered it (FSXDOOR1), the file echo whose name the area has.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "areas/area_types.h"
#include "formats/area_list.h"
#include "formats/dos_names.h"
#include "records/aka.h"

namespace zantor::newareas {

// The most bytes of a list read: larger files are refused unread.
inline constexpr size_t MaxListBytes = size_t{16} << 20;

inline constexpr size_t NoRecord = static_cast<size_t>(-1);

// Why no list can be imported into a file of this type (MSGAREAS.PB keeps
// no echo tag); nothing where one can.
std::optional<std::string> WhyNoImport(const areas::AreaFileType& type);

// The echo tag a record holds: a message area's echoTag, empty for a file
// area (FILECFG.PRO keeps none) and for a type without the field.
std::string_view EchoTagOf(const areas::AreaFileType& type, const uint8_t* record);

// What the areas of an area file already use, as new areas are compared
// with them: the echoes they hold, the last parts of their paths (a file
// area's file location and listing file's directory) and their QWK names.
// Records are numbered from 0 in the order they are added.
class AreasInUse {
 public:
  explicit AreasInUse(const areas::AreaFileType& type);
  AreasInUse(const AreasInUse&) = delete;
  AreasInUse& operator=(const AreasInUse&) = delete;
  void Add(const uint8_t* record);
  // Whole records, recordSize bytes each.
  void AddRecords(std::span<const uint8_t> records);

  // The first record that holds the echo of Tag, named Name as a new area
  // (ListedArea::name); nothing where none does. (The first call after an
  // Add puts the numbered directories in order: one thread at a time.)
  std::optional<size_t> Holder(std::string_view tag, std::string_view name) const;
  // The area that new ones copy where none is named: the last message area
  // with an echo tag, or the last file area with a file location.
  std::optional<size_t> lastEchoArea() const { return lastEcho_; }
  size_t count() const { return count_; }
  const areas::AreaFileType& type() const { return type_; }
  const formats::DosNames& names() const { return names_; }
  bool QwkInUse(std::string_view upperName) const { return qwk_.count(upperName) > 0; }

 private:
  // Text kept in pool_ for as long as the tables that point at it.
  std::string_view Keep(std::string_view text);

  const areas::AreaFileType& type_;
  const records::Field *echoTag_ = nullptr, *qwkName_ = nullptr, *path_ = nullptr;
  // The tables' entries and texts, let go as a whole.
  std::pmr::monotonic_buffer_resource pool_;
  std::pmr::unordered_map<std::string_view, size_t> echoes_{&pool_};  // upper case: the first record holding it
  // File areas whose last directory is a DOS name ending in digits, in the
  // order of the hashes of their names once a lookup needs them so (a
  // sorted array is built far faster than a table of as many entries).
  struct Numbered {
    uint64_t nameHash;
    size_t record;
    std::string_view directory;  // upper case
    std::string_view name;
  };
  mutable std::vector<Numbered> numbered_;
  mutable bool numberedSorted_ = true;
  std::pmr::unordered_set<std::string_view> qwk_{&pool_};  // upper case
  formats::DosNames names_;
  std::optional<size_t> lastEcho_;
  size_t count_ = 0;
};

// A record for new areas where the file has none to copy: zero bytes but
// for a message area's kind EchoMail, type Public Only, base Squish, sysop
// level 32000 and path C:\MSGS\AREA, and a file area's file location
// C:\FILES\AREA\ and listing file C:\FILES\AREA\FILES.BBS (each last part
// replaced by the new area's name).
std::vector<uint8_t> BlankTemplate(const areas::AreaFileType& type);

struct Request {
  const formats::ListRead* list = nullptr;
  // The record every new area copies (recordSize bytes): the desktop's
  // highlighted area, the one --like names, or BlankTemplate.
  std::span<const uint8_t> templ = {};
  // The template's record number (from 1); 0 for none.
  uint32_t templateNumber = 0;
  // The record number the first new area will have (the others follow it
  // in order); 0 where the caller numbers them later.
  uint32_t firstNumber = 0;
  // AKA.PRO, for the addresses the list names; nullptr for none.
  const records::AkaAddresses* akas = nullptr;
  // Per area of the list (by its index), whether to make it; every new
  // one where null.
  const std::vector<bool>* picked = nullptr;
};

enum class Mark : uint8_t { New, Have };

// One area of the list, as the file sees it.
struct ListedArea {
  size_t index = 0;       // in the list's areas
  std::string tag;        // code page 437, as the list writes it
  std::string name;       // the name a new area has (Have: would have)
  std::string path;       // made: the message path, or the file location
  Mark mark = Mark::New;
  size_t holder = NoRecord;  // Have: the record that holds it (AreasInUse's number)
  size_t made = NoRecord;    // made: its place among NewAreas::records, from 0
};

struct NewAreas {
  // Why nothing of the list fits the file (no echo tags, a list of the
  // other kind of areas); empty where it fits.
  std::string refusal;
  // The list's areas of the file's kind, in its order (a tosser
  // configuration's areas of the other kind are left out); areas refused
  // (a tag or path too long) are findings instead.
  std::vector<ListedArea> areas;
  // The new areas' records, recordSize bytes each, in the list's order.
  std::vector<uint8_t> records;
  // The list's own findings and the refused areas, in line order.
  std::vector<formats::Finding> findings;
  size_t recordSize = 1;
  size_t made() const { return records.size() / recordSize; }
};

// The new areas of Request's list for the file whose areas InUse holds.
NewAreas MakeNewAreas(const Request& request, const AreasInUse& inUse);

}  // namespace zantor::newareas
