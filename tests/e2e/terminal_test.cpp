// The terminal is always given back and taken again properly: on the end
// signals, on a job stop and continue, on a change of size, on a terminal
// larger than the screen, and on a terminal the program cannot drive.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"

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

enum class Place { Menu, Desktop };

const char* PlaceName(Place p) { return p == Place::Menu ? "Menu" : "Desktop"; }

// Starts the program on the demo host directory and brings it to the place.
void Reach(TmuxSession& s, Place place) {
  s.StartZantor();
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  ASSERT_TRUE(s.WaitForText(25, "ZANTOR"));
  if (place == Place::Desktop) {
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
    ASSERT_TRUE(s.WaitForText(3, "UPLOADS AWAITING SYSOP REVIEW"));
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

class SignalTo : public testing::TestWithParam<SignalRow> {};

TEST_P(SignalTo, TerminalIsGivenBackAndFilesStayIntact) {
  const SignalRow& row = GetParam();
  TmuxSession s;
  s.WriteDemo();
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
  EXPECT_TRUE(Files(s) == files) << "the host directory changed";
}

const SignalRow SignalRows[] = {
    {Place::Menu, SIGINT},    {Place::Menu, SIGTERM},    {Place::Menu, SIGHUP},    {Place::Menu, SIGQUIT},
    {Place::Desktop, SIGINT}, {Place::Desktop, SIGTERM}, {Place::Desktop, SIGHUP}, {Place::Desktop, SIGQUIT},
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
  s.WriteDemo();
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
  } else {
    EXPECT_TRUE(s.WaitForText(3, "File Areas"));
  }
}

INSTANTIATE_TEST_SUITE_P(Places, ShrinkIn, testing::Values(Place::Menu, Place::Desktop),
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
