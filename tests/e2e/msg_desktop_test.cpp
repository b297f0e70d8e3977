// The message-area desktops end to end: the real program in tmux on real
// MESSAGES.PB and MSGAREAS.PB files in the session's directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "records/msg_area.h"
#include "unit/support/msg_records.h"

namespace zantor::e2e {
namespace {

using records::MessagesLayout;
using records::MsgAreasLayout;
using zantor::testing::Area;
using zantor::testing::Bytes;
using zantor::testing::RecordAt;

// Exactly 65 characters with its padding, as the tests compare it with the 65 cells from column 7
// in row 2.
constexpr const char* Title = "     ESC - Exit  Rodoroz Desktop  F2 - SAVE  F7 Global Change    ";

// Looks at one row at a time, so a text that wraps onto a second row is not found.
bool ScreenHas(const ScreenImage& sc, std::string_view text) {
  for (int y = 1; y <= sc.Rows(); ++y)
    if (sc.RowContains(y, text)) return true;
  return false;
}

// Each test gets its own session. A test writes its files first, then calls Open when the desktop
// should appear, or PickMsgAreas when something else should.
class MsgDesktopE2E : public ::testing::Test {
 protected:
  TmuxSession s;
  // Msg  Areas from the first menu, which starts on File Areas.
  void PickMsgAreas() {
    s.StartZantor();
    ASSERT_TRUE(s.WaitForText(3, "File Areas"));
    s.SendKeys({"Right", "Enter"});
  }
  void Open() {
    PickMsgAreas();
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  }
  // Back on the title screen with Msg  Areas highlighted in the bar.
  ::testing::AssertionResult WaitForMenuOnMsgAreas() {
    // The bar shows this text whichever item is selected, so the attribute 4E is needed to tell
    // that it is highlighted; the shade in the top left corner tells that the title screen is
    // back.
    return s.WaitUntil([](const ScreenImage& sc) { return sc.Text(31, 3, 10) == "Msg  Areas" &&
                                                          sc.Attr(31, 3) == 0x4E && sc.Char(1, 1) == 0xB0; },
                       "the main menu with Msg  Areas highlighted");
  }
};

TEST_F(MsgDesktopE2E, OnlyMsgAreasShowsTheRecordNumberTwice) {
  std::vector<std::string> recs;
  for (int i = 1; i <= 8; ++i) recs.push_back(Area(MsgAreasLayout, "Old area " + std::to_string(i), 1, 2, 3, 4));
  // Record 7 gets a 30-character name and four different group numbers, so that its row shows each
  // column at its full place.
  recs[6] = Area(MsgAreasLayout, std::string(30, 'w'), 10, 20, 30, 40);
  s.WriteFile("MSGAREAS.PB", Bytes(recs));
  Open();
  // Record 8 is the last one, so its name in row 10 tells that the list has been drawn down to its
  // end.
  ASSERT_TRUE(s.WaitForText(10, "OLD AREA 8"));
  const ScreenImage& sc = s.Last();
  EXPECT_EQ(sc.Text(7, 2, 65), Title);
  for (int i = 1; i <= 8; ++i) {
    // Six cells wide, so the number shown twice fills the 12 cells from column 65. Record i stands
    // in row i + 2.
    const std::string n = "     " + std::to_string(i);
    EXPECT_EQ(sc.Text(65, i + 2, 12), n + n) << sc.Dump();
  }
  // 30 cells of name, 31 of groups and 12 of numbers make the 73 cells from column 4. The name was
  // written in small letters and is shown in capitals.
  EXPECT_EQ(sc.Text(4, 9, 73), std::string(30, 'W') + "    G1- 10 G2- 20 G3- 30 G4- 40     7     7") << sc.Dump();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForMenuOnMsgAreas());
}

TEST_F(MsgDesktopE2E, BothFilesShowTwoLinesOpenNoDesktopAndReturnToTheMenu) {
  const std::string newer = Bytes({Area(MessagesLayout, "NEW")});
  const std::string older = Bytes({Area(MsgAreasLayout, "OLD")});
  s.WriteFile("MESSAGES.PB", newer);
  // The lower-case name also checks that the file is found whatever the case of its letters.
  s.WriteFile("msgareas.pb", older);
  PickMsgAreas();
  ASSERT_TRUE(s.WaitForTextAt(1, 1, "Found both Messages.pb and Msgareas.pb"));
  ASSERT_TRUE(s.WaitForTextAt(1, 2, "If you are using the 2.2X then you must kill Msgareas.pb"));
  const ScreenImage& sc = s.Last();
  // Blank rows below the two lines show that no desktop was drawn.
  for (int y = 3; y <= 25; ++y) EXPECT_EQ(sc.Row(y), std::string(80, ' ')) << sc.Dump();
  // No exit code yet: the program is still running and waits for a key.
  EXPECT_FALSE(s.ExitCode().has_value());
  s.SendKeys({"Space"});
  ASSERT_TRUE(WaitForMenuOnMsgAreas());
  EXPECT_FALSE(s.ExitCode().has_value());
  EXPECT_EQ(s.ReadFile("MESSAGES.PB"), newer);
  EXPECT_EQ(s.ReadFile("msgareas.pb"), older);
  EXPECT_FALSE(s.HasFile("MESSAGES.QZB"));
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST_F(MsgDesktopE2E, SaveRenumbersInListOrderAndInsertedLinesRepeatThePreviousRecord) {
  const auto& L = MessagesLayout;
  const std::vector<std::string> recs = {Area(L, "Charlie", 1, 1, 1, 1, 77), Area(L, "alpha", 2, 2, 2, 2, 0),
                                         Area(L, "Bravo", 3, 3, 3, 3, 65535)};
  const std::string original = Bytes(recs);
  s.WriteFile("MESSAGES.PB", original);
  Open();
  ASSERT_TRUE(s.WaitForText(5, "BRAVO"));
  // Sorted: alpha, Bravo, Charlie; a new line below Bravo.
  s.SendKeys({"F4"});
  // The sort ignores letter case: by plain byte values "alpha" would come after "Charlie".
  ASSERT_TRUE(s.WaitForText(3, "ALPHA"));
  // IC is tmux's name for the Insert key. Down reaches Bravo in row 4, and the new line appears in
  // row 5, which moves Charlie to row 6.
  s.SendKeys({"Down", "Space", "IC"});
  ASSERT_TRUE(s.WaitForTextAt(4, 5, "---------  "));
  s.SendKeys({"F2"});
  // The dashes were there before F2 and prove nothing alone, so the wait also asks for the number
  // 3 and the title line.
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Text(4, 5, 9) == "---------" &&
                                                         sc.Text(65, 5, 6) == "     3" &&
                                                         sc.Text(7, 2, 65) == Title; },
                          "the list reloaded from the saved file"));
  const std::string saved = s.ReadFile("MESSAGES.PB");
  ASSERT_EQ(saved.size(), 4 * L.size);
  // Takes the record by value, so recs keeps the original bytes. Only the area number is set, and
  // the comparisons below cover all the other bytes.
  auto numbered = [&](std::string rec, uint16_t n) {
    records::SetU16(reinterpret_cast<uint8_t*>(rec.data()), L.areaNumber, n);
    return rec;
  };
  EXPECT_EQ(RecordAt(saved, 0, L.size), numbered(recs[1], 1));
  EXPECT_EQ(RecordAt(saved, 1, L.size), numbered(recs[2], 2));
  std::string inserted = numbered(recs[2], 3);  // Bravo's bytes, without a name
  // Only the first byte of the name is cleared; the rest of the field must still hold what Bravo's
  // record has there.
  inserted[L.name.offset] = '\0';
  EXPECT_EQ(RecordAt(saved, 2, L.size), inserted);
  EXPECT_EQ(RecordAt(saved, 3, L.size), numbered(recs[0], 4));
  // The backup holds the file as it was before the save, in the old order and with the old
  // numbers.
  EXPECT_EQ(s.ReadFile("MESSAGES.QZB"), original);
  EXPECT_EQ(s.Last().Text(65, 6, 6), "     4");
}

TEST_F(MsgDesktopE2E, AShortLastRecordEndsWithTheErrorReportAndChangesNothing) {
  // One whole record, then 299 bytes that do not make up another.
  const std::string odd = Bytes({Area(MsgAreasLayout, "A")}) + std::string(299, 'x');
  s.WriteFile("MSGAREAS.PB", odd);
  // Open would not do here, as it waits for the bottom line of a desktop that never appears.
  PickMsgAreas();
  EXPECT_EQ(s.WaitForExit(), 100);
  EXPECT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return ScreenHas(sc, "Runtime error 100 at location"); },
                          "the error report on the normal screen"));
  EXPECT_EQ(s.ReadFile("MSGAREAS.PB"), odd);
  EXPECT_FALSE(s.HasFile("MSGAREAS.QZB"));
}

TEST_F(MsgDesktopE2E, AVanishedFileIsToldAndTheListKept) {
  s.WriteFile("MSGAREAS.PB", Bytes({Area(MsgAreasLayout, "Kept A"), Area(MsgAreasLayout, "Kept B")}));
  Open();
  ASSERT_TRUE(s.WaitForText(4, "KEPT B"));
  // Removed only after the list is on the screen, so it is the save, not the load, that misses the
  // file.
  std::remove(s.PathOf("MSGAREAS.PB").c_str());
  s.SendKeys({"F2"});
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) { return ScreenHas(sc, "MSGAREAS.PB is no longer in this directory."); },
      "a box saying the file is gone"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) {
        return sc.Text(4, 3, 6) == "KEPT A" && sc.Text(4, 4, 6) == "KEPT B" && sc.Text(7, 2, 65) == Title;
      },
      "the list as it was"));
  // The save must not create the file again from the list in memory, nor leave a backup.
  EXPECT_FALSE(s.HasFile("MSGAREAS.PB"));
  EXPECT_FALSE(s.HasFile("MSGAREAS.QZB"));
}

TEST_F(MsgDesktopE2E, AListOlderThanTheFileIsNotWritten) {
  const auto& L = MessagesLayout;
  s.WriteFile("MESSAGES.PB", Bytes({Area(L, "First"), Area(L, "Second")}));
  Open();
  ASSERT_TRUE(s.WaitForText(4, "SECOND"));
  // Another program writes the file while the desktop shows it.
  const std::string theirs = Bytes({Area(L, "Theirs"), Area(L, "Second"), Area(L, "Third")});
  s.WriteFile("MESSAGES.PB", theirs);
  // DC is tmux's name for the Delete key. Space tags First, Delete takes it out, and F2 then tries
  // to save the one line left.
  s.SendKeys({"Space", "DC", "F2"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) {
    return ScreenHas(sc, "MESSAGES.PB was changed by another program since it was loaded.");
  }, "a box saying the file changed"));
  s.SendKeys({"b"});  // back to the list
  // Second has moved up to row 3 and row 4 is empty, so the deletion outlives the refused save,
  // and nothing of the other program's three records is shown.
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) { return sc.Text(4, 3, 6) == "SECOND" && sc.Text(4, 4, 6) == "      "; },
      "the edited list, kept"));
  EXPECT_EQ(s.ReadFile("MESSAGES.PB"), theirs);
  EXPECT_FALSE(s.HasFile("MESSAGES.QZB"));
}

}  // namespace
}  // namespace zantor::e2e
