// The terminal is always given back and taken again properly: on the end
// signals, on a job stop and continue, on a change of size, on a terminal
// larger than the screen, and on a terminal the program cannot drive.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "records/file_area.h"

namespace zantor::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Every file of the host directory with its bytes.
std::map<std::string, std::string> Files(TmuxSession& s) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(s.Dir())) {
    std::string name = e.path().filename().string();
    files[name] = s.ReadFile(name);
  }
  return files;
}

// Two screens show the same: the same characters, in the same attributes
// (for a space only the background can be seen).
std::string ScreenDifference(const ScreenImage& want, const ScreenImage& got) {
  for (int y = 1; y <= want.Rows(); ++y)
    for (int x = 1; x <= want.Columns(); ++x) {
      const ScreenCell& c = want.At(x, y);
      if (!got.Looks(x, y, c.ch, c.attr)) {
        char line[96];
        std::snprintf(line, sizeof line, "column %d, row %d: expected %02X in %02X, found %02X in %02X", x, y, c.ch,
                      c.attr, got.Char(x, y), got.Attr(x, y));
        return line;
      }
    }
  return {};
}

testing::AssertionResult WaitForSameScreen(TmuxSession& s, const ScreenImage& want, std::string_view what) {
  testing::AssertionResult r =
      s.WaitUntil([&](const ScreenImage& sc) { return ScreenDifference(want, sc).empty(); }, what);
  if (!r) r << "first difference: " << ScreenDifference(want, s.Last()) << "\nexpected:\n" << want.Dump();
  return r;
}

// The terminal as the shell had it: the normal screen, no mouse reports, a
// visible cursor, and line editing with echo.
testing::AssertionResult TerminalGivenBack(TmuxSession& s) {
  std::string flags = s.PaneFormat(
      "alternate #{alternate_on}, mouse #{mouse_any_flag}#{mouse_button_flag}#{mouse_all_flag}"
      "#{mouse_standard_flag}#{mouse_sgr_flag}, cursor #{cursor_flag}");
  if (flags != "alternate 0, mouse 00000, cursor 1")
    return testing::AssertionFailure() << "the terminal was not given back: " << flags;
  std::istringstream modes(s.TtyModes());
  std::map<std::string, bool> on;
  for (std::string w; modes >> w;) {
    if (!w.empty() && w.back() == ';') w.pop_back();
    if (w.starts_with('-')) on[w.substr(1)] = false;
    else on[w] = true;
  }
  for (const char* mode : {"icanon", "echo", "isig", "iexten", "icrnl", "ixon", "opost", "onlcr"})
    if (!on[mode]) return testing::AssertionFailure() << "the terminal mode " << mode << " is off:\n" << s.TtyModes();
  return testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
// Where the program is when something happens to its terminal.

enum class Place { Menu, Desktop, Popup, PickList, Save };

const char* PlaceName(Place p) {
  switch (p) {
    case Place::Menu: return "Menu";
    case Place::Desktop: return "Desktop";
    case Place::Popup: return "Popup";
    case Place::PickList: return "PickList";
    case Place::Save: return "Save";
  }
  return "?";
}

// The host directory for the place: the demo, or for a save one large
// enough that the save is still under way when the test acts.
constexpr int SaveAreas = 100000;
void WriteHost(TmuxSession& s, Place place) {
  if (place == Place::Save) s.WriteDemo({"--file-areas", std::to_string(SaveAreas)});
  else s.WriteDemo();
}

// Starts the program on the host directory and brings it to the place.
void Reach(TmuxSession& s, Place place) {
  s.StartZantor();
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  ASSERT_TRUE(s.WaitForText(25, "ZANTOR"));
  if (place == Place::Menu) return;
  if (place == Place::PickList) {
    // The message-area desktop, F7 on one tagged area, and the list of
    // message kinds.
    s.SendKeys({"Right", "Enter"});
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
    s.SendKeys({"Space", "F7"});
    ASSERT_TRUE(s.WaitForTextAt(20, 22, "Select item to change A - U  or 1 - 2"));
    s.SendKeys({"a"});
    ASSERT_TRUE(s.WaitForTextAt(21, 14, "Netmail"));
    return;
  }
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  ASSERT_TRUE(s.WaitForText(3, "UPLOADS AWAITING SYSOP REVIEW"));
  if (place == Place::Popup) {
    s.SendKeys({"Space", "F7"});
    ASSERT_TRUE(s.WaitForTextAt(28, 4, "Files Templet"));
    s.SendKeys({"H"});
    ASSERT_TRUE(s.WaitForTextAt(26, 11, "  Enter Group 3  Number  "));
  } else if (place == Place::Save) {
    // The first area deleted, so that the new file differs from the old.
    s.SendKeys({"Space", "DC"});
    ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return !sc.RowContains(3, "UPLOADS AWAITING SYSOP REVIEW"); },
                            "the first area deleted"));
    s.SendKeys({"F2"});
    ASSERT_TRUE(s.WaitForText(5, "Standby Updating FILE AREAS"));
  }
}

// A mouse action that shows on the screen at that place.
testing::AssertionResult MouseActs(TmuxSession& s, Place place) {
  if (place == Place::Menu) {
    s.MoveMouse(40, 13);  // where the pointer is
    s.MoveMouse(46, 13);  // more than 4 columns right: the next main item
    return s.WaitUntil([](const ScreenImage& sc) { return sc.Looks(31, 3, 'M', 0x4E); },
                       "Msg  Areas highlighted after a mouse movement");
  }
  s.Click(10, 5);  // the third line of the list
  return s.WaitUntil([](const ScreenImage& sc) { return sc.Char(2, 5) == 251; }, "the clicked line tagged");
}

// ---------------------------------------------------------------------------
// Signals: an end signal ends the program in order, with 128 + its number;
// SIGTSTP gives the terminal back until SIGCONT takes it again.

struct SignalRow {
  Place place;
  int sig;  // SIGTSTP: stop, then continue
};

std::string RowName(const SignalRow& r) {
  std::string sig = r.sig == SIGINT    ? "INT"
                    : r.sig == SIGTERM ? "TERM"
                    : r.sig == SIGHUP  ? "HUP"
                    : r.sig == SIGQUIT ? "QUIT"
                    : r.sig == SIGTSTP ? "TSTP_CONT"
                                       : std::to_string(r.sig);
  return std::string(PlaceName(r.place)) + "_" + sig;
}

// After an end signal during a save: the area file is the old one or the
// new one (here the old without its first record), its backup the old file
// or absent, and nothing else is left in the directory.
testing::AssertionResult SaveCompletedOrOldFileKept(TmuxSession& s, const std::map<std::string, std::string>& before) {
  const std::string& old = before.at("FILECFG.PRO");
  auto now = Files(s);
  const std::string area = now["FILECFG.PRO"];
  if (area != old && area != old.substr(records::FileAreaRecordSize))
    return testing::AssertionFailure() << "FILECFG.PRO is neither the old file nor the new one (" << area.size()
                                       << " bytes)";
  if (now.count("FILECFG.QZB") && now["FILECFG.QZB"] != old)
    return testing::AssertionFailure() << "FILECFG.QZB is not the old file";
  now.erase("FILECFG.PRO");
  now.erase("FILECFG.QZB");
  if (!now.empty()) return testing::AssertionFailure() << "a file was left behind: " << now.begin()->first;
  return testing::AssertionSuccess() << (area == old ? "the old file was kept" : "the save completed");
}

class SignalTo : public testing::TestWithParam<SignalRow> {};

TEST_P(SignalTo, TerminalIsGivenBackAndFilesStayIntact) {
  const SignalRow& row = GetParam();
  TmuxSession s;
  WriteHost(s, row.place);
  const auto files = Files(s);
  ASSERT_NO_FATAL_FAILURE(Reach(s, row.place));

  if (row.sig == SIGTSTP) {
    const ScreenImage before = s.Capture();
    ASSERT_TRUE(s.Signal(SIGTSTP));
    ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return s.ProgramStopped(); }, "the program stopped"));
    EXPECT_TRUE(TerminalGivenBack(s));
    ASSERT_TRUE(s.Signal(SIGCONT));
    ASSERT_TRUE(WaitForSameScreen(s, before, "the screen drawn again after SIGCONT"));
    EXPECT_EQ(s.PaneFormat("#{alternate_on}#{mouse_any_flag}#{mouse_sgr_flag}"), "111");
    EXPECT_TRUE(MouseActs(s, row.place));
    ASSERT_TRUE(s.Signal(SIGTERM));
    EXPECT_EQ(s.WaitForExit(), 128 + SIGTERM);
  } else {
    ASSERT_TRUE(s.Signal(row.sig));
    EXPECT_EQ(s.WaitForExit(), 128 + row.sig);
  }
  EXPECT_TRUE(TerminalGivenBack(s));
  if (row.place == Place::Save) EXPECT_TRUE(SaveCompletedOrOldFileKept(s, files));
  else EXPECT_TRUE(Files(s) == files) << "the host directory changed";
}

const SignalRow SignalRows[] = {
    {Place::Menu, SIGINT},    {Place::Menu, SIGTERM},    {Place::Menu, SIGHUP},    {Place::Menu, SIGQUIT},
    {Place::Desktop, SIGINT}, {Place::Desktop, SIGTERM}, {Place::Desktop, SIGHUP}, {Place::Desktop, SIGQUIT},
    {Place::Popup, SIGINT},   {Place::Popup, SIGTERM},   {Place::Popup, SIGHUP},   {Place::Popup, SIGQUIT},
    {Place::Save, SIGINT},    {Place::Save, SIGTERM},    {Place::Save, SIGHUP},    {Place::Save, SIGQUIT},
    {Place::Menu, SIGTSTP},   {Place::Desktop, SIGTSTP},
};

INSTANTIATE_TEST_SUITE_P(Rows, SignalTo, testing::ValuesIn(SignalRows),
                         [](const testing::TestParamInfo<SignalRow>& info) { return RowName(info.param); });

// ---------------------------------------------------------------------------
// Size: while the terminal is too small the program asks for more room and
// acts on no key; given the room back it shows exactly what it showed.

class ShrinkIn : public testing::TestWithParam<Place> {};

TEST_P(ShrinkIn, AsksToEnlargeDropsKeysAndShowsTheSameScreenAgain) {
  TmuxSession s;
  WriteHost(s, GetParam());
  const auto files = Files(s);
  ASSERT_NO_FATAL_FAILURE(Reach(s, GetParam()));
  const ScreenImage before = s.Capture();

  s.Resize(60, 20);
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) {
        for (int y = 1; y <= sc.Rows(); ++y)
          if (sc.RowContains(y, "Please make the terminal at least 80 x 25")) return true;
        return false;
      },
      "the request to enlarge the terminal"));
  // Keys that would change the list, leave the place or end the program.
  s.SendKeys({"M-t", "Space", "DC", "F4", "F8", "IC", "Down", "Right", "Enter", "Escape"});
  ASSERT_TRUE(s.WaitForInputRead());
  s.Resize(80, 25);
  ASSERT_TRUE(WaitForSameScreen(s, before, "the screen as before the terminal shrank"));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(ScreenDifference(before, s.Capture()), "") << "a key typed while the terminal was too small acted";
  EXPECT_TRUE(Files(s) == files) << "the host directory changed";
  EXPECT_EQ(s.ExitCode(), std::nullopt);

  // Keys typed now act again.
  s.SendKeys({"Escape"});
  if (GetParam() == Place::Menu) {
    EXPECT_EQ(s.WaitForExit(), 0);
  } else if (GetParam() == Place::Desktop) {
    EXPECT_TRUE(s.WaitForText(3, "File Areas"));
  } else {
    EXPECT_TRUE(s.WaitUntil([&](const ScreenImage& sc) { return !ScreenDifference(before, sc).empty(); },
                            "the pop-up closed by Escape"));
  }
}

INSTANTIATE_TEST_SUITE_P(Places, ShrinkIn, testing::Values(Place::Menu, Place::Desktop, Place::Popup, Place::PickList),
                         [](const testing::TestParamInfo<Place>& info) { return PlaceName(info.param); });

// Growing the terminal and shrinking it back, one step at a time or both at
// once: after each change the terminal shows exactly the screen it showed
// before, at its top-left corner, and nothing beside it.
class ResizeIn : public testing::TestWithParam<Place> {};

// The screen at the top-left corner and blank elsewhere; the first
// difference, or nothing.
std::string DifferenceAtTopLeft(const ScreenImage& want, const ScreenImage& got) {
  if (std::string d = ScreenDifference(want, got); !d.empty()) return d;
  for (int y = 1; y <= got.Rows(); ++y)
    for (int x = 1; x <= got.Columns(); ++x)
      if ((x > want.Columns() || y > want.Rows()) && !got.Looks(x, y, ' ', 0x07))
        return "column " + std::to_string(x) + ", row " + std::to_string(y) + " beside the screen is not blank";
  return {};
}

testing::AssertionResult WaitForScreenAtTopLeft(TmuxSession& s, const ScreenImage& want, std::string_view what) {
  testing::AssertionResult r =
      s.WaitUntil([&](const ScreenImage& sc) { return DifferenceAtTopLeft(want, sc).empty(); }, what);
  if (!r) r << "first difference: " << DifferenceAtTopLeft(want, s.Last()) << "\nexpected:\n" << want.Dump();
  return r;
}

// Keys that change the screen of a place and keys that change it back, and
// how the change shows.
struct Probe {
  std::vector<std::string> there, back;
  std::function<bool(const ScreenImage&)> shown;
};
Probe ProbeFor(Place place) {
  switch (place) {
    case Place::Popup:  // a digit in the group number's field
      return {{"7"}, {"BSpace"}, [](const ScreenImage& sc) { return sc.Char(29, 12) == '7'; }};
    case Place::PickList:  // the highlight on the second message kind
      return {{"Down"}, {"Up"}, [](const ScreenImage& sc) { return sc.Looks(21, 14, 'N', 0x6E); }};
    default:  // the highlight on the second line of the list
      return {{"Down"}, {"Up"}, [](const ScreenImage& sc) { return sc.Attr(4, 4) == 0x4F; }};
  }
}

TEST_P(ResizeIn, ShowsTheSameScreenAfterGrowingAndShrinkingBack) {
  TmuxSession s;
  WriteHost(s, GetParam());
  ASSERT_NO_FATAL_FAILURE(Reach(s, GetParam()));
  const ScreenImage before = s.Capture();
  const Probe probe = ProbeFor(GetParam());
  // After a change of size, keys that change the screen and change it back:
  // once the change shows, the program has seen the new size (it looks at
  // the size before it draws), and once it is undone the screen must be
  // the one from before. Without them the screen could be compared before
  // the program has drawn anything at the new size.
  auto resized = [&](int columns, int rows, std::string_view what) {
    s.Resize(columns, rows);
    s.SendKeys(probe.there);
    if (testing::AssertionResult r = s.WaitUntil(probe.shown, "the keys acting"); !r) return r;
    s.SendKeys(probe.back);
    return WaitForScreenAtTopLeft(s, before, what);
  };

  ASSERT_TRUE(resized(100, 30, "the screen at the top-left of the grown terminal"));
  ASSERT_TRUE(resized(80, 25, "the screen after shrinking back"));
  // Grown and shrunk back at once, the program not waited for in between:
  // the last size it sees may be the one it had.
  s.Resize(100, 30);
  ASSERT_TRUE(resized(80, 25, "the screen after growing and shrinking at once"));
  ASSERT_TRUE(resized(132, 43, "the screen at the top-left of a much larger terminal"));
  ASSERT_TRUE(resized(90, 26, "the screen after shrinking part of the way"));
  ASSERT_TRUE(resized(80, 25, "the screen at 80 x 25 again"));

  // Keys act on what is shown.
  s.SendKeys({"Escape"});
  if (GetParam() == Place::Desktop)
    EXPECT_TRUE(s.WaitForText(3, "File Areas"));
  else
    EXPECT_TRUE(s.WaitUntil([&](const ScreenImage& sc) { return !ScreenDifference(before, sc).empty(); },
                            "the pop-up closed by Escape"));
}

INSTANTIATE_TEST_SUITE_P(Places, ResizeIn, testing::Values(Place::Desktop, Place::Popup, Place::PickList),
                         [](const testing::TestParamInfo<Place>& info) { return PlaceName(info.param); });

// A terminal larger than the screen shows it at its top-left corner and
// nothing anywhere else.
TEST(LargeTerminal, ShowsTheScreenTopLeftAndNothingElse) {
  TmuxSession big({.columns = 200, .rows = 60}), normal;
  for (TmuxSession* s : {&big, &normal}) {
    s->WriteDemo();
    ASSERT_NO_FATAL_FAILURE(Reach(*s, Place::Desktop));
  }
  const ScreenImage& want = normal.Capture();
  ASSERT_TRUE(big.WaitUntil(
      [&](const ScreenImage& sc) {
        for (int y = 1; y <= sc.Rows(); ++y)
          for (int x = 1; x <= sc.Columns(); ++x) {
            bool inside = x <= want.Columns() && y <= want.Rows();
            const ScreenCell& c = inside ? want.At(x, y) : ScreenCell{};
            if (!(inside ? sc.Looks(x, y, c.ch, c.attr) : sc.Looks(x, y, ' ', 0x07))) return false;
          }
        return true;
      },
      "the 80 x 25 screen at the top-left, blank elsewhere"));
}

// ---------------------------------------------------------------------------
// A terminal without cursor addressing, or one terminfo does not know, gets
// a message on standard error and exit code 1, and nothing is drawn.

TEST(UnusableTerminal, IsRefusedOnStandardErrorBeforeAnythingIsDrawn) {
  const struct {
    const char* term;
    const char* message;
  } rows[] = {
      {"dumb", "zantor: the terminal type \"dumb\" cannot place the cursor; ZANTOR needs a full-screen terminal.\n"},
      {"zantor-unknown", "zantor: the terminal type \"zantor-unknown\" is not in this system's terminal "
                         "descriptions (terminfo).\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.term);
    TmuxSession s({.term = row.term});
    s.WriteDemo();
    const auto files = Files(s);
    s.Start({"sh", "-c", std::string(ZANTOR_BINARY) + " 2>zantor.err"});
    EXPECT_EQ(s.WaitForExit(), 1);
    EXPECT_TRUE(s.Last().IsBlank()) << s.Last().Dump();
    EXPECT_TRUE(TerminalGivenBack(s));
    std::string err = s.ReadFile("zantor.err");
    EXPECT_EQ(err, std::string(row.message) + "Set TERM to the type of this terminal, for example TERM=xterm-256color.\n");
    fs::remove(s.PathOf("zantor.err"));
    EXPECT_TRUE(Files(s) == files);
  }
}

}  // namespace
}  // namespace zantor::e2e
