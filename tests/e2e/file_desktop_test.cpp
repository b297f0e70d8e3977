// The file-area desktop end to end: the real program in tmux on a real
// FILECFG.PRO in the session's directory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "e2e/desktop_screen.h"
#include "e2e/tmux_session.h"
#include "records/file_area.h"

namespace zantor::e2e {
namespace {

using records::FileAreaRecord;
using records::FileAreaRecordSize;

constexpr const char* Title = " ESC - Exit  File Util Desktop  F2 - SAVE  F7 - Global Change  ";
constexpr const char* KeyRow1 = "F1 - UNTAG | F4 - SORT | INS - INSERT | DEL - DELETE | F8 - PACK";
constexpr const char* KeyRow24 = " F10 - SWAP | F11 - BLOCK MOVE SORT OFF | F12 - BLOCK MOVE SORT ON ";

std::string Record(const std::string& name, uint8_t g1 = 1, uint8_t g2 = 2, uint8_t g3 = 3, uint8_t g4 = 4) {
  FileAreaRecord r;
  for (size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<uint8_t>(0x41 + i % 23);  // after terminators
  r.setName(name);
  r.setListFile("C:\\PB\\FILES.LST");
  r.setFileLocation("D:\\DL\\");
  r.setGroup(1, g1);
  r.setGroup(2, g2);
  r.setGroup(3, g3);
  r.setGroup(4, g4);
  return std::string(reinterpret_cast<const char*>(r.data()), FileAreaRecordSize);
}

std::string Records(const std::vector<std::string>& names) {
  std::string s;
  for (auto& n : names) s += Record(n);
  return s;
}

class FileDesktopE2E : public testing::Test {
 protected:
  TmuxSession s;
  // Opens the desktop from the first menu, which starts on File Areas.
  void Open() {
    s.StartZantor();
    ASSERT_TRUE(s.WaitForText(3, "File Areas"));
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  }
  testing::AssertionResult WaitForNames(const std::vector<std::string>& names) { return e2e::WaitForNames(s, names); }
  // Esc on a list that differs from the file, and No to the question.
  void LeaveWithoutSaving() {
    s.SendKeys({"Escape"});
    ASSERT_TRUE(WaitForBoxLine("Save the changes to FILECFG.PRO?"));
    s.SendKeys({"n"});
    ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  }
  testing::AssertionResult WaitForBoxLine(const std::string& text) {
    return s.WaitUntil([&](const ScreenImage& sc) { return sc.Shows(text); }, "a box saying " + text);
  }
  testing::AssertionResult WaitForTags(const std::string& marks) { return e2e::WaitForTags(s, marks); }
};

TEST_F(FileDesktopE2E, ShowsTheAreaLinesKeyRowsAndTitle) {
  s.WriteFile("FILECFG.PRO", Record("Uploads", 1, 22, 133, 255) + Record("") +
                                 Record("A name that is longer than thirty-three characters") +
                                 Record("esc\x1b[31mred"));
  Open();
  ASSERT_TRUE(s.WaitForText(6, "ESC"));
  const ScreenImage& sc = s.Last();
  const std::string lines[] = {
      "UPLOADS                           G1-  1 G2- 22 G3-133 G4-255     1",
      "---------                         G1-  1 G2-  2 G3-  3 G4-  4     2",
      "A NAME THAT IS LONGER THAN THIRTY G1-  1 G2-  2 G3-  3 G4-  4     3",
      "ESC\x1b[31MRED" + std::string(22, ' ') + " G1-  1 G2-  2 G3-  3 G4-  4     4",
  };
  for (int k = 0; k < 4; ++k) EXPECT_EQ(sc.Text(4, k + 3, 67), lines[k]) << sc.Dump();
  // The highlight is on the first line; the others are in the normal colour.
  EXPECT_TRUE(sc.Looks(4, 3, 'U', 0x4F)) << sc.Dump();
  EXPECT_TRUE(sc.Looks(4, 4, '-', 0x0B));
  EXPECT_TRUE(sc.Looks(7, 6, 0x1B, 0x0B)) << sc.Dump();  // the Esc byte is a glyph, not a control sequence
  // Rows 1, 24 and 25, and the window.
  EXPECT_EQ(sc.Text(9, 1, 64), KeyRow1);
  EXPECT_EQ(sc.Attr(9, 1), 3);
  EXPECT_EQ(sc.Text(7, 24, 67), KeyRow24);
  EXPECT_EQ(sc.Attr(8, 24), 7);
  EXPECT_EQ(sc.Attr(24, 25), 6);
  EXPECT_EQ(sc.Text(8, 2, static_cast<int>(std::strlen(Title))), Title);
  EXPECT_EQ(sc.Attr(9, 2), 2);
  EXPECT_TRUE(sc.Looks(1, 2, 0xDA, 0x08));
  EXPECT_TRUE(sc.Looks(1, 23, 0xC0, 0x08));
  EXPECT_TRUE(sc.Looks(1, 10, 0xB3, 0x08));
}

TEST_F(FileDesktopE2E, TaggingWithSpaceAltTAndF1) {
  s.WriteFile("FILECFG.PRO", Records({"A", "B", "C", "D"}));
  Open();
  s.SendKeys({"Space"});
  ASSERT_TRUE(WaitForTags("x..."));
  // The highlight moved down (drawn in the same update, which may reach the
  // terminal in more than one piece).
  EXPECT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Looks(4, 4, 'B', 0x4F); }, "B highlighted"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForTags("xx.."));
  s.SendKeys({"M-t"});
  ASSERT_TRUE(WaitForTags("xxxx"));
  s.SendKeys({"F1"});
  ASSERT_TRUE(WaitForTags("...."));
}

TEST_F(FileDesktopE2E, InsertDeleteAndSave) {
  s.WriteFile("FILECFG.PRO", Records({"L1", "L2", "L3", "L4"}));
  Open();
  s.SendKeys({"Space", "Down", "Space", "IC"});
  ASSERT_TRUE(WaitForNames({"---------", "L1", "L2", "L3", "---------", "L4"}));
  ASSERT_TRUE(WaitForTags("......"));
  // Delete L2 and the second placeholder.
  s.SendKeys({"Home", "Down", "Down", "Space", "Down", "Space", "DC"});
  ASSERT_TRUE(WaitForNames({"---------", "L1", "L3", "L4", ""}));
  s.SendKeys({"F2"});
  // Reloaded: the placeholder is now record 1 of the new file.
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Text(4, 3, 9) == "---------" &&
                                                         sc.Text(65, 3, 6) == "     1"; },
                          "the list reloaded from the saved file"));
  std::string saved = s.ReadFile("FILECFG.PRO");
  ASSERT_EQ(saved.size(), 4 * FileAreaRecordSize);
  std::string placeholder(FileAreaRecordSize, '\0');  // nothing handled before it this run
  EXPECT_EQ(saved.substr(0, FileAreaRecordSize), placeholder);
  EXPECT_EQ(saved.substr(FileAreaRecordSize), Record("L1") + Record("L3") + Record("L4"));
  EXPECT_EQ(s.ReadFile("FILECFG.QZB"), Records({"L1", "L2", "L3", "L4"}));
  // Rows 1, 24 and 25 and the frame are back after the progress screen.
  EXPECT_EQ(s.Last().Text(9, 1, 64), KeyRow1);
  EXPECT_EQ(s.Last().Text(8, 2, static_cast<int>(std::strlen(Title))), Title);
}

// The first area of a new, empty FILECFG.PRO, and of a list emptied with
// Alt-T and Del: Ins on the empty list makes its first line, Alt-U takes it
// away again, and F2 writes it as record 1.
TEST_F(FileDesktopE2E, InsOnAnEmptyListMakesTheFirstLine) {
  s.WriteFile("FILECFG.PRO", "");
  Open();
  ASSERT_TRUE(WaitForNames({""}));
  s.SendKeys({"IC"});
  ASSERT_TRUE(WaitForNames({"---------", ""}));
  ASSERT_TRUE(WaitForTags(".."));
  s.SendKeys({"M-u"});
  ASSERT_TRUE(WaitForNames({""}));
  s.SendKeys({"M-r"});
  ASSERT_TRUE(WaitForNames({"---------", ""}));
  s.SendKeys({"F2"});
  ASSERT_TRUE(s.WaitForTextAt(65, 3, "     1"));
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), std::string(FileAreaRecordSize, '\0'));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));

  s.WriteFile("FILECFG.PRO", Records({"A", "B"}));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForNames({"A", "B"}));
  s.SendKeys({"M-t", "DC"});
  ASSERT_TRUE(WaitForNames({""}));
  s.SendKeys({"IC"});
  ASSERT_TRUE(WaitForNames({"---------", ""}));
  LeaveWithoutSaving();
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), Records({"A", "B"}));
}

// The list as loaded is what the file holds: F2 writes nothing, makes no
// backup, and says so.
TEST_F(FileDesktopE2E, SavingRightAfterLoadingWritesNothingAndSaysSo) {
  std::string original = Records({"Zeta", "", "alpha", "Mid"});
  s.WriteFile("FILECFG.PRO", original);
  Open();
  s.SendKeys({"F2"});
  auto boxRow = [](const ScreenImage& sc) {
    for (int y = 1; y <= 25; ++y)
      if (sc.RowContains(y, "FILECFG.PRO already holds this list;")) return y;
    return 0;
  };
  // The box is drawn line by line: whole once its last line is there.
  ASSERT_TRUE(s.WaitUntil(
      [&](const ScreenImage& sc) { return boxRow(sc) > 0 && sc.RowContains(boxRow(sc) + 1, "nothing was written "); },
      "the box"));
  const int y = boxRow(s.Last());
  EXPECT_TRUE(s.Last().RowContains(y + 1, "nothing was written ")) << s.Last().Dump();
  EXPECT_FALSE(s.Last().RowContains(y + 1, "was kept")) << "there is no backup to keep";
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  ASSERT_TRUE(WaitForNames({"ZETA", "---------", "ALPHA", "MID"}));
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), original);
  EXPECT_FALSE(s.HasFile("FILECFG.QZB"));
}

TEST_F(FileDesktopE2E, SortPackSwapAndBlockMoves) {
  s.WriteFile("FILECFG.PRO", Records({"BETA", "ALPHA", "", "ALPHA"}));
  Open();
  s.SendKeys({"F4"});
  ASSERT_TRUE(WaitForNames({"ALPHA", "ALPHA", "BETA", ""}));
  EXPECT_EQ(s.Last().Text(65, 3, 6), "     2");
  EXPECT_EQ(s.Last().Text(65, 4, 6), "     4");
  LeaveWithoutSaving();

  // Lines A to G. The reference line of F10, F11 and F12 is the highlighted
  // line, also after a whole redraw (Home, PgUp, any key that redraws the
  // list), which draws the lowest line last.
  s.WriteFile("FILECFG.PRO", Records({"A", "B", "C", "D", "E", "F", "G"}));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForNames({"A", "B", "C", "D", "E", "F", "G"}));
  s.SendKeys({"Down", "Down", "Down", "Space", "Down", "Space", "Up", "Up", "Up", "Up", "F10"});
  ASSERT_TRUE(WaitForNames({"A", "B", "F", "C", "E", "D", "G"}));
  ASSERT_TRUE(WaitForTags("..x...."));
  // F tagged, Home, F11: the block goes after the highlighted line 1.
  s.SendKeys({"Home", "F11"});
  ASSERT_TRUE(WaitForNames({"A", "F", "B", "C", "E", "D", "G"}));
  ASSERT_TRUE(WaitForTags("......."));
  EXPECT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Looks(4, 3, 'A', 0x4F); }, "A highlighted"));
  // G tagged, Home, F10: G and the highlighted A change places.
  s.SendKeys({"End", "Space", "Home", "F10"});
  ASSERT_TRUE(WaitForNames({"G", "F", "B", "C", "E", "D", "A"}));
  ASSERT_TRUE(WaitForTags("x......"));
  // B and E tagged, PgUp, F12: sorted after the highlighted G.
  s.SendKeys({"F1", "Down", "Down", "Space", "Down", "Space", "PageUp", "F12"});
  ASSERT_TRUE(WaitForNames({"G", "B", "E", "F", "C", "D", "A"}));
  ASSERT_TRUE(WaitForTags("......."));
  s.SendKeys({"F8"});  // nothing blank, nothing tagged: nothing goes
  ASSERT_TRUE(WaitForNames({"G", "B", "E", "F", "C", "D", "A"}));
  LeaveWithoutSaving();
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), Records({"A", "B", "C", "D", "E", "F", "G"}));  // No wrote nothing
  EXPECT_FALSE(s.HasFile("FILECFG.QZB"));
}

// Ins in a scrolled window: the highlight goes to the tagged line at its
// place in the list, and the next key acts on it.
TEST_F(FileDesktopE2E, InsertInAScrolledListHighlightsTheTaggedLine) {
  std::vector<std::string> names;
  for (int i = 1; i <= 60; ++i) names.push_back("L" + std::to_string(100 + i).substr(1));
  s.WriteFile("FILECFG.PRO", Records(names));
  Open();
  s.SendKeys({"PageDown", "PageDown", "Down", "Down", "Down", "Down", "Space"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return NameOnRow(sc, 1) == "L41" && sc.Char(2, 7) == TagMark; },
                          "the window from L41 with L45 tagged"));
  s.SendKeys({"IC"});
  ASSERT_TRUE(WaitForNames({"L41", "L42", "L43", "L44", "L45", "---------", "L46"}));
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) {
        for (int y = 3; y <= 22; ++y)
          if (sc.Attr(4, y) != (y == 7 ? 0x4F : 0x0B)) return false;
        return true;
      },
      "L45 highlighted and no other line"));
  // Space tags the highlighted L45 again.
  s.SendKeys({"Space"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Char(2, 7) == TagMark && sc.Looks(4, 8, '-', 0x4F); },
                          "L45 tagged and the highlight on the placeholder below it"));
}

TEST_F(FileDesktopE2E, NoFileShowsFileNotFoundAndF2SavesNothing) {
  Open();
  ASSERT_TRUE(s.WaitForTextAt(4, 3, "File not found"));
  s.SendKeys({"F2"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) {
    for (int y = 1; y <= 25; ++y)
      if (sc.RowContains(y, "Nothing was saved.")) return true;
    return false;
  }, "a box saying nothing was saved"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForTextAt(4, 3, "File not found"));
  EXPECT_FALSE(s.HasFile("FILECFG.PRO"));
  EXPECT_FALSE(s.HasFile("FILECFG.QZB"));
  s.SendKeys({"M-F10"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST_F(FileDesktopE2E, AShortLastRecordEndsWithTheErrorReport) {
  std::string odd = Records({"A"}) + "xyz";
  s.WriteFile("FILECFG.PRO", odd);
  s.StartZantor();
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Enter"});
  EXPECT_EQ(s.WaitForExit(), 100);
  EXPECT_TRUE(s.WaitUntil([](const ScreenImage& sc) {
    for (int y = 1; y <= 25; ++y)
      if (sc.RowContains(y, "Runtime error 100 at location") ) return true;
    return false;
  }, "the error report on the normal screen"));
  // Below the report, the file and the reason.
  EXPECT_TRUE(s.WaitUntil([](const ScreenImage& sc) {
    for (int y = 1; y <= 25; ++y)
      if (sc.RowContains(y, "FILECFG.PRO: 3 bytes after the last whole record of 266 bytes")) return true;
    return false;
  }, "the line naming the file and the reason"));
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), odd);
}

}  // namespace
}  // namespace zantor::e2e
