/*
 * Feeds small area lists, as literal text or shared fixtures, to ReadAreaList and checks what
 * comes back: the detected format, the areas in order, and the findings about lines that gave no
 * area. Tags and Kinds flatten a result into one string, so a single comparison covers number,
 * order and content. The line tests put one line under test below a short base text that settles
 * the format, then look the area up by its line number. Later tests cover how the format is told
 * from content, line ends and encodings, repeated and overlong tags, the limit on findings, and
 * cleaning of shown text. No state passes from one test to another.
 */
#include "formats/area_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/fixtures.h"

namespace zantor::formats {
namespace {

// Joins the tags with single blanks in the order of r.areas, so a missing, extra or misplaced area
// changes the string. No areas give an empty string, which is what the cases without areas compare
// with.
std::string Tags(const ListRead& r) {
  std::string out;
  for (const NetworkArea& a : r.areas) out += (out.empty() ? "" : " ") + a.tag;
  return out;
}

// The findings as "kind@line" words, in order.
std::string Kinds(const ListRead& r) {
  // Indexed by the numeric value of Finding::kind, so the words must stand in the order of the
  // FindingKind values. A kind added in the middle shifts the names after it, and one added at the
  // end without a word here would read past the array.
  static const char* names[] = {"NotText",  "CannotTell", "Unfit",     "Duplicate", "Passthrough",
                                "SystemLine", "Replaced", "TagTooLong", "LeftOut",   "Refused",
                                "NotNamed", "BadEntry",   "DriveTwice", "PathTooLong"};
  std::string out;
  for (const Finding& f : r.findings)
    out += (out.empty() ? "" : " ") + std::string(names[static_cast<int>(f.kind)]) + "@" + std::to_string(f.line);
  return out;
}

// The area read from the last line of Base + Line; nothing when that line
// gave none.
const NetworkArea* LastLineArea(const ListRead& r, uint32_t line) {
  // The pointer refers into r.areas, so it is good only while the ListRead lives and its areas are
  // not changed. Callers keep the result in a local variable for that reason.
  for (const NetworkArea& a : r.areas)
    if (a.line == line) return &a;
  return nullptr;
}

// Counts line feeds only. For text whose last line is ended by one, the count is also the number
// of that last line: a base of one line plus a case and "\n" gives 2. A lone CR is not counted, so
// text that uses it needs its line numbers written out.
uint32_t LineCount(const std::string& text) {
  uint32_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// With a null tag the description is never read, so it may be null too.
struct LineCase {
  const char* line;
  const char* tag;  // nullptr: the line fits no format (an Unfit finding)
  const char* description;
};

// Each line is read as the last line of a list of its format.
void CheckLines(ListFormat format, const std::string& base, std::initializer_list<LineCase> cases) {
  // The ASSERT checks below return from this helper at the first failure. The remaining cases are
  // then skipped, but the calling test goes on with its next statement.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string text = base + c.line + "\n";
    const uint32_t line = LineCount(text);
    const ListRead r = ReadAreaList(text);
    // Checked for unfit lines as well: one bad line at the end must not change the format that the
    // base settled.
    EXPECT_EQ(r.format, format);
    const NetworkArea* a = LastLineArea(r, line);
    if (!c.tag) {
      EXPECT_EQ(a, nullptr);
      // Must stop here when there are no findings, because back() on an empty vector is undefined.
      ASSERT_FALSE(r.findings.empty());
      EXPECT_EQ(r.findings.back().kind, FindingKind::Unfit);
      EXPECT_EQ(r.findings.back().line, line);
      // The area is null on this path, so the checks below would dereference a null pointer.
      continue;
    }
    ASSERT_NE(a, nullptr) << Kinds(r);
    EXPECT_EQ(a->tag, c.tag);
    EXPECT_EQ(a->description, c.description);
  }
}

TEST(EchoList, LinesToAreas) {
  // The good base line keeps a list with an unfit case from ending as CannotTell. A dash is
  // dropped only as a separator with blanks around it and text behind it: "TQW_ADS - BBS Adverts"
  // gives "BBS Adverts", while "-" alone and "-minus" remain the description. A tab inside the
  // description becomes a blank, runs of inner blanks stay, and trailing ones go.
  CheckLines(ListFormat::EchoList, "FSX_TST fsxNet Test Arena\n",
             {
                 {"FSX_GEN              General Chat + More..", "FSX_GEN", "General Chat + More.."},
                 {"FSX_GEN\tGeneral\tChat", "FSX_GEN", "General Chat"},
                 {"FSX_GEN   Several   inner   spaces   ", "FSX_GEN", "Several   inner   spaces"},
                 {"   FSX_GEN leading blanks", "FSX_GEN", "leading blanks"},
                 {"TQW_ADS         - BBS Adverts", "TQW_ADS", "BBS Adverts"},
                 {"TQW_GEN     -   General Chat", "TQW_GEN", "General Chat"},
                 {"FSX_X -", "FSX_X", "-"},
                 {"FSX_X -minus", "FSX_X", "-minus"},
                 {"FSX_ALONE", "FSX_ALONE", ""},
                 {"FSX_NET 21:1/100", "FSX_NET", "21:1/100"},
                 {"C++ The language", "C++", "The language"},
                 {"80XXX Intel CPUs", "80XXX", "Intel CPUs"},
                 {"-------------------------", nullptr, nullptr},
                 {"=== Section ===", nullptr, nullptr},
                 {"\"FSX_GEN\" quoted", nullptr, nullptr},
                 {"D:\\MSG\\GEN looks like a path", nullptr, nullptr},
                 {"FSX_ESC colour \x1B[31mred", nullptr, nullptr},
             });
}

TEST(FileEchoList, LinesToAreas) {
  const std::string base = "Area FSX_INFO  0     !      Weekly Infopacks (fsxNet, etc.)\n";
  // Level and flags must both be there and the level must be a number, but the description may be
  // missing: "Area FSX_X 12 *" is an area and "Area FSX_Z 0" is not. The keyword is matched in any
  // case, while the tag keeps the case it was written in.
  CheckLines(ListFormat::FileEchoList, base,
             {
                 {"Area FSX_NODE  0     !      Weekly Nodelists (fsxNet, etc.)", "FSX_NODE",
                  "Weekly Nodelists (fsxNet, etc.)"},
                 {"AREA FSX_X 12 *", "FSX_X", ""},
                 {"area fsx_low\t0\t!\tlower case", "fsx_low", "lower case"},
                 {"Area FSX_Y x ! a level that is no number", nullptr, nullptr},
                 {"Area FSX_Z 0", nullptr, nullptr},
                 {"FSX_GEN General Chat", nullptr, nullptr},
             });
  // Read once more because CheckLines compares only tag and description, not the level, the flags
  // or the file area mark.
  const ListRead r = ReadAreaList(base + "Area FSX_X 12 *\n");
  // Guards the index below; the base line gives areas[0] and the added line areas[1].
  ASSERT_EQ(r.areas.size(), 2u);
  EXPECT_TRUE(r.areas[1].fileArea);
  EXPECT_EQ(r.areas[1].level, "12");
  EXPECT_EQ(r.areas[1].flags, "*");
  EXPECT_TRUE(r.HasFileAreas());
  EXPECT_FALSE(r.HasMessageAreas());
}

TEST(AreasBbs, LinesToAreas) {
  const std::string base = "Rainy Day BBS (21:1/999)\n$D:\\MSG\\FSXTST FSX_TST\n";
  struct Case {
    const char* line;
    BaseKind base;  // Unknown: the line fits no format
    const char* path;
    int board;
    std::vector<std::string> links;
  };
  // The start of the line chooses the base: "$" is Squish, "!" is Jam, a bare path is Msg and a
  // bare number is a Hudson board. Boards run from 1 to 200, so 200 is taken while 0 and 201 are
  // not. The first link must be a full address; later ones may be short and are kept as written,
  // so "21:1/100 101 .5" gives three links but "101" alone makes the line unfit.
  for (const Case& c : {
           Case{"$D:\\MSG\\FSXGEN FSX_GEN 21:1/100 21:1/101", BaseKind::Squish, "D:\\MSG\\FSXGEN", 0,
                {"21:1/100", "21:1/101"}},
           Case{"!D:\\JAM\\FSXBBS\tFSX_BBS\t21:1/100", BaseKind::Jam, "D:\\JAM\\FSXBBS", 0, {"21:1/100"}},
           Case{"D:\\MSG\\LOCAL\\ LOCAL", BaseKind::Msg, "D:\\MSG\\LOCAL\\", 0, {}},
           Case{"/srv/msg/local LOCAL", BaseKind::Msg, "/srv/msg/local", 0, {}},
           Case{"12 HUDSON_ECHO 21:1/100", BaseKind::Hudson, "", 12, {"21:1/100"}},
           Case{"200 LAST", BaseKind::Hudson, "", 200, {}},
           Case{"$D:\\MSG\\X FSX_X 21:1/100 101 .5", BaseKind::Squish, "D:\\MSG\\X", 0, {"21:1/100", "101", ".5"}},
           Case{"201 TOO_HIGH", BaseKind::Unknown, "", 0, {}},
           Case{"0 ZERO", BaseKind::Unknown, "", 0, {}},
           Case{"$D:\\MSG\\X FSX_X not-an-address", BaseKind::Unknown, "", 0, {}},
           Case{"$D:\\MSG\\X FSX_X 101", BaseKind::Unknown, "", 0, {}},
           Case{"$D:\\MSG\\X", BaseKind::Unknown, "", 0, {}},
           Case{"$ FSX_X", BaseKind::Unknown, "", 0, {}},
       }) {
    SCOPED_TRACE(c.line);
    const std::string text = base + c.line + "\n";
    const ListRead r = ReadAreaList(text);
    EXPECT_EQ(r.format, ListFormat::AreasBbs);
    const NetworkArea* a = LastLineArea(r, 3);
    if (c.base == BaseKind::Unknown) {
      EXPECT_EQ(a, nullptr);
      // Compares the whole list of findings, so a second finding for the same line would fail too.
      EXPECT_EQ(Kinds(r), "Unfit@3");
      continue;
    }
    ASSERT_NE(a, nullptr) << Kinds(r);
    EXPECT_EQ(a->base, c.base);
    EXPECT_EQ(a->path, c.path);
    EXPECT_EQ(a->board, c.board);
    EXPECT_EQ(a->links, c.links);
    EXPECT_EQ(a->address, "21:1/999");  // from the system's line
  }
}

TEST(AreasBbs, SystemLinePassthroughAndFixture) {
  const ListRead r = ReadAreaList(fixtures::AreasBbs);
  EXPECT_EQ(r.format, ListFormat::AreasBbs);
  EXPECT_EQ(r.systemLine, "Rainy Day BBS * Wellington (21:1/999)");
  EXPECT_EQ(Tags(r), "FSX_GEN FSX_BBS FSX_NET FSX_HAM");
  // The passthrough area yields a finding in place of an area, which is why FSX_DAT is absent from
  // the tags above.
  EXPECT_EQ(Kinds(r), "Passthrough@7");
  EXPECT_EQ(r.findings[0].subject, "FSX_DAT");
  EXPECT_EQ(r.findings[0].message, "line 7: FSX_DAT is a passthrough area: skipped");

  // Comments before the system's line; the system's line without an address.
  const ListRead c = ReadAreaList("; made by hand\n\nRainy Day BBS\n$D:\\MSG\\GEN GENERAL\n");
  // Comments and empty lines are passed over before the system's line is taken. Without an address
  // in it, the areas get an empty one.
  EXPECT_EQ(c.systemLine, "Rainy Day BBS");
  EXPECT_EQ(Tags(c), "GENERAL");
  EXPECT_EQ(c.areas[0].address, "");

  // A file that starts with an area has lost its system's line: named.
  const ListRead lost = ReadAreaList("1 GENERAL 1:2/3\n2 CHAT 1:2/3\n");
  // The first line is used up as the system's line even though it would fit as an area. GENERAL is
  // therefore missing from the areas, and the finding is what tells the user so.
  EXPECT_EQ(lost.format, ListFormat::AreasBbs);
  EXPECT_EQ(Tags(lost), "CHAT");
  EXPECT_EQ(Kinds(lost), "SystemLine@1");
  EXPECT_EQ(lost.findings[0].subject, "GENERAL");
}

TEST(TosserConfig, LinesToAreas) {
  // The Address line is not handed on to the areas: cases without an address option of their own
  // expect an empty address.
  const std::string base = "Address 21:1/999\nEchoArea FSX_TST /srv/msg/fsx_tst\n";
  struct Case {
    const char* line;
    BaseKind base;  // Unknown: the line fits no format
    const char* path;
    const char* description;
    const char* address;
    std::vector<std::string> links;
  };
  for (const Case& c : {
           Case{"EchoArea FSX_GEN /srv/msg/fsx_gen -b Squish -d \"General Chat\" -a 21:1/999 21:1/100",
                BaseKind::Squish, "/srv/msg/fsx_gen", "General Chat", "21:1/999", {"21:1/100"}},
           Case{R"(EchoArea FSX_BBS /srv/msg/bbs -b jam -d "The \"best\" BBS \\ chat" 21:1/100 -def)", BaseKind::Jam,
                "/srv/msg/bbs", R"(The "best" BBS \ chat)", "", {"21:1/100"}},
           Case{R"(EchoArea FSX_W D:\MSG\W -d "C:\ and D:\\")", BaseKind::Msg, "D:\\MSG\\W", "C:\\ and D:\\", "", {}},
           Case{"echoarea fsx_low /srv/msg/low", BaseKind::Msg, "/srv/msg/low", "", "", {}},
           Case{"EchoArea FSX_SQ /var/max/fsx_sq -$ 21:1/100 101", BaseKind::Squish, "/var/max/fsx_sq", "", "",
                {"21:1/100", "101"}},
           Case{"EchoArea FSX_PA /srv/msg/pa -p21:1/998 21:1/100", BaseKind::Msg, "/srv/msg/pa", "", "21:1/998",
                {"21:1/100"}},
           Case{"EchoArea FSX_OPT /srv/msg/opt -g A -lr 5 -p 30 -dupeCheck move -$m 500 -d Single 21:1/100",
                BaseKind::Msg, "/srv/msg/opt", "Single", "", {"21:1/100"}},
           Case{"EchoArea FSX_C /srv/msg/c -d \"with # inside\" # a comment 1:2/3", BaseKind::Msg, "/srv/msg/c",
                "with # inside", "", {}},
           Case{"EchoArea FSX_S /srv/msg/s -b Msg 1:2/3 ; a comment 1:2/4", BaseKind::Msg, "/srv/msg/s", "", "",
                {"1:2/3"}},
           Case{"EchoArea \"/srv/my msgs\" x", BaseKind::Unknown, "", "", "", {}},
           Case{"EchoArea FSX_SP \"/srv/my msgs/sp\" -b Squish", BaseKind::Squish, "/srv/my msgs/sp", "", "", {}},
           Case{"EchoArea FSX_BAD /srv/msg/bad -b Hudson", BaseKind::Unknown, "", "", "", {}},
           Case{"EchoArea FSX_Q /srv/msg/q -d \"never closed", BaseKind::Unknown, "", "", "", {}},
           Case{"EchoArea FSX_A /srv/msg/a -a nowhere", BaseKind::Unknown, "", "", "", {}},
           Case{"EchoArea FSX_NOPATH", BaseKind::Unknown, "", "", "", {}},
           Case{"EchoArea FSX_OPTPATH -b Squish", BaseKind::Unknown, "", "", "", {}},
       }) {
    SCOPED_TRACE(c.line);
    const ListRead r = ReadAreaList(base + c.line + "\n");
    EXPECT_EQ(r.format, ListFormat::TosserConfig);
    const NetworkArea* a = LastLineArea(r, 3);
    if (c.base == BaseKind::Unknown) {
      EXPECT_EQ(a, nullptr);
      // An unknown base, an unclosed quote, a bad address or a missing path costs the whole line:
      // no area with partial settings comes back.
      EXPECT_EQ(Kinds(r), "Unfit@3");
      continue;
    }
    ASSERT_NE(a, nullptr) << Kinds(r);
    EXPECT_EQ(a->base, c.base);
    EXPECT_EQ(a->path, c.path);
    EXPECT_EQ(a->description, c.description);
    EXPECT_EQ(a->address, c.address);
    EXPECT_EQ(a->links, c.links);
    EXPECT_FALSE(a->fileArea);
  }
}

TEST(TosserConfig, PassthroughDefaultsContinuationAndFileAreas) {
  const ListRead r = ReadAreaList(
      "EchoArea FSX_PASS passthrough 21:1/100\n"          // 1
      "EchoArea FSX_P2 /srv/msg/p2 -pass\n"               // 2
      "EchoArea FSX_OLD D:\\MSG\\OLD -0 21:1/100\n"        // 3
      "EchoAreaDefaults -b Squish -a 21:1/999 21:1/100\n"  // 4
      "EchoArea FSX_DEF /srv/msg/def 21:1/101\n"           // 5
      "EchoArea FSX_OWN /srv/msg/own -b Jam -a 21:1/998\n" // 6
      "EchoAreaDefaults OFF\n"                             // 7
      "EchoArea FSX_CONT /srv/msg/cont \\\n"               // 8
      "    -b Jam -d \"Continued\" 21:1/100\n"             // 9
      "FileArea FSX_NODE /srv/files/node -d \"Nodelists\" -b Squish\n"
      "FileArea FSX_CONT /srv/files/cont\n");
  // Three ways of writing passthrough: the word in place of the path, the option -pass, and the
  // option -0 even beside a real path.
  EXPECT_EQ(Kinds(r), "Passthrough@1 Passthrough@2 Passthrough@3");
  // FSX_CONT appears twice without a Duplicate finding, since one is an echo and the other a file
  // area. The ASSERT also guards the indexes up to 4 below.
  ASSERT_EQ(Tags(r), "FSX_DEF FSX_OWN FSX_CONT FSX_NODE FSX_CONT");
  const NetworkArea& def = r.areas[0];
  EXPECT_EQ(def.base, BaseKind::Squish);
  EXPECT_EQ(def.address, "21:1/999");
  // Links add up, the defaults' first and then the line's own, unlike base and address, where the
  // line's own value replaces the default, as FSX_OWN shows.
  EXPECT_EQ(def.links, (std::vector<std::string>{"21:1/100", "21:1/101"}));
  EXPECT_EQ(r.areas[1].base, BaseKind::Jam);
  EXPECT_EQ(r.areas[1].address, "21:1/998");
  const NetworkArea& cont = r.areas[2];
  EXPECT_EQ(cont.line, 8u);
  EXPECT_EQ(cont.base, BaseKind::Jam);
  EXPECT_EQ(cont.description, "Continued");
  // Empty because the defaults were switched off before this area; otherwise it would be 21:1/999.
  EXPECT_EQ(cont.address, "");
  // A file area has no message base; its tags are apart from the echoes'.
  EXPECT_TRUE(r.areas[3].fileArea);
  // The line's "-b Squish" is accepted but has no effect on a file area.
  EXPECT_EQ(r.areas[3].base, BaseKind::Unknown);
  EXPECT_EQ(r.areas[3].description, "Nodelists");
  EXPECT_TRUE(r.areas[4].fileArea);
  EXPECT_TRUE(r.HasFileAreas());
  EXPECT_TRUE(r.HasMessageAreas());
}

TEST(TosserConfig, Fixture) {
  const ListRead r = ReadAreaList(fixtures::TosserConfig);
  EXPECT_EQ(r.format, ListFormat::TosserConfig);
  EXPECT_EQ(Tags(r), "FSX_GEN FSX_BBS FSX_NET FSX_NODE");
  EXPECT_EQ(Kinds(r), "Passthrough@8");
  EXPECT_EQ(r.areas[0].description, "General Chat + More..");
}

TEST(ListFormat, ToldFromTheContent) {
  struct Case {
    const char* name;
    std::string text;
    ListFormat format;
    const char* tags;
  };
  // Lines such as "1 GENERAL" may be Hudson boards or number tags. Below a "My BBS" line they stay
  // undecided and give no areas, links such as 1:2/3 settle them as boards, and a list of nothing
  // else is an echo list. The binary and UTF-16 texts need their lengths, 13 and 6, because a
  // string built from a plain literal would end at the first NUL.
  for (const Case& c : {
           Case{"empty", "", ListFormat::Nothing, ""},
           Case{"comments only", "; only\n# comments\n%\n\n   \n", ListFormat::Nothing, ""},
           Case{"configuration of comments", "# fidoconfig\n#\n# EchoArea FSX_GEN /srv/x\n", ListFormat::Nothing, ""},
           Case{"configuration without areas", "Address 21:1/999\nSysop Joe\ninbound /var/in\n",
                ListFormat::TosserConfig, ""},
           Case{"descriptions like addresses", "FSX_NET 21:1/100\nFSX_HUB 21:1/101 21:1/102\nFSX_GEN GEN 21:1/3\n",
                ListFormat::EchoList, "FSX_NET FSX_HUB FSX_GEN"},
           Case{"one-word descriptions", "FSX_HAM Amateur\nFSX_LFE Lifestyle\n", ListFormat::EchoList,
                "FSX_HAM FSX_LFE"},
           Case{"AREAS.BBS without links", "My BBS\n$D:\\MSG\\GEN GENERAL\n!D:\\JAM\\CHAT CHAT\n",
                ListFormat::AreasBbs, "GENERAL CHAT"},
           Case{"AREAS.BBS with relative bases", "My BBS\n$GENERAL GENERAL\n!CHAT CHAT\n", ListFormat::AreasBbs,
                "GENERAL CHAT"},
           Case{"AREAS.BBS of one area", "My BBS\n$D:\\MSG\\GEN GENERAL\n", ListFormat::AreasBbs, "GENERAL"},
           Case{"Hudson boards or number tags", "My BBS\n1 GENERAL\n2 CHAT\nP NEWS\n", ListFormat::CannotTell, ""},
           Case{"number tags only", "1 GENERAL\n2 CHAT\n3 NEWS\n", ListFormat::EchoList, "1 2 3"},
           Case{"Hudson boards with links", "My BBS\n1 GENERAL 1:2/3\n2 CHAT 1:2/3\n", ListFormat::AreasBbs,
                "GENERAL CHAT"},
           Case{"Hudson boards and a stray line", "My BBS\n1 GENERAL 1:2/3\n2 CHAT 1:2/3\nLOCAL Local area\n",
                ListFormat::AreasBbs, "GENERAL CHAT"},
           Case{"file echo list", fixtures::FileEchoList, ListFormat::FileEchoList,
                "FSX_NODE FSX_INFO FSX_MYST FSX_DOOR FSX_ARTS"},
           Case{"echo list", fixtures::EchoList, ListFormat::EchoList,
                "FSX_TST FSX_GEN FSX_MYS FSX_MAG FSX_BBS FSX_ENG FSX_HAM FSX_CRY FSX_NET FSX_ADS FSX_STA FSX_FIL "
                "FSX_BOT FSX_DAT FSX_RETRO FSX_MUSIC"},
           Case{"junk only", "-----\n=====\n", ListFormat::CannotTell, ""},
           Case{"binary", std::string("FSX_GEN x\n\0\0\x01", 13), ListFormat::NotText, ""},
           Case{"UTF-16", std::string("\xFF\xFE" "F\0S\0", 6), ListFormat::NotText, ""},
       }) {
    SCOPED_TRACE(c.name);
    const ListRead r = ReadAreaList(c.text);
    EXPECT_EQ(r.format, c.format) << ListFormatName(r.format);
    EXPECT_EQ(Tags(r), c.tags);
  }
}

TEST(ListFormat, WhatCannotBeReadIsNamed) {
  // One fitting line is enough to settle the format, and the junk before it is still named, not
  // just the junk after it.
  const ListRead junk = ReadAreaList("-----\nFSX_GEN ok\n=====\n", {});
  EXPECT_EQ(junk.format, ListFormat::EchoList);
  EXPECT_EQ(Kinds(junk), "Unfit@1 Unfit@3");
  EXPECT_EQ(junk.findings[0].message, "line 1 is not a line of an echo list: -----");

  const ListRead none = ReadAreaList("-----\n=====\n");
  // With no fitting line, the finding about the whole list comes first, followed by one for each
  // line.
  EXPECT_EQ(Kinds(none), "CannotTell@0 Unfit@1 Unfit@2");

  // The lines themselves are not called unfit here: they fit more than one format, so only the
  // list as a whole gets a finding.
  const ListRead boards = ReadAreaList("My BBS\n1 GENERAL\n2 CHAT\n");
  ASSERT_EQ(Kinds(boards), "CannotTell@0");
  EXPECT_NE(boards.findings[0].message.find("Hudson"), std::string::npos);

  const ListRead binary = ReadAreaList(std::string("FSX_GEN x\r\nFSX_BBS y\r\n\0", 23));
  ASSERT_EQ(Kinds(binary), "NotText@3");
  EXPECT_TRUE(binary.areas.empty());

  // What a finding shows of a line cannot move a terminal's cursor.
  const ListRead esc = ReadAreaList("FSX_GEN ok\n\x1B[2J\x07\tbad line\x7F\n");
  ASSERT_EQ(Kinds(esc), "Unfit@2");
  // Escape, bell and delete each become "?", the tab a blank. The rest of the sequence, "[2J",
  // stays as harmless text once its escape is gone.
  EXPECT_EQ(esc.findings[0].subject, "?[2J? bad line?");
}

TEST(ListText, LineEndsCodePagesAndEnd) {
  // CR LF, LF and a lone CR each end a line; a ^Z ends the text.
  const char text[] = "A_1 one\r\nA_2 two\nA_3 three\rA_4 four\r\n\x1A" "garbage\0\0";
  // The length drops only the literal's own terminator and keeps the two NULs. They do not make
  // the text NotText, because they come after the ^Z that ends it.
  const ListRead ends = ReadAreaList(std::string(text, sizeof text - 1));
  EXPECT_EQ(ends.format, ListFormat::EchoList);
  ASSERT_EQ(Tags(ends), "A_1 A_2 A_3 A_4");
  // CR LF counts as one line end; if it counted as two, this area would have a higher number.
  EXPECT_EQ(ends.areas[3].line, 4u);
  EXPECT_EQ(ends.areas[2].description, "three");

  struct Case {
    const char* name;
    std::string text;
    // wanted is the encoding asked for, taken the one the reader reports having used.
    TextEncoding wanted, taken;
    const char* description;
    const char* findings;
  };
  // Text read as UTF-8 is turned into code page 437: the bytes C3 A9 become 82 and C3 89 become
  // 90. A character without a form there becomes one "?", and two of them on a line still give a
  // single finding. A lone C3 at the end makes Auto treat the whole text as code page 437, leaving
  // even the valid pair before it unconverted.
  for (const Case& c : {
           Case{"code page 437", "CAFE Caf\x82 \xC9t\x82", TextEncoding::Auto, TextEncoding::Cp437, "Caf\x82 \xC9t\x82",
                ""},
           Case{"UTF-8", "CAFE Caf\xC3\xA9 \xC3\x89t\xC3\xA9", TextEncoding::Auto, TextEncoding::Utf8,
                "Caf\x82 \x90t\x82", ""},
           Case{"no DOS form", "EURO 5 \xE2\x82\xAC or \xE2\x86\x92", TextEncoding::Auto, TextEncoding::Utf8,
                "5 ? or ?", "Replaced@1"},
           Case{"byte order mark", "\xEF\xBB\xBF" "PLAIN ascii", TextEncoding::Auto, TextEncoding::Utf8, "ascii", ""},
           Case{"taken as asked", "CAFE Caf\xC3\xA9", TextEncoding::Cp437, TextEncoding::Cp437, "Caf\xC3\xA9", ""},
           Case{"broken UTF-8", "CAFE Caf\xC3\xA9 \xC3", TextEncoding::Auto, TextEncoding::Cp437,
                "Caf\xC3\xA9 \xC3", ""},
       }) {
    SCOPED_TRACE(c.name);
    // Sets only the first option; the others keep their defaults. The texts have no final line
    // end, so this also shows that an unended last line is read.
    const ListRead r = ReadAreaList(c.text, {c.wanted});
    EXPECT_EQ(r.encoding, c.taken);
    ASSERT_EQ(r.areas.size(), 1u) << Kinds(r);
    EXPECT_EQ(r.areas[0].description, c.description);
    EXPECT_EQ(Kinds(r), c.findings);
  }
}

TEST(ListRead, TagsTakenOnceAndTooLong) {
  // Tags are compared without regard to case and the first one wins with its own spelling and
  // description. The findings show each repeat as it was written.
  const ListRead dup = ReadAreaList("FSX_GEN first\nfsx_gen second\nFSX_BBS other\nFsx_Gen third\n");
  EXPECT_EQ(Tags(dup), "FSX_GEN FSX_BBS");
  EXPECT_EQ(dup.areas[0].description, "first");
  EXPECT_EQ(Kinds(dup), "Duplicate@2 Duplicate@4");
  EXPECT_EQ(dup.findings[1].message, "line 4: Fsx_Gen is named again (first on line 1): taken once");

  ListRead r = ReadAreaList("SHORT a\n-----\nTAG_OF_21_CHARACTERS_ a\nTWENTY_CHARACTERS_OK b\n=====\n");
  // Changes r in place. The limit itself is allowed: the tag of 20 characters stays and the one of
  // 21 goes. The new finding is placed by line number between the existing ones, not added at the
  // end.
  RefuseLongTags(r, 20);
  EXPECT_EQ(Tags(r), "SHORT TWENTY_CHARACTERS_OK");
  EXPECT_EQ(Kinds(r), "Unfit@2 TagTooLong@3 Unfit@5");
  EXPECT_EQ(r.findings[1].message, "line 3: the tag TAG_OF_21_CHARACTERS_ is longer than 20 characters: refused");
}

TEST(ListRead, FindingsKeptUpToTheirNumber) {
  std::string text = "FSX_GEN ok\n";
  for (int i = 0; i < 6; ++i) text += "-----\n";
  const ListRead r = ReadAreaList(text, {TextEncoding::Auto, 4});
  EXPECT_EQ(Kinds(r), "Unfit@2 Unfit@3 Unfit@4 Unfit@5 LeftOut@0");
  EXPECT_EQ(r.findings.back().message, "and 2 more findings");
  EXPECT_EQ(r.unfitLines, 6u);  // those left out too
}

TEST(Sanitise, ControlsTabsAndLength) {
  // Bytes 9B and 82 stay, since bytes above 7F can be characters of a DOS code page; only the tab,
  // the escape and the delete are changed.
  EXPECT_EQ(Sanitise("a\tb\x1B[1m\x7F\x9B\x82"), "a b?[1m?\x9B\x82");
  // The limit counts the characters kept, not the dots, so a limit of 5 gives a result 8 long.
  // Text of exactly 5 characters is not cut.
  EXPECT_EQ(Sanitise("abcdefgh", 5), "abcde...");
  EXPECT_EQ(Sanitise("abcde", 5), "abcde");
}

}  // namespace
}  // namespace zantor::formats
