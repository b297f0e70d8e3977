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
#include <vector>

#include "platform/cp437.h"
#include "platform/files.h"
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

// The whole of a file, read without ever writing, or the reason why not.
struct FileBytes {
  std::string name;  // the directory entry
  std::string bytes;
  std::string error;  // empty when read
};

FileBytes ReadWhole(const std::string& name) {
  FileBytes f{name, {}, {}};
  // Non-blocking, so that a FIFO of that name cannot hold the program.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    f.error = std::strerror(errno);
    return f;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    f.error = "not a regular file";
    ::close(fd);
    return f;
  }
  f.bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  for (;;) {
    if (got == f.bytes.size()) f.bytes.resize(got + 65536);  // the file grew meanwhile
    ssize_t r = ::read(fd, f.bytes.data() + got, f.bytes.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      f.error = std::strerror(errno);
      break;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  f.bytes.resize(got);
  ::close(fd);
  return f;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ui::UpperCase(a) == ui::UpperCase(b);
}

// Every entry of the current directory whose name is Name in any letter case.
std::vector<std::string> EntriesNamed(std::string_view name) {
  std::vector<std::string> found;
  if (DIR* d = opendir(".")) {
    while (dirent* e = readdir(d))
      if (SameIgnoringCase(e->d_name, name)) found.emplace_back(e->d_name);
    closedir(d);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The AKA.PRO addresses, one per whole record; nothing when there is no file.
struct Akas {
  bool present = false;
  std::vector<std::string> addresses;
  size_t leftOver = 0;
  FileBytes file;
};

Akas ReadAkas() {
  Akas a;
  auto name = platform::FindName(AkaName);
  if (!name) return a;
  a.present = true;
  a.file = ReadWhole(*name);
  if (!a.file.error.empty()) return a;
  const std::string& b = a.file.bytes;
  for (size_t at = 0; at + records::AkaRecordSize <= b.size(); at += records::AkaRecordSize)
    a.addresses.push_back(records::FormatAka(reinterpret_cast<const uint8_t*>(b.data() + at)));
  a.leftOver = b.size() % records::AkaRecordSize;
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
         uint16_t i = GetU16(r, f);
         return i < c.akas->addresses.size() ? Txt(c.akas->addresses[i]) : None();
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
  bool choices;             // holds the four coded fields
};

std::vector<CheckedLayout> CheckedLayouts() {
  using records::MessagesLayout;
  using records::MsgAreasLayout;
  return {
      {FileAreaName, &records::FileAreaLayout, &records::file::name, nullptr, nullptr, false},
      {MessagesLayout.fileName, &MessagesLayout.table, &MessagesLayout.name, &MessagesLayout.areaNumber,
       &MessagesLayout.akaIndex, true},
      {MsgAreasLayout.fileName, &MsgAreasLayout.table, &MsgAreasLayout.name, &MsgAreasLayout.areaNumber,
       &MsgAreasLayout.akaIndex, true},
  };
}

std::string LeftOver(const std::string& file, size_t bytes, size_t recordSize) {
  return file + ": " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") +
         " after the last whole record of " + std::to_string(recordSize) + " bytes";
}

// The findings in one area file, in record order.
void CheckRecords(const CheckedLayout& l, const FileBytes& f, const Akas& akas, std::vector<std::string>& out) {
  const size_t size = l.table->size;
  const size_t count = f.bytes.size() / size;
  const std::string& file = f.name;
  std::map<std::string, int32_t> firstWithName;  // upper-case name -> record
  std::vector<int32_t> empty;
  for (size_t i = 0; i < count; ++i) {
    const auto* rec = reinterpret_cast<const uint8_t*>(f.bytes.data() + i * size);
    const int32_t number = static_cast<int32_t>(i + 1);
    const std::string at = file + ": record " + std::to_string(number) + ": ";
    for (const Field& field : l.table->fields)
      if (field.kind == FieldKind::Text && !std::memchr(rec + field.offset, 0, field.size))
        out.push_back(at + std::string(field.name) + " has no zero byte");
    std::string_view name = records::TextView(rec, *l.name);
    if (name.empty()) {
      empty.push_back(number);
    } else {
      auto [it, fresh] = firstWithName.emplace(ui::UpperCase(name), number);
      if (!fresh)
        out.push_back(at + "the same name as record " + std::to_string(it->second) + ", \"" +
                      platform::Cp437ToUtf8(name) + "\"");
    }
    if (l.areaNumber) {
      uint16_t n = records::GetU16(rec, *l.areaNumber);
      if (n != number) out.push_back(at + "areaNumber is " + std::to_string(n));
    }
    for (size_t c = 0; l.choices && c < records::ChoiceFields.size(); ++c) {
      const records::ChoiceField& choice = records::ChoiceFields[c];
      uint8_t code = records::GetU8(rec, l.table->Find(choice.field));
      if (code >= choice.texts.size())
        out.push_back(at + std::string(choice.field) + " code " + std::to_string(code) + " is outside its list (0 to " +
                      std::to_string(choice.texts.size() - 1) + ")");
    }
    if (l.akaIndex && akas.present && akas.file.error.empty()) {
      uint16_t a = records::GetU16(rec, *l.akaIndex);
      if (a >= akas.addresses.size())
        out.push_back(at + "akaIndex " + std::to_string(a) + " is beyond the " +
                      std::to_string(akas.addresses.size()) + " records of " + akas.file.name);
    }
  }
  if (!empty.empty()) {
    std::string list;
    for (size_t i = 0; i < empty.size() && i < 10; ++i) {
      if (i) list += ", ";
      list += std::to_string(empty[i]);
    }
    if (empty.size() > 10) list += ", ...";
    out.push_back(file + ": " + std::to_string(empty.size()) + (empty.size() == 1 ? " empty slot" : " empty slots") +
                  " (record" + (empty.size() == 1 ? " " : "s ") + list + ")");
  }
  if (size_t rest = f.bytes.size() % size) out.push_back(LeftOver(file, rest, size));
}

}  // namespace

int ListAreas(AreaKind kind, ListFormat format, std::ostream& out, std::ostream& err) {
  const MsgAreaLayout* msg = nullptr;
  std::optional<std::string> name;
  if (kind == AreaKind::Files) {
    name = platform::FindName(FileAreaName);
  } else {
    msg = &records::MessagesLayout;
    name = platform::FindName(msg->fileName);
    if (!name) {
      msg = &records::MsgAreasLayout;
      name = platform::FindName(msg->fileName);
    }
  }
  if (!name) {
    err << "zantor: "
        << (kind == AreaKind::Files ? "no FILECFG.PRO" : "neither MESSAGES.PB nor MSGAREAS.PB")
        << " in this directory\n";
    return 2;
  }
  FileBytes f = ReadWhole(*name);
  if (!f.error.empty()) {
    err << "zantor: " << f.name << ": " << f.error << "\n";
    return 2;
  }
  const Akas akas = msg ? ReadAkas() : Akas{};
  const std::vector<Column> columns = msg ? MsgAreaColumns(*msg) : FileAreaColumns();
  const size_t size = msg ? msg->size : records::FileAreaRecordSize;
  const size_t count = f.bytes.size() / size;

  std::string text;
  if (format == ListFormat::Text) {
    for (size_t c = 0; c < columns.size(); ++c) {
      if (c) text += '\t';
      text += columns[c].name;
    }
    text += "\n";
  } else {
    text += count ? "[\n" : "[";
  }
  for (size_t i = 0; i < count; ++i) {
    const auto* rec = reinterpret_cast<const uint8_t*>(f.bytes.data() + i * size);
    const Context ctx{static_cast<int32_t>(i + 1), &akas};
    if (format == ListFormat::Text) {
      for (size_t c = 0; c < columns.size(); ++c) {
        if (c) text += '\t';
        text += Plain(columns[c].get(rec, ctx));
      }
      text += "\n";
    } else {
      text += "{";
      for (size_t c = 0; c < columns.size(); ++c) {
        if (c) text += ", ";
        text += JsonString(columns[c].name);
        text += ": ";
        text += Json(columns[c].get(rec, ctx));
      }
      text += i + 1 < count ? "},\n" : "}\n";
    }
    if (text.size() > (1u << 16)) {
      out << text;
      text.clear();
    }
  }
  if (format == ListFormat::Json) text += "]\n";
  out << text << std::flush;
  if (size_t rest = f.bytes.size() % size) {
    err << "zantor: " << LeftOver(f.name, rest, size) << " (not listed)\n";
    return 1;
  }
  return 0;
}

int CheckAreas(std::ostream& out, std::ostream& err) {
  std::vector<std::string> findings;
  bool unreadable = false;
  auto failed = [&](const FileBytes& f) {
    err << "zantor: " << f.name << ": " << f.error << "\n";
    unreadable = true;
  };

  // Names first: each file must be one entry, and one message list only.
  const std::vector<CheckedLayout> layouts = CheckedLayouts();
  std::vector<std::string_view> names;
  for (const CheckedLayout& l : layouts) names.push_back(l.fileName);
  names.push_back(AkaName);
  for (std::string_view n : names) {
    std::vector<std::string> entries = EntriesNamed(n);
    if (entries.size() < 2) continue;
    std::string all;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i) all += i + 1 == entries.size() ? " and " : ", ";
      all += entries[i];
    }
    findings.push_back(all + ": names that differ only in letter case (the program uses " +
                       platform::FindName(n).value_or(entries.front()) + ")");
  }
  auto messages = platform::FindName(records::MessagesLayout.fileName);
  auto msgareas = platform::FindName(records::MsgAreasLayout.fileName);
  if (messages && msgareas)
    findings.push_back(*messages + " and " + *msgareas +
                       ": both present; Msg Areas opens neither until one of them is removed");

  const Akas akas = ReadAkas();
  if (akas.present && !akas.file.error.empty()) failed(akas.file);

  bool anyAreaFile = false;
  for (const CheckedLayout& l : layouts) {
    auto name = platform::FindName(l.fileName);
    if (!name) continue;
    anyAreaFile = true;
    FileBytes f = ReadWhole(*name);
    if (!f.error.empty()) {
      failed(f);
      continue;
    }
    CheckRecords(l, f, akas, findings);
  }
  if (akas.present && akas.file.error.empty() && akas.leftOver)
    findings.push_back(LeftOver(akas.file.name, akas.leftOver, records::AkaRecordSize));
  if (!anyAreaFile) findings.push_back("no FILECFG.PRO, MESSAGES.PB or MSGAREAS.PB in this directory");

  for (const std::string& line : findings) out << line << "\n";
  out << std::flush;
  return unreadable ? 2 : findings.empty() ? 0 : 1;
}

}  // namespace zantor::app
