// Listing and checking the area files, on small fixtures in a temporary
// directory.
#include "app/area_report.h"
#include "areas/area_types.h"

#include <fcntl.h>
#include <sys/file.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>
#include <variant>

#include "formats/drive_map.h"
#include "records/file_area.h"
#include "records/msg_area.h"
#include "support/temp_dir.h"

namespace zantor::app {
namespace {

using records::MsgAreaLayout;
using testing::TempDir;

// ---------------------------------------------------------------- fixtures

std::string FileAreas() {
  // Fields left unset here are expected to list as 0, empty or "no", so both records must start
  // out as zero bytes: b's level, flags and file paths rest on that.
  records::FileAreaRecord a, b;
  a.setName("Uploads \x84rger");  // CP437 0x84 is a-umlaut
  a.setListFile("C:\\FILES\\UP\\FILES.BBS");
  a.setFileLocation("C:\\FILES\\UP\\");
  // 65535 is the highest 16-bit level, and a signed reading would list it as -1. maxFiles below is
  // the opposite case: its -1 has to come back as -1, not as 65535.
  a.setLevel(65535);
  // The top bit is the first flag: bit 31 is A, bit 27 is E, bit 5 is 1 and bit 0 is 6. The
  // listing shows the set bits in those places among 32 characters, with a dash for every clear
  // bit.
  a.setFlags(0x88000021u);  // A, E, 1, 6
  a.setCdromFlags(1);
  a.setMaxFiles(-1);
  a.setMaxKb(2048);
  // setGroup counts the four groups from 1, while SetByteAt in the message fixture counts from 0.
  // Setting groups 1 and 4 gives 1,0,0,255, so the first and last places are both covered.
  a.setGroup(1, 1);
  a.setGroup(4, 255);
  a.setAllGroups(1);
  // The tab is byte 9 in the record. It is listed as the code-page-437 character ○, which keeps
  // the text line at its proper number of columns.
  b.setName("Say \"hi\"\tnow");  // a quote, and a tab that must not split the line
  b.setNotInTopFiles(1);
  b.setFreeArea(1);
  b.setGroup(2, 22);
  // The records stand back to back with nothing between them, so record 2 begins at byte 266. The
  // Patch calls further down count on that offset.
  return std::string(reinterpret_cast<char*>(a.data()), a.bytes.size()) +
         std::string(reinterpret_cast<char*>(b.data()), b.bytes.size());
}

// Two message areas, the same values in either layout.
std::string MsgAreas(const MsgAreaLayout& l, uint16_t firstNumber = 1) {
  std::string out;
  for (int i = 0; i < 2; ++i) {
    // The record starts as zero bytes, so whatever is not set below is zero in both layouts.
    std::string rec(l.size, '\0');
    auto* r = reinterpret_cast<uint8_t*>(rec.data());
    // firstNumber changes record 1 alone. Passing 3 makes its number disagree with its position,
    // while record 2 keeps the number that fits its place.
    records::SetU16(r, l.areaNumber, i == 0 ? firstNumber : 2);
    records::SetText(r, l.name, i == 0 ? "Net Chat" : "Local");
    records::SetU8(r, l.msgKind, i == 0 ? 2 : 0);
    // The two records take codes from different places in the choice lists: 1 lists as Private
    // Only and 3 as To All. A code with no name, such as msgBase 7 below, is listed as the bare
    // number.
    records::SetU8(r, l.msgType, i == 0 ? 1 : 3);
    records::SetU8(r, l.nameOption, i == 0 ? 3 : 0);
    records::SetU8(r, l.msgBase, i == 0 ? 3 : 7);  // 7 is outside the list
    records::SetText(r, l.path, i == 0 ? "D:\\MAIL\\NET\\" : "");
    records::SetU16(r, l.readLevel, 10);
    // Only the top bit is set here and only the bottom bit in writeFlags, so the two listed
    // columns show a lone A at the start and a lone 6 at the end. Flags read in the wrong bit or
    // byte order would show at once.
    records::SetU32(r, l.readFlags, 0x80000000u);
    records::SetU16(r, l.writeLevel, 20);
    records::SetU32(r, l.writeFlags, 1);
    records::SetU16(r, l.sysopLevel, 32000);
    records::SetU32(r, l.sysopFlags, 0);
    records::SetText(r, l.originLine, "Origin \xE1");  // CP437 0xE1 is sharp s
    records::SetU16(r, l.akaIndex, i == 0 ? 1 : 5);   // AKA.PRO has 2 records
    records::SetI16(r, l.killRcvdDays, 14);
    records::SetI16(r, l.killUnreadDays, -3);
    records::SetI16(r, l.maxMsgs, 500);
    records::SetText(r, l.sysopName, i == 0 ? "Ann" : "");
    records::SetByteAt(r, l.groups, 0, 7);
    records::SetByteAt(r, l.groups, 3, 200);
    // The loop index doubles as the setting: record 1 lists "no" and record 2 "yes".
    records::SetU8(r, l.allGroups, i);
    // Only MESSAGES.PB says where it keeps these.
    if (l.size == 500) {
      records::SetI16(r, l.table.Find("replyBoard"), i == 0 ? 1 : 0);
      records::SetText(r, l.table.Find("echoTag"), i == 0 ? "NET.CHAT" : "");
      records::SetText(r, l.table.Find("qwkName"), i == 0 ? "Chat \x84" : "LOCAL");
    }
    out += rec;
  }
  return out;
}

// Builds the bytes of an AKA.PRO: each address is four 16-bit numbers, hence 8 bytes, with no
// header before them.
std::string Aka(std::initializer_list<std::array<int16_t, 4>> addresses) {
  std::string out;
  for (auto& a : addresses)
    for (int16_t v : a) {
      // The low byte goes first. A point or node of -2 is 0xFFFE and becomes the bytes FE FF,
      // which must be read back as a signed number.
      out += static_cast<char>(v & 0xFF);
      out += static_cast<char>((v >> 8) & 0xFF);
    }
  return out;
}

// Index 0 is 2:250/10.0 and index 1 is 21:1/-2.3. The first 8 bytes alone make a valid file of one
// address, which puts akaIndex 1 beyond its end.
const std::string TwoAkas = Aka({{2, 250, 10, 0}, {21, 1, -2, 3}});

// What every option says, as Msg Areas says it, when both message lists
// are present.
const std::string BothLists =
    "zantor: Found both Messages.pb and Msgareas.pb\n"
    "zantor: If you are using the 2.2X then you must kill Msgareas.pb\n";

struct Outcome {
  int code;
  std::string out, err;
};

Outcome List(AreaKind kind, ListFormat format) {
  std::ostringstream out, err;
  int code = ListAreas(kind, format, out, err);
  return {code, out.str(), err.str()};
}

Outcome Check() {
  std::ostringstream out, err;
  int code = CheckAreas(out, err);
  return {code, out.str(), err.str()};
}

// Empty parts are kept, including the one after a final separator: "a\n" gives "a" and "". Callers
// depend on this, both to keep empty cells in their columns and when they drop the last part of a
// listing.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

// ---------------------------------------------------------------- a little JSON reader

struct Json;
using JsonArray = std::vector<Json>;
using JsonObject = std::vector<std::pair<std::string, Json>>;
// An object is a vector of pairs and not a map, so the keys stay in the order they were written
// and a repeated key is not lost. The tests compare that order with the header of the text
// listing.
struct Json {
  std::variant<std::nullptr_t, bool, double, std::string, JsonArray, JsonObject> v;
};

// A recursive reader: Value looks at the next character and calls itself for the elements of
// arrays and objects. Malformed input throws, which fails the test. It keeps only a view of the
// text, so that text must outlive the reader; the Json it returns holds its own copies.
class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}
  // Exactly one value is accepted, with nothing but white space after it. A second array or a
  // stray comma at the end of the listing throws.
  Json Document() {
    Json j = Value();
    Space();
    if (i_ != s_.size()) throw std::runtime_error("text after the value");
    return j;
  }

 private:
  void Space() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  // Skips white space, then moves past c only if it is next. On false the character is still there
  // for the caller to try as something else, as the loops over commas and closing brackets do.
  bool Take(char c) {
    Space();
    if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(i_));
  }
  // Unlike Take, this skips no white space: Value has done so before it asks.
  bool Word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  // The loop stops at the closing quote or at the end of the text. In the second case the last
  // Expect finds no quote and throws, so a string cut short is not accepted.
  std::string String() {
    Expect('"');
    std::string out;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      // The cast matters where char is signed: the bytes of a UTF-8 character such as C3 A4 would
      // be negative there, and would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) throw std::runtime_error("control character in a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      // at() throws if the text ends right after a backslash, where plain indexing would read past
      // the end.
      char e = s_.at(i_++);
      if (e == 'u') {
        int v = std::stoi(std::string(s_.substr(i_, 4)), nullptr, 16);
        i_ += 4;
        if (v >= 0x80) throw std::runtime_error("escapes are only for control characters");
        out += static_cast<char>(v);
      } else {
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      }
    }
    Expect('"');
    return out;
  }
  Json Value() {
    Space();
    if (i_ >= s_.size()) throw std::runtime_error("unexpected end");
    char c = s_[i_];
    if (c == '"') return Json{String()};
    if (c == '[') {
      ++i_;
      JsonArray a;
      // An empty array is settled first, because the loop needs at least one value. A comma right
      // before the closing bracket fails: Value is then called on the bracket and std::stod finds
      // no number there.
      if (!Take(']')) {
        do a.push_back(Value());
        while (Take(','));
        Expect(']');
      }
      return Json{a};
    }
    if (c == '{') {
      ++i_;
      JsonObject o;
      if (!Take('}')) {
        do {
          Space();
          std::string k = String();
          Expect(':');
          o.emplace_back(k, Value());
        } while (Take(','));
        Expect('}');
      }
      return Json{o};
    }
    if (Word("true")) return Json{true};
    if (Word("false")) return Json{false};
    if (Word("null")) return Json{nullptr};
    size_t used = 0;
    // std::stod stops at the first character that is not part of the number and reports in used
    // how many it took, so reading goes on at the comma or bracket after it.
    double d = std::stod(std::string(s_.substr(i_)), &used);
    i_ += used;
    return Json{d};
  }
  std::string_view s_;
  size_t i_ = 0;
};

// A JSON value as the text listing writes it.
std::string AsListed(const Json& j) {
  struct {
    // A null is an empty cell in the text listing, as with the aka of an area whose akaIndex has
    // no address.
    std::string operator()(std::nullptr_t) const { return ""; }
    std::string operator()(bool b) const { return b ? "yes" : "no"; }
    // The listed numbers are whole, and std::to_string of a double would give 65535.000000 where
    // the text has 65535.
    std::string operator()(double d) const { return std::to_string(static_cast<long long>(d)); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const JsonArray& a) const {
      std::string s;
      // Elements go through AsListed again and are joined by commas without blanks, so [1,0,0,255]
      // becomes 1,0,0,255 as in the groups column.
      for (size_t i = 0; i < a.size(); ++i) s += (i ? "," : "") + AsListed(a[i]);
      return s;
    }
    std::string operator()(const JsonObject&) const { return "{}"; }
  } visit;
  return std::visit(visit, j.v);
}

// ---------------------------------------------------------------- listing

const char* const FileListing =
    "record\tname\tgroups\tallGroups\tlevel\tflags\tlistFile\tfileLocation\tcdromFlags\tnotInTopFiles\t"
    "freeArea\tmaxFiles\tmaxKb\n"
    "1\tUploads \xC3\xA4rger\t1,0,0,255\tyes\t65535\tA---E---------------------1----6\t"
    "C:\\FILES\\UP\\FILES.BBS\tC:\\FILES\\UP\\\tyes\tno\tno\t-1\t2048\n"
    "2\tSay \"hi\"\xE2\x97\x8Bnow\t0,22,0,0\tno\t0\t--------------------------------\t\t\tno\tyes\tyes\t0\t0\n";

// Record 2 holds the two odd values: msgBase 7 has no name and is shown as 7, and akaIndex 5 is
// shown with an empty aka because AKA.PRO ends at index 1.
const char* const MsgListing =
    "record\tname\tgroups\tallGroups\tmsgKind\tmsgType\tnameOption\tmsgBase\tpath\treadLevel\treadFlags\t"
    "writeLevel\twriteFlags\tsysopLevel\tsysopFlags\takaIndex\taka\toriginLine\tsysopName\tkillUnreadDays\t"
    "killRcvdDays\tmaxMsgs\n"
    "1\tNet Chat\t7,0,0,200\tno\tEchoMail\tPrivate Only\tFixed Alias (enforced)\tJAM\tD:\\MAIL\\NET\\\t10\t"
    "A-------------------------------\t20\t-------------------------------6\t32000\t"
    "--------------------------------\t1\t21:1/-2.3\tOrigin \xC3\x9F\tAnn\t-3\t14\t500\n"
    "2\tLocal\t7,0,0,200\tyes\tLocal\tTo All\tReal Names Only\t7\t\t10\tA-------------------------------\t20\t"
    "-------------------------------6\t32000\t--------------------------------\t5\t\tOrigin \xC3\x9F\t\t-3\t14\t"
    "500\n";

// MESSAGES.PB lists three fields more at the end of each line.
std::string MessagesListing() {
  // The split gives four parts: the header, two records and the empty text after the last line
  // end. The loop below stops one short of the end, so that no blank line is added.
  std::vector<std::string> lines = Split(MsgListing, '\n');
  lines[0] += "\treplyBoard\techoTag\tqwkName";
  lines[1] += "\t1\tNET.CHAT\tChat \xC3\xA4";
  lines[2] += "\t0\t\tLOCAL";
  std::string all;
  for (size_t i = 0; i + 1 < lines.size(); ++i) all += lines[i] + "\n";
  return all;
}

// The record size tells the layouts apart: 500 bytes is MESSAGES.PB, the one with the three extra
// fields.
std::string ListingOf(const MsgAreaLayout& l) { return l.size == 500 ? MessagesListing() : MsgListing; }

TEST(ListAreas, FileAreasAsText) {
  // ListAreas is given no path and looks in the current directory, so the temporary directory has
  // to exist before the first file is written.
  TempDir dir;
  TempDir::Write("FILECFG.PRO", FileAreas());
  Outcome r = List(AreaKind::Files, ListFormat::Text);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, FileListing);
  EXPECT_EQ(r.err, "");
}

TEST(ListAreas, MessageAreasAsTextInEitherLayout) {
  for (const areas::AreaFileType* t : {&areas::Messages(), &areas::MsgAreas()}) {
    const MsgAreaLayout* l = t->messages;
    SCOPED_TRACE(std::string(t->fileName));
    TempDir dir;
    TempDir::Write(std::string(t->fileName), MsgAreas(*l));
    TempDir::Write("aka.pro", TwoAkas);  // found in any letter case
    Outcome r = List(AreaKind::Messages, ListFormat::Text);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, ListingOf(*l));
  }
}

// The JSON holds the same values as the text, numbers as numbers, the
// yes-or-no fields as booleans and the groups as an array.
TEST(ListAreas, JsonHoldsTheSameValues) {
  struct Case {
    const char* file;
    std::string bytes;
    AreaKind kind;
    std::string text;
  };
  for (const Case& c : {Case{"FILECFG.PRO", FileAreas(), AreaKind::Files, FileListing},
                        Case{"MESSAGES.PB", MsgAreas(records::MessagesLayout), AreaKind::Messages, MessagesListing()},
                        Case{"MSGAREAS.PB", MsgAreas(records::MsgAreasLayout), AreaKind::Messages, MsgListing}}) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    TempDir::Write(c.file, c.bytes);
    TempDir::Write("AKA.PRO", TwoAkas);
    Outcome r = List(c.kind, ListFormat::Json);
    ASSERT_EQ(r.code, 0);
    Json doc = JsonReader(r.out).Document();
    const auto& rows = std::get<JsonArray>(doc.v);
    std::vector<std::string> lines = Split(c.text, '\n');
    lines.pop_back();  // after the last line end
    std::vector<std::string> header = Split(lines[0], '\t');
    // The text has one line more than the JSON has objects: its header, which the JSON repeats as
    // the keys of every object.
    ASSERT_EQ(rows.size(), lines.size() - 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto& obj = std::get<JsonObject>(rows[i].v);
      std::vector<std::string> cells = Split(lines[i + 1], '\t');
      ASSERT_EQ(obj.size(), header.size());
      for (size_t k = 0; k < obj.size(); ++k) {
        EXPECT_EQ(obj[k].first, header[k]);
        EXPECT_EQ(AsListed(obj[k].second), cells[k]) << header[k];
      }
      // AsListed turns the number 1 and the string "1" into the same text, so the comparison above
      // cannot tell them apart. The types are therefore checked here, on one field of each kind.
      EXPECT_TRUE(std::holds_alternative<double>(obj[0].second.v));   // record
      EXPECT_TRUE(std::holds_alternative<JsonArray>(obj[2].second.v));  // groups
      EXPECT_TRUE(std::holds_alternative<bool>(obj[3].second.v));       // allGroups
    }
  }
  // The name with a quote and a tab, as JSON writes it.
  TempDir dir;
  TempDir::Write("FILECFG.PRO", FileAreas());
  EXPECT_NE(List(AreaKind::Files, ListFormat::Json).out.find(R"("name": "Say \"hi\"○now")"), std::string::npos);
}

// The JSON has one object a line, ": " after a key and ", " between the
// pairs, arrays without blanks, and non-ASCII characters as they are, as it
// always had.
TEST(ListAreas, JsonLaidOutAsItAlwaysWas) {
  TempDir dir;
  TempDir::Write("FILECFG.PRO", FileAreas());
  EXPECT_EQ(List(AreaKind::Files, ListFormat::Json).out,
            "[\n"
            "{\"record\": 1, \"name\": \"Uploads \xC3\xA4rger\", \"groups\": [1,0,0,255], \"allGroups\": true, "
            "\"level\": 65535, \"flags\": \"A---E---------------------1----6\", "
            "\"listFile\": \"C:\\\\FILES\\\\UP\\\\FILES.BBS\", \"fileLocation\": \"C:\\\\FILES\\\\UP\\\\\", "
            "\"cdromFlags\": true, \"notInTopFiles\": false, \"freeArea\": false, \"maxFiles\": -1, \"maxKb\": 2048},\n"
            "{\"record\": 2, \"name\": \"Say \\\"hi\\\"\xE2\x97\x8Bnow\", \"groups\": [0,22,0,0], \"allGroups\": false, "
            "\"level\": 0, \"flags\": \"--------------------------------\", \"listFile\": \"\", \"fileLocation\": \"\", "
            "\"cdromFlags\": false, \"notInTopFiles\": true, \"freeArea\": true, \"maxFiles\": 0, \"maxKb\": 0}\n"
            "]\n");
  // A key without its value in AKA.PRO is null; the new fields of
  // MESSAGES.PB end each object.
  TempDir::Write("MESSAGES.PB", MsgAreas(records::MessagesLayout));
  const std::string messages = List(AreaKind::Messages, ListFormat::Json).out;
  // The closing brace in the searched text proves that qwkName is the last field of record 1, and
  // the comma after it that another object follows.
  EXPECT_NE(messages.find("\"maxMsgs\": 500, \"replyBoard\": 1, \"echoTag\": \"NET.CHAT\", \"qwkName\": \"Chat \xC3\xA4\"},\n"),
            std::string::npos)
      << messages;
  // This directory has no AKA.PRO at all, and the key is still written, with null, so every object
  // keeps the same keys.
  EXPECT_NE(messages.find("\"akaIndex\": 5, \"aka\": null, "), std::string::npos) << messages;
}

TEST(ListAreas, WhichFileAndWhenNot) {
  TempDir dir;
  // No file: the reason on standard error, exit 2.
  Outcome none = List(AreaKind::Messages, ListFormat::Text);
  EXPECT_EQ(none.code, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "zantor: neither MESSAGES.PB nor MSGAREAS.PB in this directory\n");
  EXPECT_EQ(List(AreaKind::Files, ListFormat::Json).err, "zantor: no FILECFG.PRO in this directory\n");

  // Both message lists: neither is listed, as Msg Areas opens neither, and
  // the sysop is told what Msg Areas tells.
  TempDir::Write("MSGAREAS.PB", MsgAreas(records::MsgAreasLayout));
  TempDir::Write("MESSAGES.PB", "");
  for (ListFormat format : {ListFormat::Text, ListFormat::Json}) {
    Outcome both = List(AreaKind::Messages, format);
    EXPECT_EQ(both.code, 2);
    EXPECT_EQ(both.out, "");
    EXPECT_EQ(both.err, BothLists);
  }
  // An empty list is a header alone, or [].
  std::filesystem::remove("MSGAREAS.PB");
  EXPECT_EQ(List(AreaKind::Messages, ListFormat::Text).out, Split(MessagesListing(), '\n')[0] + "\n");
  EXPECT_EQ(List(AreaKind::Messages, ListFormat::Json).out, "[]\n");

  // Bytes after the last whole record: the whole records, a word, exit 1.
  TempDir::Write("FILECFG.PRO", FileAreas() + "abc");
  Outcome cut = List(AreaKind::Files, ListFormat::Text);
  EXPECT_EQ(cut.code, 1);
  EXPECT_EQ(cut.out, FileListing);
  EXPECT_EQ(cut.err, "zantor: FILECFG.PRO: 3 bytes after the last whole record of 266 bytes (not listed)\n");

  // Two spellings: neither is listed, as the desktop opens neither.
  TempDir::Write("filecfg.pro", FileAreas());
  for (AreaKind kind : {AreaKind::Files, AreaKind::Messages}) {
    if (kind == AreaKind::Messages) {
      std::filesystem::remove("filecfg.pro");
      TempDir::Write("messages.pb", "");
    }
    Outcome two = List(kind, ListFormat::Text);
    EXPECT_EQ(two.code, 2);
    EXPECT_EQ(two.out, "");
    EXPECT_EQ(two.err, kind == AreaKind::Files
                           ? "zantor: FILECFG.PRO and filecfg.pro are both in this directory; one of them must be removed\n"
                           : "zantor: MESSAGES.PB and messages.pb are both in this directory; one of them must be removed\n");
  }

  // A directory of that name is not an area file.
  std::filesystem::remove("FILECFG.PRO");
  std::filesystem::create_directory("filecfg.pro");
  Outcome notFile = List(AreaKind::Files, ListFormat::Text);
  EXPECT_EQ(notFile.code, 2);
  EXPECT_EQ(notFile.err, "zantor: filecfg.pro: a directory, not a regular file\n");
}

// An AKA.PRO that is there but cannot be read (here a directory): the
// areas are listed as without it, and that is said, exit 2, as --check and
// --apply end on it.
TEST(ListAreas, AnAkaFileThatCannotBeReadIsSaid) {
  TempDir dir;
  TempDir::Write("MESSAGES.PB", MsgAreas(records::MessagesLayout));
  // The listing with no AKA.PRO serves as the yardstick: a missing file is exit 0, an unreadable
  // one exit 2, yet the JSON must be the same in both cases.
  const Outcome without = List(AreaKind::Messages, ListFormat::Json);
  ASSERT_EQ(without.code, 0);
  std::filesystem::create_directory("AKA.PRO");
  for (ListFormat format : {ListFormat::Text, ListFormat::Json}) {
    Outcome r = List(AreaKind::Messages, format);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "zantor: AKA.PRO: not a regular file; every aka is left empty\n");
    if (format == ListFormat::Json) {
      EXPECT_EQ(r.out, without.out);
    }
  }
}

// ---------------------------------------------------------------- checking

// The message areas of the listing with record 2's two faults (msgBase 7,
// akaIndex 5) made sound.
std::string CleanMsgAreas(const MsgAreaLayout& l, uint16_t firstNumber = 1) {
  std::string s = MsgAreas(l, firstNumber);
  // Record 2 starts at l.size, so its fields lie at that plus their offset. For the two-byte
  // akaIndex the low byte is enough: 05 00 becomes 01 00, the last index of TwoAkas.
  s[l.size + l.msgBase.offset] = 1;
  s[l.size + l.akaIndex.offset] = 1;
  return s;
}

// A clean host directory, so that each fault can be planted on its own.
void WriteClean() {
  TempDir::Write("FILECFG.PRO", FileAreas());
  TempDir::Write("MESSAGES.PB", CleanMsgAreas(records::MessagesLayout));
  TempDir::Write("AKA.PRO", TwoAkas);
}

std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> files;
  // Other kinds of entry are skipped, since reading a directory fails and opening a FIFO can wait
  // for a writer. What is compared is the names and the bytes of the files.
  for (auto& e : std::filesystem::directory_iterator("."))
    if (e.is_regular_file()) files[e.path().filename().string()] = TempDir::Read(e.path().string());
  return files;
}

// Overwrites as many bytes as it is given, so within the file its size and the later records stay
// where they are. A zero byte must be passed as a std::string with a length: the literal "\0"
// would arrive as an empty view and change nothing.
void Patch(const std::string& file, size_t at, std::string_view bytes) {
  std::string s = TempDir::Read(file);
  s.replace(at, bytes.size(), bytes);
  TempDir::Write(file, s);
}

TEST(CheckAreas, ACleanDirectoryHasNothing) {
  TempDir dir;
  WriteClean();
  auto before = Snapshot();
  Outcome r = Check();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(Snapshot(), before);
}

// Each finding with its weight: errors and warnings make exit code 1,
// notes alone (what a sound host has too) 0.
TEST(CheckAreas, FindsEachPlantedFaultWithItsWeight) {
  const auto& m = records::MessagesLayout;
  const auto& o = records::MsgAreasLayout;
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::vector<std::string> lines;  // the whole output
    int code;
  };
  std::vector<Case> cases = {
      // Record 2 is a Local area: its akaIndex 5 matters to nobody.
      {"the listing's fixture", [] { TempDir::Write("MESSAGES.PB", MsgAreas(records::MessagesLayout)); },
       {"error: MESSAGES.PB: record 2: msgBase code 7 is outside its list (0 to 3)"}, 1},
      {"a size that is not whole records", [] { TempDir::Write("FILECFG.PRO", FileAreas() + "xy"); },
       {"error: FILECFG.PRO: 2 bytes after the last whole record of 266 bytes"}, 1},
      {"a name without its zero byte", [] { Patch("FILECFG.PRO", 266, std::string(80, 'N')); },
       {"warning: FILECFG.PRO: record 2: name has no zero byte"}, 1},
      // A path of no DOS form is told even without a drive map.
      {"a path without its zero byte", [&] { Patch("MESSAGES.PB", m.path.offset, std::string(81, 'P')); },
       {"warning: MESSAGES.PB: record 1: path has no zero byte",
        "warning: MESSAGES.PB: record 1 \"Net Chat\": path: " + std::string(81, 'P') +
            " is not a DOS path (no drive letter)"},
       1},
      {"the same name thrice, in any case",
       [] {
         TempDir::Write("FILECFG.PRO", FileAreas() + FileAreas());
         Patch("FILECFG.PRO", 266, std::string("UPLOADS \x84RGER\0", 14));
       },
       {"warning: FILECFG.PRO: record 2: the same name as record 1, \"UPLOADS \xC3\xA4RGER\"",
        "warning: FILECFG.PRO: record 3: the same name as record 1, \"Uploads \xC3\xA4rger\""},
       1},
      {"empty slots", [] { Patch("FILECFG.PRO", 0, std::string(1, '\0')); Patch("FILECFG.PRO", 266, std::string(1, '\0')); },
       {"note: FILECFG.PRO: 2 empty slots (records 1, 2)"}, 0},
      // A free slot keeps its number; nothing else of its record is read.
      {"a free slot with leftovers in every field",
       [&] {
         std::string slot(m.size, '\xEE');
         slot[m.name.offset] = '\0';
         TempDir::Write("MESSAGES.PB", CleanMsgAreas(m) + slot);
       },
       {"note: MESSAGES.PB: 1 empty slot (record 3)"}, 0},
      {"eleven empty slots", [] { TempDir::Write("FILECFG.PRO", std::string(11 * 266, '\0')); },
       {"note: FILECFG.PRO: 11 empty slots (records 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ...)"}, 0},
      {"AKA.PRO in two spellings", [] { TempDir::Write("aka.pro", TwoAkas.substr(0, 8)); },
       {"warning: AKA.PRO and aka.pro: names that differ only in letter case (the program uses AKA.PRO)"}, 1},
      {"an AKA index beyond AKA.PRO", [] { TempDir::Write("AKA.PRO", TwoAkas.substr(0, 8)); },
       {"error: MESSAGES.PB: record 1: akaIndex 1 is beyond the 1 records of AKA.PRO"}, 1},
      {"no AKA.PRO", [] { std::filesystem::remove("AKA.PRO"); }, {}, 0},
      {"AKA.PRO cut short", [] { TempDir::Write("AKA.PRO", TwoAkas + "abc"); },
       {"error: AKA.PRO: 3 bytes after the last whole record of 8 bytes"}, 1},
      {"an areaNumber that is not the position", [&] { Patch("MESSAGES.PB", m.areaNumber.offset, "\x09"); },
       {"note: MESSAGES.PB: record 1: areaNumber is 9; a save makes it 1"}, 0},
      // Past 65,535 areas the host's 16-bit numbers repeat: no save mends
      // that, and the areas there are told once, not as numbers to mend.
      {"more message areas than the host numbers",
       [&] {
         std::string x(m.size, '\0'), y(m.size, '\0');
         x[m.name.offset] = 'X';
         y[m.name.offset] = 'Y';
         TempDir::Write("MESSAGES.PB", CleanMsgAreas(m) + std::string((65535 - 2) * m.size, '\0') + x + y);
       },
       {"note: MESSAGES.PB: 65533 empty slots (records 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, ...)",
        "error: MESSAGES.PB: 65537 areas, but areaNumber has 16 bits: the host can number 65535, and no save gives "
        "areas 65536 to 65537 numbers of their own"},
       1},
      {"a choice code outside its list", [&] { Patch("MESSAGES.PB", m.msgKind.offset, "\x04"); },
       {"error: MESSAGES.PB: record 1: msgKind code 4 is outside its list (0 to 3)"}, 1},
      {"the older layout", [&] {
         std::filesystem::remove("MESSAGES.PB");
         TempDir::Write("MSGAREAS.PB", CleanMsgAreas(o, 3));
         Patch("MSGAREAS.PB", o.nameOption.offset, "\xFF");
       },
       {"note: MSGAREAS.PB: record 1: areaNumber is 3; a save makes it 1",
        "error: MSGAREAS.PB: record 1: nameOption code 255 is outside its list (0 to 3)"},
       1},
      {"no area file at all", [] {
         std::filesystem::remove("FILECFG.PRO");
         std::filesystem::remove("MESSAGES.PB");
       },
       {"warning: no FILECFG.PRO, MESSAGES.PB or MSGAREAS.PB in this directory"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteClean();
    c.plant();
    auto before = Snapshot();
    Outcome r = Check();
    std::string expected;
    for (const std::string& l : c.lines) expected += l + "\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST(CheckAreas, AFileThatCannotBeReadIsExitTwo) {
  TempDir dir;
  WriteClean();
  ASSERT_EQ(mkfifo("msgareas.pb", 0644), 0);  // must not hold the check
  std::filesystem::remove("FILECFG.PRO");
  std::filesystem::create_directory("FILECFG.PRO");
  Outcome r = Check();
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err,
            "zantor: FILECFG.PRO: a directory, not a regular file\nzantor: msgareas.pb: a FIFO, not a regular file\n");
}

// Both message lists: the check says what Msg Areas says, exit 2, and
// reads neither list (the fault planted in each is not told), as Msg Areas
// opens neither; the other files are still checked. A directory of the
// older list's name is no list: the other one is checked, and what the name
// is, is told.
TEST(CheckAreas, BothMessageListsAreReadByNeither) {
  TempDir dir;
  WriteClean();
  TempDir::Write("msgareas.pb", CleanMsgAreas(records::MsgAreasLayout));
  Patch("msgareas.pb", records::MsgAreasLayout.msgKind.offset, "\x04");
  Patch("MESSAGES.PB", records::MessagesLayout.msgKind.offset, "\x04");
  Patch("FILECFG.PRO", 0, std::string(1, '\0'));
  const auto before = Snapshot();
  Outcome r = Check();
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, BothLists);
  EXPECT_EQ(r.out, "note: FILECFG.PRO: 1 empty slot (record 1)\n");
  EXPECT_EQ(Snapshot(), before);

  std::filesystem::remove("msgareas.pb");
  std::filesystem::create_directory("msgareas.pb");
  r = Check();
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "zantor: msgareas.pb: a directory, not a regular file\n");
  EXPECT_EQ(r.out,
            "note: FILECFG.PRO: 1 empty slot (record 1)\n"
            "error: MESSAGES.PB: record 1: msgKind code 4 is outside its list (0 to 3)\n");
}

// An area file in two spellings is read by neither the desktop nor the
// check: both names on standard error, exit 2, and the other files are
// still checked.
TEST(CheckAreas, AnAreaFileInTwoSpellingsIsExitTwo) {
  TempDir dir;
  WriteClean();
  // The extra byte would be reported as left over after the last whole record if this spelling
  // were read, so the output below also proves that it was not.
  TempDir::Write("filecfg.pro", FileAreas() + "x");
  TempDir::Write("FileCfg.Pro", "");
  Patch("MESSAGES.PB", records::MessagesLayout.msgKind.offset, "\x04");
  Outcome r = Check();
  // An unreadable file outweighs a finding: the msgKind error alone would give 1.
  EXPECT_EQ(r.code, 2);
  // The names come in byte order, capitals before small letters, and not in the order the files
  // were made.
  EXPECT_EQ(r.err,
            "zantor: FILECFG.PRO, FileCfg.Pro and filecfg.pro are all in this directory; all but one of them must be "
            "removed\n");
  EXPECT_EQ(r.out, "error: MESSAGES.PB: record 1: msgKind code 4 is outside its list (0 to 3)\n");
}

// ---------------------------------------------------------------- the host's paths on Linux

// A host whose drive C is the directory c: its file areas' paths and its
// message bases, one of each standing a path can have.
class HostPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    root_ = (dir_.path() / "c").string();
    for (const char* d : {"c/files/Up", "c/msg", "outside"}) fs::create_directories(d);
    TempDir::Write("c/readme.txt", "x");
    fs::create_directory_symlink("../outside", "c/out");
    drives_.map = formats::ParseDriveList("C=" + root_).map;
    drives_.source = formats::DrivesVariable;
    std::string files;
    for (const auto& [name, location, list] : std::vector<std::array<std::string, 3>>{
             {"There", "C:\\FILES\\UP\\", "C:\\FILES\\UP\\FILES.BBS"},
             {"New", "C:\\FILES\\NEW\\SUB\\", "C:\\FILES\\NEW\\SUB\\FILES.BBS"},
             {"Elsewhere", "E:\\X\\", "E:\\X\\FILES.BBS"},
             {"Relative", "FILES\\X", ""},
             {"A file", "C:\\README.TXT\\", ""},
             {"Back up", "C:\\FILES\\..\\BACK\\", ""},
             {"Out", "C:\\OUT\\NEW\\", ""},
         }) {
      records::FileAreaRecord r;
      r.setName(name);
      r.setFileLocation(location);
      r.setListFile(list);
      files += std::string(reinterpret_cast<char*>(r.data()), r.bytes.size());
    }
    TempDir::Write("FILECFG.PRO", files);
    const MsgAreaLayout& m = records::MessagesLayout;
    std::string msgs;
    // Hudson, Squish, *.MSG, JAM: the codes of msgBase.
    for (const auto& [name, base, path] : std::vector<std::tuple<std::string, uint8_t, std::string>>{
             {"Hudson", 0, ""}, {"Squish", 1, "C:\\MSG\\GEN"}, {"Netmail", 2, "C:\\MSG\\NET\\"},
             {"Jam", 3, "C:\\JAM\\BASE"}}) {
      std::string rec(m.size, '\0');
      auto* r = reinterpret_cast<uint8_t*>(rec.data());
      records::SetU16(r, m.areaNumber, static_cast<uint16_t>(msgs.size() / m.size + 1));
      records::SetText(r, m.name, name);
      records::SetU8(r, m.msgBase, base);
      records::SetText(r, m.path, path);
      msgs += rec;
    }
    TempDir::Write("MESSAGES.PB", msgs);
  }
  // What --check says of this host with the map, a line each.
  std::vector<std::string> CheckLines() const {
    const std::string r = "FILECFG.PRO: record ";
    const std::vector<std::string> lines = {
        "warning: " + r + "2 \"New\": listFile: directory C:\\FILES\\NEW\\SUB is missing (looked for at " + root_ +
            "/files/NEW/SUB)",
        "note: " + r + "3 \"Elsewhere\": listFile: E:\\X\\FILES.BBS is not mapped: the drive map names no directory for E:",
        "warning: " + r + "4 \"Relative\": fileLocation: FILES\\X is not a DOS path (no drive letter)",
        "warning: " + r + "5 \"A file\": fileLocation: directory C:\\README.TXT\\ is not a directory (found at " + root_ +
            "/readme.txt)",
        "warning: " + r + "6 \"Back up\": fileLocation: directory C:\\FILES\\..\\BACK\\ is missing (looked for at " +
            root_ + "/BACK)",
        "warning: " + r + "7 \"Out\": fileLocation: directory C:\\OUT\\NEW\\ is missing (looked for at " + root_ +
            "/out/NEW)",
        "warning: MESSAGES.PB: record 3 \"Netmail\": path: directory C:\\MSG\\NET\\ is missing (looked for at " + root_ +
            "/msg/NET)",
        "warning: MESSAGES.PB: record 4 \"Jam\": path: directory C:\\JAM is missing (looked for at " + root_ + "/JAM)",
    };
    return lines;
  }
  Outcome CheckWith(const formats::HostDrives& drives) {
    std::ostringstream out, err;
    const int code = CheckAreas(out, err, drives);
    return {code, out.str(), err.str()};
  }
  Outcome MakeDirs(const formats::HostDrives& drives) {
    std::ostringstream out, err;
    const int code = MakeAreaDirectories(out, err, drives);
    return {code, out.str(), err.str()};
  }

  TempDir dir_;
  std::string root_;
  formats::HostDrives drives_;
};

// Each path's directory looked for on Linux: a warning where it is missing
// (once for the record, whichever paths need it), a note for a drive the
// map does not name; without a map only a path's form is told.
TEST_F(HostPaths, CheckLooksForEachDirectoryThroughTheMap) {
  const std::vector<std::string> lines = CheckLines();
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  Outcome with = CheckWith(drives_);
  EXPECT_EQ(with.out, all);
  EXPECT_EQ(with.err, "");
  EXPECT_EQ(with.code, 1);

  Outcome without = CheckWith({});
  EXPECT_EQ(without.out, lines[2] + "\n");
  EXPECT_EQ(without.code, 1);

  // The map's problems are said, and count as a warning.
  formats::HostDrives problems = drives_;
  problems.problems = {"ZANTOR_DRIVES: entry 2 (x): not a drive letter, '=' and a directory"};
  TempDir::Write("FILECFG.PRO", "");
  TempDir::Write("MESSAGES.PB", "");
  Outcome told = CheckWith(problems);
  EXPECT_EQ(told.err, "zantor: " + problems.problems[0] + "\n");
  EXPECT_EQ(told.out, "");
  EXPECT_EQ(told.code, 1);
}

// --make-dirs makes what --check finds missing, in upper case, and
// nothing outside the drive's directory; afterwards --check finds only
// what no directory mends.
TEST_F(HostPaths, MakeDirsMakesWhatCheckFindsMissing) {
  namespace fs = std::filesystem;
  const mode_t old = umask(022);
  Outcome made = MakeDirs(drives_);
  umask(old);
  const std::string r = "FILECFG.PRO: record ";
  EXPECT_EQ(made.out,
            r + "2 \"New\": listFile: made " + root_ + "/files/NEW\n" +
            r + "2 \"New\": listFile: made " + root_ + "/files/NEW/SUB\n"
            "note: " + r + "3 \"Elsewhere\": listFile: E:\\X\\FILES.BBS is not mapped: the drive map names no directory "
            "for E:\n"
            "warning: " + r + "4 \"Relative\": fileLocation: FILES\\X is not a DOS path (no drive letter)\n"
            "warning: " + r + "5 \"A file\": fileLocation: directory C:\\README.TXT\\ is not a directory (found at " +
            root_ + "/readme.txt)\n"
            "warning: " + r + "6 \"Back up\": fileLocation: directory C:\\FILES\\..\\BACK\\ was not made: a path with "
            "\"..\" is not made: write it without\n"
            "warning: " + r + "7 \"Out\": fileLocation: directory C:\\OUT\\NEW\\ was not made: " + root_ +
            "/out is a link leading out of the directory of drive C: (to " + (dir_.path() / "outside").string() + ")\n"
            "MESSAGES.PB: record 3 \"Netmail\": path: made " + root_ + "/msg/NET\n"
            "MESSAGES.PB: record 4 \"Jam\": path: made " + root_ + "/JAM\n");
  EXPECT_EQ(made.code, 1);
  EXPECT_EQ(made.err, "");
  struct stat st;
  ASSERT_EQ(stat((root_ + "/files/NEW/SUB").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_TRUE(fs::is_empty("outside"));
  EXPECT_FALSE(fs::exists(root_ + "/BACK"));

  // What is left is what no directory mends; nothing is made twice.
  const std::vector<std::string> lines = CheckLines();
  std::string left;
  for (size_t i = 1; i <= 5; ++i) left += lines[i] + "\n";
  EXPECT_EQ(CheckWith(drives_).out, left);
  EXPECT_EQ(MakeDirs(drives_).out.find("made "), std::string::npos);

  // Without a map there is nothing to make directories in.
  Outcome none = MakeDirs({});
  EXPECT_EQ(none.code, 2);
  EXPECT_EQ(none.err, "zantor: --make-dirs needs a drive map: --drives, ZANTOR_DRIVES or ZANTOR_DOSBOX_CONF\n");
}

// A listing and a check each read one version of the file. Another
// program writes the first and the last of many records in place, both
// with the same new name each round, under the area file's lock, pausing
// between the two: no listing shows one new and the other old, and every
// check finds the two names the same.
TEST(ListAreas, AWriteInPlaceIsNeverSeenHalfDone) {
  TempDir dir;
  constexpr size_t Records = 4000, Size = records::FileAreaRecordSize;
  auto named = [](const std::string& name) {
    records::FileAreaRecord r;
    r.setName(name);
    return std::string(reinterpret_cast<char*>(r.data()), Size);
  };
  std::string bytes;
  for (size_t i = 0; i < Records; ++i) bytes += named(i == 0 || i + 1 == Records ? "Twin 0" : "Area " + std::to_string(i));
  TempDir::Write("FILECFG.PRO", bytes);
  std::atomic<bool> stop = false;
  std::atomic<int> rounds = 0;
  std::thread writer([&] {
    const int fd = ::open("FILECFG.PRO", O_RDWR);
    for (int k = 1; !stop; ++k) {
      const std::string rec = named("Twin " + std::to_string(k));
      ::flock(fd, LOCK_EX);
      bool whole = ::pwrite(fd, rec.data(), Size, 0) == static_cast<ssize_t>(Size);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      whole &= ::pwrite(fd, rec.data(), Size, static_cast<off_t>((Records - 1) * Size)) == static_cast<ssize_t>(Size);
      ::flock(fd, LOCK_UN);
      EXPECT_TRUE(whole);
      ++rounds;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    ::close(fd);
  });
  int mixed = 0, unmatched = 0;
  for (int run = 0; run < 40; ++run) {
    // The header, a line per record, and the empty text after the last.
    const std::vector<std::string> lines = Split(List(AreaKind::Files, ListFormat::Text).out, '\n');
    EXPECT_EQ(lines.size(), Records + 2);
    if (lines.size() != Records + 2) break;
    mixed += Split(lines[1], '\t')[1] != Split(lines[Records], '\t')[1];
    unmatched += Check().out.find(": the same name as record 1, \"Twin ") == std::string::npos;
  }
  stop = true;
  writer.join();
  EXPECT_GT(rounds, 10);
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(unmatched, 0);
}

}  // namespace
}  // namespace zantor::app
