#include "exec/external.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "exec/host_tool.h"
#include "platform/errors.h"
#include "platform/headless.h"
#include "platform/process.h"
#include "support/temp_dir.h"

namespace zantor::exec {
namespace {

namespace fs = std::filesystem;
using platform::HeadlessBackend;
using platform::Machine;
using zantor::testing::TempDir;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A fake program: a shell script that appends what it got to "record".
std::string Fake(const std::string& path, const std::string& body) {
  fs::path p = fs::absolute(path);
  fs::create_directories(p.parent_path());
  TempDir::Write(p.string(), "#!/bin/sh\n" + body + "\n");
  chmod(p.c_str(), 0755);
  return p.string();
}

struct Fixture {
  TempDir dir;
  HeadlessBackend backend;
  Machine m{backend};
  ExternalState state;
  std::string record() const { return TempDir::Read((dir.path() / "record").string()); }
  std::string recordPath() const { return (dir.path() / "record").string(); }
  // Where the menu leaves the cursor: the picked drop-down item.
  void CursorOnItem(int row) {
    m.screen.cursorX = 46;
    m.screen.cursorY = row;
  }
};

bool Shows(const platform::Screen& s, std::string_view text) {
  for (int y = 1; y <= platform::ScreenRows; ++y)
    if (s.RowText(y).find(text) != std::string::npos) return true;
  return false;
}

// The columns of a box's frame on the row where Text stands whole, between
// them; nothing when the text is not on one row inside a frame.
struct FrameRow {
  int row = 0, left = 0, right = 0;
};
std::optional<FrameRow> FramedLine(const platform::Screen& s, std::string_view text) {
  for (int y = 1; y <= platform::ScreenRows; ++y) {
    const std::string row = s.RowText(y);
    const size_t at = row.find(text);
    if (at == std::string::npos) continue;
    const size_t left = row.rfind('\xB3', at), right = row.find('\xB3', at + text.size());
    if (left == std::string::npos || right == std::string::npos) return std::nullopt;
    return FrameRow{y, static_cast<int>(left) + 1, static_cast<int>(right) + 1};
  }
  return std::nullopt;
}

TEST(RunFileIndex, ProgressLineArgumentAndStandardOutputThrownAway) {
  Fixture f;
  const std::string tool = Fake("bin dir/pbutil.exe",
                                "printf '%s|' \"$@\" \"$(readlink /proc/$$/fd/1)\" >> '" + f.recordPath() +
                                    "'; echo on standard output");
  ScopedEnv path("PATH", (f.dir.path() / "bin dir").string() + ":/usr/bin:/bin");
  f.CursorOnItem(7);
  RunFileIndex(f.m, f.state);
  EXPECT_EQ(f.record(), "FI|/dev/null|");
  EXPECT_EQ(f.state.fileIndexPath, tool);
  ASSERT_GT(tool.size(), 32u - 9u);  // so the line is cut
  EXPECT_EQ(f.m.screen.RowText(7, 46, 77), (" Running " + tool).substr(0, 32));
  EXPECT_EQ(f.m.screen.cursorY, 8);
  EXPECT_FALSE(fs::exists("SWAP.$$$"));
}

// A missing tool is told in a box (the line once ran past column 80 from
// the cursor over the drop-down), for 3000 ms or until a key; the sysop
// stays in the program and the screen under the box comes back.
TEST(RunProcfg, AMissingToolIsToldInABoxUntilAKeyOrTheTime) {
  Fixture f;
  ScopedEnv path("PATH", (f.dir.path() / "nowhere").string());
  f.CursorOnItem(6);
  const platform::Screen before = f.m.screen;
  f.backend.PushCheck([](const platform::Screen& s) {
    const std::optional<FrameRow> line = FramedLine(s, "PROCFG.EXE must be in your system Path");
    ASSERT_TRUE(line) << s.RowText(6) << "\n" << s.RowText(7);
    EXPECT_GE(line->left, 1);
    EXPECT_LE(line->right, platform::ScreenCols);
  });
  f.backend.PushKey(platform::key::Space);
  RunProcfg(f.m, f.state);
  EXPECT_TRUE(f.backend.ScriptDone());
  for (int y = 1; y <= platform::ScreenRows; ++y) EXPECT_EQ(f.m.screen.RowText(y), before.RowText(y)) << y;

  // Mouse movements do not end the pause; the time does.
  f.backend.clockStep = 1000;
  for (int i = 0; i < 10; ++i) f.backend.PushMouse({platform::MouseAction::Move, 1, 1});
  RunFileIndex(f.m, f.state);
  EXPECT_TRUE(FramedLine(f.backend.shown, "PBUTIL.EXE must be in your system Path"));
  EXPECT_GT(f.backend.StepsLeft(), 0u);
}

// Another program's file under the swap file's name is named in the box and
// left alone, and the tool does not run.
TEST(RunProcfg, NoSwapFileNoRun) {
  Fixture f;
  Fake("PROCFG.EXE", "touch ran");
  TempDir::Write("swap.$$$", "theirs");
  f.CursorOnItem(6);
  f.backend.PushCheck([](const platform::Screen& s) {
    EXPECT_TRUE(FramedLine(s, "Unable to allocate swap space"));
    EXPECT_TRUE(FramedLine(s, "Remove swap.$$$ from this directory and try again"));
  });
  f.backend.PushKey(platform::key::Enter);
  RunProcfg(f.m, f.state);
  EXPECT_TRUE(f.backend.ScriptDone());
  EXPECT_FALSE(fs::exists("ran"));
  EXPECT_EQ(TempDir::Read("swap.$$$"), "theirs");
}

TEST(RunProcfg, ADosProgramRunsThroughTheLauncherOrIsExplained) {
  Fixture f;
  TempDir::Write("PROCFG.EXE", "MZ\x90\x00");
  const std::string tool = (f.dir.path() / "PROCFG.EXE").string();
  const std::string launcher = Fake("emu/run dos", "printf '%s|' \"$@\" >> '" + f.recordPath() + "'");
  {
    ScopedEnv unset(DosLauncherVariable, std::nullopt);
    f.backend.PushCheck([&](const platform::Screen& s) {
      EXPECT_TRUE(Shows(s, "PROCFG.EXE cannot be started:"));
      EXPECT_TRUE(Shows(s, tool));
      EXPECT_TRUE(Shows(s, "Exec format error (a DOS program? set ZANTOR_DOS_LAUNCHER)"));
    });
    f.backend.PushKey(platform::key::Enter);
    RunProcfg(f.m, f.state);
    EXPECT_TRUE(f.backend.ScriptDone());
    EXPECT_FALSE(fs::exists("record"));
  }
  ScopedEnv set(DosLauncherVariable, ShellQuote(launcher) + " --exit");
  RunProcfg(f.m, f.state);
  EXPECT_EQ(f.record(), "--exit|" + tool + "|");
  EXPECT_FALSE(fs::exists("SWAP.$$$"));
}

TEST(DosShell, WipeNoticeShellAndTheSameDirectoryAfter) {
  Fixture f;
  std::vector<int> wipes;
  f.state.wipe = [&](Machine& m, uint16_t delay) {
    wipes.push_back(delay);
    m.screen.Fill(1, 1, 80, 25, ' ', 7);
    m.screen.cursorX = m.screen.cursorY = 1;
  };
  ScopedEnv shell("SHELL", Fake("fake shell", "test -e Dos.\\$\\$\\$ && echo swap file there >> '" +
                                                  f.recordPath() + "'; cd / && echo moved >> '" + f.recordPath() +
                                                  "'"));
  const std::string before = fs::current_path().string();
  DosShell(f.m, f.state);
  EXPECT_EQ(wipes, std::vector<int>{ShellWipeDelay});
  // The picture the shell starts on.
  EXPECT_EQ(f.backend.shown.RowText(1, 1, 21), "Type exit to return. ");
  EXPECT_EQ(f.record(), "swap file there\nmoved\n");
  EXPECT_EQ(fs::current_path().string(), before);
  EXPECT_FALSE(fs::exists("Dos.$$$"));
}

TEST(DosShell, AShellThatCannotStartIsExplained) {
  Fixture f;
  ScopedEnv shell("SHELL", (f.dir.path() / "no-such-shell").string());
  f.backend.PushCheck([](const platform::Screen& s) {
    EXPECT_TRUE(Shows(s, "The command shell cannot be started:"));
    EXPECT_TRUE(Shows(s, "No such file or directory"));
  });
  f.backend.PushKey(platform::key::Enter);
  DosShell(f.m, f.state);
  EXPECT_TRUE(f.backend.ScriptDone());
  EXPECT_FALSE(fs::exists("Dos.$$$"));
}

// The shell renamed the directory the program works in, or put another one
// under its name: the program goes on in its own directory, by whatever name
// it has now, without a word (it once ended with "Path not found").
TEST(DosShell, TheProgramStaysInItsDirectoryWhateverItsNameBecame) {
  const struct {
    const char* name;
    const char* shell;
  } cases[] = {
      {"renamed", "mv \"$PWD\" \"$PWD.renamed\""},
      {"another in its place", "mv \"$PWD\" \"$PWD.renamed\" && mkdir \"$PWD\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    fs::create_directory("host");
    const std::string host = (f.dir.path() / "host").string();
    fs::current_path(host);
    ScopedEnv shell("SHELL", Fake((f.dir.path() / "mvshell").string(), c.shell));
    DosShell(f.m, f.state);  // a box would wait for a key the script lacks
    EXPECT_EQ(fs::current_path().string(), host + ".renamed");
    EXPECT_FALSE(f.state.swap.SwapInFile);
    EXPECT_FALSE(fs::exists(host + ".renamed/Dos.$$$"));
    fs::current_path(f.dir.path().string());
  }
}

// Gives up, for this thread, the power to pass over file permissions, so
// that a test run by root meets a closed directory as anyone else does.
class WithoutPermissionOverride {
 public:
  WithoutPermissionOverride() {
    syscall(SYS_capget, &head_, saved_);
    __user_cap_data_struct fewer[2] = {saved_[0], saved_[1]};
    fewer[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &head_, fewer);
  }
  ~WithoutPermissionOverride() { syscall(SYS_capset, &head_, saved_); }
  WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
  WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

 private:
  __user_cap_header_struct head_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
};

// Only when even the held directory cannot be entered again does a box say
// so; then the menu comes back.
TEST(DosShell, ADirectoryThatCannotBeEnteredAgainIsToldInABox) {
  Fixture f;
  fs::create_directory("host");
  const std::string host = (f.dir.path() / "host").string();
  fs::current_path(host);
  ScopedEnv shell("SHELL", Fake((f.dir.path() / "closing shell").string(), "chmod 0 \"$PWD\""));
  f.backend.PushCheck([&](const platform::Screen& s) {
    EXPECT_TRUE(FramedLine(s, "The host directory cannot be entered again:"));
    EXPECT_TRUE(FramedLine(s, host));
    EXPECT_TRUE(FramedLine(s, "Permission denied"));
  });
  f.backend.PushKey(platform::key::Enter);
  {
    WithoutPermissionOverride asAnyone;
    DosShell(f.m, f.state);
  }
  EXPECT_TRUE(f.backend.ScriptDone());
  EXPECT_FALSE(f.state.swap.SwapInFile);
  chmod(host.c_str(), 0755);
  fs::current_path(f.dir.path().string());
}

}  // namespace
}  // namespace zantor::exec
