#include "exec/external.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

// A missing tool is told at the cursor, for 3000 ms or until a key; the
// sysop stays in the program.
TEST(RunProcfg, AMissingToolIsToldAndThePauseEndsByKeyOrTime) {
  Fixture f;
  ScopedEnv path("PATH", (f.dir.path() / "nowhere").string());
  f.CursorOnItem(6);
  f.backend.PushCheck([](const platform::Screen& s) {
    EXPECT_EQ(s.RowText(6, 46, 80) + s.RowText(7, 1, 3), "PROCFG.EXE must be in your system Path");
  });
  f.backend.PushKey(platform::key::Space);
  RunProcfg(f.m, f.state);
  EXPECT_TRUE(f.backend.ScriptDone());

  // Mouse movements do not end the pause; the time does.
  f.backend.clockStep = 1000;
  for (int i = 0; i < 10; ++i) f.backend.PushMouse({platform::MouseAction::Move, 1, 1});
  RunFileIndex(f.m, f.state);
  EXPECT_TRUE(Shows(f.m.screen, "PBUTIL.EXE must be in your system Path"));
  EXPECT_GT(f.backend.StepsLeft(), 0u);
}

TEST(RunProcfg, NoSwapFileNoRun) {
  Fixture f;
  Fake("PROCFG.EXE", "touch ran");
  fs::create_directory("SWAP.$$$");
  f.CursorOnItem(6);
  f.backend.PushKey(platform::key::Enter);
  RunProcfg(f.m, f.state);
  EXPECT_TRUE(Shows(f.backend.shown, "Unable to allocate swap space"));
  EXPECT_FALSE(fs::exists("ran"));
  EXPECT_TRUE(f.backend.ScriptDone());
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
  const std::string before = platform::CurrentDirectory();
  DosShell(f.m, f.state);
  EXPECT_EQ(wipes, std::vector<int>{ShellWipeDelay});
  // The picture the shell starts on.
  EXPECT_EQ(f.backend.shown.RowText(1, 1, 21), "Type EXIT to return. ");
  EXPECT_EQ(f.record(), "swap file there\nmoved\n");
  EXPECT_EQ(platform::CurrentDirectory(), before);
  EXPECT_EQ(f.state.savedDirectory, before);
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

// The directory the program ran in is gone after the shell: a run-time
// error, and the swap file is gone too.
TEST(DosShell, ADirectoryThatCannotBeMadeCurrentAgainIsARunTimeError) {
  Fixture f;
  fs::create_directory("host");
  const std::string host = (f.dir.path() / "host").string();
  platform::ChangeDirectory(host);
  ScopedEnv shell("SHELL", Fake((f.dir.path() / "rmshell").string(), "rm -rf '" + host + "'"));
  try {
    DosShell(f.m, f.state);
    FAIL() << "no run-time error";
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.code, platform::errc::PathNotFound);
  }
  EXPECT_FALSE(f.state.swap.SwapInFile);
  EXPECT_FALSE(fs::exists(host));
  platform::ChangeDirectory(f.dir.path().string());
}

}  // namespace
}  // namespace zantor::exec
