#include "app/area_report.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/cp437.h"
#include "records/aka.h"
#include "records/choices.h"
#include "records/file_area.h"
#include "records/flags.h"
#include "records/msg_area.h"
#include "ui/text.h"

namespace zantor::app {

namespace {

using records::Field;
using records::FieldKind;
using records::MsgAreaLayout;

constexpr std::string_view FileAreaName = "FILECFG.PRO";
constexpr std::string_view AkaName = "AKA.PRO";

// ---------------------------------------------------------------- files

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ui::UpperCase(a) == ui::UpperCase(b);
}

// The entries of the current directory that match one of the names looked
// for, without regard to letter case; or why the directory cannot be listed
// (one that may be entered but not read).
struct Directory {
  std::vector<std::string> entries;
  std::string error;  // empty when listed

  // The entries that Name matches, sorted: none, one, or several where the
  // file system tells case apart.
  std::vector<std::string> Named(std::string_view name) const {
    std::vector<std::string> found;
    for (const std::string& e : entries)
      if (SameIgnoringCase(e, name)) found.push_back(e);
    std::sort(found.begin(), found.end());
    return found;
  }
  // The entry the program's own file access picks for Name: the exact
  // spelling when present, else the first match.
  std::optional<std::string> Pick(std::string_view name) const {
    std::vector<std::string> found = Named(name);
    if (found.empty()) return std::nullopt;
    auto exact = std::find(found.begin(), found.end(), name);
    return exact != found.end() ? *exact : found.front();
  }
};

Directory ReadDirectory(std::initializer_list<std::string_view> names) {
  Directory d;
  DIR* dir = opendir(".");
  if (!dir) {
    d.error = std::strerror(errno);
    return d;
  }
  errno = 0;
  while (dirent* e = readdir(dir)) {
    for (std::string_view n : names)
      if (SameIgnoringCase(e->d_name, n)) {
        d.entries.emplace_back(e->d_name);
        break;
      }
    errno = 0;
  }
  if (errno != 0) d.error = std::strerror(errno);
  closedir(dir);
  return d;
}

std::string ListOfNames(const std::vector<std::string>& names) {
  std::string all;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) all += i + 1 == names.size() ? " and " : ", ";
    all += names[i];
  }
  return all;
}

// Two spellings of one area file: the desktop opens neither, and neither
// is read here.
std::string TwoSpellings(const std::vector<std::string>& names) {
  const bool two = names.size() == 2;
  return ListOfNames(names) + (two ? " are both" : " are all") + " in this directory; " +
         (two ? "one of them" : "all but one of them") + " must be removed";
}

// A file read record by record through a buffer of about 64 KB, so that
// the memory used does not grow with the file.
class RecordReader {
 public:
  explicit RecordReader(size_t recordSize)
      : size_(recordSize), buf_(std::max<size_t>(1, (size_t{1} << 16) / recordSize) * recordSize) {}
  ~RecordReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Opens the entry Name; only a regular file is read. Non-blocking, so
  // that a FIFO of that name cannot hold the program.
  bool Open(const std::string& name) {
    name_ = name;
    fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) return Failed(std::strerror(errno));
    struct stat st;
    if (fstat(fd_, &st) != 0) return Failed(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return Failed("not a regular file");
    return true;
  }

  // The next whole record, valid until the next call; nullptr at the end
  // of the file or after a read error (error() says which).
  const uint8_t* Next() {
    if (at_ + size_ > have_ && !Fill()) return nullptr;
    const uint8_t* rec = buf_.data() + at_;
    at_ += size_;
    ++count_;
    return rec;
  }

  // Record Index (from 0) read once more, to compare it with a later one.
  bool ReadAt(size_t index, uint8_t* rec) {
    size_t got = 0;
    const off_t pos = static_cast<off_t>(index * size_);
    while (got < size_) {
      ssize_t r = ::pread(fd_, rec + got, size_ - got, pos + static_cast<off_t>(got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    return true;
  }

  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }
  size_t count() const { return count_; }  // whole records read so far
  // Bytes after the last whole record, once Next has come to the end.
  size_t leftOver() const { return have_ - at_; }

 private:
  bool Failed(std::string why) {
    error_ = std::move(why);
    return false;
  }
  // Moves the part of a record left over to the front and reads on until
  // the buffer is full or the file ends; false when no whole record came.
  bool Fill() {
    if (!error_.empty() || ended_) return false;
    std::memmove(buf_.data(), buf_.data() + at_, have_ - at_);
    have_ -= at_;
    at_ = 0;
    while (have_ < buf_.size()) {
      ssize_t r = ::read(fd_, buf_.data() + have_, buf_.size() - have_);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return Failed(std::strerror(errno));
      if (r == 0) {
        ended_ = true;
        break;
      }
      have_ += static_cast<size_t>(r);
    }
    return have_ >= size_;
  }

  size_t size_;
  std::vector<uint8_t> buf_;
  size_t have_ = 0, at_ = 0, count_ = 0;
  bool ended_ = false;
  int fd_ = -1;
  std::string name_, error_;
};

// AKA.PRO as the listing and the check need it: the number of its whole
// records, and the addresses of the first 65,536 (all an akaIndex can
// name); nothing when there is no file.
struct Akas {
  bool present = false;
  std::string name;   // the entry read
  std::string error;  // empty when read
  size_t count = 0;
  size_t leftOver = 0;
  std::vector<uint8_t> first;  // the first records, as stored

  std::optional<std::string> Address(uint16_t index) const {
    if (size_t at = size_t{index} * records::AkaRecordSize; at + records::AkaRecordSize <= first.size())
      return records::FormatAka(first.data() + at);
    return std::nullopt;
  }
};

Akas ReadAkas(const Directory& dir) {
  Akas a;
  auto name = dir.Pick(AkaName);
  if (!name) return a;
  a.present = true;
  a.name = *name;
  RecordReader r(records::AkaRecordSize);
  if (r.Open(*name)) {
    constexpr size_t Named = size_t{UINT16_MAX} + 1;
    while (const uint8_t* rec = r.Next())
      if (r.count() <= Named) a.first.insert(a.first.end(), rec, rec + records::AkaRecordSize);
  }
  a.error = r.error();
  a.count = r.count();
  a.leftOver = r.leftOver();
  return a;
}

// ---------------------------------------------------------------- values

// One value of a listing, typed so that JSON keeps numbers as numbers.
struct Value {
  enum class Kind { Number, Text, Bool, Numbers, Null } kind = Kind::Null;
  int64_t number = 0;
  std::string text;  // UTF-8
  std::vector<int64_t> numbers;
};

Value Num(int64_t v) { return Value{Value::Kind::Number, v, {}, {}}; }
Value Txt(std::string s) { return Value{Value::Kind::Text, 0, std::move(s), {}}; }
Value Yes(bool b) { return Value{Value::Kind::Bool, b ? 1 : 0, {}, {}}; }
Value None() { return Value{}; }

// A text field of the record, code page 437 turned into UTF-8.
Value TextOf(const uint8_t* rec, const Field& f) {
  return Txt(platform::Cp437ToUtf8(records::TextView(rec, f)));
}

Value GroupsOf(const uint8_t* rec, const Field& f) {
  Value v{Value::Kind::Numbers, 0, {}, {}};
  for (int i = 0; i < 4; ++i) v.numbers.push_back(records::GetByteAt(rec, f, i));
  return v;
}

// A choice code as its list text; a code outside the list as its number.
Value ChoiceOf(const uint8_t* rec, const Field& f, int list) {
  uint8_t code = records::GetU8(rec, f);
  if (auto t = records::ChoiceText(records::ChoiceFields[static_cast<size_t>(list - 1)], code))
    return Txt(std::string(*t));
  return Num(code);
}

struct Context {
  int32_t record;  // from 1
  const Akas* akas;
};

struct Column {
  std::string_view name;
  std::function<Value(const uint8_t*, const Context&)> get;
};

std::vector<Column> FileAreaColumns() {
  namespace f = records::file;
  using records::GetI16;
  using records::GetU16;
  using records::GetU32;
  using records::GetU8;
  return {
      {"record", [](const uint8_t*, const Context& c) { return Num(c.record); }},
      {"name", [](const uint8_t* r, const Context&) { return TextOf(r, f::name); }},
      {"groups", [](const uint8_t* r, const Context&) { return GroupsOf(r, f::groups); }},
      {"allGroups", [](const uint8_t* r, const Context&) { return Yes(GetU8(r, f::allGroups) != 0); }},
      {"level", [](const uint8_t* r, const Context&) { return Num(GetU16(r, f::level)); }},
      {"flags", [](const uint8_t* r, const Context&) { return Txt(records::FlagsToText(GetU32(r, f::flags))); }},
      {"listFile", [](const uint8_t* r, const Context&) { return TextOf(r, f::listFile); }},
      {"fileLocation", [](const uint8_t* r, const Context&) { return TextOf(r, f::fileLocation); }},
      {"cdromFlags", [](const uint8_t* r, const Context&) { return Yes(GetU8(r, f::cdromFlags) != 0); }},
      {"notInTopFiles", [](const uint8_t* r, const Context&) { return Yes(GetU8(r, f::notInTopFiles) != 0); }},
      {"freeArea", [](const uint8_t* r, const Context&) { return Yes(GetU8(r, f::freeArea) != 0); }},
      {"maxFiles", [](const uint8_t* r, const Context&) { return Num(GetI16(r, f::maxFiles)); }},
      {"maxKb", [](const uint8_t* r, const Context&) { return Num(GetI16(r, f::maxKb)); }},
  };
}

std::vector<Column> MsgAreaColumns(const MsgAreaLayout& l) {
  using records::GetI16;
  using records::GetU16;
  using records::GetU32;
  using records::GetU8;
  auto flags = [](const Field& f) {
    return [f](const uint8_t* r, const Context&) { return Txt(records::FlagsToText(GetU32(r, f))); };
  };
  auto level = [](const Field& f) { return [f](const uint8_t* r, const Context&) { return Num(GetU16(r, f)); }; };
  auto signedNumber = [](const Field& f) {
    return [f](const uint8_t* r, const Context&) { return Num(GetI16(r, f)); };
  };
  auto text = [](const Field& f) { return [f](const uint8_t* r, const Context&) { return TextOf(r, f); }; };
  auto choice = [](const Field& f, int list) {
    return [f, list](const uint8_t* r, const Context&) { return ChoiceOf(r, f, list); };
  };
  return {
      {"record", [](const uint8_t*, const Context& c) { return Num(c.record); }},
      {"name", text(l.name)},
      {"groups", [f = l.groups](const uint8_t* r, const Context&) { return GroupsOf(r, f); }},
      {"allGroups", [f = l.allGroups](const uint8_t* r, const Context&) { return Yes(GetU8(r, f) != 0); }},
      {"msgKind", choice(l.msgKind, 1)},
      {"msgType", choice(l.msgType, 2)},
      {"nameOption", choice(l.nameOption, 3)},
      {"msgBase", choice(l.msgBase, 4)},
      {"path", text(l.path)},
      {"readLevel", level(l.readLevel)},
      {"readFlags", flags(l.readFlags)},
      {"writeLevel", level(l.writeLevel)},
      {"writeFlags", flags(l.writeFlags)},
      {"sysopLevel", level(l.sysopLevel)},
      {"sysopFlags", flags(l.sysopFlags)},
      {"akaIndex", level(l.akaIndex)},
      // The address that index names in AKA.PRO, when it has that record.
      {"aka",
       [f = l.akaIndex](const uint8_t* r, const Context& c) {
         auto address = c.akas->Address(GetU16(r, f));
         return address ? Txt(*address) : None();
       }},
      {"originLine", text(l.originLine)},
      {"sysopName", text(l.sysopName)},
      {"killUnreadDays", signedNumber(l.killUnreadDays)},
      {"killRcvdDays", signedNumber(l.killRcvdDays)},
      {"maxMsgs", signedNumber(l.maxMsgs)},
  };
}

// ---------------------------------------------------------------- output

std::string Plain(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Number: return std::to_string(v.number);
    case Value::Kind::Text: return v.text;
    case Value::Kind::Bool: return v.number ? "yes" : "no";
    case Value::Kind::Null: return "";
    case Value::Kind::Numbers: {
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

std::string JsonString(std::string_view s) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += "\\u00";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Json(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Number: return std::to_string(v.number);
    case Value::Kind::Text: return JsonString(v.text);
    case Value::Kind::Bool: return v.number ? "true" : "false";
    case Value::Kind::Null: return "null";
    case Value::Kind::Numbers: {
      std::string s = "[";
      for (size_t i = 0; i < v.numbers.size(); ++i) {
        if (i) s += ',';
        s += std::to_string(v.numbers[i]);
      }
      return s + "]";
    }
  }
  return "null";
}

// ---------------------------------------------------------------- check

// What the check knows of one area file's layout.
struct CheckedLayout {
  std::string_view fileName;
  const records::RecordLayout* table;
  const Field* name;
  const Field* areaNumber;  // none for file areas
  const Field* akaIndex;    // none for file areas
  const Field* msgKind;     // none for file areas
};

std::vector<CheckedLayout> CheckedLayouts() {
  using records::MessagesLayout;
  using records::MsgAreasLayout;
  return {
      {FileAreaName, &records::FileAreaLayout, &records::file::name, nullptr, nullptr, nullptr},
      {MessagesLayout.fileName, &MessagesLayout.table, &MessagesLayout.name, &MessagesLayout.areaNumber,
       &MessagesLayout.akaIndex, &MessagesLayout.msgKind},
      {MsgAreasLayout.fileName, &MsgAreasLayout.table, &MsgAreasLayout.name, &MsgAreasLayout.areaNumber,
       &MsgAreasLayout.akaIndex, &MsgAreasLayout.msgKind},
  };
}

std::string LeftOver(const std::string& file, size_t bytes, size_t recordSize) {
  return file + ": " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") +
         " after the last whole record of " + std::to_string(recordSize) + " bytes";
}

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
  SameNames(RecordReader& file, const Field& name) : file_(file), name_(name) {}
  // The first record (from 1) with Upper as its name, or nothing when
  // Number is the first.
  std::optional<int32_t> Earlier(const std::string& upper, int32_t number, size_t recordSize) {
    auto [it, fresh] = first_.emplace(NameHash(upper), number);
    if (fresh) return std::nullopt;
    rec_.resize(recordSize);
    if (file_.ReadAt(static_cast<size_t>(it->second - 1), rec_.data()) &&
        ui::UpperCase(records::TextView(rec_.data(), name_)) == upper)
      return it->second;
    // Another name with the same hash: those are kept whole.
    auto [other, otherFresh] = others_.emplace(upper, number);
    if (otherFresh) return std::nullopt;
    return other->second;
  }

 private:
  RecordReader& file_;
  const Field& name_;
  std::vector<uint8_t> rec_;
  std::unordered_map<uint64_t, int32_t> first_;
  std::map<std::string, int32_t> others_;
};

// The findings in one area file, in record order. False when the file
// cannot be read (the reason on err).
bool CheckRecords(const CheckedLayout& l, const std::string& entry, const Akas& akas, Findings& out,
                  std::ostream& err) {
  const size_t size = l.table->size;
  RecordReader file(size);
  if (!file.Open(entry)) {
    err << "zantor: " << entry << ": " << file.error() << "\n";
    return false;
  }
  SameNames sameNames(file, *l.name);
  const bool akasKnown = akas.present && akas.error.empty();
  size_t emptySlots = 0;
  std::string emptyList;  // the first ten of them
  while (const uint8_t* rec = file.Next()) {
    const int32_t number = static_cast<int32_t>(file.count());
    const std::string at = entry + ": record " + std::to_string(number) + ": ";
    std::string_view name = records::TextView(rec, *l.name);
    // A free slot keeps an area number for later; nothing reads the rest
    // of its record.
    if (name.empty()) {
      if (++emptySlots <= 10) emptyList += (emptySlots > 1 ? ", " : "") + std::to_string(number);
      continue;
    }
    for (const Field& field : l.table->fields)
      if (field.kind == FieldKind::Text && !std::memchr(rec + field.offset, 0, field.size))
        out.Add(Weight::Warning, at + std::string(field.name) + " has no zero byte");
    const std::string upper = ui::UpperCase(name);
    if (auto earlier = sameNames.Earlier(upper, number, size))
      out.Add(Weight::Warning, at + "the same name as record " + std::to_string(*earlier) + ", \"" +
                                   platform::Cp437ToUtf8(name) + "\"");
    if (l.areaNumber) {
      uint16_t n = records::GetU16(rec, *l.areaNumber);
      if (n != number)
        out.Add(Weight::Note, at + "areaNumber is " + std::to_string(n) + "; a save makes it " + std::to_string(number));
    }
    for (size_t c = 0; l.msgKind && c < records::ChoiceFields.size(); ++c) {
      const records::ChoiceField& choice = records::ChoiceFields[c];
      uint8_t code = records::GetU8(rec, l.table->Find(choice.field));
      if (code >= choice.texts.size())
        out.Add(Weight::Error, at + std::string(choice.field) + " code " + std::to_string(code) +
                                   " is outside its list (0 to " + std::to_string(choice.texts.size() - 1) + ")");
    }
    // Only a net area uses its address; a local area's index matters to
    // nobody.
    if (l.akaIndex && akasKnown && records::GetU8(rec, *l.msgKind) != 0) {
      uint16_t a = records::GetU16(rec, *l.akaIndex);
      if (a >= akas.count)
        out.Add(Weight::Error, at + "akaIndex " + std::to_string(a) + " is beyond the " + std::to_string(akas.count) +
                                   " records of " + akas.name);
    }
  }
  if (!file.error().empty()) {
    err << "zantor: " << entry << ": " << file.error() << "\n";
    return false;
  }
  if (emptySlots)
    out.Add(Weight::Note, entry + ": " + std::to_string(emptySlots) + (emptySlots == 1 ? " empty slot" : " empty slots") +
                              " (record" + (emptySlots == 1 ? " " : "s ") + emptyList +
                              (emptySlots > 10 ? ", ...)" : ")"));
  if (size_t rest = file.leftOver()) out.Add(Weight::Error, LeftOver(entry, rest, size));
  return true;
}

void CannotList(const Directory& dir, std::ostream& err) {
  err << "zantor: cannot list this directory: " << dir.error << "\n";
}

}  // namespace

int ListAreas(AreaKind kind, ListFormat format, std::ostream& out, std::ostream& err) {
  const Directory dir = ReadDirectory({FileAreaName, records::MessagesLayout.fileName,
                                       records::MsgAreasLayout.fileName, AkaName});
  if (!dir.error.empty()) {
    CannotList(dir, err);
    return 2;
  }
  const MsgAreaLayout* msg = nullptr;
  std::vector<std::string> names;
  if (kind == AreaKind::Files) {
    names = dir.Named(FileAreaName);
  } else {
    for (const MsgAreaLayout* l : {&records::MessagesLayout, &records::MsgAreasLayout}) {
      msg = l;
      names = dir.Named(l->fileName);
      if (!names.empty()) break;
    }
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
  const size_t size = msg ? msg->size : records::FileAreaRecordSize;
  RecordReader file(size);
  if (!file.Open(names.front())) {
    err << "zantor: " << file.name() << ": " << file.error() << "\n";
    return 2;
  }
  const Akas akas = msg ? ReadAkas(dir) : Akas{};
  const std::vector<Column> columns = msg ? MsgAreaColumns(*msg) : FileAreaColumns();

  std::string text;
  if (format == ListFormat::Text) {
    for (size_t c = 0; c < columns.size(); ++c) {
      if (c) text += '\t';
      text += columns[c].name;
    }
    text += "\n";
  } else {
    text += "[";
  }
  // A JSON object is closed once the next one (or the end) shows whether a
  // comma follows it.
  while (const uint8_t* rec = file.Next()) {
    const Context ctx{static_cast<int32_t>(file.count()), &akas};
    if (format == ListFormat::Text) {
      for (size_t c = 0; c < columns.size(); ++c) {
        if (c) text += '\t';
        text += Plain(columns[c].get(rec, ctx));
      }
      text += "\n";
    } else {
      text += file.count() > 1 ? ",\n{" : "\n{";
      for (size_t c = 0; c < columns.size(); ++c) {
        if (c) text += ", ";
        text += JsonString(columns[c].name);
        text += ": ";
        text += Json(columns[c].get(rec, ctx));
      }
      text += "}";
    }
    if (text.size() > (1u << 16)) {
      out << text;
      text.clear();
      if (!out) return 2;  // the caller says why
    }
  }
  if (format == ListFormat::Json) text += file.count() ? "\n]\n" : "]\n";
  out << text << std::flush;
  if (!file.error().empty()) {
    err << "zantor: " << file.name() << ": " << file.error() << "\n";
    return 2;
  }
  if (size_t rest = file.leftOver()) {
    err << "zantor: " << LeftOver(file.name(), rest, size) << " (not listed)\n";
    return 1;
  }
  return 0;
}

int CheckAreas(std::ostream& out, std::ostream& err) {
  const std::vector<CheckedLayout> layouts = CheckedLayouts();
  const Directory dir = ReadDirectory({layouts[0].fileName, layouts[1].fileName, layouts[2].fileName, AkaName});
  if (!dir.error.empty()) {
    CannotList(dir, err);
    return 2;
  }
  Findings findings(out);
  bool unreadable = false;

  // Names first: each area file must be one entry, and one message list only.
  std::vector<std::string> entries(layouts.size());
  bool anyAreaFile = false;
  for (size_t i = 0; i < layouts.size(); ++i) {
    std::vector<std::string> names = dir.Named(layouts[i].fileName);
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
  if (!entries[1].empty() && !entries[2].empty())
    findings.Add(Weight::Warning, entries[1] + " and " + entries[2] +
                                      ": both present; Msg Areas opens neither until one of them is removed");

  const Akas akas = ReadAkas(dir);
  if (akas.present && !akas.error.empty()) {
    err << "zantor: " << akas.name << ": " << akas.error << "\n";
    unreadable = true;
  }
  for (size_t i = 0; i < layouts.size(); ++i)
    if (!entries[i].empty() && !CheckRecords(layouts[i], entries[i], akas, findings, err)) unreadable = true;
  if (akas.present && akas.error.empty() && akas.leftOver)
    findings.Add(Weight::Error, LeftOver(akas.name, akas.leftOver, records::AkaRecordSize));
  if (!anyAreaFile) findings.Add(Weight::Warning, "no FILECFG.PRO, MESSAGES.PB or MSGAREAS.PB in this directory");

  out << std::flush;
  return unreadable ? 2 : findings.matters() ? 1 : 0;
}

}  // namespace zantor::app
