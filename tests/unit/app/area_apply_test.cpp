// Changing and adding areas from JSON (--apply), on small host directories
// in a temporary directory: the round trip of --list, the bytes a change
// touches, the new areas, each finding with its line, and the dry run.
#include "app/area_apply.h"
#include "areas/area_types.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/field_json.h"
#include "areas/area_types.h"
#include "storage/area_file.h"
#include "storage/lock.h"
#include "storage/read.h"
#include "storage/replace.h"
#include "records/file_area.h"
#include "records/msg_area.h"
#include "support/msg_records.h"
#include "support/temp_dir.h"

namespace zantor::app {
namespace {

using areas::AreaFileType;
using records::MsgAreaLayout;
using testing::TempDir;

struct Outcome {
  int code;
  std::string out, err;
};

// --apply of Json, read from a file of the host directory (which is gone
// again afterwards, so that a snapshot of the directory does not see it).
Outcome Apply(AreaKind kind, const std::string& json, bool dryRun = false) {
  TempDir::Write("in.json", json);
  const int fd = ::open("in.json", O_RDONLY);
  std::ostringstream out, err;
  const int code = ApplyAreas({kind, fd, "in.json", dryRun}, out, err);
  ::close(fd);
  std::filesystem::remove("in.json");
  return {code, out.str(), err.str()};
}

std::string Listed(AreaKind kind) {
  std::ostringstream out, err;
  EXPECT_EQ(ListAreas(kind, ListFormat::Json, out, err), 0) << err.str();
  return out.str();
}


// ---------------------------------------------------------------- fixtures

const std::string AkaFile = testing::Aka(2, 250, 10, 0) + testing::Aka(21, 1, -2, 3);

// A file area whose every byte no setting sets holds a pattern.
std::string FileArea(const std::string& name, uint16_t level) {
  std::string s(records::FileAreaRecordSize, '\0');
  auto* r = reinterpret_cast<uint8_t*>(s.data());
  for (size_t i = 0; i < s.size(); ++i) r[i] = static_cast<uint8_t>(0xA1 + i % 53);
  records::SetText(r, records::file::name, name);
  records::SetText(r, records::file::listFile, "C:\\FILES\\LIST.TXT");
  records::SetText(r, records::file::fileLocation, "C:\\FILES\\");
  records::SetU16(r, records::file::level, level);
  records::SetI16(r, records::file::maxFiles, 100);
  records::SetI16(r, records::file::maxKb, 2048);
  return s;
}

const std::string FileAreas = FileArea("Uploads", 10) + FileArea("Games", 20) + FileArea("", 0);

// Two message areas and a free slot; area 1 is an echo area that replies
// in itself.
std::string MsgAreas(const MsgAreaLayout& l) {
  std::string a = testing::Area(l, "Net Chat", 1, 2, 3, 4, 1), b = testing::Area(l, "Local", 5, 0, 0, 0, 2);
  std::string c(l.size, '\0');
  records::SetU16(reinterpret_cast<uint8_t*>(c.data()), l.areaNumber, 3);
  for (std::string* s : {&a, &b}) {
    auto* r = reinterpret_cast<uint8_t*>(s->data());
    records::SetU8(r, l.msgKind, s == &a ? 2 : 0);
    records::SetU8(r, l.msgType, 0);
    records::SetU8(r, l.nameOption, 0);
    records::SetU8(r, l.msgBase, 1);
    records::SetU16(r, l.akaIndex, s == &a ? 1 : 0);
    records::SetI16(r, l.maxMsgs, 500);
    if (l.size == 500) {
      records::SetI16(r, l.table.Find("replyBoard"), s == &a ? 1 : 0);
      records::SetText(r, l.table.Find("echoTag"), s == &a ? "NET.CHAT" : "");
    }
  }
  return a + b + c;
}

void WriteHost() {
  TempDir::Write("FILECFG.PRO", FileAreas);
  TempDir::Write("MESSAGES.PB", MsgAreas(records::MessagesLayout));
  TempDir::Write("AKA.PRO", AkaFile);
}

// Records whose bytes run through every value: texts without their zero
// byte and with every code-page-437 character, choice codes outside their
// lists, indexes beyond AKA.PRO; and one record of zero bytes.
std::string OddRecords(size_t size) {
  std::string s;
  for (int r = 0; r < 6; ++r)
    for (size_t i = 0; i < size; ++i) s += static_cast<char>(r == 5 ? 0 : 1 + (i * 31 + r * 50) % 255);
  return s;
}

std::string RecordOf(const std::string& file, size_t number, size_t size) {
  return file.substr((number - 1) * size, size);
}

// ---------------------------------------------------------------- the round trip

// What --list --format=json prints, applied, changes nothing and writes
// nothing: the file keeps its inode and time, its backup stays as it was,
// and odd records (texts without their zero byte, codes outside their
// lists, an akaIndex beyond AKA.PRO) read back as they are.
TEST(ApplyAreas, TheListingAppliedChangesNothing) {
  struct Host {
    const char* file;
    size_t size;
    AreaKind kind;
  };
  for (const Host& h : {Host{"FILECFG.PRO", records::FileAreaRecordSize, AreaKind::Files},
                        Host{"MESSAGES.PB", records::MessagesLayout.size, AreaKind::Messages},
                        Host{"msgareas.pb", records::MsgAreasLayout.size, AreaKind::Messages}}) {
    for (bool odd : {false, true}) {
      SCOPED_TRACE(std::string(h.file) + (odd ? ", odd records" : ""));
      TempDir dir;
      std::string bytes = h.size == records::FileAreaRecordSize ? FileAreas
                          : h.size == 500                       ? MsgAreas(records::MessagesLayout)
                                                                : MsgAreas(records::MsgAreasLayout);
      if (odd) bytes = OddRecords(h.size);
      TempDir::Write(h.file, bytes);
      TempDir::Write("AKA.PRO", AkaFile);
      TempDir::Write(std::string(h.file).replace(std::string(h.file).find('.'), 4, ".QZB"), "the backup as it was");
      const std::string listing = Listed(h.kind);
      const auto before = TempDir::Snapshot();
      Outcome r = Apply(h.kind, listing);
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, std::string(h.file) + ": 0 records changed, 0 added; nothing was written\n");
      EXPECT_EQ(TempDir::Snapshot(), before);
      // An empty array, and the listing of an empty file, are no changes either.
      EXPECT_EQ(Apply(h.kind, "[]").code, 0);
      EXPECT_EQ(TempDir::Snapshot(), before);
    }
  }
  // A file no one may write: nothing to write, so nothing refused.
  TempDir dir;
  WriteHost();
  ASSERT_EQ(::chmod("FILECFG.PRO", 0444), 0);
  Outcome r = Apply(AreaKind::Files, Listed(AreaKind::Files));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
}

// ---------------------------------------------------------------- changes

// A record changes in the bytes of the fields given and nowhere else; new
// areas follow the last record in the order of the array, each a copy of
// its like record or zero bytes, then given its fields. The file as it was
// is the backup.
TEST(ApplyAreas, ChangesTheFieldsGivenAndAddsNewAreas) {
  TempDir dir;
  WriteHost();
  Outcome r = Apply(AreaKind::Files, R"([
{"record": 2, "name": "G\u00e4mes", "level": 7, "flags": "A---E---------------------1----6", "notInTopFiles": false},
{"like": 1, "name": "Uploads Too", "groups": [1, 2, 3, 255]},
{"record": 1, "level": 10},
{"name": "Bare"}
])");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "FILECFG.PRO: 1 record changed, 2 added\n");  // record 1 already had level 10

  std::string two = FileArea("Games", 20);
  auto* p = reinterpret_cast<uint8_t*>(two.data());
  records::SetText(p, records::file::name, "G\x84mes");  // ä in code page 437
  records::SetU16(p, records::file::level, 7);
  records::SetU32(p, records::file::flags, 0x88000021u);
  records::SetU8(p, records::file::notInTopFiles, 0);
  std::string four = FileArea("Uploads", 10);
  p = reinterpret_cast<uint8_t*>(four.data());
  records::SetText(p, records::file::name, "Uploads Too");
  for (int g = 0; g < 4; ++g) records::SetByteAt(p, records::file::groups, g, g == 3 ? 255 : g + 1);
  std::string five(records::FileAreaRecordSize, '\0');
  records::SetText(reinterpret_cast<uint8_t*>(five.data()), records::file::name, "Bare");
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), FileArea("Uploads", 10) + two + FileArea("", 0) + four + five);
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), FileAreas);

  // A second apply of the same JSON: the new areas are added again.
  EXPECT_EQ(Apply(AreaKind::Files, R"([{"like": 4}])").out, "FILECFG.PRO: 0 records changed, 1 added\n");
  EXPECT_EQ(RecordOf(TempDir::Read("FILECFG.PRO"), 6, records::FileAreaRecordSize), four);
}

// A new message area is numbered by its place, as a save numbers it; a copy
// of an area that replies in itself replies in itself; the address goes
// in as its record of AKA.PRO.
TEST(ApplyAreas, NewMessageAreasTakeTheirOwnNumbers) {
  for (const areas::AreaFileType* t : {&areas::Messages(), &areas::MsgAreas()}) {
    const MsgAreaLayout* l = t->messages;
    SCOPED_TRACE(std::string(t->fileName));
    TempDir dir;
    const std::string file = MsgAreas(*l);
    TempDir::Write(std::string(t->fileName), file);
    TempDir::Write("AKA.PRO", AkaFile);
    const bool messages = l->size == 500;
    const std::string echo = messages ? R"(, "echoTag": "LINUX")" : "";
    Outcome r = Apply(AreaKind::Messages, R"([{"like": 1, "name": "Linux", "path": "D:\\MAIL\\LINUX\\")" + echo +
                                              R"(}, {"name": "Zero", "aka": "2:250/10", "msgKind": "echomail"}])");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, std::string(t->fileName) + ": 0 records changed, 2 added\n");
    const std::string now = TempDir::Read(std::string(t->fileName));
    ASSERT_EQ(now.size(), 5 * l->size);
    EXPECT_EQ(now.substr(0, 3 * l->size), file);

    std::string linux = RecordOf(file, 1, l->size);
    auto* p = reinterpret_cast<uint8_t*>(linux.data());
    records::SetU16(p, l->areaNumber, 4);
    records::SetText(p, l->name, "Linux");
    records::SetText(p, l->path, "D:\\MAIL\\LINUX\\");
    if (messages) {
      records::SetI16(p, l->table.Find("replyBoard"), 4);
      records::SetText(p, l->table.Find("echoTag"), "LINUX");
    }
    EXPECT_EQ(RecordOf(now, 4, l->size), linux);
    std::string zero(l->size, '\0');
    p = reinterpret_cast<uint8_t*>(zero.data());
    records::SetU16(p, l->areaNumber, 5);
    records::SetText(p, l->name, "Zero");
    records::SetU8(p, l->msgKind, 2);
    records::SetU16(p, l->akaIndex, 0);
    EXPECT_EQ(RecordOf(now, 5, l->size), zero);
  }
}

// A like may name an area added before it in the same array, by the
// number it is added as: the copy is of that area as the objects before it
// left it, and one that replies in itself replies in itself again.
TEST(ApplyAreas, ALikeMayNameAnAreaAddedBefore) {
  const MsgAreaLayout& l = records::MessagesLayout;
  TempDir dir;
  WriteHost();
  const std::string file = MsgAreas(l);
  Outcome r = Apply(AreaKind::Messages, R"([{"like": 1, "name": "Linux"}, {"like": 4, "echoTag": "LINUX.2"}])");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "MESSAGES.PB: 0 records changed, 2 added\n");
  const std::string now = TempDir::Read("MESSAGES.PB");
  ASSERT_EQ(now.size(), 5 * l.size);
  std::string linux = RecordOf(file, 1, l.size);
  auto* p = reinterpret_cast<uint8_t*>(linux.data());
  records::SetText(p, l.name, "Linux");
  for (uint16_t number : {4, 5}) {
    records::SetU16(p, l.areaNumber, number);
    records::SetI16(p, l.table.Find("replyBoard"), static_cast<int16_t>(number));
    if (number == 5) records::SetText(p, l.table.Find("echoTag"), "LINUX.2");
    EXPECT_EQ(RecordOf(now, number, l.size), linux) << "record " << number;
  }
}

// No list grows past what the host or the desktop can hold: a message list
// past the 65,535 areas the host numbers (in either layout), a file-area
// list past the 999,999 the desktop shows. The object that would pass the
// limit is refused, nothing after it is read, and nothing is written.
TEST(ApplyAreas, NoListGrowsPastWhatItMayHold) {
  struct Case {
    const char* file;
    AreaKind kind;
    size_t size, records;  // the list: that many free slots
    std::string finding;
  };
  const std::vector<Case> cases = {
      {"MESSAGES.PB", AreaKind::Messages, records::MessagesLayout.size, 65534,
       "zantor: in.json:2: object 2 (new area \"Two\"): would be area 65536 of MESSAGES.PB, and the host numbers message "
       "areas only up to 65535; the rest of in.json is not read\n"},
      {"MSGAREAS.PB", AreaKind::Messages, records::MsgAreasLayout.size, 65534,
       "zantor: in.json:2: object 2 (new area \"Two\"): would be area 65536 of MSGAREAS.PB, and the host numbers message "
       "areas only up to 65535; the rest of in.json is not read\n"},
      {"FILECFG.PRO", AreaKind::Files, records::FileAreaRecordSize, 999998,
       "zantor: in.json:2: object 2 (new area \"Two\"): would be area 1000000 of FILECFG.PRO, and the desktop shows at "
       "most 999999; the rest of in.json is not read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    {
      std::ofstream(c.file).close();
      std::filesystem::resize_file(c.file, c.records * c.size);  // sparse: free slots
    }
    // The file as it was, without reading a quarter of a gigabyte: its
    // inode, time and size, and that it is alone.
    auto stamp = [&] {
      struct stat st;
      ::stat(c.file, &st);
      return std::to_string(st.st_ino) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
             std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_size) +
             " " + std::to_string(std::distance(std::filesystem::directory_iterator("."), {}));
    };
    const std::string before = stamp();
    // What follows the refused object is not read: its finding is not told.
    Outcome r = Apply(c.kind, "[{\"name\": \"One\"},\n{\"name\": \"Two\"},\n{\"levle\": 1}]");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.finding + "zantor: 1 finding; " + c.file + " was not written\n");
    EXPECT_EQ(stamp(), before);
  }
}

// Input without end ([{},{},... on standard input) is read only as far as
// the first area too many: the memory stays that of the longest list, and
// the rest is never read.
TEST(ApplyAreas, EndlessInputStopsAtTheFirstAreaTooMany) {
  TempDir dir;
  WriteHost();
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // Far more than any buffer between the two holds: a reader that stops
  // leaves most of it unwritten.
  constexpr size_t Objects = 1000000;
  size_t sent = 0;
  std::thread writer([&] {
    std::string block = "[";
    for (int i = 0; i < 1000; ++i) block += "{},";
    for (size_t i = 0; i < Objects / 1000; ++i) {
      const ssize_t n = ::send(fds[1], block.data(), block.size(), MSG_NOSIGNAL);
      if (n != static_cast<ssize_t>(block.size())) break;
      sent += static_cast<size_t>(n);
      block.erase(0, block[0] == '[');
    }
    ::shutdown(fds[1], SHUT_WR);
  });
  std::ostringstream out, err;
  const int code = ApplyAreas({AreaKind::Messages, fds[0], "standard input", false}, out, err);
  ::shutdown(fds[0], SHUT_RDWR);
  writer.join();
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(err.str(),
            "zantor: standard input:1: object 65533 (new area): would be area 65536 of MESSAGES.PB, and the host numbers "
            "message areas only up to 65535; the rest of standard input is not read\n"
            "zantor: 1 finding; MESSAGES.PB was not written\n");
  EXPECT_LT(sent, Objects * 3 / 2);
  EXPECT_EQ(TempDir::Read("MESSAGES.PB"), MsgAreas(records::MessagesLayout));
}

// ---------------------------------------------------------------- findings

// Each kind of finding planted once: its line on standard error naming the
// line of the input, the object and the field, then how many there were;
// exit 1, and nothing written.
TEST(ApplyAreas, EachFindingIsToldAndNothingIsWritten) {
  struct Case {
    const char* what;
    AreaKind kind;
    std::string json;
    std::string finding;  // the line, without "zantor: in.json:"
    std::function<void()> plant = [] {};
    std::string file = "";  // the area file, when not the kind's first
  };
  // MSGAREAS.PB in place of MESSAGES.PB.
  auto older = [] {
    std::filesystem::remove("MESSAGES.PB");
    TempDir::Write("MSGAREAS.PB", MsgAreas(records::MsgAreasLayout));
  };
  const std::vector<Case> cases = {
      {"an unknown field", AreaKind::Files, R"([{"record": 1, "levle": 5}])",
       R"(1: object 1 (record 1 "Uploads"): unknown field "levle")"},
      {"a field in another letter case", AreaKind::Files, R"([{"record": 1, "Level": 5}])",
       R"(1: object 1 (record 1 "Uploads"): unknown field "Level" (the field is "level"))"},
      // A field the other layout or the other kind of area has.
      {"an echo tag for MSGAREAS.PB", AreaKind::Messages, R"([{"record": 1, "echoTag": "NET"}])",
       R"(1: object 1 (record 1 "Net Chat"): MSGAREAS.PB has no echoTag)", older, "MSGAREAS.PB"},
      {"a reply area for MSGAREAS.PB", AreaKind::Messages, R"([{"like": 1, "replyBoard": 1}])",
       R"(1: object 1 (new area): MSGAREAS.PB has no replyBoard)", older, "MSGAREAS.PB"},
      {"a message kind for FILECFG.PRO", AreaKind::Files, R"([{"record": 1, "msgKind": "Local"}])",
       R"(1: object 1 (record 1 "Uploads"): FILECFG.PRO has no msgKind)"},
      // What is inside an object (or an array inside an array) is passed
      // over, and is no value.
      {"an unknown field holding objects", AreaKind::Files, R"([{"record": 1, "x": {"a": {"b": [1, {"c": 2}]}, "a": 1}}])",
       R"(1: object 1 (record 1 "Uploads"): unknown field "x")"},
      {"an object for a text", AreaKind::Files, R"([{"record": 1, "name": {"text": "Uploads"}}])",
       R"(1: object 1 (record 1 "Uploads"): name: an object is not a value)"},
      {"an object among the groups", AreaKind::Files, R"([{"record": 1, "groups": [1, {"k": [2]}, 0, 0]}])",
       R"(1: object 1 (record 1 "Uploads"): groups: an array may hold only whole numbers, not an object)"},
      // A line end or an escape in a key is shown escaped: the finding
      // stays one line, and nothing of it reaches the terminal raw.
      {"an unknown field with control characters", AreaKind::Files, R"([{"record": 1, "le\nvel\u001b[2J": 5}])",
       R"(1: object 1 (record 1 "Uploads"): unknown field "le\nvel\u001b[2J")"},
      {"a number as a text", AreaKind::Files, R"([{"record": 1, "level": "5"}])",
       R"(1: object 1 (record 1 "Uploads"): level: must be a number)"},
      {"a number for yes or no", AreaKind::Files, R"([{"record": 2, "freeArea": 1}])",
       R"(1: object 1 (record 2 "Games"): freeArea: must be true or false)"},
      {"three groups", AreaKind::Files, R"([{"record": 2, "groups": [1, 2, 3]}])",
       R"(1: object 1 (record 2 "Games"): groups: must be 4 group numbers)"},
      {"a text too long", AreaKind::Files, R"([{"record": 1, "name": ")" + std::string(80, 'x') + R"("}])",
       R"(1: object 1 (record 1 "Uploads"): name: 80 characters where 79 fit)"},
      {"a character code page 437 lacks", AreaKind::Files, R"([{"like": 1, "name": "Euro \u20ac"}])",
       "1: object 1 (new area \"Euro \xE2\x82\xAC\"): name: holds U+20AC \"\xE2\x82\xAC\", which code page 437 lacks"},
      // The line of the key, in an object over several lines.
      {"a number outside its editor's limits", AreaKind::Files, "[\n  {\n    \"record\": 2,\n    \"maxFiles\": -10000\n  }\n]",
       R"(4: object 1 (record 2 "Games"): maxFiles: -10000 is outside -9999 to 32767)"},
      {"a number that is not whole", AreaKind::Files, R"([{"record": 2, "level": 1.5}])",
       R"(1: object 1 (record 2 "Games"): level: 1.5 is not a whole number)"},
      // Taken as the digits say, not as the double they round to (0 and 1).
      {"a number too small for a double", AreaKind::Files, R"([{"record": 2, "level": 1e-400}])",
       R"(1: object 1 (record 2 "Games"): level: 1e-400 is not a whole number)"},
      {"a fraction a double rounds away", AreaKind::Files, R"([{"record": 2, "groups": [1.0000000000000001, 0, 0, 0]}])",
       R"(1: object 1 (record 2 "Games"): groups: 1.0000000000000001 is not a whole number)"},
      {"an unknown choice", AreaKind::Messages, R"([{"record": 2, "msgKind": "Usenet"}])",
       R"(1: object 1 (record 2 "Local"): msgKind: "Usenet" is not Local, Netmail, EchoMail or Pvt EchoMail)"},
      {"flags that are not 32", AreaKind::Files, R"([{"record": 2, "flags": "AB"}])",
       R"(1: object 1 (record 2 "Games"): flags: "AB" is not 32 flags: each letter of ABCDEFGHIJKLMNOPQRSTUVWXYZ123456 in its place, or -)"},
      {"an address not in AKA.PRO", AreaKind::Messages, R"([{"record": 2, "aka": "1:2/3"}])",
       R"(1: object 1 (record 2 "Local"): aka: 1:2/3 is not in AKA.PRO)"},
      {"an akaIndex beyond AKA.PRO", AreaKind::Messages, R"([{"record": 2, "akaIndex": 2}])",
       R"(1: object 1 (record 2 "Local"): akaIndex: 2 is beyond the 2 records of AKA.PRO)"},
      {"aka and akaIndex that disagree", AreaKind::Messages, R"([{"record": 1, "akaIndex": 0, "aka": "21:1/-2.3"}])",
       R"(1: object 1 (record 1 "Net Chat"): aka "21:1/-2.3" disagrees with akaIndex 0, which is 2:250/10.0)"},
      {"a record beyond the file", AreaKind::Files, "[\n{\"record\": 4, \"level\": 1}]",
       "2: object 1 (record 4): record 4 is beyond the 3 records of FILECFG.PRO"},
      {"record 0", AreaKind::Files, R"([{"record": 0}])",
       "1: object 1 (record 0): record: 0 is no record number (they begin at 1)"},
      {"a record number as a text", AreaKind::Files, R"([{"record": "1"}])", "1: object 1: record: must be a record number"},
      {"like beyond the file", AreaKind::Files, R"([{"like": 9, "name": "New"}])",
       R"(1: object 1 (new area "New"): like: record 9 is beyond the 3 records of FILECFG.PRO)"},
      {"like beyond the areas added", AreaKind::Files, "[{\"like\": 1},\n{\"like\": 5}]",
       "2: object 2 (new area): like: record 5 is beyond the 3 records of FILECFG.PRO and the 1 area added before it"},
      {"record and like together", AreaKind::Files, R"([{"record": 1, "like": 2}])",
       R"(1: object 1 (record 1 "Uploads"): like goes only with a new area, an object without record)"},
      {"the same record twice", AreaKind::Files, "[{\"record\": 2, \"level\": 1},\n {\"level\": 2, \"record\": 2}]",
       R"(2: object 2 (record 2 "Games"): record 2 is named by object 1 as well)"},
      {"a field twice in one object", AreaKind::Files, "[{\"record\": 1, \"level\": 1,\n \"level\": 2}]",
       R"(2: object 1 (record 1 "Uploads"): level is given twice)"},
      {"an element that is no object", AreaKind::Files, "[{\"record\": 1},\n[1, 2]]",
       "2: object 2: not an object but an array"},
      {"no array", AreaKind::Files, R"({"record": 1})", "1: not an array of areas but an object"},
      // JSON that does not parse, at the line and column where the parser
      // stopped, in plain words for the mistakes people make.
      {"a comma before '}'", AreaKind::Files, "[\n{\"record\": 1,\n \"level\": 5,\n}]", "4:1: a comma before '}'"},
      {"a comma before ']'", AreaKind::Files, "[{\"record\": 1},\n]", "2:1: a comma before ']'"},
      {"two commas", AreaKind::Files, "[\n{\"record\": 1,\n \"level\": 5,,\n\"name\": \"x\"}]",
       "3:13: a key must be a text in double quotes, not ','"},
      {"a key without quotes", AreaKind::Files, R"([{"record": 1, level: 5}])",
       "1:16: no JSON value begins here (a text goes in double quotes; true, false and null in lower case)"},
      {"no comma between two keys", AreaKind::Files, R"([{"record": 1 "level": 5}])",
       R"(1:21: a comma or '}' is missing before "level")"},
      {"no comma between two objects", AreaKind::Files, R"([{"record": 1} {"record": 2}])",
       "1:16: a comma or ']' is missing before '{'"},
      {"no colon", AreaKind::Files, R"([{"record": 1, "level" 5}])", "1:24: a ':' must follow the key, not 5"},
      {"no value", AreaKind::Files, R"([{"record": 1, "level": }])", "1:25: a value is missing after the key's ':'"},
      {"a path with single backslashes", AreaKind::Files, R"([{"record": 1, "fileLocation": "C:\FILES\"}])",
       R"(1:36: a backslash in a text begins an escape such as \n; a backslash itself is written \\)"},
      {"a text without its closing quote", AreaKind::Files, "[{\"record\": 1, \"name\": \"Uploads}]\n",
       "1:34: a line end inside a text (is its closing quote missing?)"},
      {"a tab in a text", AreaKind::Files, "[{\"record\": 1, \"name\": \"Up\tloads\"}]",
       R"(1:27: a text holds the control character U+0009, which JSON writes as \u0009 or \t)"},
      {"yes in capitals", AreaKind::Files, R"([{"record": 1, "freeArea": True}])",
       "1:28: no JSON value begins here (a text goes in double quotes; true, false and null in lower case)"},
      {"a number without digits", AreaKind::Files, R"([{"record": 1, "level": 5.}])", "1:27: a digit must follow '.'"},
      {"more after the array", AreaKind::Files, "[{\"record\": 1}]\n]", "2:1: more follows the array's closing ']'"},
      {"a number beyond any", AreaKind::Files, R"([{"record": 1, "level": 1e400}])", "1:29: 1e400 is far too large"},
      {"JSON cut short", AreaKind::Files, "[{\"record\": 1}\n", "2:1: the input ends before the array of areas is closed"},
      {"no JSON at all", AreaKind::Files, "", "1:1: no JSON: the input is empty"},
      {"bytes that are not UTF-8", AreaKind::Files, "[{\"record\": 1, \"name\": \"\xE4\"}]",
       "1:26: a text holds bytes that are not UTF-8"},
      // The parser takes a NUL for the end: what follows is not dropped
      // without a word.
      {"a NUL byte after the array", AreaKind::Files,
       std::string("[{\"record\": 1, \"level\": 5}]\n") + '\0' + R"([{"record": 2, "level": 6}])",
       "2:1: a NUL byte, which JSON does not allow"},
      {"a NUL byte inside the array", AreaKind::Files, std::string("[{\"record\": 1, \"level\": 5}") + '\0' + "]",
       "1:27: a NUL byte, which JSON does not allow"},
      {"a NUL byte inside a text", AreaKind::Files, std::string("[{\"record\": 1, \"name\": \"a") + '\0' + "\"}]",
       "1:26: a NUL byte, which JSON does not allow"},
      {"an area file that is not whole records", AreaKind::Files, R"([{"record": 1, "level": 5}])", "",
       [] { TempDir::Write("FILECFG.PRO", FileAreas + "xy"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteHost();
    c.plant();
    const auto before = TempDir::Snapshot();
    Outcome r = Apply(c.kind, c.json);
    const std::string file = !c.file.empty() ? c.file : c.kind == AreaKind::Files ? "FILECFG.PRO" : "MESSAGES.PB";
    const std::string line = c.finding.empty() ? "zantor: FILECFG.PRO: 2 bytes after the last whole record of 266 bytes\n"
                                               : "zantor: in.json:" + c.finding + "\n";
    EXPECT_EQ(r.err, line + "zantor: 1 finding; " + file + " was not written\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(TempDir::Snapshot(), before);
  }
}

// All the findings of the input are told, in its order, whatever comes
// after the first; the dry run tells the same.
TEST(ApplyAreas, EveryFindingIsToldInOneRun) {
  TempDir dir;
  WriteHost();
  const std::string json = "[{\"record\": 1, \"level\": -1, \"maxKb\": 40000},\n{\"like\": 1, \"nmae\": \"x\"}]";
  const std::string told =
      "zantor: in.json:1: object 1 (record 1 \"Uploads\"): level: -1 is outside 0 to 65535\n"
      "zantor: in.json:1: object 1 (record 1 \"Uploads\"): maxKb: 40000 is outside -9999 to 32767\n"
      "zantor: in.json:2: object 2 (new area): unknown field \"nmae\"\n"
      "zantor: 3 findings; FILECFG.PRO was not written\n";
  for (bool dry : {false, true}) {
    Outcome r = Apply(AreaKind::Files, json, dry);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, told);
    EXPECT_EQ(r.out, "");
  }
}

// ---------------------------------------------------------------- the dry run

// Each change as record, field, old and new value as --list shows them; an
// added area with all its fields; nothing written, no backup.
TEST(ApplyAreas, ADryRunPrintsTheChangesAndWritesNothing) {
  TempDir dir;
  WriteHost();
  const auto before = TempDir::Snapshot();
  Outcome r = Apply(AreaKind::Messages, R"([
{"record": 2, "name": "Lokal", "groups": [5, 6, 0, 0], "akaIndex": 1},
{"record": 1, "maxMsgs": 500},
{"like": 2, "name": "Neu \u00fc"}
])",
                    true);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.substr(0, r.out.find("4\t")),
            "2\tname\tLocal\tLokal\n"
            "2\tgroups\t5,0,0,0\t5,6,0,0\n"
            "2\takaIndex\t0\t1\n"
            "2\taka\t2:250/10.0\t21:1/-2.3\n");
  // The new area is a copy of record 2 as the object before it left it.
  for (std::string line : {"4\tname\t\tNeu \xC3\xBC\n", "4\tgroups\t\t5,6,0,0\n", "4\taka\t\t21:1/-2.3\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'),
            4 + areas::Messages().settings.size() + 1);
  EXPECT_TRUE(r.out.ends_with("\nMESSAGES.PB: 1 record changed, 1 added; a dry run, nothing was written\n")) << r.out;
  EXPECT_EQ(TempDir::Snapshot(), before);
}

// ---------------------------------------------------------------- which file

TEST(ApplyAreas, WhichFileAndWhenNot) {
  struct Case {
    const char* what;
    AreaKind kind;
    std::function<void()> plant;
    std::string err;
  };
  const std::vector<Case> cases = {
      // As Msg Areas says it.
      {"both message lists", AreaKind::Messages, [] { TempDir::Write("msgareas.pb", ""); },
       "zantor: Found both Messages.pb and Msgareas.pb\n"
       "zantor: If you are using the 2.2X then you must kill Msgareas.pb\n"},
      {"two spellings", AreaKind::Files, [] { TempDir::Write("filecfg.pro", FileAreas); },
       "zantor: FILECFG.PRO and filecfg.pro are both in this directory; one of them must be removed\n"},
      {"no message list", AreaKind::Messages, [] { std::filesystem::remove("MESSAGES.PB"); },
       "zantor: neither MESSAGES.PB nor MSGAREAS.PB in this directory\n"},
      {"a directory of the name", AreaKind::Files,
       [] {
         std::filesystem::remove("FILECFG.PRO");
         std::filesystem::create_directory("FileCfg.Pro");
       },
       "zantor: FileCfg.Pro: a directory, not a regular file\n"},
      {"a FIFO for AKA.PRO", AreaKind::Messages,
       [] {
         std::filesystem::remove("AKA.PRO");
         ASSERT_EQ(::mkfifo("aka.pro", 0644), 0);
       },
       "zantor: aka.pro: a FIFO, not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteHost();
    c.plant();
    const auto before = TempDir::Snapshot();
    Outcome r = Apply(c.kind, R"([{"record": 1, "name": "Changed"}])");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(TempDir::Snapshot(), before);
  }
  // A file no one may write: the change is refused, the file kept.
  TempDir dir;
  WriteHost();
  ASSERT_EQ(::chmod("FILECFG.PRO", 0444), 0);
  Outcome r = Apply(AreaKind::Files, R"([{"record": 1, "name": "Changed"}])");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "zantor: FILECFG.PRO: Permission denied; FILECFG.PRO was not written\n");
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), FileAreas);
  EXPECT_FALSE(std::filesystem::exists("FILECFG.QZB"));
}

// Input that cannot be read (here a directory) is said with the reason,
// exit 2, and no finding about the JSON it did not give.
TEST(ApplyAreas, InputThatCannotBeReadIsSaid) {
  TempDir dir;
  WriteHost();
  std::filesystem::create_directory("in");
  const int fd = ::open("in", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  std::ostringstream out, err;
  EXPECT_EQ(ApplyAreas({AreaKind::Files, fd, "in", false}, out, err), 2);
  ::close(fd);
  EXPECT_EQ(err.str(), "zantor: in: Is a directory\n");
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), FileAreas);
}

// ---------------------------------------------------------------- other writers

// Another program holding the file's lock (writing it) is waited for, and
// said so; then the apply goes on.
TEST(ApplyAreas, WaitsWhileAnotherProgramHoldsTheLock) {
  TempDir dir;
  WriteHost();
  storage::AreaFileLock other;
  ASSERT_FALSE(other.Take("FILECFG.PRO", 0));
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(storage::LockWaitToldMs + 200));
    other.Release();
  });
  Outcome r = Apply(AreaKind::Files, R"([{"record": 1, "level": 11}])");
  release.join();
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "zantor: FILECFG.PRO is locked by another program; waiting\n");
  EXPECT_EQ(r.out, "FILECFG.PRO: 1 record changed, 0 added\n");
}

// A file another program writes while --apply reads its JSON is not
// overwritten: nothing is written, and the other program's file stays.
TEST(ApplyAreas, AFileChangedMeanwhileIsNotOverwritten) {
  TempDir dir;
  WriteHost();
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ASSERT_EQ(::write(pipeFds[1], "[", 1), 1);
  Outcome r{};
  std::thread apply([&] {
    std::ostringstream out, err;
    r.code = ApplyAreas({AreaKind::Files, pipeFds[0], "standard input", false}, out, err);
    r.out = out.str();
    r.err = err.str();
  });
  // The JSON is read once the area file has been: its first byte taken
  // from the pipe says the file was read.
  for (int waited = 0, left = 1; left > 0 && waited < 10000; waited += 5) {
    ASSERT_EQ(::ioctl(pipeFds[0], FIONREAD, &left), 0);
    if (left) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::string theirs = FileArea("Theirs", 1) + FileAreas;
  TempDir::Write("FILECFG.NEW", theirs);
  std::filesystem::rename("FILECFG.NEW", "FILECFG.PRO");
  const std::string rest = R"({"record": 1, "level": 11}])";
  ASSERT_EQ(::write(pipeFds[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  ::close(pipeFds[1]);
  apply.join();
  ::close(pipeFds[0]);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "zantor: FILECFG.PRO was changed by another program while it was read; nothing was written\n");
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), theirs);
  EXPECT_FALSE(std::filesystem::exists("FILECFG.QZB"));
}

// ---------------------------------------------------------------- many

// One field changed on every record of 100,000 and 1,000 areas added:
// every field of every record as it should be.
TEST(ApplyAreas, OneFieldOfEveryRecordAndAThousandNewAreas) {
  constexpr size_t Areas = 100000, New = 1000;
  const AreaFileType& table = areas::FileAreas();
  const size_t size = table.recordSize;
  TempDir dir;
  std::string file;
  file.reserve(Areas * size);
  for (size_t i = 1; i <= Areas; ++i) file += FileArea("Area " + std::to_string(i), static_cast<uint16_t>(i % 1000));
  TempDir::Write("FILECFG.PRO", file);
  std::string json = "[\n";
  for (size_t i = 1; i <= Areas; ++i) json += "{\"record\": " + std::to_string(i) + ", \"maxKb\": " + std::to_string(i % 30000) + "},\n";
  for (size_t i = 1; i <= New; ++i)
    json += "{\"like\": " + std::to_string(i) + ", \"name\": \"New " + std::to_string(i) + "\"}" + (i < New ? ",\n" : "\n]\n");
  Outcome r = Apply(AreaKind::Files, json);
  ASSERT_EQ(r.code, 0) << r.err.substr(0, 2000);
  // Record i % 30000 == 2048 already had its maxKb.
  const size_t same = Areas / 30000 + (Areas % 30000 >= 2048 ? 1 : 0);
  EXPECT_EQ(r.out, "FILECFG.PRO: " + std::to_string(Areas - same) + " records changed, 1000 added\n");
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), file);

  const std::string now = TempDir::Read("FILECFG.PRO");
  ASSERT_EQ(now.size(), (Areas + New) * size);
  size_t wrong = 0;
  for (size_t i = 1; i <= Areas + New && wrong < 5; ++i) {
    std::string expected = RecordOf(file, i <= Areas ? i : i - Areas, size);
    auto* e = reinterpret_cast<uint8_t*>(expected.data());
    // A new area is a copy of its like record as the objects before it
    // left it.
    records::SetI16(e, records::file::maxKb, static_cast<int16_t>((i <= Areas ? i : i - Areas) % 30000));
    if (i > Areas) records::SetText(e, records::file::name, "New " + std::to_string(i - Areas));
    const auto* got = reinterpret_cast<const uint8_t*>(now.data() + (i - 1) * size);
    for (const areas::Setting& f : table.settings)
      if (areas::Show(got, f) != areas::Show(e, f)) {
        ADD_FAILURE() << "record " << i << ": " << f.name << " is " << areas::ShowText(got, f) << ", not "
                      << areas::ShowText(e, f);
        ++wrong;
      }
    if (std::memcmp(got, e, size) != 0 && wrong == 0) {
      ADD_FAILURE() << "record " << i << ": bytes outside the fields changed";
      ++wrong;
    }
  }
}

}  // namespace
}  // namespace zantor::app
