// The program's title screen and main menu, driven through a real terminal:
// the layout cell for cell, the menu keys, and the ways out.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/menu_screen.h"
#include "e2e/tmux_session.h"

namespace zantor::e2e {
namespace {

// Starts the program with host tools that do nothing, so that the External
// picks come straight back to the menu.
void StartWithStubTools(TmuxSession& s) {
  for (const char* tool : {"PROCFG.EXE", "PBUTIL.EXE"}) {
    s.WriteFile(tool, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(s.PathOf(tool), std::filesystem::perms::owner_all);
  }
  s.StartZantor();
}

// ---------------------------------------------------------------------------

class MainMenuOnTerm : public testing::TestWithParam<const char*> {};

TEST_P(MainMenuOnTerm, TitleScreenBarAndExternalDropDown) {
  TmuxSession s({.term = GetParam()});
  s.StartZantor();
  // The first menu starts on File Areas in its dropped mode; File Areas has
  // no drop-down.
  ASSERT_TRUE(WaitForScreen(s, Menu(1, 0), "the title screen and the bar on File Areas"));
  s.SendKeys({"Right", "Right"});
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 1), "the External drop-down on Dos Shell"));
  // Closing it puts back the bar's bottom line and the title under it.
  s.SendKeys({"Right"});
  ASSERT_TRUE(WaitForScreen(s, Menu(4, 0), "Quit, the drop-down closed"));
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terms, MainMenuOnTerm, testing::Values("xterm-256color", "tmux-256color", "screen"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

// One walk through the menu keys; each step waits for the state it leads to.
TEST(MainMenu, MenuKeysMoveAndWrap) {
  struct Step {
    std::vector<std::string> keys;
    int item, sub;
  };
  const Step steps[] = {
      {{"Right"}, 2, 0},
      {{"Left"}, 1, 0},
      {{"Left"}, 4, 0},        // wraps to the last item
      {{"Right"}, 1, 0},       // and back to the first
      {{"End"}, 4, 0},
      {{"Home"}, 1, 0},
      {{"Right", "Right"}, 3, 1},
      {{"Up"}, 3, 3},          // wraps to the last sub-item
      {{"Down"}, 3, 1},        // and back to the first
      {{"Down"}, 3, 2},
      {{"End"}, 3, 3},
      {{"Home"}, 3, 1},
      {{"Down"}, 3, 2},
      {{"Right"}, 4, 0},
      {{"Left"}, 3, 2},        // the drop-down remembers its sub-item
  };
  TmuxSession s;
  s.StartZantor();
  ASSERT_TRUE(WaitForScreen(s, Menu(1, 0), "the first menu"));
  for (const Step& step : steps) {
    s.SendKeys(step.keys);
    std::string keys;
    for (const std::string& k : step.keys) keys += k + " ";
    ASSERT_TRUE(WaitForScreen(s, Menu(step.item, step.sub), "after " + keys + ": " + StateName(step.item, step.sub)));
  }
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

// The menu starts, and comes back from a tool, in its dropped mode; there
// the hot letters F, M, E and Q do what they do from the bar (they once did
// nothing, and after PButil FI, Q then Enter ran PButil again).
TEST(MainMenu, HotLettersInTheDroppedModePickTheirMainItem) {
  TmuxSession s({.alternateScreen = false});
  s.WriteFile("PBUTIL.EXE", "#!/bin/sh\necho ran >> '" + s.PathOf("record") + "'\n");
  std::filesystem::permissions(s.PathOf("PBUTIL.EXE"), std::filesystem::perms::owner_all);
  s.StartZantor();
  ASSERT_TRUE(WaitForScreen(s, Menu(1, 0), "the first menu"));
  const struct {
    const char* key;
    int item, sub;
  } steps[] = {{"m", 2, 0}, {"E", 3, 1}, {"q", 4, 0}, {"f", 1, 0}, {"e", 3, 1}, {"Up", 3, 3}};
  for (const auto& step : steps) {
    s.SendKeys({step.key});
    ASSERT_TRUE(WaitForScreen(s, Menu(step.item, step.sub),
                              std::string("after ") + step.key + ": " + StateName(step.item, step.sub)));
  }
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return s.HasFile("record") && s.ReadFile("record") == "ran\n"; },
                          "PButil FI run once"));
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 3), "the menu back on PButil FI"));
  s.SendKeys({"q"});
  ASSERT_TRUE(WaitForScreen(s, Menu(4, 0), "Quit after the letter Q"));
  s.SendKeys({"Enter"});
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.Last().IsBlank()) << s.Last().Dump();
  EXPECT_EQ(s.ReadFile("record"), "ran\n");
}

// Esc (also with a drop-down open) and Quit end the program at once, with
// exit code 0 and a blank screen.
TEST(MainMenu, EscAndQuitEndWithABlankScreen) {
  struct Way {
    const char* name;
    std::vector<std::string> to;  // keys to reach the state
    int item, sub;
    std::vector<std::string> end;
  };
  const Way ways[] = {
      {"Esc on the first menu", {}, 1, 0, {"Escape"}},
      {"Esc with the drop-down open", {"Right", "Right", "Down"}, 3, 2, {"Escape"}},
      {"Quit by Right arrows", {"Right", "Right", "Right"}, 4, 0, {"Enter"}},
      {"Quit by Left from the first item", {"Left"}, 4, 0, {"Enter"}},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    TmuxSession s({.alternateScreen = false});  // keep the last screen readable
    s.StartZantor();
    ASSERT_TRUE(WaitForScreen(s, Menu(1, 0), "the first menu"));
    if (!way.to.empty()) s.SendKeys(way.to);
    ASSERT_TRUE(WaitForScreen(s, Menu(way.item, way.sub), StateName(way.item, way.sub)));
    s.SendKeys(way.end);
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_TRUE(s.Last().IsBlank()) << s.Last().Dump();
  }
}

// P picks the first sub-item with that letter (ProCfg, not PButil FI); the
// arrows and Enter reach the others. After the host tool the menu comes back
// with the drop-down open on the same item.
TEST(MainMenu, ExternalPicksComeBackToTheMenu) {
  struct Pick {
    std::vector<std::string> keys;
    int sub;
  };
  const Pick picks[] = {
      {{"p"}, 2},
      {{"Down", "Down", "Enter"}, 3},
      {{"Up", "Enter"}, 3},
  };
  for (const Pick& pick : picks) {
    SCOPED_TRACE("sub-item " + std::to_string(pick.sub));
    TmuxSession s({.alternateScreen = false});
    StartWithStubTools(s);
    ASSERT_TRUE(WaitForScreen(s, Menu(1, 0), "the first menu"));
    s.SendKeys({"Right", "Right"});
    ASSERT_TRUE(WaitForScreen(s, Menu(3, 1), "the External drop-down"));
    s.SendKeys(pick.keys);
    ASSERT_TRUE(WaitForScreen(s, Menu(3, pick.sub), StateName(3, pick.sub)));
    // Still in the menu: Esc ends the program normally.
    s.SendKeys({"Escape"});
    EXPECT_EQ(s.WaitForExit(), 0);
    EXPECT_TRUE(s.Last().IsBlank()) << s.Last().Dump();
  }
}

// The mouse: the pointer's movements step through the items, the left
// button picks, the right button leaves.
TEST(MainMenu, MouseMovesPicksAndLeaves) {
  TmuxSession s({.alternateScreen = false});
  s.StartZantor();
  ASSERT_TRUE(WaitForScreen(s, Menu(1, 0), "the first menu"));
  s.MoveMouse(40, 13);  // where the pointer is
  s.MoveMouse(46, 13);  // more than 4 columns to the right
  ASSERT_TRUE(WaitForScreen(s, Menu(2, 0), "Msg  Areas after a move right"));
  s.MoveMouse(52, 13);
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 1), "External after a second move right"));
  s.MoveMouse(52, 15);  // more than 1 row down
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 2), "ProCfg after a move down"));
  s.MoveMouse(45, 15);
  ASSERT_TRUE(WaitForScreen(s, Menu(2, 0), "Msg  Areas after a move left"));
  s.Click(45, 15, MouseButton::Right);
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_TRUE(s.Last().IsBlank()) << s.Last().Dump();
}

// After File Areas or Msg  Areas the whole title screen is painted again and
// the menu starts in its bar mode, where a letter moves to its main item.
TEST(MainMenu, AfterAnAreaListTheMenuStartsInTheBar) {
  TmuxSession s;
  s.WriteDemo({"--file-areas", "40"});
  s.StartZantor();
  ASSERT_TRUE(WaitForScreen(s, Menu(1, 0), "the first menu"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText(2, "ESC - Exit  File Util Desktop  F2 - SAVE  F7 - Global Change"));
  ASSERT_TRUE(s.WaitForText(3, "UPLOADS AWAITING SYSOP REVIEW"));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForScreen(s, Menu(1, 0), "the title screen and the menu again"));
  // Neither message-area file is here: Msg  Areas says so in a box, and
  // its key brings the menu back.
  s.SendKeys({"Right", "Enter"});
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) { return sc.Shows("No MESSAGES.PB or MSGAREAS.PB in this directory"); },
      "the box of no message list"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForScreen(s, Menu(2, 0), "Msg  Areas"));
  s.SendKeys({"q"});
  ASSERT_TRUE(WaitForScreen(s, Menu(4, 0), "Quit after the letter Q"));
  s.SendKeys({"Enter"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

}  // namespace
}  // namespace zantor::e2e
