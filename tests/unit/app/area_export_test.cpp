// The message areas printed for a tosser (--export), on a small host in a
// temporary directory: every base kind, a tag of odd characters, an area
// without a tag, a free slot, a name beyond ASCII and a drive the map does
// not name.
#include "app/area_export.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formats/area_list.h"
#include "records/msg_area.h"
#include "support/temp_dir.h"

namespace zantor::app {
namespace {

using testing::TempDir;

struct Area {
  std::string name, tag;
  uint8_t kind, base;  // msgKind (0 Local, 2 EchoMail), msgBase (0 Hudson, 1 Squish, 2 *.MSG, 3 JAM)
  std::string path;
  uint16_t aka;
};

const std::vector<Area> Areas = {
    {"Sysop Announcements", "", 0, 0, "", 0},
    {"General Chat + More..", "FSX_GEN", 2, 1, "C:\\MSG\\FSXGEN", 1},
    {"BBS \"Support\" \\ Dev", "FSX_BBS", 2, 3, "C:\\JAM\\FSXBBS", 0},
    {"Netmail Dir", "FSX_NET", 2, 2, "C:\\MSG\\NET\\", 5},  // AKA.PRO has two addresses
    {"Amateur Radio", "FSX_HAM", 2, 0, "", 0},
    {"Odd tag", "FSX ODD", 2, 1, "C:\\MSG\\ODD", 0},
    {"", "GHOST", 2, 1, "C:\\MSG\\GHOST", 0},         // a free slot
    {"Ham f\x81r alle", "FSX_HAMDE", 2, 1, "C:\\MSG\\HAM", 0},  // CP437 0x81 is u-umlaut
    {"Elsewhere", "FSX_FAR", 2, 1, "D:\\MSG\\FAR", 0},
};

std::string MessagesPb() {
  const records::MsgAreaLayout& m = records::MessagesLayout;
  std::string all;
  for (const Area& a : Areas) {
    std::string rec(m.size, '\0');
    auto* r = reinterpret_cast<uint8_t*>(rec.data());
    records::SetU16(r, m.areaNumber, static_cast<uint16_t>(all.size() / m.size + 1));
    records::SetText(r, m.name, a.name);
    records::SetText(r, m.table.Find("echoTag"), a.tag);
    records::SetU8(r, m.msgKind, a.kind);
    records::SetU8(r, m.msgBase, a.base);
    records::SetText(r, m.path, a.path);
    records::SetU16(r, m.akaIndex, a.aka);
    records::SetText(r, m.originLine, all.empty() ? "" : "Rainy Day BBS * Wellington (21:1/999)");
    all += rec;
  }
  return all;
}

// 21:1/999 and 21:1/100.3.
const std::string TwoAkas = std::string("\x15\0\x01\0\xE7\x03\0\0\x15\0\x01\0\x64\0\x03\0", 16);

struct Printed {
  int code;
  std::string out, err;
};

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = (dir_.path() / "c").string();
    std::filesystem::create_directories("c/msg");
    TempDir::Write("c/msg/fsxgen.sqd", "");  // the base FSX_GEN's header, as the tosser named it
    TempDir::Write("MESSAGES.PB", MessagesPb());
    TempDir::Write("AKA.PRO", TwoAkas);
    drives_.map = formats::ParseDriveList("C=" + root_).map;
    drives_.source = formats::DrivesVariable;
  }
  Printed Run(ExportFormat format, const std::vector<std::string>& links = {}) {
    std::ostringstream out, err;
    const int code = ExportAreas(format, links, drives_, out, err);
    return {code, out.str(), err.str()};
  }
  std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    for (auto& e : std::filesystem::recursive_directory_iterator("."))
      if (e.is_regular_file()) files[e.path().string()] = TempDir::Read(e.path().string());
    return files;
  }

  TempDir dir_;
  std::string root_;
  formats::HostDrives drives_;
};

const std::string OddTag =
    "zantor: MESSAGES.PB: record 6: FSX ODD: the tag has characters the format reads differently; left out\n";

// Each format in file order, the areas with a tag only; the odd tag left
// out and named by its record, the rest written, exit 1.
TEST_F(Export, EachFormatPrintsTheAreasWithATag) {
  const auto before = Snapshot();
  const std::vector<std::string> links = {"21:1/5", "21:1/6"};
  const std::string to = " 21:1/5 21:1/6\n";
  struct Case {
    ExportFormat format;
    std::string out, err;
  };
  for (const Case& c : {
           Case{ExportFormat::Na,
                "FSX_GEN   General Chat + More..\n"
                "FSX_BBS   BBS \"Support\" \\ Dev\n"
                "FSX_NET   Netmail Dir\n"
                "FSX_HAM   Amateur Radio\n"
                "FSX_HAMDE Ham f\xC3\xBCr alle\n"
                "FSX_FAR   Elsewhere\n",
                OddTag},
           // Paths through the drive map: a base by its header's name, the
           // parts not there as DOS writes them; as stored off the map.
           Case{ExportFormat::AreasBbs,
                "Rainy Day BBS * Wellington (21:1/999)\n"
                "$" + root_ + "/msg/fsxgen FSX_GEN" + to +
                "!" + root_ + "/JAM/FSXBBS FSX_BBS" + to +
                root_ + "/msg/NET FSX_NET" + to +
                "5 FSX_HAM" + to +
                "$" + root_ + "/msg/HAM FSX_HAMDE" + to +
                "$D:\\MSG\\FAR FSX_FAR" + to,
                OddTag},
           Case{ExportFormat::Fidoconfig,
                "EchoArea FSX_GEN " + root_ + "/msg/fsxgen -b Squish -d \"General Chat + More..\" -a 21:1/100.3" + to +
                "EchoArea FSX_BBS " + root_ + "/JAM/FSXBBS -b Jam -d \"BBS \\\"Support\\\" \\ Dev\" -a 21:1/999" + to +
                "EchoArea FSX_NET " + root_ + "/msg/NET -b Msg -d \"Netmail Dir\"" + to +
                "# FSX_HAM: board 5 of a Hudson message base, which this format cannot name\n"
                "EchoArea FSX_HAMDE " + root_ + "/msg/HAM -b Squish -d \"Ham f\xC3\xBCr alle\" -a 21:1/999" + to +
                "EchoArea FSX_FAR D:\\MSG\\FAR -b Squish -d \"Elsewhere\" -a 21:1/999" + to,
                "zantor: MESSAGES.PB: record 4: akaIndex 5 names no address of AKA.PRO; the line has no -a\n" + OddTag},
       }) {
    SCOPED_TRACE(static_cast<int>(c.format));
    const Printed p = Run(c.format, c.format == ExportFormat::Na ? std::vector<std::string>{} : links);
    EXPECT_EQ(p.out, c.out);
    EXPECT_EQ(p.err, c.err);
    EXPECT_EQ(p.code, 1);
  }
  EXPECT_EQ(Snapshot(), before);
}

// What na prints an echo list reader takes back as the same areas: the
// tags, and the names in the host's code page.
TEST_F(Export, TheNaListReadsBackAsTheSameAreas) {
  const formats::ListRead read = formats::ReadAreaList(Run(ExportFormat::Na).out);
  EXPECT_EQ(read.format, formats::ListFormat::EchoList);
  EXPECT_TRUE(read.findings.empty());
  std::vector<std::array<std::string, 2>> got, want;
  for (const formats::NetworkArea& a : read.areas) got.push_back({a.tag, a.description});
  for (const Area& a : Areas)
    if (!a.name.empty() && !a.tag.empty() && a.tag != "FSX ODD") want.push_back({a.tag, a.name});
  EXPECT_EQ(got, want);
}

// Without a drive map the paths are as stored; the map's problems are
// said, and only where paths are written.
TEST_F(Export, PathsAsStoredWithoutAMap) {
  drives_ = {};
  drives_.problems = {"ZANTOR_DOSBOX_CONF x.conf: No such file or directory; no drive is mapped"};
  drives_.source = formats::DosboxVariable;
  const Printed p = Run(ExportFormat::AreasBbs);
  EXPECT_NE(p.out.find("\n$C:\\MSG\\FSXGEN FSX_GEN\n!C:\\JAM\\FSXBBS FSX_BBS\nC:\\MSG\\NET\\ FSX_NET\n"),
            std::string::npos)
      << p.out;
  EXPECT_EQ(p.err, "zantor: " + drives_.problems[0] + "\n" + OddTag);
  EXPECT_EQ(Run(ExportFormat::Na).err, OddTag);
}

TEST_F(Export, WhatCannotBeExported) {
  struct Case {
    const char* what;
    std::function<void()> plant;
    int code;
    std::string err;
  };
  for (const Case& c : std::vector<Case>{
           {"the older list, which keeps no tags",
            [] {
              std::filesystem::remove("MESSAGES.PB");
              TempDir::Write("MSGAREAS.PB", std::string(records::MsgAreasLayout.size, '\0'));
            },
            2, "zantor: MSGAREAS.PB keeps no echo tags (MESSAGES.PB does): there is nothing to export\n"},
           {"no message list", [] { std::filesystem::remove("MESSAGES.PB"); }, 2,
            "zantor: neither MESSAGES.PB nor MSGAREAS.PB in this directory\n"},
           {"no area with a tag", [] { TempDir::Write("MESSAGES.PB", MessagesPb().substr(0, records::MessagesLayout.size)); },
            0, "zantor: no area of MESSAGES.PB has an echo tag: there is nothing to export\n"},
       }) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("MSGAREAS.PB");
    TempDir::Write("MESSAGES.PB", MessagesPb());
    c.plant();
    const Printed p = Run(ExportFormat::Fidoconfig);
    EXPECT_EQ(p.code, c.code);
    EXPECT_EQ(p.out, "");
    EXPECT_EQ(p.err, c.err);
  }
}

}  // namespace
}  // namespace zantor::app
