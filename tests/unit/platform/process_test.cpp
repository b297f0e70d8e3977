#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/headless.h"
#include "support/temp_dir.h"

namespace zantor::platform {
namespace {

using zantor::testing::TempDir;

void MakeExecutable(const std::string& name, const std::string& bytes, bool executable = true) {
  TempDir::Write(name, bytes);
  chmod(name.c_str(), executable ? 0755 : 0644);
}

volatile sig_atomic_t gCaught = 0;
void CountSignal(int) { gCaught = gCaught + 1; }

// The child gets its argument vector and the program's environment, every
// signal at its default and none blocked, and none of the program's open
// files; the program sits out the SIGINT and SIGQUIT of the terminal while
// it waits, and has its own handlers back afterwards.
TEST(RunChild, WhatTheChildGetsAndWhatTheWaitingProgramIgnores) {
  TempDir dir;
  HeadlessBackend backend;
  Machine m(backend);
  // Two files the program has open, as its own files are: closed on exec.
  struct Opened {
    int fd;
    ~Opened() { ::close(fd); }
  };
  const Opened open{::open("OPEN.DAT", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  const Opened second{::open("SECOND.DAT", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  ASSERT_GE(open.fd, 0);
  ASSERT_GE(second.fd, 0);
  setenv("ZANTOR_CHILD_MARK", "from the parent", 1);

  struct sigaction count {}, oldInt, oldQuit, oldUsr1;
  count.sa_handler = CountSignal;
  sigemptyset(&count.sa_mask);
  sigaction(SIGINT, &count, &oldInt);
  sigaction(SIGQUIT, &count, &oldQuit);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGUSR1, &ignore, &oldUsr1);
  sigset_t usr2, oldMask;
  sigemptyset(&usr2);
  sigaddset(&usr2, SIGUSR2);
  sigprocmask(SIG_BLOCK, &usr2, &oldMask);
  gCaught = 0;

  const std::string script =
      "printf '%s|' \"$0\" \"$@\" > out; echo \"$ZANTOR_CHILD_MARK\" >> out;"
      // Read by the shell itself: a command it starts would see the shell
      // in the middle of starting it, with its signals blocked for a moment.
      "while read -r l; do case $l in SigBlk*|SigIgn*) echo \"$l\";; esac; done < /proc/$$/status >> out;"
      "for f in /proc/$$/fd/*; do readlink \"$f\"; done > fds;"
      "kill -INT $PPID; kill -QUIT $PPID";
  ChildOutcome run = RunChild(m, {"/bin/sh", "-c", script, "zero", "one two", "it's"});

  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGUSR1, &oldUsr1, nullptr);
  EXPECT_EQ(gCaught, 0) << "the signals reached the waiting program";
  raise(SIGINT);  // its own handler is back
  EXPECT_EQ(gCaught, 1);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  unsetenv("ZANTOR_CHILD_MARK");

  ASSERT_TRUE(run.Started());
  EXPECT_TRUE(WIFEXITED(run.waitStatus) && WEXITSTATUS(run.waitStatus) == 0);
  const std::string out = TempDir::Read("out");
  ASSERT_TRUE(out.starts_with("zero|one two|it's|from the parent\nSigBlk:\t")) << out;
  // The masks in hex; the C library keeps its own real-time signals (32 and
  // up) to itself.
  auto standard = [&](const char* field) {
    return std::strtoull(out.c_str() + out.find(field) + 8, nullptr, 16) & 0x7FFFFFFFu;
  };
  EXPECT_EQ(standard("SigBlk:"), 0u) << out;
  EXPECT_EQ(standard("SigIgn:"), 0u) << out;
  const std::string fds = TempDir::Read("fds");
  EXPECT_EQ(fds.find("OPEN.DAT"), std::string::npos) << fds;
  EXPECT_EQ(fds.find(".zantor-save-"), std::string::npos) << fds;
}

TEST(RunChild, APathThatCannotBeStartedGivesTheReason) {
  TempDir dir;
  HeadlessBackend backend;
  Machine m(backend);
  MakeExecutable("plain", "#!/bin/sh\ntouch ran\n", false);
  MakeExecutable("DOSPROG.EXE", "MZ\x90\x00 not a program of this system");
  MakeExecutable("orphan", "#!/no/such/interpreter\ntouch ran\n");
  const struct {
    std::vector<std::string> argv;
    int error;
  } cases[] = {
      {{"missing"}, ENOENT},  {{"./plain"}, EACCES},  {{"./DOSPROG.EXE"}, ENOEXEC},
      {{"./orphan"}, ENOENT}, {{}, ENOENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "no argument vector" : c.argv[0]);
    ChildOutcome run = RunChild(m, c.argv);
    EXPECT_FALSE(run.Started());
    EXPECT_EQ(run.startError, c.error);
  }
  EXPECT_FALSE(std::filesystem::exists("ran"));
}

TEST(CheckProgram, KindsAndReasons) {
  TempDir dir;
  MakeExecutable("elf", std::string("\x7f" "ELF\x02\x01\x01", 7));
  MakeExecutable("elf-no-x", std::string("\x7f" "ELF\x02\x01\x01", 7), false);
  MakeExecutable("script", "#!/bin/sh\nexit 0\n");
  MakeExecutable("script-args", "#! /bin/sh -e\nexit 0\n");
  MakeExecutable("script-no-x", "#!/bin/sh\nexit 0\n", false);
  MakeExecutable("orphan", "#!/no/such/interpreter -x\n");
  MakeExecutable("bare", "#!\n");
  MakeExecutable("dos-x", "MZ\x90\x00");
  MakeExecutable("dos", "MZ\x90\x00", false);
  MakeExecutable("text", "echo no header\n");
  MakeExecutable("empty", "");
  std::filesystem::create_directory("dir");
  ASSERT_EQ(mkfifo("fifo", 0755), 0);
  alarm(20);  // an open that waited would end the test here rather than hang it
  const struct {
    const char* name;
    ProgramKind kind;
    const char* reason;  // a part of it
  } cases[] = {
      {"elf", ProgramKind::Native, ""},
      {"elf-no-x", ProgramKind::Unusable, "not executable"},
      {"script", ProgramKind::Native, ""},
      {"script-args", ProgramKind::Native, ""},
      {"script-no-x", ProgramKind::Unusable, "not executable"},
      {"orphan", ProgramKind::Unusable, "Interpreter /no/such/interpreter: No such file"},
      {"bare", ProgramKind::Unusable, "no interpreter"},
      {"dos-x", ProgramKind::Foreign, ""},
      {"dos", ProgramKind::Foreign, ""},  // a launcher reads it; it need not be executable
      {"text", ProgramKind::Foreign, ""},
      {"empty", ProgramKind::Foreign, ""},
      {"dir", ProgramKind::Unusable, "Not a regular file"},
      {"fifo", ProgramKind::Unusable, "Not a regular file"},
      {"missing", ProgramKind::Unusable, "No such file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramCheck check = CheckProgram(c.name);
    EXPECT_EQ(check.kind, c.kind);
    EXPECT_NE(check.reason.find(c.reason), std::string::npos) << check.reason;
  }
  alarm(0);
}

}  // namespace
}  // namespace zantor::platform
