/*
 * Checks the text that WriteNa, WriteAreasBbs and WriteFidoconfig make from hand-built areas, byte
 * for byte, and which areas they turn down. The findings point at areas by their index in the
 * input, and Refusals folds them into a short string such as "5R 6R". Written text is then passed
 * to ReadAreaList, because a line that the reader would take for something else is a failure even
 * if it looks right.
 */
#include "formats/area_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/area_list.h"
#include "formats/fixtures.h"

namespace zantor::formats {
namespace {

NetworkArea Area(std::string tag, std::string description, BaseKind base = BaseKind::Msg, std::string path = "",
                 std::vector<std::string> links = {}) {
  NetworkArea a;
  a.tag = std::move(tag);
  a.description = std::move(description);
  a.base = base;
  a.path = std::move(path);
  a.links = std::move(links);
  return a;
}

NetworkArea Board(std::string tag, int board) {
  NetworkArea a = Area(std::move(tag), "Hudson " + std::to_string(board), BaseKind::Hudson);
  a.board = board;
  return a;
}

// Every base kind, and areas no format can write.
std::vector<NetworkArea> EveryKind() {
  // The tests count on these positions: 3 is the Hudson board, 4 the passthrough area, and 5 and 6
  // are the ones refused. The read-back tests use the first three or four, so a new kind put in
  // the middle shifts their expectations.
  std::vector<NetworkArea> areas{
      Area("FSX_GEN", "General Chat + More..", BaseKind::Squish, "/srv/msg/fsx_gen", {"21:1/100", "21:1/101"}),
      Area("FSX_BBS", "BBS \"Support\" \\ Dev", BaseKind::Jam, "/srv/msg/fsx_bbs", {"21:1/100"}),
      Area("LOCAL", "", BaseKind::Msg, "/srv/msg/local/"),
      Board("FSX_HAM", 12),
      Area("FSX_DAT", "InterBBS Data", BaseKind::Passthrough, "", {"21:1/100"}),
      Area("FSX ODD", "a tag with a blank", BaseKind::Squish, "/srv/msg/odd"),
      Area("", "no tag at all", BaseKind::Squish, "/srv/msg/none"),
  };
  areas[0].address = "21:1/999";
  return areas;
}

// Joins the findings in the order the writer gave them, as the area's index and R for Refused or N
// for another kind, so comparing the string checks their order too.
std::string Refusals(const ListWritten& w) {
  std::string out;
  for (const Finding& f : w.findings)
    out += (out.empty() ? "" : " ") + std::to_string(f.area) + (f.kind == FindingKind::Refused ? "R" : "N");
  return out;
}

TEST(WriteNa, PaddedTagsAndNames) {
  const ListWritten w = WriteNa(EveryKind());
  EXPECT_EQ(w.text,
            "FSX_GEN General Chat + More..\n"
            "FSX_BBS BBS \"Support\" \\ Dev\n"
            "LOCAL\n"
            "FSX_HAM Hudson 12\n"
            "FSX_DAT InterBBS Data\n");
  EXPECT_EQ(Refusals(w), "5R 6R");
  EXPECT_EQ(w.findings[0].message, "FSX ODD: the tag has characters the format reads differently");
  EXPECT_EQ(w.findings[1].subject, "(no tag)");

  NetworkArea file = Area("FSX_NODE", "Nodelists");
  file.fileArea = true;
  // Lines another list's reader would take are refused too.
  for (const NetworkArea& bad : {Area(";FSX", "a comment"), Area("#FSX", "a comment"), Area("FSX_T", "a\ttab\x01"),
                                 file, Area("EchoArea", "FSX_GEN /x"), Area("Area", "FSX_NODE 0 ! Nodelists"),
                                 Area("12", "FSX_HAM 21:1/100"), Area("P", "FSX_DAT 21:1/100 101")}) {
    // The good area comes first, so the refusal must name index 1 and leave the line "A ok" in
    // place. For FSX_T it is the control character 01 that is refused: a tab by itself is written,
    // as the read-back test shows.
    SCOPED_TRACE(bad.tag);
    const ListWritten r = WriteNa({Area("A", "ok"), bad});
    EXPECT_EQ(r.text, "A ok\n");
    EXPECT_EQ(Refusals(r), "1R");
  }
}

TEST(WriteNa, TosserKeywordsAloneAreRefused) {
  // With no ordinary tag beside them both keyword lines are dropped. The finding for ";X" comes
  // ahead of those for ADDRESS and SYSOP, so findings need not follow the order of the areas.
  const ListWritten keywords = WriteNa({Area("ADDRESS", "Addresses"), Area("SYSOP", "Sysops"), Area(";X", "")});
  EXPECT_EQ(keywords.text, "");
  EXPECT_EQ(Refusals(keywords), "2R 0R 1R");
  const ListWritten mixed = WriteNa({Area("ADDRESS", "Addresses"), Area("FSX_GEN", "General")});
  EXPECT_EQ(mixed.text, "ADDRESS Addresses\nFSX_GEN General\n");
  EXPECT_EQ(ReadAreaList(mixed.text).format, ListFormat::EchoList);
}

TEST(WriteNa, ReadsBackAsTheSameTagsAndNames) {
  std::vector<NetworkArea> areas = ReadAreaList(fixtures::EchoList).areas;
  for (const char* name : {"- a name with a dash", "-  two blanks", "-", "-x", "  blanks around  ", "inner   spaces",
                           "a\ttab", "Caf\x82 \x90t\x82", "looks like 1:2/3", ""})
    areas.push_back(Area("X_" + std::to_string(areas.size()), name));
  const ListWritten w = WriteNa(areas);
  ASSERT_TRUE(w.findings.empty());
  // Both options change together: first code page bytes with LF, then UTF-8 with CRLF. The
  // descriptions are compared with the code page bytes in both rounds, so the reader has to turn
  // UTF-8 back.
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8);
    const ListRead back = ReadAreaList(WriteNa(areas, {utf8, utf8}).text);
    EXPECT_EQ(back.format, ListFormat::EchoList);
    EXPECT_TRUE(back.findings.empty());
    ASSERT_EQ(back.areas.size(), areas.size());
    for (size_t i = 0; i < areas.size(); ++i) {
      std::string name(areas[i].description);
      // What the na text cannot hold: blanks at the ends, a tab.
      if (name == "  blanks around  ") name = "blanks around";
      if (name == "a\ttab") name = "a tab";
      EXPECT_EQ(back.areas[i].tag, areas[i].tag);
      EXPECT_EQ(back.areas[i].description, name);
    }
  }
}

TEST(WriteAreasBbs, EveryKindOfBase) {
  const ListWritten w = WriteAreasBbs(EveryKind(), "Rainy Day BBS (21:1/999)");
  EXPECT_EQ(w.text,
            "Rainy Day BBS (21:1/999)\n"
            "$/srv/msg/fsx_gen FSX_GEN 21:1/100 21:1/101\n"
            "!/srv/msg/fsx_bbs FSX_BBS 21:1/100\n"
            "/srv/msg/local/ LOCAL\n"
            "12 FSX_HAM\n"
            "P FSX_DAT 21:1/100\n");
  EXPECT_EQ(Refusals(w), "5R 6R");

  // Paths and links the format would read as something else.
  for (const NetworkArea& bad : {Area("MSG_NUM", "", BaseKind::Msg, "12"), Area("MSG_P", "", BaseKind::Msg, "P"),
                                 Area("MSG_MARK", "", BaseKind::Msg, "$X"), Area("MSG_SEMI", "", BaseKind::Msg, ";X"),
                                 Area("BLANK", "", BaseKind::Squish, "/srv/my msgs"),
                                 Area("EMPTY", "", BaseKind::Jam, ""), Area("UNKNOWN", "", BaseKind::Unknown, "/x"),
                                 Board("BOARD0", 0), Board("BOARD201", 201),
                                 Area("LINK", "", BaseKind::Squish, "/x", {"not-an-address"}),
                                 Area("SHORT", "", BaseKind::Squish, "/x", {"101"})}) {
    SCOPED_TRACE(bad.tag);
    // If written, the path "12" would read as a Hudson board, "P" as passthrough, "$X" as a Squish
    // base and ";X" as a comment. Boards 0 and 201 are refused where 12 was written, and a link
    // must be a full address, so "101" fails too. The system line is written all the same.
    const ListWritten r = WriteAreasBbs({bad}, "BBS");
    EXPECT_EQ(r.text, "BBS\n");
    EXPECT_EQ(Refusals(r), "0R");
  }
}

TEST(WriteAreasBbs, SystemLineIsNeverAnAreaOrAComment) {
  for (const auto& [given, written] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Rainy Day", "Rainy Day"},
           {"", "-"},
           {"; comment-like", "- ; comment-like"},
           {"# hash", "- # hash"},
           {"two\nlines\x1B", "two lines"},
       }) {
    SCOPED_TRACE(given);
    // The first line is read as the system line, so an empty one is filled with "-" and a leading
    // ; or # gets "- " in front. A newline left in would push "lines" onto a line of its own,
    // where areas are expected; it becomes a blank.
    const ListWritten w = WriteAreasBbs({Area("FSX_GEN", "", BaseKind::Squish, "/x")}, given);
    EXPECT_EQ(w.text, std::string(written) + "\n$/x FSX_GEN\n");
    const ListRead back = ReadAreaList(w.text);
    EXPECT_EQ(back.systemLine, written);
    ASSERT_EQ(back.areas.size(), 1u);
  }
}

TEST(WriteAreasBbs, ReadsBackAsTheSameAreas) {
  const std::vector<NetworkArea> areas = EveryKind();
  const ListRead back = ReadAreaList(WriteAreasBbs(areas, "Rainy Day BBS (21:1/999)", {false, true}).text);
  EXPECT_EQ(back.format, ListFormat::AreasBbs);
  // The passthrough area is named and skipped; the rest come back.
  ASSERT_EQ(back.findings.size(), 1u);
  EXPECT_EQ(back.findings[0].kind, FindingKind::Passthrough);
  ASSERT_EQ(back.areas.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(areas[i].tag);
    EXPECT_EQ(back.areas[i].tag, areas[i].tag);
    EXPECT_EQ(back.areas[i].base, areas[i].base);
    EXPECT_EQ(back.areas[i].path, areas[i].path);
    EXPECT_EQ(back.areas[i].board, areas[i].board);
    EXPECT_EQ(back.areas[i].links, areas[i].links);
    // The area lines hold no address; the reader takes it from the brackets in the system line.
    // Areas 1 to 3 were given none of their own, so the constant is compared here and not
    // areas[i].address.
    EXPECT_EQ(back.areas[i].address, "21:1/999");
  }
}

TEST(WriteFidoconfig, EveryKindOfBase) {
  const ListWritten w = WriteFidoconfig(EveryKind());
  EXPECT_EQ(w.text,
            "EchoArea FSX_GEN /srv/msg/fsx_gen -b Squish -d \"General Chat + More..\" -a 21:1/999 21:1/100 21:1/101\n"
            "EchoArea FSX_BBS /srv/msg/fsx_bbs -b Jam -d \"BBS \\\"Support\\\" \\ Dev\" 21:1/100\n"
            "EchoArea LOCAL /srv/msg/local/ -b Msg\n"
            "# FSX_HAM: board 12 of a Hudson message base, which this format cannot name\n"
            "EchoArea FSX_DAT passthrough -d \"InterBBS Data\" 21:1/100\n");
  // Area 3 is reported as N, not R: the Hudson board leaves a comment line in the text instead of
  // vanishing from it.
  EXPECT_EQ(Refusals(w), "3N 5R 6R");

  NetworkArea address = Area("ADDRESS", "", BaseKind::Msg, "/x");
  address.address = "nowhere";
  for (const NetworkArea& bad : {Area("BLANK", "", BaseKind::Squish, "/srv/my msgs"),
                                 Area("OPTION", "", BaseKind::Squish, "-b"),
                                 Area("PASS", "", BaseKind::Squish, "Passthrough"),
                                 Area("ENDS", " blank at the start", BaseKind::Msg, "/x"),
                                 Area("CONTROL", "a\x1B", BaseKind::Msg, "/x"), address}) {
    SCOPED_TRACE(bad.tag);
    // A blank would split the path, "-b" would read as an option, and "Passthrough" as the keyword
    // in spite of its capital. A description with a blank at the start is refused here, whereas
    // WriteNa writes it trimmed.
    const ListWritten r = WriteFidoconfig({bad});
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(Refusals(r), "0R");
  }
}

TEST(WriteFidoconfig, ReadsBackAsTheSameAreas) {
  std::vector<NetworkArea> areas = EveryKind();
  areas.resize(3);
  // These names strain the quoting: one ends in a backslash right before the closing quote, others
  // hold quotes, doubled backslashes, or a # or ; that could start a comment.
  for (const char* name : {"\"quoted\"", "ends in \\", "\\\" both", "a # inside", "a ; inside", "\\\\ two"})
    areas.push_back(Area("X_" + std::to_string(areas.size()), name, BaseKind::Jam, "/srv/x"));
  const ListWritten w = WriteFidoconfig(areas);
  ASSERT_TRUE(w.findings.empty());
  const ListRead back = ReadAreaList(w.text);
  EXPECT_EQ(back.format, ListFormat::TosserConfig);
  EXPECT_TRUE(back.findings.empty());
  ASSERT_EQ(back.areas.size(), areas.size());
  for (size_t i = 0; i < areas.size(); ++i) {
    SCOPED_TRACE(areas[i].tag);
    EXPECT_EQ(back.areas[i].tag, areas[i].tag);
    EXPECT_EQ(back.areas[i].description, areas[i].description);
    EXPECT_EQ(back.areas[i].base, areas[i].base);
    EXPECT_EQ(back.areas[i].path, areas[i].path);
    EXPECT_EQ(back.areas[i].address, areas[i].address);
    EXPECT_EQ(back.areas[i].links, areas[i].links);
  }
}

TEST(Writers, CodePageAndLineEnds) {
  // Byte 82 is an e with an acute accent in code page 437, and C3 A9 is the same letter in UTF-8.
  // The first option picks UTF-8, the second CRLF; by default the byte goes out unchanged, with
  // LF.
  const std::vector<NetworkArea> areas{Area("CAFE", "Caf\x82", BaseKind::Msg, "/x")};
  EXPECT_EQ(WriteNa(areas).text, "CAFE Caf\x82\n");
  EXPECT_EQ(WriteNa(areas, {true, false}).text, "CAFE Caf\xC3\xA9\n");
  EXPECT_EQ(WriteFidoconfig(areas, {true, true}).text, "EchoArea CAFE /x -b Msg -d \"Caf\xC3\xA9\"\r\n");
}

}  // namespace
}  // namespace zantor::formats
