// zantor-demo: writes an invented host directory to try the program on and
// to test it against: FILECFG.PRO, MESSAGES.PB and AKA.PRO.
//
// The data is fixed (tables below and a fixed-seed generator), so two runs
// write identical files. The records carry the awkward cases a real host
// accumulates: free slots with empty names, lower-case letters, names longer
// than the list column, a file-area name filling its whole field with no zero
// byte, three-digit group numbers, and bytes after text terminators and in
// the reserved ranges that are not zero, so that a test can see they survive.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/file_area.h"
#include "records/msg_area.h"
#include "records/layout.h"

namespace zantor::tools {
namespace {

namespace fs = std::filesystem;
using records::FileAreaRecord;
using records::Field;
using records::FieldKind;

// Run reads the options, creates the directory and passes up to three images built in memory to
// WriteBytes. FileAreas and MsgAreas each start a generator from their own seed and build one
// record per index, so a file comes out the same whether or not the other is requested. The first
// records take their names from the tables and later ones are put together from word lists, while
// remainders of the index pick out the special cases. All records of a file share its generator,
// so adding, removing or moving a draw changes the values drawn after it, in later records too.
constexpr std::string_view Usage =
    "usage: zantor-demo [options] <dir>\n"
    "\n"
    "Creates <dir> (when missing) and writes an invented host directory into it:\n"
    "  FILECFG.PRO   40 file areas (266-byte records)\n"
    "  MESSAGES.PB   60 message areas (500-byte records)\n"
    "  AKA.PRO       5 network addresses (8-byte records)\n"
    "Existing files of those names are replaced. The output is the same on every run.\n"
    "\n"
    "options:\n"
    "  --file-areas N   write only FILECFG.PRO, with N file areas\n"
    "  --msg-areas N    write only MESSAGES.PB, with N message areas\n"
    "                   (both options together write both files and no AKA.PRO;\n"
    "                   the first 40 file areas and the first 60 message areas are\n"
    "                   those of the full demo, the rest are generated)\n"
    "  -h, --help       show this text\n";

// A small fixed-seed generator, so that the output never depends on the
// standard library's engines.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus. The low bits of such
  // a generator repeat after short cycles, so the lowest eight are dropped and the result stays
  // below 2^24.
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // Gives 0 to n - 1 and takes exactly one draw whatever n is. n must not be zero, as it is the
  // divisor.
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  uint32_t state_;
};

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test matters: buffered bytes may reach the disk only here, and a failure
  // then sets the stream's state. A failed open or write leaves that state set as well, so the one
  // test below covers all three.
  out.close();
  if (!out) {
    std::fprintf(stderr, "zantor-demo: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Bytes that an older, longer value of a field might have left behind.
void FillPattern(uint8_t* rec, const Field& f, uint8_t seed) {
  // Writes capital letters over the entire field, wrapping from Z to A, and leaves no zero byte in
  // it. Seed 7 starts with H. Callers must therefore fill first and store the real value
  // afterwards.
  for (int i = 0; i < f.size; ++i) rec[f.offset + i] = static_cast<uint8_t>(0x41 + (seed + i) % 26);
}

// ---------------------------------------------------------------------------
// File areas

struct FileAreaSeed {
  // An empty name makes the row a free slot; its other values are still written to the record.
  std::string_view name;
  std::string_view location;  // directory of the area's files
  uint16_t level;
  uint8_t groups[4];
};

// Exactly 80 characters: fills the name field with no zero byte.
constexpr std::string_view FullWidthName =
    "CD-ROM Shelf 3: Public Domain and Shareware Collection, Disks 001 to 250, Vol. 2";
// MakeFileArea recognises the case without a terminator by comparing the length with the field
// size. A name one character shorter would take the ordinary path and the case would vanish from
// the demo.
static_assert(FullWidthName.size() == 80);

// A row's position is its record index, and the remainders tested in MakeFileArea go by that
// index. Inserting a row therefore changes the leftovers, flags and limits of the rows behind it,
// not just their place.
constexpr FileAreaSeed FileAreaTable[] = {
    {"Uploads Awaiting Sysop Review", "C:\\FILES\\UPLOADS\\", 100, {1, 0, 0, 0}},
    {"Sysop Tools and Utilities", "C:\\FILES\\SYSOP\\", 250, {1, 2, 0, 0}},
    {"", "C:\\FILES\\FREE1\\", 10, {0, 0, 0, 0}},
    {"Communications Programs", "C:\\FILES\\COMM\\", 10, {2, 0, 0, 0}},
    {"dos games - arcade and action", "d:\\files\\games\\", 20, {3, 12, 0, 0}},
    {"Text Adventures and Interactive Fiction Archive", "D:\\FILES\\IF\\", 20, {3, 12, 100, 0}},
    {"Windows 3.1 Utilities", "C:\\FILES\\WIN31\\", 10, {4, 0, 0, 0}},
    {"Graphics Viewers and Converters", "C:\\FILES\\GRAPHICS\\", 10, {4, 5, 0, 0}},
    {"Programming: Pascal", "E:\\PROG\\PASCAL\\", 30, {6, 0, 0, 0}},
    {"Programming Languages, Compilers and Tools Collection", "E:\\PROG\\MISC", 30, {6, 7, 0, 0}},
    {"Assembly Language Sources", "E:\\PROG\\ASM\\", 30, {6, 0, 0, 0}},
    {"Archivers and Compression", "C:\\FILES\\ARC\\", 10, {2, 4, 0, 0}},
    {"Virus Scanners", "C:\\FILES\\VIRUS\\", 10, {2, 4, 6, 0}},
    {"Door Games for Hosts", "D:\\FILES\\DOORS\\", 50, {3, 0, 0, 0}},
    {"Network Node Lists", "C:\\NET\\NODELIST\\", 20, {8, 0, 0, 0}},
    {"Network Node List Differences", "C:\\NET\\NODEDIFF\\", 20, {8, 0, 0, 0}},
    {"", "", 0, {0, 0, 0, 0}},
    {"Ham Radio and Packet", "C:\\FILES\\HAM\\", 10, {9, 0, 0, 0}},
    {"Astronomy and Space Science", "C:\\FILES\\SPACE\\", 10, {9, 10, 0, 0}},
    {"Music: MOD and S3M Tracker Files", "D:\\FILES\\MUSIC\\", 10, {11, 0, 0, 0}},
    {"Sound Card Utilities", "D:\\FILES\\SOUND\\", 10, {11, 4, 0, 0}},
    {"Printer Drivers", "C:\\FILES\\PRINT\\", 10, {4, 0, 0, 0}},
    {"Modem Init Strings and Setup Guides", "C:\\FILES\\MODEM\\", 10, {2, 0, 0, 0}},
    {"Electronic Magazines (E-Zines)", "C:\\FILES\\ZINES\\", 10, {12, 0, 0, 0}},
    {"Local Club Newsletters", "C:\\FILES\\CLUB\\", 20, {12, 13, 0, 0}},
    {"Business and Finance Programs", "C:\\FILES\\BIZ\\", 10, {14, 0, 0, 0}},
    {"Education: Mathematics", "C:\\FILES\\EDU\\MATH\\", 10, {15, 0, 0, 0}},
    {"Education: Languages", "C:\\FILES\\EDU\\LANG\\", 10, {15, 0, 0, 0}},
    {"Recipes and Home Life", "C:\\FILES\\HOME\\", 10, {16, 0, 0, 0}},
    {"Hard Disk Utilities", "C:\\FILES\\DISK\\", 10, {4, 0, 0, 0}},
    {"Memory Managers", "C:\\FILES\\MEMORY\\", 10, {4, 0, 0, 0}},
    {"Screen Savers", "C:\\FILES\\SAVERS\\", 10, {4, 17, 0, 0}},
    {"OS/2 Programs", "C:\\FILES\\OS2\\", 10, {18, 0, 0, 0}},
    {"Unix Tools and Sources", "C:\\FILES\\UNIX\\", 10, {18, 6, 0, 0}},
    {"ANSI and RIP Art", "C:\\FILES\\ART\\", 10, {19, 0, 0, 0}},
    {"Shareware Registration Desk", "C:\\FILES\\REG\\", 10, {20, 0, 0, 0}},
    {FullWidthName, "F:\\", 10, {128, 200, 255, 1}},
    {"", "C:\\FILES\\FREE2\\", 10, {0, 0, 0, 0}},
    {"new files this week", "c:\\files\\new\\", 10, {1, 21, 0, 0}},
    {"Sysop Only - Incoming Mail Packets", "C:\\MAIL\\INBOUND\\", 32000, {255, 0, 0, 0}},
};
constexpr size_t DemoFileAreas = std::size(FileAreaTable);
// The help text states this number as well, so a change to the table has to be carried over there.
static_assert(DemoFileAreas == 40);

// Also supplies the first word of generated message area names. A word is chosen by a draw modulo
// the list's length, so adding one changes the generated names but not the number of draws.
constexpr std::string_view Words1[] = {"Archive", "Utility", "Games",   "Sound",   "Graphics", "Network",
                                       "Source",  "Text",    "Science", "Library", "Business", "Misc"};
constexpr std::string_view Words2[] = {"Programs", "Files", "Collection", "Uploads", "Tools",
                                       "Disks",    "Sets",  "Corner",     "Shelf",   "Vault"};

// Builds one record in three steps: choose the values, lay down leftovers, then store the values
// over them. Even a record from the table draws from rng, for its flags and limits, so records
// must be made in index order from 0 to come out the same.
FileAreaRecord MakeFileArea(size_t index, Lcg& rng) {
  FileAreaRecord r;
  uint8_t* p = r.data();
  namespace f = records::file;
  std::string name, location;
  uint16_t level = 10;
  uint8_t groups[4] = {0, 0, 0, 0};
  if (index < DemoFileAreas) {
    const FileAreaSeed& s = FileAreaTable[index];
    name = s.name;
    location = s.location;
    level = s.level;
    std::memcpy(groups, s.groups, 4);
  } else if (index % 25 == 24) {
    // Applies to indexes 49, 74, 99 and so on. The name stays empty, the level stays 10 and the
    // groups stay 0.
    location = "C:\\FILES\\FREE\\";  // a free slot now and then
  } else {
    // Index 40 gets a name ending in 41, and the number keeps generated names distinct. The
    // longest possible one has 27 characters, so generated names never reach the full-width case
    // below.
    name = std::string(Words1[rng.Below(std::size(Words1))]) + " " +
           std::string(Words2[rng.Below(std::size(Words2))]) + " " + std::to_string(index + 1);
    // About one name in eight becomes lower case. The cast to unsigned char is needed because
    // tolower is undefined for negative values other than EOF.
    if (rng.Below(8) == 0)
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    location = "C:\\FILES\\A" + std::to_string(index + 1) + "\\";
    level = static_cast<uint16_t>(10 * (1 + rng.Below(10)));
    for (int g = 0; g < 4; ++g)
      if (g == 0 || rng.Below(3) == 0) groups[g] = static_cast<uint8_t>(rng.Below(256));
  }

  // Every third record carries leftovers after its text terminators and in
  // the reserved bytes, as if its values had once been longer.
  if (index % 3 == 1) {
    // This has to come before the setters, since the pattern covers whole fields and would wipe
    // out values already stored. Index 16 shows the extreme case: its name and location are both
    // empty, so leftovers are the only text there.
    FillPattern(p, f::name, static_cast<uint8_t>(index));
    FillPattern(p, f::listFile, static_cast<uint8_t>(index + 7));
    FillPattern(p, f::fileLocation, static_cast<uint8_t>(index + 13));
    for (int i = 0; i < f::reserved.size; ++i) p[f::reserved.offset + i] = static_cast<uint8_t>(0xA0 + i);
  }

  if (name.size() == f::name.size)
    std::memcpy(p + f::name.offset, name.data(), name.size());  // no room for a zero byte
  else
    r.setName(name);
  r.setFileLocation(location);
  // Without a location there is no list file either, rather than a bare file name.
  r.setListFile(location.empty() ? "" : location + "FILES.BBS");
  r.setLevel(level);
  // Multiples of four get no flags and take no draw. The others get a value below 2^24, so bits 24
  // and up stay clear.
  r.setFlags(index % 4 == 0 ? 0 : rng.Next());
  r.setCdromFlags(location.starts_with("F:") ? 1 : 0);
  // Either 0 or a multiple of 5 from 5 to 100. The size limit below is 0 for the same records,
  // otherwise 512 to 4096 in steps of 512, which fits a signed 16-bit value.
  r.setMaxFiles(static_cast<int16_t>(index % 5 == 0 ? 0 : 5 * (1 + rng.Below(20))));
  r.setMaxKb(static_cast<int16_t>(index % 5 == 0 ? 0 : 512 * (1 + rng.Below(8))));
  // This switch and the two like it go by different divisors, so they occur alone and together:
  // index 3 sets only this one, while index 14 sets the free-area and all-groups switches.
  r.setNotInTopFiles(index % 7 == 3 ? 1 : 0);
  r.setFreeArea(index % 9 == 5 ? 1 : 0);
  // Group numbers passed to the record count from 1, the array from 0.
  for (int g = 0; g < 4; ++g) r.setGroup(g + 1, groups[g]);
  r.setAllGroups(index % 6 == 2 ? 1 : 0);
  return r;
}

// Records are appended in index order from one generator, so a smaller count gives an exact prefix
// of a larger one. A count of 0 gives an empty file. The whole image is held in memory, about 266
// MB at the largest count accepted.
std::vector<uint8_t> FileAreas(size_t count) {
  Lcg rng(0x5EED0001u);
  std::vector<uint8_t> out;
  out.reserve(count * records::FileAreaRecordSize);
  for (size_t i = 0; i < count; ++i) {
    FileAreaRecord r = MakeFileArea(i, rng);
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  return out;
}

// ---------------------------------------------------------------------------
// Message areas (MESSAGES.PB, 500-byte records)

const records::MsgAreaLayout& Msg = records::MessagesLayout;
constexpr size_t MsgAreaRecordSize = 500;

// Exactly 81 characters: fills the name field with no zero byte.
constexpr std::string_view FullWidthMsgName =
    "Long Winded Discussions: Threads That Went On For Years And Never Reached Any End";
// One character longer than the file area name, as the name field here is 81 bytes. MsgArea
// compares against that size to pick the copy without a terminator.
static_assert(FullWidthMsgName.size() == 81);

// The position is the record index, as in the file area table. The free slots at 2 and 54 are even
// and carry leftovers, while the one at 25 is odd and does not.
constexpr std::string_view MsgAreaNames[] = {
    "Sysop Announcements",
    "Local Chatter",
    "",
    "Netmail",
    "Network Sysops Only",
    "Network General Chat",
    "Programming in Pascal",
    "Programming in C and C++",
    "Assembly Language Corner",
    "dos help desk",
    "Windows Help Desk",
    "Modems, Lines and Protocols: Everything About Getting Connected",
    "Hardware Swap Shop",
    "For Sale and Wanted",
    "Door Game Talk",
    "Text Adventures",
    "Ham Radio",
    "Astronomy",
    "Science Fiction Books",
    "Film and Television",
    "Music Trackers",
    "Cooking",
    "Gardening",
    "Pets and Animals",
    "Travel Stories",
    "",
    "Politics (Moderated)",
    "Debate Club",
    "Humour",
    "Poetry Corner",
    "Writers Workshop",
    "Genealogy",
    "Teen Lounge",
    "Seniors Lounge",
    "Sports Talk",
    "Chess by Mail",
    "Fishing and Boating",
    "Cars and Motorbikes",
    "Home Improvement",
    "Health and Fitness",
    "Job Board",
    "Local Events",
    "Lost and Found",
    "New Users: Ask Anything Here, No Question Is Too Small",
    "Feedback to the Sysop",
    "Bug Reports for Door Games",
    "Unix and Linux Talk",
    "OS/2 Users",
    "Graphics and Art",
    "ANSI Artists",
    "Electronics Bench",
    "Retro Computing",
    "Math Puzzles",
    "Language Exchange",
    "",
    "Philosophy Cafe",
    "Private Mail Test Area",
    "echo test area",
    FullWidthMsgName,
    "Sysop Private Log",
};
constexpr size_t DemoMsgAreas = std::size(MsgAreaNames);
static_assert(DemoMsgAreas == 60);

constexpr std::string_view SysopNames[] = {"", "Sysop", "Area Moderator", "The Harbourmaster",
                                           "Echo Keeper", "Co-Sysop Night Shift"};
constexpr std::string_view Origins[] = {
    "Harbour Light Data Line * Invented City * 24 Hours",
    "The Quiet Lighthouse * Node 1 of 2",
    "",
    "Harbour Light Data Line - Network Gateway",
};
constexpr std::string_view MsgDirs[] = {"C:\\MSGS\\", "D:\\SQUISH\\", "C:\\MSGS\\DOTMSG\\", "E:\\JAM\\"};

std::vector<uint8_t> MsgArea(size_t index, Lcg& rng) {
  // These three fields are found by name in the layout's table, the others used here being members
  // of Msg. Being static, the references are bound on the first call only.
  static const Field &ReplyBoard = Msg.table.Find("replyBoard"), &EchoTag = Msg.table.Find("echoTag"),
                     &QwkName = Msg.table.Find("qwkName");
  std::vector<uint8_t> rec(MsgAreaRecordSize, 0);
  uint8_t* p = rec.data();
  std::string name;
  // Past the table, indexes 79, 99, 119 and so on keep an empty name as free slots, and they take
  // no draw for it.
  if (index < DemoMsgAreas)
    name = MsgAreaNames[index];
  else if (index % 20 != 19)
    name = std::string(Words1[rng.Below(std::size(Words1))]) + " Talk " + std::to_string(index + 1);

  // Host data in the ranges the program does not interpret, and leftovers
  // after text terminators, in every other record.
  if (index % 2 == 0) {
    // Table entries without a name mark the ranges that are not interpreted. Adding the offset to
    // the seed lets ranges within one record start at different letters. As with file areas, all
    // filling must precede the setters.
    for (const Field& s : Msg.table.fields)
      if (s.name.empty()) FillPattern(p, s, static_cast<uint8_t>(index + s.offset));
    FillPattern(p, Msg.name, static_cast<uint8_t>(index));
    FillPattern(p, Msg.path, static_cast<uint8_t>(index + 3));
    FillPattern(p, Msg.originLine, static_cast<uint8_t>(index + 5));
    FillPattern(p, Msg.sysopName, static_cast<uint8_t>(index + 11));
    FillPattern(p, EchoTag, static_cast<uint8_t>(index + 17));
    FillPattern(p, QwkName, static_cast<uint8_t>(index + 19));
  }

  // Mostly the area's own number, but a few stale ones as left by a host
  // that renumbered without this program.
  records::SetU16(p, Msg.areaNumber, static_cast<uint16_t>(index % 11 == 10 ? 0 : index + 1));
  if (name.size() == Msg.name.size)
    std::memcpy(p + Msg.name.offset, name.data(), name.size());
  else
    records::SetText(p, Msg.name, name);
  uint8_t base = static_cast<uint8_t>(index % 4);
  records::SetU8(p, Msg.msgType, static_cast<uint8_t>(rng.Below(4)));
  // The first three areas are fixed at kind 0 without a draw; the rest get 0 to 3. The kind later
  // decides whether the area gets a reply board and an echo tag.
  records::SetU8(p, Msg.msgKind, static_cast<uint8_t>(index < 3 ? 0 : rng.Below(4)));
  records::SetU8(p, Msg.msgBase, base);
  // Base 0 has no path. Index 5 has base 1 and gets D:\SQUISH\AREA6\.
  records::SetText(p, Msg.path, base == 0 ? std::string() : std::string(MsgDirs[base]) + "AREA" + std::to_string(index + 1) + "\\");
  records::SetU8(p, Msg.nameOption, static_cast<uint8_t>(rng.Below(4)));
  records::SetU16(p, Msg.readLevel, static_cast<uint16_t>(10 * rng.Below(6)));
  records::SetU32(p, Msg.readFlags, index % 3 == 0 ? 0 : rng.Next());
  // Gives 10 to 60, drawn separately from the read level of 0 to 50, so an area may be easier to
  // write to than to read.
  records::SetU16(p, Msg.writeLevel, static_cast<uint16_t>(10 + 10 * rng.Below(6)));
  records::SetU32(p, Msg.writeFlags, index % 4 == 0 ? 0 : rng.Next());
  records::SetU16(p, Msg.sysopLevel, index % 10 == 0 ? 32000 : 250);
  records::SetU32(p, Msg.sysopFlags, rng.Next());
  records::SetText(p, Msg.originLine, Origins[index % std::size(Origins)]);
  // Runs from 0 to 4, as many values as Akas has rows; the two should change together.
  records::SetU16(p, Msg.akaIndex, static_cast<uint16_t>(index % 5));
  records::SetI16(p, Msg.killRcvdDays, static_cast<int16_t>(index % 3 == 0 ? 0 : 7 * (1 + rng.Below(8))));
  records::SetI16(p, Msg.killUnreadDays, static_cast<int16_t>(index % 3 == 0 ? 0 : 30 * (1 + rng.Below(6))));
  // The other branch is unsigned, so -1 first becomes 4294967295, and the cast to 16 bits turns it
  // back into -1. Otherwise the limit is 100 to 5000 in steps of 100.
  records::SetI16(p, Msg.maxMsgs, static_cast<int16_t>(index % 7 == 0 ? -1 : 100 * (1 + rng.Below(50))));
  records::SetText(p, Msg.sysopName, SysopNames[index % std::size(SysopNames)]);
  // A net area takes its replies itself and an echo area has its tag (the
  // name in capitals, dots for blanks); every named area has a QWK name.
  const uint8_t kind = records::GetU8(p, Msg.msgKind);
  // Kind 0 and free slots get 0; other areas get their own number, counted from 1. It is computed
  // from the index, not copied from the area number field, which may hold a stale 0.
  records::SetI16(p, ReplyBoard, static_cast<int16_t>(kind != 0 && !name.empty() ? index + 1 : 0));
  std::string tag;
  for (char c : name) tag += c == ' ' ? '.' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Only kinds 2 and 3 store the tag, so "dos help desk" would become DOS.HELP.DESK there. Other
  // kinds store an empty text, which still has to be written because even records hold leftovers
  // in this field.
  records::SetText(p, EchoTag, kind >= 2 ? tag : std::string());
  // Cuts to 12 characters: "Sysop Announcements" becomes "Sysop Announ". An empty name is fine,
  // since substr accepts a start equal to the length.
  records::SetText(p, QwkName, name.substr(0, 12));
  for (int g = 0; g < 4; ++g)
    if (g == 0 || rng.Below(3) == 0)
      records::SetByteAt(p, Msg.groups, g, static_cast<uint8_t>(index % 13 == 12 ? 100 + rng.Below(156) : rng.Below(40)));
    else
      records::SetByteAt(p, Msg.groups, g, 0);
  records::SetU8(p, Msg.allGroups, index % 5 == 4 ? 1 : 0);
  return rec;
}

std::vector<uint8_t> MsgAreas(size_t count) {
  Lcg rng(0x5EED0002u);
  std::vector<uint8_t> out;
  out.reserve(count * MsgAreaRecordSize);
  for (size_t i = 0; i < count; ++i) {
    std::vector<uint8_t> r = MsgArea(i, rng);
    out.insert(out.end(), r.begin(), r.end());
  }
  return out;
}

// ---------------------------------------------------------------------------
// Network addresses (AKA.PRO): zone, net, node, point, signed 16-bit each.

struct Aka {
  int16_t zone, net, node, point;
};
constexpr Aka Akas[] = {{1, 101, 200, 0}, {1, 101, 0, 0}, {21, 4, 17, 0}, {99, 300, 1, 5}, {1, 101, 200, 12}};

std::vector<uint8_t> AkaFile() {
  std::vector<uint8_t> out;
  for (const Aka& a : Akas)
    for (int16_t v : {a.zone, a.net, a.node, a.point}) {
      out.push_back(static_cast<uint8_t>(v));
      // The low byte goes first, whatever the byte order of the machine: net 300 is 0x012C and is
      // written as 2C 01. The cast to unsigned makes the shift work on the plain 16-bit pattern
      // for negative values too.
      out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
  return out;
}

std::optional<size_t> ParseCount(const char* text) {
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 10);
  // The first test refuses an empty text, the second anything left after the digits, such as
  // "12x". A number too large for the type comes back as the type's maximum and fails the range
  // test.
  if (!*text || *end || v > 1000000) return std::nullopt;
  return static_cast<size_t>(v);
}

// Returns 0 on success or help, 1 when the directory or a file cannot be written, and 2 for wrong
// arguments. Arguments are checked before anything is created, so a usage error leaves the disk
// untouched.
int Run(int argc, char** argv) {
  std::optional<size_t> fileAreas, msgAreas;
  const char* dir = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "-h" || a == "--help") {
      // Passing data() as a C string works because the view covers a whole string literal, which
      // ends in a zero byte.
      std::fputs(Usage.data(), stdout);
      return 0;
    }
    if (a == "--file-areas" || a == "--msg-areas") {
      std::optional<size_t> n = i + 1 < argc ? ParseCount(argv[i + 1]) : std::nullopt;
      if (!n) {
        std::fprintf(stderr, "zantor-demo: %s needs a count (0 to 1000000)\n", argv[i]);
        return 2;
      }
      (a == "--file-areas" ? fileAreas : msgAreas) = n;
      // Steps over the count just read, which would otherwise be taken for the directory.
      ++i;
    } else if (a.starts_with("-") || dir) {
      std::fputs(Usage.data(), stderr);
      return 2;
    } else {
      dir = argv[i];
    }
  }
  if (!dir) {
    std::fputs(Usage.data(), stderr);
    return 2;
  }

  std::error_code ec;
  // Creates missing parents too, and a directory that already exists is not an error.
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "zantor-demo: cannot create %s: %s\n", dir, ec.message().c_str());
    return 1;
  }
  fs::path base(dir);
  // Tests whether the options were given, not their values: a count of 0 still selects its file
  // and writes it empty.
  bool full = !fileAreas && !msgAreas;
  bool ok = true;
  // The write stands to the left of && ok so that it runs even after an earlier failure. One file
  // that cannot be written does not keep the others from being tried, yet the exit code still
  // reports it.
  if (full || fileAreas) ok = WriteBytes(base / "FILECFG.PRO", FileAreas(fileAreas.value_or(DemoFileAreas))) && ok;
  if (full || msgAreas) ok = WriteBytes(base / "MESSAGES.PB", MsgAreas(msgAreas.value_or(DemoMsgAreas))) && ok;
  if (full) ok = WriteBytes(base / "AKA.PRO", AkaFile()) && ok;
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace zantor::tools

int main(int argc, char** argv) { return zantor::tools::Run(argc, argv); }
