// New areas from a network's list against small area files: each new
// record is its template with the rules' fields and no other byte changed,
// the areas the file holds are marked, and a list imported once more adds
// nothing.
#include "newareas/new_areas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/fixtures.h"
#include "records/file_area.h"
#include "records/msg_area.h"
#include "support/msg_records.h"

namespace zantor::newareas {
namespace {

using records::MsgAreaLayout;
const MsgAreaLayout& M = records::MessagesLayout;
namespace file = records::file;

std::vector<uint8_t> BytesOf(const std::string& s) { return {s.begin(), s.end()}; }

struct MsgSeed {
  std::string name, path, tag, qwk;
  uint8_t kind, base;
  int16_t replyBoard = 0;
};

// A message area with the host's leftover bytes around its fields.
std::string MsgArea(const MsgSeed& s) {
  std::string rec = testing::Area(M, s.name);
  auto* r = reinterpret_cast<uint8_t*>(rec.data());
  records::SetText(r, M.path, s.path);
  records::SetText(r, M.table.Find("echoTag"), s.tag);
  records::SetText(r, M.table.Find("qwkName"), s.qwk);
  records::SetU8(r, M.msgKind, s.kind);
  records::SetU8(r, M.msgBase, s.base);
  records::SetU16(r, M.akaIndex, 0);
  records::SetI16(r, M.table.Find("replyBoard"), s.replyBoard);
  return rec;
}

// A local area whose path and QWK name two tags of the list would take,
// an echo area held in other letters, and a private echo area that replies
// in itself.
const std::string Messages = MsgArea({"Local Chat", "D:\\MSG\\FSXGEN", "", "fsx_tst", 0, 1}) +
                             MsgArea({"Bots", "D:\\MSG\\FSXBOT\\", "fsx_bot", "FSX_BOT", 2, 1}) +
                             MsgArea({"Ham Radio", "D:\\MSG\\HAM\\", "FSX_HAM", "FSX_HAM", 3, 3, 3});

std::string Template(const std::string& file, size_t number, size_t size) {
  return file.substr((number - 1) * size, size);
}

const formats::ListRead& Read(const char* text) {
  static std::vector<std::unique_ptr<formats::ListRead>> kept;
  kept.push_back(std::make_unique<formats::ListRead>(formats::ReadAreaList(text)));
  return *kept.back();
}

NewAreas Make(const areas::AreaFileType& type, const std::string& file, const formats::ListRead& list,
              const std::string& templ, Request rq = {}) {
  AreasInUse inUse(type);
  const std::vector<uint8_t> bytes = BytesOf(file);
  inUse.AddRecords(bytes);
  rq.list = &list;
  const std::vector<uint8_t> t = BytesOf(templ);
  rq.templ = t;
  return MakeNewAreas(rq, inUse);
}

std::string RecordOf(const NewAreas& n, const ListedArea& a) {
  return {n.records.begin() + static_cast<std::ptrdiff_t>(a.made * n.recordSize),
          n.records.begin() + static_cast<std::ptrdiff_t>((a.made + 1) * n.recordSize)};
}

// "FSX_GEN new D:\MSG\FSXGEN1", "FSX_BOT have 2": what the list shows.
std::vector<std::string> Marks(const NewAreas& n) {
  std::vector<std::string> out;
  for (const ListedArea& a : n.areas)
    out.push_back(a.tag + (a.mark == Mark::Have ? " have " + std::to_string(a.holder + 1)
                                                : a.made == NoRecord ? " new" : " new " + a.path));
  return out;
}

std::string Findings(const NewAreas& n) {
  std::string out;
  for (const formats::Finding& f : n.findings) out += f.message + "\n";
  return out;
}

// The fixture's echo list against the three areas, copies of the local
// one: every record is the template with its name, path, tag, QWK name and
// kind EchoMail, and nothing else.
TEST(NewAreas, EchoAreasAreCopiesOfTheTemplate) {
  const std::string templ = Template(Messages, 1, M.size);
  const NewAreas n = Make(areas::Messages(), Messages, Read(formats::fixtures::EchoList), templ);
  EXPECT_EQ(n.refusal, "");
  EXPECT_EQ(Findings(n), "");
  const std::vector<std::string> marks = {
      "FSX_TST new D:\\MSG\\FSXTST",   "FSX_GEN new D:\\MSG\\FSXGEN1", "FSX_MYS new D:\\MSG\\FSXMYS",
      "FSX_MAG new D:\\MSG\\FSXMAG",   "FSX_BBS new D:\\MSG\\FSXBBS",  "FSX_ENG new D:\\MSG\\FSXENG",
      "FSX_HAM have 3",                "FSX_CRY new D:\\MSG\\FSXCRY",  "FSX_NET new D:\\MSG\\FSXNET",
      "FSX_ADS new D:\\MSG\\FSXADS",   "FSX_STA new D:\\MSG\\FSXSTA",  "FSX_FIL new D:\\MSG\\FSXFIL",
      "FSX_BOT have 2",                "FSX_DAT new D:\\MSG\\FSXDAT",  "FSX_RETRO new D:\\MSG\\FSXRETRO",
      "FSX_MUSIC new D:\\MSG\\FSXMUSIC"};
  EXPECT_EQ(Marks(n), marks);
  ASSERT_EQ(n.made(), 14u);
  struct Case {
    size_t at;  // in the list's areas
    std::string name, path, qwk;
  };
  for (const Case& c : {
           // FSX_TST's QWK name is the local area's, in other letters.
           Case{0, "fsxNet Test Arena", "D:\\MSG\\FSXTST", ""},
           Case{1, "General Chat + More..", "D:\\MSG\\FSXGEN1", "FSX_GEN"},
           Case{5, "ENiGMA 1/2 BBS Support/Dev", "D:\\MSG\\FSXENG", "FSX_ENG"},
           Case{11, "File Announcements", "D:\\MSG\\FSXFIL", "FSX_FIL"},
       }) {
    const ListedArea& a = n.areas[c.at];
    SCOPED_TRACE(a.tag);
    EXPECT_EQ(a.name, c.name);
    std::string expected = templ;
    auto* r = reinterpret_cast<uint8_t*>(expected.data());
    records::SetText(r, M.name, c.name);
    records::SetText(r, M.path, c.path);
    records::SetText(r, M.table.Find("echoTag"), a.tag);
    records::SetText(r, M.table.Find("qwkName"), c.qwk);
    records::SetU8(r, M.msgKind, 2);
    EXPECT_EQ(RecordOf(n, a), expected);
  }
}

// What a tosser's list says of an area is taken: its message base and,
// where AKA.PRO has it, its address; a private echo template stays
// private, its replies in itself give each copy its own, and each is
// numbered from the first new record. A Hudson board keeps no path.
TEST(NewAreas, TheListsBaseAndAddressAreTaken) {
  const std::string aka = testing::Aka(2, 250, 10, 0) + testing::Aka(21, 1, 999, 0);
  const records::AkaAddresses akas{std::span(reinterpret_cast<const uint8_t*>(aka.data()), aka.size())};
  const formats::ListRead& list = Read(
      "Rainy Day BBS * Wellington (21:1/999)\r\n"
      "$D:\\MSG\\FSXGEN  FSX_GEN 21:1/100\r\n"
      "!D:\\JAM\\FSXBBS  FSX_BBS 21:1/100\r\n"
      "D:\\MSG\\FSXNET\\  FSX_NET\r\n"
      "12              FSX_HUD 21:1/100\r\n");
  const std::string tosser =
      "EchoArea FSX_GEN /srv/msg/fsx_gen -b Squish -a 2:250/10 21:1/100\n"
      "EchoArea FSX_NEW /srv/msg/fsx_new -b Jam -a 3:3/3\n";
  struct Case {
    const formats::ListRead& list;
    std::vector<std::string> areas;  // tag, path, base, kind, akaIndex, areaNumber, replyBoard
  };
  const Case cases[] = {
      {list,
       {"FSX_GEN D:\\MSG\\FSXGEN1\\ 1 3 1 4 4", "FSX_BBS D:\\MSG\\FSXBBS\\ 3 3 1 5 5",
        "FSX_NET D:\\MSG\\FSXNET\\ 2 3 1 6 6", "FSX_HUD  0 3 1 7 7"}},
      // An address AKA.PRO lacks leaves the template's.
      {Read(tosser.c_str()), {"FSX_GEN D:\\MSG\\FSXGEN1\\ 1 3 0 4 4", "FSX_NEW D:\\MSG\\FSXNEW\\ 3 3 0 5 5"}},
  };
  for (const Case& c : cases) {
    Request rq{.templateNumber = 3, .firstNumber = 4, .akas = &akas};
    const NewAreas n = Make(areas::Messages(), Messages, c.list, Template(Messages, 3, M.size), rq);
    EXPECT_EQ(n.refusal, "");
    std::vector<std::string> made;
    for (const ListedArea& a : n.areas) {
      const std::string rec = RecordOf(n, a);
      const auto* r = reinterpret_cast<const uint8_t*>(rec.data());
      made.push_back(a.tag + " " + a.path + " " + std::to_string(records::GetU8(r, M.msgBase)) + " " +
                     std::to_string(records::GetU8(r, M.msgKind)) + " " + std::to_string(records::GetU16(r, M.akaIndex)) +
                     " " + std::to_string(records::GetU16(r, M.areaNumber)) + " " +
                     std::to_string(records::GetI16(r, M.table.Find("replyBoard"))));
      EXPECT_EQ(records::GetText(r, M.table.Find("echoTag")), a.tag);
    }
    EXPECT_EQ(made, c.areas);
  }
}

// Names cut to the field, the tag for an empty description; a tag longer
// than the field and a path longer than its field are refused and named
// among the list's own findings, in line order.
TEST(NewAreas, WhatDoesNotFitIsRefusedAndNamed) {
  const std::string longTag(61, 'T');
  std::string longName = std::string(79, 'n') + " and more";  // the 80th character a blank
  const std::string text = "FSX_GEN General\n" + longTag + " Too long\n" + "FSX_GEN Again\n" + "FSX_EMPTY\n" +
                           "FSX_LONG " + longName + "\n" + "X Short name\n";
  const formats::ListRead& list = Read(text.c_str());
  std::string longPath = Template(Messages, 1, M.size);
  records::SetText(reinterpret_cast<uint8_t*>(longPath.data()), M.path, "D:\\" + std::string(75, 'P') + "\\A");
  struct Case {
    std::string templ;
    std::vector<std::string> marks, names;
    std::string findings;
  };
  const std::string tagFinding = "line 2: the tag " + longTag + " is longer than 60 characters: refused\n",
                    twice = "line 3: FSX_GEN is named again (first on line 1): taken once\n";
  const Case cases[] = {
      {Template(Messages, 1, M.size),
       {"FSX_GEN new D:\\MSG\\FSXGEN1", "FSX_EMPTY new D:\\MSG\\FSXEMPTY", "FSX_LONG new D:\\MSG\\FSXLONG",
        "X new D:\\MSG\\X"},
       {"General", "FSX_EMPTY", std::string(79, 'n'), "Short name"},
       tagFinding + twice},
      // A longer last part than the template's passes the field's end.
      {longPath,
       {"X new D:\\" + std::string(75, 'P') + "\\X"},
       {"Short name"},
       "line 1: the path D:\\" + std::string(75, 'P') + "\\FSXGEN1 made for FSX_GEN is longer than 80 characters: refused\n" +
           tagFinding + twice +
           "line 4: the path D:\\" + std::string(75, 'P') + "\\FSXEMPTY made for FSX_EMPTY is longer than 80 characters: refused\n" +
           "line 5: the path D:\\" + std::string(75, 'P') + "\\FSXLONG made for FSX_LONG is longer than 80 characters: refused\n"},
  };
  for (const Case& c : cases) {
    const NewAreas n = Make(areas::Messages(), Messages, list, c.templ);
    EXPECT_EQ(Marks(n), c.marks);
    std::vector<std::string> names;
    for (const ListedArea& a : n.areas) names.push_back(a.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(Findings(n), c.findings);
  }
}

struct FileSeed {
  std::string name, location, listFile;
};

std::string FileArea(const FileSeed& s) {
  records::FileAreaRecord r;
  for (size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<uint8_t>(0xA1 + i % 53);
  r.setName(s.name);
  r.setFileLocation(s.location);
  r.setListFile(s.listFile);
  return {r.bytes.begin(), r.bytes.end()};
}

// A file area in the directory of FSX_NODE's DOS name, one in the
// directory of FSX_INFO's tag in other letters, one whose listing file's
// directory takes FSX_DOOR's name, and one in a numbered directory of
// FSX_MYST's name that is not its area (its name is another).
const std::string Files = FileArea({"Nodelists", "C:\\FILES\\FSXNODE\\", "C:\\FILES\\FSXNODE\\FILES.BBS"}) +
                          FileArea({"Infopacks", "C:\\FILES\\fsx_info\\", ""}) +
                          FileArea({"Uploads", "D:\\UP\\", "D:\\LISTS\\FSXDOOR\\UP.BBS"}) +
                          FileArea({"Mystic uploads", "E:\\FSXMYST1\\", ""});

// File echoes become file areas: the file location's last directory and
// the listing file's replaced (an empty listing file stays empty); only
// the picked areas are made, and the names of the others stay free.
TEST(NewAreas, FileEchoesBecomeFileAreas) {
  const formats::ListRead& list = Read(formats::fixtures::FileEchoList);
  struct Case {
    size_t templ;
    std::vector<bool> picked;  // empty: all
    std::vector<std::string> marks;
    std::string listFile;  // of FSX_ARTS
  };
  const Case cases[] = {
      {3, {},
       {"FSX_NODE have 1", "FSX_INFO have 2", "FSX_MYST new D:\\FSXMYST\\", "FSX_DOOR new D:\\FSXDOOR1\\",
        "FSX_ARTS new D:\\FSXARTS\\"},
       "D:\\LISTS\\FSXARTS\\UP.BBS"},
      {2, {false, true, false, false, true},
       {"FSX_NODE have 1", "FSX_INFO have 2", "FSX_MYST new", "FSX_DOOR new", "FSX_ARTS new C:\\FILES\\FSXARTS\\"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templ);
    Request rq;
    if (!c.picked.empty()) rq.picked = &c.picked;
    const std::string templ = Template(Files, c.templ, records::FileAreaRecordSize);
    const NewAreas n = Make(areas::FileAreas(), Files, list, templ, rq);
    EXPECT_EQ(n.refusal, "");
    EXPECT_EQ(Marks(n), c.marks);
    const ListedArea& arts = n.areas.back();
    std::string expected = templ;
    auto* r = reinterpret_cast<uint8_t*>(expected.data());
    records::SetText(r, file::name, "ANSI Art - Groups, Individuals etc.");
    records::SetText(r, file::fileLocation, arts.path);
    records::SetText(r, file::listFile, c.listFile);
    EXPECT_EQ(RecordOf(n, arts), expected);
  }
}

// The areas made, added to the file, hold every area of the list: the same
// list again makes nothing, tags that share a DOS name included.
TEST(NewAreas, TheSameListAgainAddsNothing) {
  struct Case {
    const areas::AreaFileType& type;
    std::string file;
    const char* list;
  };
  const Case cases[] = {
      {areas::Messages(), Messages, formats::fixtures::EchoList},
      {areas::Messages(), Messages, "FSX_GENERAL_A One\nFSX_GENERAL_B Two\n"},
      {areas::FileAreas(), Files, formats::fixtures::FileEchoList},
      {areas::FileAreas(), Files, "Area FSX_GENERAL_A 0 ! One\nArea FSX_GENERAL_B 0 ! Two\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const formats::ListRead& list = Read(c.list);
    const std::string templ = Template(c.file, 1, c.type.recordSize);
    const NewAreas first = Make(c.type, c.file, list, templ);
    EXPECT_GT(first.made(), 0u);
    const NewAreas again = Make(c.type, c.file + std::string(first.records.begin(), first.records.end()), list, templ);
    EXPECT_EQ(again.made(), 0u);
    for (const ListedArea& a : again.areas) EXPECT_EQ(a.mark, Mark::Have) << a.tag;
  }
}

// A list of the other kind of areas, and a file with no echo tags, make
// nothing and say why; a tosser configuration gives each file its kind.
TEST(NewAreas, AListOfTheOtherKindIsRefused) {
  struct Case {
    const areas::AreaFileType& type;
    const char* list;
    std::string refusal;
    std::vector<std::string> tags;
  };
  const Case cases[] = {
      {areas::Messages(), formats::fixtures::FileEchoList,
       "a file echo list holds file areas, not the message areas of MESSAGES.PB", {}},
      {areas::FileAreas(), formats::fixtures::EchoList,
       "an echo list holds message areas, not the file areas of FILECFG.PRO", {}},
      {areas::MsgAreas(), formats::fixtures::EchoList,
       "MSGAREAS.PB has no place for an echo tag: a network's areas go into MESSAGES.PB", {}},
      {areas::Messages(), formats::fixtures::TosserConfig, "", {"FSX_GEN", "FSX_BBS", "FSX_NET"}},
      {areas::FileAreas(), formats::fixtures::TosserConfig, "", {"FSX_NODE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    const NewAreas n = Make(c.type, "", Read(c.list), std::string(c.type.recordSize, '\0'));
    EXPECT_EQ(n.refusal, c.refusal);
    std::vector<std::string> tags;
    for (const ListedArea& a : n.areas) tags.push_back(a.tag);
    EXPECT_EQ(tags, c.tags);
    EXPECT_EQ(n.made(), c.refusal.empty() ? c.tags.size() : 0u);
  }
}

// Where the file has no area to copy: the blank template's settings, its
// paths' last parts the new area's name.
TEST(NewAreas, TheBlankTemplate) {
  const std::vector<uint8_t> msg = BlankTemplate(areas::Messages());
  const NewAreas m = Make(areas::Messages(), "", Read("FSX_GEN General\n"), std::string(msg.begin(), msg.end()));
  ASSERT_EQ(m.made(), 1u);
  const auto* r = m.records.data();
  EXPECT_EQ(records::GetText(r, M.path), "C:\\MSGS\\FSXGEN");
  EXPECT_EQ(records::GetU8(r, M.msgKind), 2);
  EXPECT_EQ(records::GetU8(r, M.msgType), 2);
  EXPECT_EQ(records::GetU8(r, M.msgBase), 1);
  EXPECT_EQ(records::GetU16(r, M.sysopLevel), 32000);
  const std::vector<uint8_t> files = BlankTemplate(areas::FileAreas());
  const NewAreas f = Make(areas::FileAreas(), "", Read("Area FSX_NODE 0 ! Nodelists\n"), std::string(files.begin(), files.end()));
  ASSERT_EQ(f.made(), 1u);
  EXPECT_EQ(records::GetText(f.records.data(), file::fileLocation), "C:\\FILES\\FSXNODE\\");
  EXPECT_EQ(records::GetText(f.records.data(), file::listFile), "C:\\FILES\\FSXNODE\\FILES.BBS");
}

}  // namespace
}  // namespace zantor::newareas
