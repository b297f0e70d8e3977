#include "app/area_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/field_json.h"
#include "desktop/area_paths.h"
#include "formats/drive_map.h"
#include "formats/network_area.h"
#include "msgareas/pick_lists.h"
#include "platform/cp437.h"
#include "areas/area_types.h"
#include "records/aka.h"
#include "storage/directory.h"
#include "storage/lock.h"
#include "storage/read.h"
#include "kept/text.h"

namespace zantor::app {

namespace {

using areas::AreaFileType;
using records::Field;

constexpr std::string_view AkaName = records::AkaFileName;

// ---------------------------------------------------------------- files

std::string ListOfNames(const std::vector<std::string>& names) {
  std::string all;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) all += i + 1 == names.size() ? " and " : ", ";
    all += names[i];
  }
  return all;
}


}  // namespace

Akas ReadAkas(const storage::HostDirectory& dir) {
  Akas a;
  auto name = dir.Pick(AkaName);
  if (!name) return a;
  a.present = true;
  a.name = *name;
  storage::FileStamp stamp;
  if (auto e = msgareas::ReadAkaFile(*name, a.first, stamp)) {
    a.error = e->notRegular.empty() ? e->Text() : *name + ": not a regular file";
    return a;
  }
  a.count = static_cast<size_t>(stamp.size / records::AkaRecordSize);
  a.leftOver = static_cast<size_t>(stamp.size % records::AkaRecordSize);
  return a;
}

namespace {

// ---------------------------------------------------------------- output


// ---------------------------------------------------------------- check

// The area files the check reads.
std::vector<const AreaFileType*> CheckedTypes() { return {&areas::FileAreas(), &areas::Messages(), &areas::MsgAreas()}; }


// How much a finding matters: an error is something the host or the
// desktops misread, a warning something a sysop will want to put right, a
// note what a sound host has too (free slots, a number a save renumbers).
enum class Weight { Error, Warning, Note };

// The findings, each printed as it is found, so that a file of any size is
// checked in the same memory.
class Findings {
 public:
  explicit Findings(std::ostream& out) : out_(out) {}
  void Add(Weight w, const std::string& line) {
    static constexpr const char* Names[] = {"error", "warning", "note"};
    out_ << Names[static_cast<int>(w)] << ": " << line << "\n";
    if (w != Weight::Note) matters_ = true;
  }
  bool matters() const { return matters_; }  // an error or a warning was found

 private:
  std::ostream& out_;
  bool matters_ = false;
};

uint64_t NameHash(std::string_view upper) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : upper) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Which earlier record has the same name (in any letter case) as a later
// one. Only a hash and a record number are kept per name; on a match the
// earlier record is read again to compare the names themselves.
class SameNames {
 public:
  SameNames(storage::RecordReader& file, const Field& name) : file_(file), name_(name) {}
  // The first record (from 1) with Upper as its name, or nothing when
  // Number is the first.
  std::optional<int32_t> Earlier(const std::string& upper, int32_t number, size_t recordSize) {
    auto [it, fresh] = first_.emplace(NameHash(upper), number);
    if (fresh) return std::nullopt;
    rec_.resize(recordSize);
    if (file_.ReadAt(static_cast<size_t>(it->second - 1), rec_.data()) &&
        kept::UpperCase(records::TextView(rec_.data(), name_)) == upper)
      return it->second;
    // Another name with the same hash: those are kept whole.
    auto [other, otherFresh] = others_.emplace(upper, number);
    if (otherFresh) return std::nullopt;
    return other->second;
  }

 private:
  storage::RecordReader& file_;
  const Field& name_;
  std::vector<uint8_t> rec_;
  std::unordered_map<uint64_t, int32_t> first_;
  std::map<std::string, int32_t> others_;
};

// The paths of a record that lead nowhere on Linux: a warning for a
// directory that is not there (or is something else) and for a path of
// no DOS form, a note for a drive the map does not name. Without a map
// only the form is looked at. A directory two paths of the record need,
// and a drive the map does not name, is told once for the record.
// A path's finding; Field is the record and the setting ("FILECFG.PRO:
// record 3 "Uploads": fileLocation: ").
void TellPath(const std::string& field, std::string_view dos, const formats::AreaPath& path,
              desktop::PathStanding standing, Findings& out) {
  const std::string directory = platform::Cp437ToUtf8(path.directoryDos);
  const std::string linux = formats::Sanitise(path.directory.linuxPath, 400);
  switch (standing) {
    case desktop::PathStanding::There:
    case desktop::PathStanding::NotLookedFor: break;
    case desktop::PathStanding::Missing:
      out.Add(Weight::Warning, field + "directory " + directory + " is missing (looked for at " + linux + ")");
      break;
    case desktop::PathStanding::NotDirectory:
      out.Add(Weight::Warning, field + "directory " + directory + " is not a directory (found at " + linux + ")");
      break;
    case desktop::PathStanding::NotMapped:
      out.Add(Weight::Note, field + platform::Cp437ToUtf8(dos) + " is not mapped: the drive map names no directory for " +
                                path.directory.drive + ":");
      break;
    case desktop::PathStanding::NotDosPath:
      out.Add(Weight::Warning, field + platform::Cp437ToUtf8(dos) + " is not a DOS path (" + path.directory.why + ")");
      break;
  }
}

// Each path of a record with its setting, in the order of the settings.
template <typename Each>
void ForEachPath(const AreaFileType& table, const uint8_t* rec, const formats::DriveMap& map,
                 formats::DirectoryListings& listings, Each each) {
  for (const areas::Setting& f : table.settings) {
    const auto use = desktop::PathUseOf(table, f, rec);
    const std::string_view dos = use ? records::TextView(rec, f.field) : std::string_view();
    if (!dos.empty()) each(f, dos, formats::MapAreaPath(map, dos, *use, &listings));
  }
}

// Whether a path's finding is the first of its kind in the record: a
// directory two paths need, or a drive the map does not name, is told once.
bool FirstOfRecord(const formats::AreaPath& path, desktop::PathStanding standing, std::vector<std::string>& told) {
  std::string key;
  if (standing == desktop::PathStanding::Missing || standing == desktop::PathStanding::NotDirectory)
    key = path.directory.linuxPath;
  else if (standing == desktop::PathStanding::NotMapped)
    key = std::string(1, path.directory.drive) + ":";  // no Linux path is a letter and a colon
  if (key.empty()) return true;
  if (std::find(told.begin(), told.end(), key) != told.end()) return false;
  told.push_back(key);
  return true;
}

void CheckPaths(const AreaFileType& table, const uint8_t* rec, const std::string& at, const formats::HostDrives& drives,
                formats::DirectoryListings& listings, Findings& out) {
  std::vector<std::string> told;
  ForEachPath(table, rec, drives.map, listings, [&](const areas::Setting& f, std::string_view dos, const formats::AreaPath& path) {
    const desktop::PathStanding standing = desktop::StandingOf(path, drives.known());
    if (FirstOfRecord(path, standing, told)) TellPath(at + std::string(f.name) + ": ", dos, path, standing, out);
  });
}

// The findings in one area file, in record order. False when the file
// cannot be read (the reason on err).
bool CheckRecords(const AreaFileType& table, const std::string& entry, const Akas& akas,
                  const formats::HostDrives& drives, Findings& out, std::ostream& err) {
  using areas::Setting;
  using areas::ValueKind;
  const size_t size = table.recordSize;
  storage::RecordReader file(size);
  if (auto e = file.OpenOneVersion(entry, LockWaitMs, TellWaiting(entry, err))) {
    err << "zantor: " << e->Text() << "\n";
    return false;
  }
  const Field& nameField = table.name;
  const Setting* msgKind = table.Find("msgKind");
  const Setting* akaIndex = table.Find("akaIndex");
  SameNames sameNames(file, nameField);
  formats::DirectoryListings listings;
  const bool akasKnown = akas.present && akas.error.empty();
  size_t emptySlots = 0;
  std::string emptyList;  // the first ten of them
  while (const uint8_t* rec = file.Next()) {
    const int32_t number = static_cast<int32_t>(file.count());
    const std::string at = entry + ": record " + std::to_string(number) + ": ";
    std::string_view name = records::TextView(rec, nameField);
    // A free slot keeps an area number for later; nothing reads the rest
    // of its record.
    if (name.empty()) {
      if (++emptySlots <= 10) emptyList += (emptySlots > 1 ? ", " : "") + std::to_string(number);
      continue;
    }
    for (const Setting& f : table.settings)
      if (f.kind == ValueKind::Text && !std::memchr(rec + f.field.offset, 0, f.field.size))
        out.Add(Weight::Warning, at + std::string(f.name) + " has no zero byte");
    const std::string upper = kept::UpperCase(name);
    if (auto earlier = sameNames.Earlier(upper, number, size))
      out.Add(Weight::Warning, at + "the same name as record " + std::to_string(*earlier) + ", \"" +
                                   platform::Cp437ToUtf8(name) + "\"");
    // Past the last number the host can give, a save renumbers nothing
    // right: those areas are told once, below.
    if (table.areaNumber && number <= records::MaxMessageAreas) {
      uint16_t n = records::GetU16(rec, *table.areaNumber);
      if (n != number)
        out.Add(Weight::Note, at + "areaNumber is " + std::to_string(n) + "; a save makes it " + std::to_string(number));
    }
    for (const Setting& f : table.settings) {
      if (f.kind != ValueKind::Choice) continue;
      const uint8_t code = records::GetU8(rec, f.field);
      if (code >= f.choices().size())
        out.Add(Weight::Error, at + std::string(f.name) + " code " + std::to_string(code) +
                                   " is outside its list (0 to " + std::to_string(f.choices().size() - 1) + ")");
    }
    // Only a net area uses its address; a local area's index matters to
    // nobody.
    if (akaIndex && msgKind && akasKnown && records::GetU8(rec, msgKind->field) != 0) {
      uint16_t a = records::GetU16(rec, akaIndex->field);
      if (a >= akas.count)
        out.Add(Weight::Error, at + "akaIndex " + std::to_string(a) + " is beyond the " + std::to_string(akas.count) +
                                   " records of " + akas.name);
    }
    CheckPaths(table, rec, entry + ": record " + std::to_string(number) + " \"" + platform::Cp437ToUtf8(name) + "\": ",
               drives, listings, out);
  }
  if (file.error()) {
    err << "zantor: " << file.error()->Text() << "\n";
    return false;
  }
  if (emptySlots)
    out.Add(Weight::Note, entry + ": " + std::to_string(emptySlots) + (emptySlots == 1 ? " empty slot" : " empty slots") +
                              " (record" + (emptySlots == 1 ? " " : "s ") + emptyList +
                              (emptySlots > 10 ? ", ...)" : ")"));
  if (const size_t count = file.count(); table.areaNumber && count > static_cast<size_t>(records::MaxMessageAreas)) {
    const std::string past = std::to_string(records::MaxMessageAreas + 1);
    out.Add(Weight::Error, entry + ": " + std::to_string(count) + " areas, but areaNumber has 16 bits: the host can number " +
                               std::to_string(records::MaxMessageAreas) + ", and no save gives " +
                               (count == static_cast<size_t>(records::MaxMessageAreas) + 1
                                    ? "area " + past + " a number of its own"
                                    : "areas " + past + " to " + std::to_string(count) + " numbers of their own"));
  }
  if (size_t rest = file.leftOver()) out.Add(Weight::Error, LeftOver(entry, rest, size));
  return true;
}

}  // namespace

void CannotList(const storage::HostDirectory& dir, std::ostream& err) {
  err << "zantor: cannot list this directory: " << std::strerror(dir.error()) << "\n";
}

const areas::AreaFileType* ChooseMessageList(std::ostream& err) {
  const areas::MessageList list = areas::FindMessageList();
  if (list.both) {
    for (std::string_view line : areas::BothMessageLists) err << "zantor: " << line << "\n";
    return nullptr;
  }
  return list.type ? list.type : &areas::Messages();
}

std::string TwoSpellings(const std::vector<std::string>& names) {
  const bool two = names.size() == 2;
  return ListOfNames(names) + (two ? " are both" : " are all") + " in this directory; " +
         (two ? "one of them" : "all but one of them") + " must be removed";
}

std::string ListedValue(const areas::FieldValue& v) {
  using K = areas::FieldValue::Kind;
  switch (v.kind) {
    case K::Number: return std::to_string(v.number);
    case K::Text: return Cp437AsUtf8(v.text);
    case K::Bool: return v.number ? "yes" : "no";
    case K::None: return "";
    case K::Numbers: {
      std::string s;
      for (size_t i = 0; i < v.numbers.size(); ++i) {
        if (i) s += ',';
        s += std::to_string(v.numbers[i]);
      }
      return s;
    }
  }
  return "";
}

std::function<bool(int)> TellWaiting(const std::string& file, std::ostream& err) {
  return [&err, file, told = false](int waitedMs) mutable {
    if (waitedMs >= storage::LockWaitToldMs && !std::exchange(told, true)) err << "zantor: " << file << " is locked by another program; waiting\n" << std::flush;
    return true;
  };
}

std::string LeftOver(const std::string& file, size_t bytes, size_t recordSize) {
  return file + ": " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") +
         " after the last whole record of " + std::to_string(recordSize) + " bytes";
}

int ListAreas(AreaKind kind, ListFormat format, std::ostream& out, std::ostream& err) {
  const storage::HostDirectory dir({}, {areas::FileAreas().fileName, areas::Messages().fileName,
                                       areas::MsgAreas().fileName, AkaName});
  if (dir.error() != 0) {
    CannotList(dir, err);
    return 2;
  }
  const AreaFileType* msg = nullptr;
  std::vector<std::string> names;
  if (kind == AreaKind::Files) {
    names = dir.Named(areas::FileAreas().fileName);
  } else {
    msg = ChooseMessageList(err);
    if (!msg) return 2;
    names = dir.Named(msg->fileName);
  }
  if (names.empty()) {
    err << "zantor: "
        << (kind == AreaKind::Files ? "no FILECFG.PRO" : "neither MESSAGES.PB nor MSGAREAS.PB")
        << " in this directory\n";
    return 2;
  }
  if (names.size() > 1) {
    err << "zantor: " << TwoSpellings(names) << "\n";
    return 2;
  }
  const AreaFileType& table = msg ? *msg : areas::FileAreas();
  const size_t size = table.recordSize;
  storage::RecordReader file(size);
  if (auto e = file.OpenOneVersion(names.front(), LockWaitMs, TellWaiting(names.front(), err))) {
    err << "zantor: " << e->Text() << "\n";
    return 2;
  }
  const Akas akas = msg ? ReadAkas(dir) : Akas{};
  // An AKA.PRO that is there but cannot be read names no address: the
  // listing goes on without them, and says so.
  const bool akasUnread = akas.present && !akas.error.empty();
  if (akasUnread) err << "zantor: " << akas.error << "; every aka is left empty\n";
  const std::optional<records::AkaAddresses> addresses = akas.addresses();
  const records::AkaAddresses* aka = addresses ? &*addresses : nullptr;

  // Each line or object: the record's number, then every setting.
  std::string text;
  Json object;
  object["record"] = nullptr;
  for (const areas::Setting& f : table.settings) object[std::string(f.name)] = nullptr;
  if (format == ListFormat::Text) {
    text += "record";
    for (const areas::Setting& f : table.settings) text += "\t" + std::string(f.name);
    text += "\n";
  } else {
    text += "[";
  }
  // A JSON object is closed once the next one (or the end) shows whether a
  // comma follows it.
  while (const uint8_t* rec = file.Next()) {
    const int64_t number = static_cast<int64_t>(file.count());
    if (format == ListFormat::Text) {
      text += std::to_string(number);
      for (const areas::Setting& f : table.settings) text += "\t" + ListedValue(areas::Show(rec, f, aka));
      text += "\n";
    } else {
      // The keys stay from one record to the next; the values are set in
      // their order.
      auto value = object.begin();
      *value++ = number;
      for (const areas::Setting& f : table.settings) *value++ = ToJson(areas::Show(rec, f, aka));
      text += file.count() > 1 ? ",\n" : "\n";
      DumpOneLine(object, text);
    }
    if (text.size() > (1u << 16)) {
      out << text;
      text.clear();
      if (!out) return 2;  // the caller says why
    }
  }
  if (format == ListFormat::Json) text += file.count() ? "\n]\n" : "]\n";
  out << text << std::flush;
  if (file.error()) {
    err << "zantor: " << file.error()->Text() << "\n";
    return 2;
  }
  if (size_t rest = file.leftOver()) {
    err << "zantor: " << LeftOver(names.front(), rest, size) << " (not listed)\n";
    return akasUnread ? 2 : 1;
  }
  return akasUnread ? 2 : 0;
}

namespace {

// The area files --check and --make-dirs read, in CheckedTypes' order:
// each the one entry of its name, empty where there is none or several
// (said on err); the message lists only where one of them is there, as
// Msg Areas opens neither of two (ChooseMessageList says so on err).
struct AreaEntries {
  storage::HostDirectory dir;  // the area files' and AKA.PRO's entries
  std::vector<std::string> entries;
  bool any = false;         // an entry of some area file's name is there
  bool unreadable = false;  // a file is left out for two spellings, or both lists
};

// Nothing when the directory cannot be listed (said on err).
std::optional<AreaEntries> FindAreaFiles(std::ostream& err) {
  const std::vector<const AreaFileType*> layouts = CheckedTypes();
  AreaEntries a{storage::HostDirectory({}, {layouts[0]->fileName, layouts[1]->fileName, layouts[2]->fileName, AkaName}),
                {}};
  if (a.dir.error() != 0) {
    CannotList(a.dir, err);
    return std::nullopt;
  }
  const storage::HostDirectory& dir = a.dir;
  a.entries.resize(layouts.size());
  for (size_t i = 0; i < layouts.size(); ++i) {
    std::vector<std::string> names = dir.Named(layouts[i]->fileName);
    a.any |= !names.empty();
    if (names.size() > 1) {
      err << "zantor: " << TwoSpellings(names) << "\n";
      a.unreadable = true;
    } else if (names.size() == 1) {
      a.entries[i] = names.front();
    }
  }
  if (!ChooseMessageList(err)) {
    a.unreadable = true;
    a.entries[1].clear();
    a.entries[2].clear();
  }
  return a;
}

// The problems of the drive map on err; true when there were any.
bool TellDriveProblems(const formats::HostDrives& drives, std::ostream& err) {
  for (const std::string& problem : drives.problems) err << "zantor: " << problem << "\n";
  return !drives.problems.empty();
}

}  // namespace

int CheckAreas(std::ostream& out, std::ostream& err, const formats::HostDrives& drives) {
  const std::vector<const AreaFileType*> layouts = CheckedTypes();
  // Names first: each area file must be one entry, and one message list only.
  const std::optional<AreaEntries> found = FindAreaFiles(err);
  if (!found) return 2;
  const AreaEntries& area = *found;
  const storage::HostDirectory& dir = area.dir;
  Findings findings(out);
  const bool mapProblems = TellDriveProblems(drives, err);
  bool unreadable = area.unreadable;
  if (std::vector<std::string> akaNames = dir.Named(AkaName); akaNames.size() > 1)
    findings.Add(Weight::Warning, ListOfNames(akaNames) + ": names that differ only in letter case (the program uses " +
                                      *dir.Pick(AkaName) + ")");

  const Akas akas = ReadAkas(dir);
  if (akas.present && !akas.error.empty()) {
    err << "zantor: " << akas.error << "\n";
    unreadable = true;
  }
  for (size_t i = 0; i < layouts.size(); ++i)
    if (!area.entries[i].empty() && !CheckRecords(*layouts[i], area.entries[i], akas, drives, findings, err))
      unreadable = true;
  if (akas.present && akas.error.empty() && akas.leftOver)
    findings.Add(Weight::Error, LeftOver(akas.name, akas.leftOver, records::AkaRecordSize));
  if (!area.any) findings.Add(Weight::Warning, "no FILECFG.PRO, MESSAGES.PB or MSGAREAS.PB in this directory");

  out << std::flush;
  return unreadable ? 2 : findings.matters() || mapProblems ? 1 : 0;
}

int MakeAreaDirectories(std::ostream& out, std::ostream& err, const formats::HostDrives& drives) {
  if (!drives.known()) {
    err << "zantor: --make-dirs needs a drive map: --drives, " << formats::DrivesVariable << " or "
        << formats::DosboxVariable << "\n";
    return 2;
  }
  const std::vector<const AreaFileType*> layouts = CheckedTypes();
  const std::optional<AreaEntries> found = FindAreaFiles(err);
  if (!found) return 2;
  const AreaEntries& area = *found;
  Findings findings(out);
  const bool mapProblems = TellDriveProblems(drives, err);
  bool unreadable = area.unreadable;
  formats::DirectoryListings listings;
  for (size_t i = 0; i < layouts.size(); ++i) {
    const std::string& entry = area.entries[i];
    if (entry.empty()) continue;
    const AreaFileType& table = *layouts[i];
    storage::RecordReader file(table.recordSize);
    if (auto e = file.OpenOneVersion(entry, LockWaitMs, TellWaiting(entry, err))) {
      err << "zantor: " << e->Text() << "\n";
      unreadable = true;
      continue;
    }
    while (const uint8_t* rec = file.Next()) {
      const std::string_view name = records::TextView(rec, table.name);
      if (name.empty()) continue;
      const std::string at = entry + ": record " + std::to_string(file.count()) + " \"" + platform::Cp437ToUtf8(name) + "\": ";
      std::vector<std::string> told;
      ForEachPath(table, rec, drives.map, listings, [&](const areas::Setting& f, std::string_view dos,
                                                        const formats::AreaPath& path) {
        const std::string field = at + std::string(f.name) + ": ";
        const desktop::PathStanding standing = desktop::StandingOf(path, true);
        if (standing != desktop::PathStanding::Missing) {
          // Told as --check tells it; nothing is made for it.
          if (FirstOfRecord(path, standing, told)) TellPath(field, dos, path, standing, findings);
          return;
        }
        const formats::DirectoriesMade made = formats::MakeDirectories(drives.map, path.directoryDos, &listings);
        for (const std::string& d : made.made) out << field << "made " << formats::Sanitise(d, 400) << "\n";
        if (made.outcome != formats::MakeOutcome::Done)
          findings.Add(Weight::Warning, field + "directory " + platform::Cp437ToUtf8(path.directoryDos) +
                                            " was not made: " + formats::Sanitise(made.problem, 400));
      });
    }
    if (file.error()) {
      err << "zantor: " << file.error()->Text() << "\n";
      unreadable = true;
    }
  }
  out << std::flush;
  return unreadable ? 2 : findings.matters() || mapProblems ? 1 : 0;
}

}  // namespace zantor::app
