// The tmux harness itself, proven on small shell programs so that a fault in
// an end-to-end test points at the program under test, not at the harness.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace zantor::e2e {
namespace {

using namespace std::chrono_literals;

// One row of the colour table: the parameters that stand between ESC[ and the closing m, and the
// DOS attribute they must give from the default 0x07.
struct SgrCase {
  const char* params;
  uint8_t attr;
};

// The attribute holds the background in the high four bits and the foreground in the low four. Red
// and blue trade places between the two numberings, so "33;44" gives foreground 6 on background 1,
// 0x16. Blink sets the top bit, which is why "5;44" and the bright background "104" both give
// 0x97. In the last row the colour's own arguments 2;1;2;3 must be skipped as a unit, leaving 31
// to set red.
TEST(ScreenParse, SgrColoursBecomeDosAttributes) {
  const SgrCase cases[] = {
      {"", 0x07},         {"0", 0x07},        {"39;49", 0x07},    {"31;0", 0x07},
      {"34", 0x01},       {"32", 0x02},       {"36", 0x03},       {"31", 0x04},
      {"35", 0x05},       {"33", 0x06},       {"90", 0x08},       {"1;30", 0x08},
      {"94", 0x09},       {"91", 0x0C},       {"1;33", 0x0E},     {"1;31;22", 0x04},
      {"2;37", 0x08},     {"2", 0x08},        {"2;31", 0x04},     {"2;37;22", 0x07},
      {"38;5;11", 0x0E},  {"38:5:12", 0x09},  {"41", 0x47},       {"33;44", 0x16},
      {"93;41", 0x4E},    {"1;33;41", 0x4E},  {"7", 0x70},        {"5;44", 0x97},
      {"104", 0x97},      {"48;5;4", 0x17},   {"38;2;1;2;3;31", 0x04},
  };
  for (const SgrCase& c : cases) EXPECT_EQ(AttrFromSgr(c.params), c.attr) << "SGR \"" << c.params << "\"";
}

TEST(ScreenParse, GlyphsColoursAndUnreportedCells) {
  // The colour carries over the line end, as tmux writes only changes.
  ScreenImage s = ParseCapture("\033[31m\u2554\u2550\n\u2557\033[0mA\u4E00\n\n", 80, 25);
  EXPECT_TRUE(s.Looks(1, 1, 0xC9, 0x04));
  EXPECT_TRUE(s.Looks(2, 1, 0xCD, 0x04));
  EXPECT_TRUE(s.Looks(1, 2, 0xBB, 0x04));
  EXPECT_TRUE(s.Looks(2, 2, 'A', 0x07));
  EXPECT_EQ(s.Char(3, 2), '?');  // no CP437 form
  EXPECT_TRUE(s.At(3, 2).reported);
  // The cell after the wide glyph is flagged as unreported, yet it still compares as a blank in
  // 0x07, as do cells far below the captured text.
  EXPECT_FALSE(s.At(4, 2).reported);
  EXPECT_TRUE(s.Looks(4, 2, ' ', 0x07));
  EXPECT_TRUE(s.Looks(80, 25, ' ', 0x07));
  // The literal is split because a hex escape takes every hex digit that follows: joined, the A
  // would become part of \xBB.
  EXPECT_EQ(s.Text(1, 2, 3), "\xBB" "A?");
}

class HarnessTerm : public testing::TestWithParam<const char*> {};

TEST_P(HarnessTerm, ReadsCp437GlyphsAttributesAndExitCode) {
  TmuxSession s({.term = GetParam()});
  // The backslashes are doubled so that the shell's printf, not the C++ compiler, turns the octal
  // escapes into bytes.
  s.WriteFile("paint.sh",
              "printf '\\033[1;33;41m\\342\\225\\224\\342\\225\\220\\342\\225\\227\\033[0m\\r\\n'\n"  // ╔═╗
              "printf '\\033[90m\\342\\226\\221\\342\\226\\222\\342\\226\\223\\342\\226\\210\\033[0m\\r\\n'\n"  // ░▒▓█
              "printf '\\033[34;47m\\342\\230\\272\\342\\231\\245\\033[0m\\r\\n'\n"  // ☺♥
              "printf '%s\\r\\n' \"$TERM\"\n"
              "pwd -P\n"
              "printf '\\033[25;24H\\033[33mstatus\\033[0m'\n"
              "exit 3\n");
  s.Start({"sh", "paint.sh"});
  // The screen is checked only after the exit, so the last painted contents must outlive the
  // program.
  ASSERT_EQ(s.WaitForExit(), 3);

  const ScreenImage& sc = s.Last();
  struct Expect {
    int x, y;
    uint8_t ch, attr;
  };
  // Bold yellow on red is 0x4E and blue on light grey 0x71. Column 29 is the last letter of
  // "status", which starts at column 24.
  const Expect cells[] = {
      {1, 1, 0xC9, 0x4E}, {2, 1, 0xCD, 0x4E}, {3, 1, 0xBB, 0x4E}, {4, 1, ' ', 0x07},
      {1, 2, 0xB0, 0x08}, {2, 2, 0xB1, 0x08}, {3, 2, 0xB2, 0x08}, {4, 2, 0xDB, 0x08},
      {1, 3, 0x01, 0x71}, {2, 3, 0x03, 0x71}, {24, 25, 's', 0x06}, {29, 25, 's', 0x06},
  };
  for (const Expect& e : cells)
    EXPECT_TRUE(sc.Looks(e.x, e.y, e.ch, e.attr))
        << "cell " << e.x << "," << e.y << " holds " << int(sc.Char(e.x, e.y)) << " in " << int(sc.Attr(e.x, e.y))
        << "\n" << sc.Dump();
  // The trailing space rules out a longer terminal name that merely begins with the expected one.
  EXPECT_EQ(sc.Text(1, 4, 80).substr(0, std::string(GetParam()).size() + 1), std::string(GetParam()) + " ");
  // The path is resolved through symbolic links to match what pwd -P prints; one longer than 80
  // columns would wrap, so it is not compared.
  std::string dir = std::filesystem::canonical(s.Dir()).string();
  if (dir.size() <= 80) {
    EXPECT_EQ(sc.Text(1, 5, static_cast<int>(dir.size())), dir);
  }
  EXPECT_EQ(sc.Text(24, 25, 6), "status");
}

INSTANTIATE_TEST_SUITE_P(Terms, HarnessTerm, testing::Values("xterm-256color", "tmux-256color", "screen"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // dashes are replaced.
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

TEST(Harness, ReportsExitCodesAndSignals) {
  // A death by signal is reported as 128 plus its number: SIGTERM is 15, hence 143.
  const std::pair<const char*, int> cases[] = {{"exit 0", 0}, {"exit 7", 7}, {"kill -TERM $$", 143}};
  for (const auto& [script, code] : cases) {
    TmuxSession s;
    s.Start({"sh", "-c", script});
    EXPECT_EQ(s.WaitForExit(), code) << script;
  }
}

// The key names the tests use, as the program reads them.
TEST(Harness, SendsKeysByNameTextAndClicks) {
  struct KeyBytes {
    const char* key;
    const char* hex;
  };
  // Each key is paired with its bytes in hex. They are joined in order into one string, so a
  // wrong, lost or extra byte shows up in the final comparison.
  const KeyBytes keys[] = {
      {"Enter", "0d"},          {"Escape", "1b"},         {"Space", "20"},
      {"q", "71"},              {"F2", "1b4f51"},         {"F10", "1b5b32317e"},
      {"F11", "1b5b32337e"},    {"F12", "1b5b32347e"},    {"IC", "1b5b327e"},
      {"DC", "1b5b337e"},       {"Up", "1b5b41"},         {"Down", "1b5b42"},
      {"PageUp", "1b5b357e"},   {"PageDown", "1b5b367e"}, {"Home", "1b5b317e"},
      {"End", "1b5b347e"},      {"M-t", "1b74"},          {"M-F10", "1b5b32313b337e"},
      {"C-PageUp", "1b5b353b357e"},
  };
  std::string expected;
  std::vector<std::string> names;
  for (const KeyBytes& k : keys) {
    names.emplace_back(k.key);
    expected += k.hex;
  }
  const std::string text = "H\xC3\xA9!";  // "Hé!" as UTF-8
  expected += "48c3a921";
  expected += "1b5b3c303b31303b354d1b5b3c303b31303b356d";  // ESC[<0;10;5M ESC[<0;10;5m
  // Button code 35 is 32 for motion plus 3 for no button held.
  expected += "1b5b3c33353b31323b374d";                      // ESC[<35;12;7M
  // The older report adds 32 to each value: right button 2 becomes 34 ("), column 23 becomes 55
  // (7), row 8 becomes 40 ((). A release is button 3, sent as 35 (#).
  expected += "1b5b4d2237281b5b4d233728";                    // ESC[M"7( ESC[M#7(

  TmuxSession s;
  std::string count = std::to_string(expected.size() / 2);
  // Raw mode keeps Enter as 0d and echo off keeps the keys from the screen, while opost still
  // returns the cursor at each newline. "ready" is printed after stty, so no key is sent too
  // early. head ends after exactly the expected number of bytes, and -v stops od from folding
  // repeated lines into a star.
  s.Start({"sh", "-c", "stty raw -echo opost; printf 'ready\\n'; head -c " + count + " | od -An -tx1 -v"});
  ASSERT_TRUE(s.WaitForText(1, "ready"));
  s.SendKeys(names);
  s.SendText(text);
  s.Click(10, 5);
  s.MoveMouse(12, 7);
  s.Click(23, 8, MouseButton::Right, MouseReport::X10);
  ASSERT_EQ(s.WaitForExit(), 0);

  std::string got;
  // Row 1 holds "ready", so the dump starts at row 2; dropping the blanks joins its lines into one
  // hex string.
  for (int y = 2; y <= 25; ++y)
    for (char c : s.Last().Row(y))
      if (c != ' ') got += c;
  EXPECT_EQ(got, expected) << s.Last().Dump();
}

TEST(Harness, WaitsFailWithTheScreenAndStopWhenTheProgramEnds) {
  {
    TmuxSession s;
    s.Start({"sh", "-c", "printf hello; sleep 30"});
    EXPECT_TRUE(s.WaitForText(1, "hello"));
    EXPECT_TRUE(s.WaitForTextAt(1, 1, "hell"));
    // The program is still sleeping, so this wait can end only by its timeout, and the message
    // must carry the screen.
    testing::AssertionResult r = s.WaitForText(1, "absent", 100ms);
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("timed out"), std::string::npos);
    EXPECT_NE(std::string(r.message()).find("|hello"), std::string::npos) << r.message();
    EXPECT_EQ(s.ExitCode(), std::nullopt);
  }
  TmuxSession s;
  s.Start({"sh", "-c", "printf bye; exit 4"});
  auto start = std::chrono::steady_clock::now();
  testing::AssertionResult r = s.WaitForText(1, "never", 10s);
  EXPECT_FALSE(r);
  // The wait was allowed 10 seconds; ending within 5 shows that it noticed the exit instead of
  // running out its time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_NE(std::string(r.message()).find("exit code 4"), std::string::npos) << r.message();
}

// Everything a session makes, the tmux server's socket included, lies in
// its own temporary directory and goes with it.
TEST(Harness, GivesEachSessionAFreshDirectoryAndRemovesIt) {
  std::string dir;
  std::filesystem::path base;
  {
    TmuxSession a, b;
    dir = a.Dir();
    base = std::filesystem::path(dir).parent_path();
    EXPECT_NE(a.Dir(), b.Dir());
    // The directory starts empty because the harness keeps its own files, such as the socket
    // counted below, in the parent.
    EXPECT_TRUE(std::filesystem::is_empty(a.Dir()));
    // The length is given because the first byte is NUL, which would otherwise end the string at
    // once.
    a.WriteFile("FILECFG.PRO", std::string("\0x\xFF", 3));
    EXPECT_EQ(a.ReadFile("FILECFG.PRO"), std::string("\0x\xFF", 3));
    a.Start({"sh", "-c", "cat FILECFG.PRO > COPY.BIN"});
    EXPECT_EQ(a.WaitForExit(), 0);
    EXPECT_TRUE(a.HasFile("COPY.BIN"));
    int sockets = 0;
    for (const auto& e : std::filesystem::directory_iterator(base)) sockets += e.is_socket();
    EXPECT_EQ(sockets, 1);
  }
  // Both sessions are destroyed at the closing brace, so the parent directory must be gone by now.
  EXPECT_FALSE(std::filesystem::exists(base));
}

}  // namespace
}  // namespace zantor::e2e
