// The program's title screen and main menu, driven through a real terminal:
// the layout cell for cell, the menu keys, and the ways out.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/tmux_session.h"

namespace zantor::e2e {
namespace {

constexpr uint8_t ShadeChar = 0xB0, ShadeAttr = 0x08;
constexpr uint8_t FrameAttr = 0x04, NormalAttr = 0x07, HotAttr = 0x0F, SelectedAttr = 0x4E, NoticeAttr = 0x06;
constexpr int BarRow = 3;

struct MainItem {
  int x;
  std::string_view text;
};
constexpr MainItem MainItems[] = {{14, "File Areas"}, {31, "Msg  Areas"}, {48, "External"}, {63, "Quit"}};
constexpr std::string_view SubItems[] = {"Dos Shell  - Drop to dos      ", "ProCfg     - Call Procfg      ",
                                         "PButil FI  - Build Files Index"};
constexpr int DropLeft = 45, DropRight = 78, DropTop = 4, DropBottom = 8;
constexpr int NoticeLeft = 24, NoticeLength = 34;

constexpr int AnyButShade = -1;
struct CellCheck {
  int x, y;
  int ch;  // a CP437 byte, or AnyButShade
  uint8_t attr;
};
using Checks = std::vector<CellCheck>;

void AddText(Checks& c, int x, int y, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) c.push_back({x + static_cast<int>(i), y, static_cast<uint8_t>(text[i]), attr});
}
void AddRun(Checks& c, int x1, int x2, int y, uint8_t ch, uint8_t attr) {
  for (int x = x1; x <= x2; ++x) c.push_back({x, y, ch, attr});
}

// The parts of the title screen that the menu never covers.
Checks TitleScreen() {
  Checks c;
  for (int y : {1, 9, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}) AddRun(c, 1, 80, y, ShadeChar, ShadeAttr);
  for (int y = 2; y <= 4; ++y) {
    AddRun(c, 1, 5, y, ShadeChar, ShadeAttr);
    AddRun(c, 79, 80, y, ShadeChar, ShadeAttr);
  }
  for (int y = 5; y <= 8; ++y) AddRun(c, 1, 44, y, ShadeChar, ShadeAttr);
  for (int y = 10; y <= 14; ++y) {  // the banner stands in columns 2 to 78
    c.push_back({1, y, ShadeChar, ShadeAttr});
    AddRun(c, 79, 80, y, ShadeChar, ShadeAttr);
  }
  AddRun(c, 1, NoticeLeft - 1, 25, ShadeChar, ShadeAttr);
  for (int x = NoticeLeft; x < NoticeLeft + NoticeLength; ++x) c.push_back({x, 25, AnyButShade, NoticeAttr});
  AddRun(c, NoticeLeft + NoticeLength, 80, 25, ShadeChar, ShadeAttr);
  return c;
}

// The bar with item `highlighted` (1 to 4) shown selected; with sub > 0 the
// External drop-down is open on that sub-item, with 0 no drop-down is open.
Checks Menu(int highlighted, int sub) {
  Checks c = TitleScreen();
  c.push_back({6, 2, 0xC9, FrameAttr});
  c.push_back({74, 2, 0xBB, FrameAttr});
  c.push_back({6, 4, 0xC8, FrameAttr});
  c.push_back({6, 3, 0xBA, FrameAttr});
  c.push_back({74, 3, 0xBA, FrameAttr});
  AddRun(c, 7, 73, 2, 0xCD, FrameAttr);
  AddRun(c, 7, DropLeft - 1, 4, 0xCD, FrameAttr);
  AddRun(c, 7, 13, BarRow, ' ', FrameAttr);
  for (int i = 1; i <= 4; ++i) {
    const MainItem& item = MainItems[i - 1];
    if (i == highlighted) {
      AddText(c, item.x, BarRow, item.text, SelectedAttr);
    } else {
      AddText(c, item.x, BarRow, item.text, NormalAttr);
      c[c.size() - item.text.size()].attr = HotAttr;  // the first capital is the hot letter
    }
    int gapEnd = i < 4 ? MainItems[i].x - 1 : 73;
    AddRun(c, item.x + static_cast<int>(item.text.size()), gapEnd, BarRow, ' ', FrameAttr);
  }

  if (sub == 0) {
    AddRun(c, DropLeft, 73, 4, 0xCD, FrameAttr);
    c.push_back({74, 4, 0xBC, FrameAttr});
    AddRun(c, 75, 80, 4, ShadeChar, ShadeAttr);
    for (int y = 5; y <= 8; ++y) AddRun(c, DropLeft, 80, y, ShadeChar, ShadeAttr);
    return c;
  }
  // Joined to the bar: a T at its left, a T up where the bar ends, a corner.
  c.push_back({DropLeft, DropTop, 0xCB, FrameAttr});
  AddRun(c, DropLeft + 1, 73, DropTop, 0xCD, FrameAttr);
  c.push_back({74, DropTop, 0xCA, FrameAttr});
  AddRun(c, 75, DropRight - 1, DropTop, 0xCD, FrameAttr);
  c.push_back({DropRight, DropTop, 0xBB, FrameAttr});
  for (int y = DropTop + 1; y < DropBottom; ++y) {
    c.push_back({DropLeft, y, 0xBA, FrameAttr});
    c.push_back({DropRight, y, 0xBA, FrameAttr});
  }
  c.push_back({DropLeft, DropBottom, 0xC8, FrameAttr});
  AddRun(c, DropLeft + 1, DropRight - 1, DropBottom, 0xCD, FrameAttr);
  c.push_back({DropRight, DropBottom, 0xBC, FrameAttr});
  for (int y = DropTop; y <= DropBottom; ++y) AddRun(c, DropRight + 1, 80, y, ShadeChar, ShadeAttr);
  for (int j = 1; j <= 3; ++j) {
    int y = DropTop + j;
    std::string_view text = SubItems[j - 1];
    if (j == sub) {
      c.push_back({DropLeft + 1, y, 0x10, SelectedAttr});
      AddText(c, DropLeft + 2, y, text, SelectedAttr);
      c.push_back({DropRight - 1, y, 0x11, SelectedAttr});
    } else {
      c.push_back({DropLeft + 1, y, ' ', NormalAttr});
      AddText(c, DropLeft + 2, y, text, NormalAttr);
      c[c.size() - text.size()].attr = HotAttr;
      c.push_back({DropRight - 1, y, ' ', NormalAttr});
    }
  }
  return c;
}

std::string Differences(const ScreenImage& s, const Checks& checks) {
  std::string out;
  int shown = 0;
  for (const CellCheck& c : checks) {
    const ScreenCell& cell = s.At(c.x, c.y);
    bool ok = c.ch == AnyButShade
                  ? cell.ch != ShadeChar && (cell.ch == ' ' ? (cell.attr & 0x70) == (c.attr & 0x70) : cell.attr == c.attr)
                  : s.Looks(c.x, c.y, static_cast<uint8_t>(c.ch), c.attr);
    if (ok) continue;
    if (++shown > 8) {
      out += "  ...\n";
      break;
    }
    char line[120];
    std::snprintf(line, sizeof line, "  column %d, row %d: expected %s in %02X, found %02X in %02X\n", c.x, c.y,
                  c.ch == AnyButShade ? "any character but the shade" : ("char " + std::to_string(c.ch)).c_str(),
                  c.attr, cell.ch, cell.attr);
    out += line;
  }
  return out;
}

testing::AssertionResult WaitForScreen(TmuxSession& s, const Checks& checks, std::string_view what) {
  testing::AssertionResult r =
      s.WaitUntil([&](const ScreenImage& sc) { return Differences(sc, checks).empty(); }, what);
  if (!r) r << "differences:\n" << Differences(s.Last(), checks);
  return r;
}

std::string StateName(int item, int sub) {
  return std::string(MainItems[item - 1].text) + (sub ? ", drop-down on sub-item " + std::to_string(sub) : "");
}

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
      {{"q", "Right"}, 2, 0},  // a letter in the dropped mode looks only at sub-items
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
  // Neither message-area file is here: Msg  Areas shows nothing and returns.
  s.SendKeys({"Right", "Enter"});
  ASSERT_TRUE(WaitForScreen(s, Menu(2, 0), "Msg  Areas"));
  s.SendKeys({"q"});
  ASSERT_TRUE(WaitForScreen(s, Menu(4, 0), "Quit after the letter Q"));
  s.SendKeys({"Enter"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

}  // namespace
}  // namespace zantor::e2e
