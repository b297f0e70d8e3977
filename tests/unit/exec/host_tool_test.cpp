/*
 * Checks how an external tool is located and turned into a shell command. The search cases build
 * real directory trees and compare the path found, the quoting cases send text through a real
 * shell, and the command cases compare the text built for native and DOS programs. The tests share
 * no state: those that touch files use relative names inside a temporary directory of their own.
 */
#include "exec/host_tool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "support/temp_dir.h"

namespace zantor::exec {
namespace {

namespace fs = std::filesystem;
using zantor::testing::TempDir;

// A bare name such as "PROCFG.EXE" has an empty parent path, so "." stands in for it and the
// create call still gets a directory that exists.
void Tool(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path());
  TempDir::Write(path, "#!/bin/sh\n");
  chmod(path.c_str(), 0755);
}

// Each case lays out a directory tree, searches with a PATH and expects the
// tool where it is (relative to the test directory), or nowhere.
TEST(FindHostTool, CurrentDirectoryFirstThenPathInOrderAnyCaseRegularFilesOnly) {
  const struct {
    const char* name;
    std::vector<std::string> tools, directories, fifos;
    // The search must cope with a PATH like "::nowhere:a/:", with empty entries, a missing
    // directory and a trailing slash, and still give a/PROCFG.EXE with a single slash.
    std::string path;
    const char* expected;  // nullptr: not found
  } cases[] = {
      {"the current directory wins over PATH", {"PROCFG.EXE", "a/PROCFG.EXE"}, {}, {}, "a", "PROCFG.EXE"},
      {"PATH in order", {"a/PROCFG.EXE", "b/PROCFG.EXE"}, {}, {}, "b:a", "b/PROCFG.EXE"},
      {"a copy from DOS in small letters keeps its spelling", {"a/procfg.exe"}, {}, {}, "a", "a/procfg.exe"},
      {"the spelling as given wins in one directory", {"a/procfg.exe", "a/PROCFG.EXE"}, {}, {}, "a", "a/PROCFG.EXE"},
      {"directories of that name are passed over",
       {"b/ProCfg.Exe"}, {"PROCFG.EXE", "a/PROCFG.EXE", "a/procfg.exe"}, {}, "a:b", "b/ProCfg.Exe"},
      {"other entries are passed over", {"b/PROCFG.EXE"}, {}, {"a/PROCFG.EXE"}, "a:b", "b/PROCFG.EXE"},
      {"empty entries and a trailing slash", {"a/PROCFG.EXE"}, {}, {}, "::nowhere:a/:", "a/PROCFG.EXE"},
      {"a relative directory is made absolute", {"a/b/PROCFG.EXE"}, {}, {}, "./a/b", "a/b/PROCFG.EXE"},
      {"a directory name with spaces and a semicolon", {"x y;z/PROCFG.EXE"}, {}, {}, "x y;z", "x y;z/PROCFG.EXE"},
      {"nowhere", {"a/PBUTIL.EXE"}, {"b/PROCFG.EXE"}, {}, "a:b", nullptr},
      {"no PATH", {"a/PROCFG.EXE"}, {}, {}, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so a tool left by one case cannot be found by the next.
    TempDir dir;
    for (const std::string& t : c.tools) Tool(t);
    for (const std::string& d : c.directories) fs::create_directories(d);
    for (const std::string& f : c.fifos) {
      fs::create_directories(fs::path(f).parent_path());
      mkfifo(f.c_str(), 0644);
    }
    std::optional<std::string> found = FindHostTool("PROCFG.EXE", c.path);
    if (!c.expected) {
      EXPECT_FALSE(found) << *found;
      continue;
    }
    ASSERT_TRUE(found);
    // The whole absolute path is compared, in the spelling on disk: asking for PROCFG.EXE where
    // only a/procfg.exe exists must give the small letters back.
    EXPECT_EQ(*found, (dir.path() / c.expected).string());
  }
}

// What the command interpreter reads back is the text, whatever it holds.
TEST(ShellQuote, TheInterpreterReadsTheTextBackUnchanged) {
  for (const std::string text : {"plain", "two words", "it's", "'", "\"$(touch x)\"; `touch y` & | < > \\ * ?",
                                 "line\nbreak", "", "$HOME ~ #"}) {
    SCOPED_TRACE(text);
    // printf %s adds no newline, so the output can be compared byte for byte with the text.
    FILE* p = popen(("printf %s " + ShellQuote(text)).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // A quote left open would be a syntax error, which shows here as a nonzero status.
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(out, text);
  }
}

TEST(CommandFor, NativeToolsDirectlyDosProgramsThroughTheLauncher) {
  TempDir dir;
  Tool("it's/PROCFG.EXE");
  // Neither this file nor NOX.EXE gets execute permission from Tool. The MZ file still goes to the
  // launcher, while the script is refused even with a launcher set.
  TempDir::Write("DOS.EXE", "MZ\x90\x00");
  TempDir::Write("NOX.EXE", "#!/bin/sh\n");
  const std::string native = (dir.path() / "it's/PROCFG.EXE").string();
  const std::string dos = (dir.path() / "DOS.EXE").string();
  const std::string nox = (dir.path() / "NOX.EXE").string();
  const struct {
    // The launcher goes into the command unquoted, so "emu --run" stays two words; only the tool's
    // path is quoted.
    std::string path, launcher;
    bool ok;
    std::string text;  // the command, or a part of the reason
  } cases[] = {
      {native, "", true, "exec " + ShellQuote(native) + " FI >/dev/null"},
      {native, "emu --run", true, "exec " + ShellQuote(native) + " FI >/dev/null"},
      {dos, "emu --run", true, "exec emu --run " + ShellQuote(dos) + " FI >/dev/null"},
      {dos, "", false, "ZANTOR_DOS_LAUNCHER"},
      {nox, "emu --run", false, "not executable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " with launcher '" + c.launcher + "'");
    ToolCommand cmd = CommandFor(c.path, " FI >/dev/null", c.launcher);
    EXPECT_EQ(cmd.ok, c.ok);
    if (c.ok)
      EXPECT_EQ(cmd.command, c.text);
    else
      EXPECT_NE(cmd.reason.find(c.text), std::string::npos) << cmd.reason;
  }
}

}  // namespace
}  // namespace zantor::exec
