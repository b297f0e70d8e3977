// The External picks on a real terminal with fake host tools: shell scripts
// that write what they got (arguments, directory, environment, descriptors,
// signal state) to a record file in the session's directory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/menu_screen.h"
#include "e2e/tmux_session.h"

namespace zantor::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A directory name that is shell syntax through and through.
const std::string Hostile = "it's \"odd\"; touch PWNED; $(touch PWNED2) `touch PWNED3` &";

std::string Record(const TmuxSession& s) { return s.HasFile("record") ? s.ReadFile("record") : ""; }

testing::AssertionResult WaitForRecord(TmuxSession& s, std::string_view text, Ms timeout = DefaultTimeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (Record(s).find(text) != std::string::npos) return testing::AssertionSuccess();
    if (Clock::now() >= deadline)
      return testing::AssertionFailure() << "the record never got \"" << text << "\"; it holds:\n"
                                         << Record(s) << "\n" << s.Capture().Dump();
    std::this_thread::sleep_for(Ms(20));
  }
}

// An executable script at Name (under the session's directory) that first
// writes a line with its label, arguments, directory, the marker variable
// and its standard output, and a list of its open descriptors; then Body.
void FakeTool(TmuxSession& s, const std::string& name, const std::string& label, const std::string& body = "") {
  fs::create_directories(fs::path(s.PathOf(name)).parent_path());
  s.WriteFile(name, "#!/bin/sh\n"
                    "R='" + s.PathOf("record") + "'\n"
                    "out=$(readlink /proc/$$/fd/1)\n"
                    "echo \"" + label + " args=[$*] pwd=$(pwd) mark=$ZANTOR_E2E_MARK stdout=$out\" >> \"$R\"\n"
                    "ls -l /proc/$$/fd >> \"$R\"\n" +
                    body + "\n");
  fs::permissions(s.PathOf(name), fs::perms::owner_all);
}

// Starts the program with these variables in its environment.
void StartWith(TmuxSession& s, const std::vector<std::string>& variables) {
  std::vector<std::string> argv = {"env", "-u", "ZANTOR_DOS_LAUNCHER", "-u", "SHELL"};
  argv.insert(argv.end(), variables.begin(), variables.end());
  argv.push_back(ZANTOR_BINARY);
  s.Start(argv);
}

std::string PathWith(const TmuxSession& s, const std::vector<std::string>& dirs) {
  std::string path;
  for (const std::string& d : dirs) path += s.PathOf(d) + ":";
  return "PATH=" + path + "/usr/bin:/bin";
}

// Takes the menu from its start to the External drop-down on Sub.
void OpenExternal(TmuxSession& s, int sub) {
  ASSERT_TRUE(WaitForScreen(s, Menu(1, 0), "the first menu"));
  s.SendKeys({"Right", "Right"});
  for (int i = 1; i < sub; ++i) s.SendKeys({"Down"});
  ASSERT_TRUE(WaitForScreen(s, Menu(3, sub), StateName(3, sub)));
}

// Each line of a message box stands whole on its own row, between the box's
// frame lines and in its colours (white on blue), one row after another:
// nothing runs past the screen's edge.
bool ShowsBox(const ScreenImage& sc, const std::vector<std::string>& lines) {
  for (int y = 1; y + static_cast<int>(lines.size()) - 1 <= sc.Rows(); ++y) {
    bool all = true;
    for (size_t i = 0; i < lines.size() && all; ++i) {
      const int row = y + static_cast<int>(i);
      const std::string text = sc.Row(row);
      const size_t at = text.find(lines[i]);
      all = at != std::string::npos && text.rfind('\xB3', at) != std::string::npos &&
            text.find('\xB3', at + lines[i].size()) != std::string::npos &&
            sc.Attr(static_cast<int>(at) + 1, row) == 0x1F;
    }
    if (all) return true;
  }
  return false;
}

testing::AssertionResult WaitForBox(TmuxSession& s, const std::vector<std::string>& lines) {
  std::string what = "a box with";
  for (const std::string& l : lines) what += " \"" + l + "\"";
  return s.WaitUntil([&](const ScreenImage& sc) { return ShowsBox(sc, lines); }, what);
}

void EndWithEsc(TmuxSession& s) {
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

// The current directory before PATH; a directory named like the tool is
// passed over; a PATH directory whose name is shell syntax runs the tool and
// nothing else; PButil gets FI and its standard output goes nowhere; the
// child has the program's environment and none of its descriptors; the menu
// comes back fully painted on the same item, and no swap file stays.
TEST(External, HostToolsFoundInOrderAndRunSafely) {
  TmuxSession s;
  FakeTool(s, "PROCFG.EXE", "procfg here");
  fs::create_directories(s.PathOf("first/PROCFG.EXE"));
  FakeTool(s, Hostile + "/procfg.exe", "procfg on the path");
  FakeTool(s, Hostile + "/pbutil.exe", "pbutil", "echo standard output of the index build");
  StartWith(s, {PathWith(s, {"first", Hostile}), "ZANTOR_E2E_MARK=passed on"});
  OpenExternal(s, 2);

  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForRecord(s, "procfg here args=[] pwd=" + s.Dir() + " mark=passed on stdout=/dev/pts/"));
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 2), "the menu back on ProCfg"));

  fs::remove(s.PathOf("PROCFG.EXE"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForRecord(s, "procfg on the path args=[] pwd=" + s.Dir()));
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 2), "the menu back on ProCfg"));

  s.SendKeys({"Down", "Enter"});
  ASSERT_TRUE(WaitForRecord(s, "pbutil args=[FI] pwd=" + s.Dir() + " mark=passed on stdout=/dev/null\n"));
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 3), "the menu back on PButil FI"));
  const std::string record = Record(s);
  EXPECT_EQ(record.find("SWAP.$$$"), std::string::npos) << record;
  EXPECT_EQ(record.find("pipe:"), std::string::npos) << record;
  for (const char* f : {"PWNED", "PWNED2", "PWNED3", "SWAP.$$$"}) EXPECT_FALSE(s.HasFile(f)) << f;
  EndWithEsc(s);
}

// The shell starts on the wiped screen under "Type exit to return." as a
// normal text program; when it has changed directory and ended, the
// program's directory is the one from before.
TEST(External, DosShellAndTheDirectoryAfterIt) {
  TmuxSession s;
  FakeTool(s, "fake shell", "shell",
           "cd / && echo \"the shell moved to $(pwd)\"\n"
           "read line\n"
           "echo \"the shell read $line\" >> \"$R\"");
  FakeTool(s, "PROCFG.EXE", "procfg");
  StartWith(s, {PathWith(s, {}), "SHELL=" + s.PathOf("fake shell")});
  OpenExternal(s, 1);
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) {
        if (sc.Row(1).rfind("Type exit to return.", 0) != 0 || sc.Row(2).rfind("the shell moved to /", 0) != 0)
          return false;
        for (int y = 3; y <= 25; ++y)
          if (sc.Row(y) != std::string(80, ' ')) return false;
        return true;
      },
      "the shell on the wiped screen"));
  EXPECT_TRUE(WaitForRecord(s, "shell args=[] pwd=" + s.Dir()));
  EXPECT_TRUE(s.HasFile("Dos.$$$"));  // while the shell runs
  s.SendText("exit typed");
  s.SendKeys({"Enter"});  // the shell's line input: the terminal is its own again
  ASSERT_TRUE(WaitForRecord(s, "the shell read exit typed\n"));
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 1), "the menu back on Dos Shell"));
  EXPECT_FALSE(s.HasFile("Dos.$$$"));

  s.SendKeys({"Down", "Enter"});
  ASSERT_TRUE(WaitForRecord(s, "procfg args=[] pwd=" + s.Dir() + " "));
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 2), "the menu back on ProCfg"));
  EndWithEsc(s);
}

// A missing tool is told in a box inside the screen (the line once ran
// from the cursor past column 80 over the drop-down's frame), for 3000 ms
// or until a key; the program goes on and the menu comes back on the item.
TEST(External, MissingToolsAreToldInABoxAndTheMenuComesBack) {
  TmuxSession s;
  StartWith(s, {PathWith(s, {})});
  OpenExternal(s, 2);
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForBox(s, {"PROCFG.EXE must be in your system Path"}));
  s.SendKeys({"Space"});
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 2), "the menu back on ProCfg after a key"));

  s.SendKeys({"Down", "Enter"});
  ASSERT_TRUE(WaitForBox(s, {"PBUTIL.EXE must be in your system Path"}));
  const auto shown = Clock::now();
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 3), "the menu back on PButil FI after the pause"));
  EXPECT_GE(Clock::now() - shown, Ms(2500));
  EXPECT_FALSE(s.ExitCode());
  EndWithEsc(s);
}

// An entry under the swap file's name, in any letter case, is someone
// else's: a link planted to a file only root may write, a read-only
// leftover, another program's DOS.$$$. Each is left exactly as it was (the
// link's target too), the box names it, no child starts, and the menu comes
// back; once it is gone the tool runs.
TEST(External, AnEntryUnderTheSwapFileNameIsLeftAloneAndNothingRuns) {
  struct Plant {
    const char* name;
    int sub;            // the External pick that meets it
    const char* entry;  // the entry planted
    bool link;
  };
  const Plant plants[] = {
      {"a link to a file only root may write", 2, "SWAP.$$$", true},
      {"another program's DOS.$$$", 1, "DOS.$$$", false},
      {"a read-only leftover", 3, "swap.$$$", false},
  };
  TmuxSession s;
  FakeTool(s, "PROCFG.EXE", "procfg");
  FakeTool(s, "PBUTIL.EXE", "pbutil");
  FakeTool(s, "fake shell", "shell");
  s.WriteFile("precious", "root's own file");
  fs::permissions(s.PathOf("precious"), fs::perms::owner_read | fs::perms::owner_write);
  StartWith(s, {PathWith(s, {}), "SHELL=" + s.PathOf("fake shell")});
  ASSERT_TRUE(WaitForScreen(s, Menu(1, 0), "the first menu"));
  s.SendKeys({"Right", "Right"});
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 1), StateName(3, 1)));
  int sub = 1;
  for (const Plant& p : plants) {
    SCOPED_TRACE(p.name);
    for (const char* other : {"SWAP.$$$", "swap.$$$", "DOS.$$$"}) fs::remove(s.PathOf(other));
    if (p.link) {
      fs::create_symlink(s.PathOf("precious"), s.PathOf(p.entry));
    } else {
      s.WriteFile(p.entry, std::string("left by another program: ") + p.name);
      fs::permissions(s.PathOf(p.entry), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    const fs::file_status before = fs::symlink_status(s.PathOf(p.entry));
    const std::string content = s.ReadFile(p.entry);
    for (; sub != p.sub; sub = sub % 3 + 1) s.SendKeys({"Down"});
    ASSERT_TRUE(WaitForScreen(s, Menu(3, sub), StateName(3, sub)));
    s.SendKeys({"Enter"});
    ASSERT_TRUE(WaitForBox(s, {"Unable to allocate swap space",
                               std::string("Remove ") + p.entry + " from this directory and try again"}));
    s.SendKeys({"Space"});
    ASSERT_TRUE(WaitForScreen(s, Menu(3, sub), "the menu back on the same item"));
    EXPECT_EQ(Record(s), "");
    const fs::file_status after = fs::symlink_status(s.PathOf(p.entry));
    EXPECT_EQ(after.type(), before.type());
    EXPECT_EQ(after.permissions(), before.permissions());
    EXPECT_EQ(s.ReadFile(p.entry), content);
    EXPECT_EQ(s.ReadFile("precious"), "root's own file");
  }
  // Gone, the tool runs and its own swap file goes with it.
  fs::remove(s.PathOf("swap.$$$"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForRecord(s, "pbutil args=[FI]"));
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 3), "the menu back on PButil FI"));
  for (const char* name : {"SWAP.$$$", "swap.$$$", "DOS.$$$", "Dos.$$$"}) EXPECT_FALSE(s.HasFile(name)) << name;
  EndWithEsc(s);
}

// The shell renames the directory the program works in: the program goes on
// in it under its new name (it once ended with "Runtime error 3"), its swap
// file goes, and the desktop still reads the list there.
TEST(External, DosShellThatRenamesTheHostDirectory) {
  TmuxSession s;
  s.WriteDemo({"--file-areas", "40"});
  FakeTool(s, "fake shell", "shell", "mv \"$PWD\" \"$PWD.renamed\" && echo renamed >> \"$PWD.renamed/record\"");
  StartWith(s, {PathWith(s, {}), "SHELL=" + s.PathOf("fake shell")});
  OpenExternal(s, 1);
  s.SendKeys({"Enter"});
  const std::string renamed = s.Dir() + ".renamed";
  // The menu looks the same before the shell as after it: the shell's last
  // line in the record and the swap file gone tell that it has ended.
  const auto deadline = Clock::now() + DefaultTimeout;
  auto ended = [&] {
    std::ifstream record(renamed + "/record");
    return std::string(std::istreambuf_iterator<char>(record), {}).find("\nrenamed\n") != std::string::npos &&
           !fs::exists(renamed + "/Dos.$$$");
  };
  while (!ended() && Clock::now() < deadline) std::this_thread::sleep_for(Ms(20));
  ASSERT_TRUE(ended()) << "the shell never ended, or its swap file stayed\n" << s.Capture().Dump();
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 1), "the menu back on Dos Shell"));
  EXPECT_FALSE(s.ExitCode());
  s.SendKeys({"f", "Enter"});
  ASSERT_TRUE(s.WaitForText(3, "UPLOADS AWAITING SYSOP REVIEW"));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForScreen(s, Menu(1, 0), "the menu again"));
  EndWithEsc(s);
}

// A shell with job control takes the terminal for a process group of its
// own; killed by a signal, it cannot hand it back. The program takes it
// again: the menu comes back and answers keys, where the program once ended
// at its first key as if the terminal had gone away.
TEST(External, AShellKilledWithTheTerminalGivesItBack) {
  TmuxSession s;
  FakeTool(s, "fake shell", "shell",
           "set -m\n"
           "case $- in *m*) echo 'job control: on' >> \"$R\";; *) echo 'job control: off' >> \"$R\";; esac\n"
           "kill -KILL $$");
  StartWith(s, {PathWith(s, {}), "SHELL=" + s.PathOf("fake shell")});
  OpenExternal(s, 1);
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForRecord(s, "job control: o"));
  if (Record(s).find("job control: on") == std::string::npos) GTEST_SKIP() << "/bin/sh has no set -m";
  const auto deadline = Clock::now() + DefaultTimeout;
  while (s.HasFile("Dos.$$$") && Clock::now() < deadline) std::this_thread::sleep_for(Ms(20));
  ASSERT_FALSE(s.HasFile("Dos.$$$")) << "the shell never ended\n" << s.Capture().Dump();
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 1), "the menu back on Dos Shell"));
  s.SendKeys({"Down"});
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 2), "the menu on ProCfg"));
  EXPECT_FALSE(s.ExitCode());
  EndWithEsc(s);
}

// A DOS program runs through the launcher named in the environment; without
// one the sysop is told why it cannot start.
TEST(External, ADosProgramNeedsTheLauncher) {
  for (bool launcher : {false, true}) {
    SCOPED_TRACE(launcher ? "with the launcher" : "without a launcher");
    TmuxSession s;
    s.WriteFile("PROCFG.EXE", std::string("MZ\x90\x00\x03\x00\x00\x00", 8));
    FakeTool(s, "emu/run dos", "launcher");
    std::vector<std::string> env = {PathWith(s, {})};
    if (launcher) env.push_back("ZANTOR_DOS_LAUNCHER='" + s.PathOf("emu/run dos") + "' -exit");
    StartWith(s, env);
    OpenExternal(s, 2);
    s.SendKeys({"Enter"});
    if (launcher) {
      ASSERT_TRUE(WaitForRecord(s, "launcher args=[-exit " + s.PathOf("PROCFG.EXE") + "] pwd=" + s.Dir()));
    } else {
      ASSERT_TRUE(s.WaitUntil(
          [](const ScreenImage& sc) {
            for (int y = 1; y <= 25; ++y)
              if (sc.RowContains(y, "Exec format error (a DOS program? set ZANTOR_DOS_LAUNCHER)"))
                return sc.RowContains(y - 2, "PROCFG.EXE cannot be started:");
            return false;
          },
          "the reason in a box"));
      s.SendKeys({"Enter"});
      EXPECT_EQ(Record(s), "");
    }
    ASSERT_TRUE(WaitForScreen(s, Menu(3, 2), "the menu back on ProCfg"));
    EXPECT_FALSE(s.HasFile("SWAP.$$$"));
    EndWithEsc(s);
  }
}

// Ctrl-C and Ctrl-\ typed while a child runs reach the child, which starts
// with every signal at its default and none blocked; the program lives on.
TEST(External, TerminalSignalsAreTheChildsBusiness) {
  TmuxSession s;
  FakeTool(s, "PROCFG.EXE", "procfg",
           "while read -r l; do case $l in SigBlk*|SigIgn*) echo \"$l\";; esac; done < /proc/$$/status >> \"$R\"\n"
           "trap 'echo caught INT >> \"$R\"' INT\n"
           "trap 'echo caught QUIT >> \"$R\"' QUIT\n"
           "echo ready >> \"$R\"\n"
           "while [ ! -e release ]; do sleep 0.1; done");
  StartWith(s, {PathWith(s, {})});
  OpenExternal(s, 2);
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForRecord(s, "ready\n"));
  s.SendKeys({"C-c"});
  ASSERT_TRUE(WaitForRecord(s, "caught INT\n"));
  s.SendKeys({"C-\\"});
  ASSERT_TRUE(WaitForRecord(s, "caught QUIT\n"));
  EXPECT_FALSE(s.ExitCode());
  s.WriteFile("release", "");
  ASSERT_TRUE(WaitForScreen(s, Menu(3, 2), "the menu back on ProCfg"));

  // The masks in hex; the C library keeps its own real-time signals (32 and
  // up) to itself.
  const std::string record = Record(s);
  for (const char* field : {"SigBlk:", "SigIgn:"}) {
    const size_t at = record.find(field);
    ASSERT_NE(at, std::string::npos) << record;
    EXPECT_EQ(std::strtoull(record.c_str() + at + 8, nullptr, 16) & 0x7FFFFFFFu, 0u) << field << "\n" << record;
  }
  EndWithEsc(s);
}

}  // namespace
}  // namespace zantor::e2e
