// Find, tagging by a pattern, the question before leaving and the key help,
// end to end: the real program in tmux on a FILECFG.PRO of the session's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/desktop_screen.h"
#include "e2e/tmux_session.h"
#include "unit/support/file_records.h"

namespace zantor::e2e {
namespace {

using zantor::testing::NamedAreas;

constexpr uint8_t HighlightAttr = 0x4F;

class DesktopKeysE2E : public ::testing::Test {
 protected:
  TmuxSession s;
  void Open() {
    ASSERT_TRUE(s.WaitForText(3, "File Areas"));
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  }
  void Start(const std::vector<std::string>& names) {
    s.WriteFile("FILECFG.PRO", NamedAreas(names));
    s.StartZantor();
    Open();
  }
  ::testing::AssertionResult WaitForShown(std::string_view text) {
    return s.WaitUntil([&](const ScreenImage& sc) { return sc.Shows(text); }, "the screen shows " + std::string(text));
  }
  // The list line highlighted (from 1), as the window shows it from its top.
  ::testing::AssertionResult WaitForHighlight(int line) {
    return s.WaitUntil(
        [&](const ScreenImage& sc) {
          for (int y = 3; y <= 22; ++y)
            if ((sc.Attr(4, y) == HighlightAttr) != (y == line + 2)) return false;
          return true;
        },
        "line " + std::to_string(line) + " highlighted");
  }
  ::testing::AssertionResult WaitForTags(const std::string& marks) { return e2e::WaitForTags(s, marks); }
  bool Rang() { return s.PaneFormat("#{window_bell_flag}") == "1"; }
};

TEST_F(DesktopKeysE2E, FindWrapsAroundAndSeesTheWholeName) {
  // The second name holds ECHO only after the 33 characters its line shows.
  Start({"Sysop", "A name longer than thirty-three characters, ECHOMAIL", "Local echo", "Uploads", "Fido Echo"});
  ASSERT_TRUE(s.WaitForText(4, "A NAME LONGER THAN THIRTY-THREE C "));
  s.SendKeys({"F3"});
  ASSERT_TRUE(WaitForShown("Find:"));
  s.SendText("echo");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForHighlight(2));
  s.SendKeys({"S-F3"});
  ASSERT_TRUE(WaitForHighlight(3));
  s.SendKeys({"S-F3"});
  ASSERT_TRUE(WaitForHighlight(5));
  s.SendKeys({"S-F3"});  // after the last line, from the first again
  ASSERT_TRUE(WaitForHighlight(2));
  ASSERT_TRUE(s.WaitForInputRead());
  EXPECT_FALSE(Rang());

  // The last text is offered again; one no name holds beeps and says so.
  s.SendKeys({"F3"});
  ASSERT_TRUE(WaitForShown("echo....."));
  s.SendKeys({"C-y"});
  s.SendText("nowhere");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForShown("No area name holds \"nowhere\"."));
  EXPECT_TRUE(s.WaitUntil([&](const ScreenImage&) { return Rang(); }, "a beep"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return !sc.Shows("No area name"); }, "the box closed"));
  ASSERT_TRUE(WaitForHighlight(2));
}

TEST_F(DesktopKeysE2E, PlusMinusAndStarTagByName) {
  Start({"FIDONET ECHO", "FIDO1", "fido2", "FIDO12", "Local echo mail", "ECHO",
         "A name longer than thirty-three characters, ECHO"});
  // The keypad's + is + (tmux sends the character while the keypad is in
  // its normal mode).
  s.SendKeys({"KP+"});
  ASSERT_TRUE(WaitForShown("Tag the areas whose name is like (* and ?):"));
  s.SendText("*ECHO*");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForShown("4 of 7 lines are tagged now."));
  ASSERT_TRUE(WaitForTags("x...xxx"));
  s.SendKeys({"F9"});  // closes the box sooner (a key the desktop has no use for)
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return !sc.Shows("tagged now"); }, "the box closed"));

  s.SendKeys({"M-t", "-"});
  ASSERT_TRUE(WaitForShown("Untag the areas whose name is like (* and ?):"));
  s.SendKeys({"C-y"});
  s.SendText("FIDO?");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForShown("5 of 7 lines are tagged now."));
  ASSERT_TRUE(WaitForTags("x..xxxx"));  // FIDO1 and fido2 go, FIDO12 stays
  s.SendKeys({"F9"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return !sc.Shows("tagged now"); }, "the box closed"));

  s.SendKeys({"*"});
  ASSERT_TRUE(WaitForShown("2 of 7 lines are tagged now."));
  ASSERT_TRUE(WaitForTags(".xx...."));
  s.SendKeys({"F9", "KP*"});
  ASSERT_TRUE(WaitForShown("5 of 7 lines are tagged now."));
  ASSERT_TRUE(WaitForTags("x..xxxx"));
  // The box closes by itself, and only tags changed: Esc leaves at once.
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return !sc.Shows("tagged now"); }, "the box gone by itself"));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
}

TEST_F(DesktopKeysE2E, TheLeaveQuestionAndItsThreeAnswers) {
  const std::string original = NamedAreas({"A", "B", "C"});
  Start({"A", "B", "C"});
  // Tags are no change: no question.
  s.SendKeys({"Space", "Space", "Escape"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));

  // F10 twice on the same two lines gives the loaded order back: no question.
  Open();
  s.SendKeys({"Space", "F10"});
  ASSERT_TRUE(WaitForNames(s, {"B", "A", "C"}));
  s.SendKeys({"Up", "Space", "F10"});
  ASSERT_TRUE(WaitForNames(s, {"A", "B", "C"}));
  s.SendKeys({"M-F10"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));

  // Esc stays in the desktop, No leaves and writes nothing.
  Open();
  s.SendKeys({"Space", "DC"});
  ASSERT_TRUE(WaitForNames(s, {"B", "C", ""}));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForShown("Save the changes to FILECFG.PRO?"));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return !sc.Shows("Save the changes"); }, "back to the list"));
  ASSERT_TRUE(WaitForNames(s, {"B", "C", ""}));
  s.SendKeys({"M-F10"});
  ASSERT_TRUE(WaitForShown("Save the changes to FILECFG.PRO?"));
  s.SendKeys({"n"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), original);
  EXPECT_FALSE(s.HasFile("FILECFG.QZB"));

  // Yes saves as F2 does, then leaves.
  Open();
  s.SendKeys({"Down", "Space", "DC"});
  ASSERT_TRUE(WaitForNames(s, {"A", "C", ""}));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForShown("Save the changes to FILECFG.PRO?"));
  s.SendKeys({"y"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), NamedAreas({"A", "C"}));
  EXPECT_EQ(s.ReadFile("FILECFG.QZB"), original);
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST_F(DesktopKeysE2E, TheKeyHelpListsTheKeysUntilAnyKey) {
  Start({"ONE", "TWO"});
  for (const char* k : {"?", "M-h"}) {
    SCOPED_TRACE(k);
    s.SendKeys({k});
    // The box is drawn line by line: each line looked for is waited for.
    ASSERT_TRUE(WaitForShown(" Keys of this desktop "));
    ASSERT_TRUE(WaitForShown("Shift-F3      find the next one"));
    ASSERT_TRUE(WaitForShown("Alt-Backspace  undo, as Alt-U does"));
    EXPECT_TRUE(s.Last().RowContains(1, "F1 - UNTAG | F4 - SORT")) << "row 1 stays";
    s.SendKeys({"x"});
    ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return !sc.Shows("Keys of this desktop"); }, "the box closed"));
    ASSERT_TRUE(WaitForNames(s, {"ONE", "TWO"}));
  }
}

}  // namespace
}  // namespace zantor::e2e
