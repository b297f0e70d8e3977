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


// AKA.PRO as the listing and the check need it: the number of its whole
// records, and the first 65,536 of them (all an akaIndex can name);
// nothing when there is no file.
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

// The findings in one area file, in record order. False when the file
// cannot be read (the reason on err).
bool CheckRecords(const AreaFileType& table, const std::string& entry, const Akas& akas, Findings& out,
                  std::ostream& err) {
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

void CannotList(const storage::HostDirectory& dir, std::ostream& err) {
  err << "zantor: cannot list this directory: " << std::strerror(dir.error()) << "\n";
}

}  // namespace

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

std::function<bool(const std::vector<storage::FileHolder>&)> WarnOfHolders(const std::string& file,
                                                                          bool writeWhenOpen, std::ostream& err) {
  return [&err, file, writeWhenOpen](const std::vector<storage::FileHolder>& holders) {
    err << "zantor: warning: " << storage::OpenInText(file, holders) << " " << storage::WritePastHolderRisk << "\n"
        << std::flush;
    return writeWhenOpen;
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

int CheckAreas(std::ostream& out, std::ostream& err) {
  const std::vector<const AreaFileType*> layouts = CheckedTypes();
  const storage::HostDirectory dir({}, {layouts[0]->fileName, layouts[1]->fileName, layouts[2]->fileName, AkaName});
  if (dir.error() != 0) {
    CannotList(dir, err);
    return 2;
  }
  Findings findings(out);
  bool unreadable = false;

  // Names first: each area file must be one entry, and one message list only.
  std::vector<std::string> entries(layouts.size());
  bool anyAreaFile = false;
  for (size_t i = 0; i < layouts.size(); ++i) {
    std::vector<std::string> names = dir.Named(layouts[i]->fileName);
    anyAreaFile |= !names.empty();
    if (names.size() > 1) {
      err << "zantor: " << TwoSpellings(names) << "\n";
      unreadable = true;
    } else if (names.size() == 1) {
      entries[i] = names.front();
    }
  }
  if (std::vector<std::string> akaNames = dir.Named(AkaName); akaNames.size() > 1)
    findings.Add(Weight::Warning, ListOfNames(akaNames) + ": names that differ only in letter case (the program uses " +
                                      *dir.Pick(AkaName) + ")");
  if (!ChooseMessageList(err)) {
    // Neither is the list the host reads, as Msg Areas opens neither.
    unreadable = true;
    entries[1].clear();
    entries[2].clear();
  }

  const Akas akas = ReadAkas(dir);
  if (akas.present && !akas.error.empty()) {
    err << "zantor: " << akas.error << "\n";
    unreadable = true;
  }
  for (size_t i = 0; i < layouts.size(); ++i) {
    if (entries[i].empty()) continue;
    if (!CheckRecords(*layouts[i], entries[i], akas, findings, err)) unreadable = true;
    // A program that has the file open may write its own copy back over
    // the next save.
    for (const storage::FileHolder& h : storage::FindHolders(entries[i]).holders)
      findings.Add(Weight::Note, entries[i] + " is held by " + storage::HolderName(h) + ": " + storage::HowHeld(h));
  }
  if (akas.present && akas.error.empty() && akas.leftOver)
    findings.Add(Weight::Error, LeftOver(akas.name, akas.leftOver, records::AkaRecordSize));
  if (!anyAreaFile) findings.Add(Weight::Warning, "no FILECFG.PRO, MESSAGES.PB or MSGAREAS.PB in this directory");

  out << std::flush;
  return unreadable ? 2 : findings.matters() ? 1 : 0;
}

}  // namespace zantor::app
