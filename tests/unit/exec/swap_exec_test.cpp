#include "exec/swap_exec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "kept/run_time_errors.h"
#include "platform/headless.h"
#include "support/temp_dir.h"

namespace zantor::exec {
namespace {

namespace fs = std::filesystem;
using zantor::testing::TempDir;

// Prepared, the swap file is a new empty file of the owner's alone and is
// there while the child runs; released, it is gone. A second prepare, an
// empty or too long name and a file that cannot be created reserve nothing.
TEST(SwapExec, TheSwapFileLivesFromPrepareToRelease) {
  TempDir dir;
  platform::HeadlessBackend backend;
  platform::Machine m(backend);
  SwapExec swap;
  ASSERT_TRUE(SwapPrepare(swap, "SWAP.$$$"));
  EXPECT_TRUE(swap.SwapInFile);
  struct stat st;
  ASSERT_EQ(lstat("SWAP.$$$", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0077, 0u);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_FALSE(SwapPrepare(swap, "Dos.$$$"));
  EXPECT_FALSE(fs::exists("Dos.$$$"));

  platform::ChildOutcome run = SwapRun(swap, m, {"/bin/sh", "-c", "test -e 'SWAP.$$$' && touch seen"});
  EXPECT_TRUE(run.Started());
  EXPECT_TRUE(fs::exists("seen"));
  EXPECT_TRUE(fs::exists("SWAP.$$$"));  // until the release
  SwapRelease(swap);
  EXPECT_FALSE(swap.SwapInFile);
  EXPECT_FALSE(fs::exists("SWAP.$$$"));
  SwapRelease(swap);  // nothing reserved: nothing happens

  EXPECT_FALSE(SwapPrepare(swap, ""));
  EXPECT_FALSE(SwapPrepare(swap, std::string(MaxSwapFileName + 1, 'S')));
  const SwapPrepared nowhere = SwapPrepare(swap, "no such directory/Dos.$$$");
  EXPECT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error, ENOENT);
  EXPECT_EQ(nowhere.inTheWay, "");
  EXPECT_FALSE(swap.SwapInFile);
  EXPECT_TRUE(SwapPrepare(swap, std::string(MaxSwapFileName, 'S')));
}

// Whatever stands under the swap file's name, in any letter case, belongs to
// someone else: it is named, left exactly as it was (a link's target too),
// and nothing is reserved, so nothing runs.
TEST(SwapExec, AnEntryOfTheNameInAnyCaseIsLeftAlone) {
  struct Case {
    const char* name;
    std::function<void()> plant;
    const char* entry;
  };
  const Case cases[] = {
      {"a link to a file", [] { fs::create_symlink("target", "SWAP.$$$"); }, "SWAP.$$$"},
      {"a dangling link", [] { fs::create_symlink("no target", "Swap.$$$"); }, "Swap.$$$"},
      {"a read-only leftover in small letters",
       [] {
         TempDir::Write("swap.$$$", "left over");
         chmod("swap.$$$", 0444);
       },
       "swap.$$$"},
      {"a directory", [] { fs::create_directory("SWAP.$$$"); }, "SWAP.$$$"},
      {"a FIFO", [] { mkfifo("sWaP.$$$", 0666); }, "sWaP.$$$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    platform::HeadlessBackend backend;
    platform::Machine m(backend);
    TempDir::Write("target", "only root may write this");
    c.plant();
    struct stat before, after;
    ASSERT_EQ(lstat(c.entry, &before), 0);

    SwapExec swap;
    const SwapPrepared prepared = SwapPrepare(swap, "SWAP.$$$");
    EXPECT_FALSE(prepared);
    EXPECT_EQ(prepared.inTheWay, c.entry);
    EXPECT_EQ(prepared.error, EEXIST);
    EXPECT_FALSE(swap.SwapInFile);
    EXPECT_EQ(SwapRun(swap, m, {"/bin/sh", "-c", "touch ran"}).startError, EINVAL);
    SwapRelease(swap);

    ASSERT_EQ(lstat(c.entry, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(TempDir::Read("target"), "only root may write this");
    EXPECT_FALSE(fs::exists("no target"));
    EXPECT_FALSE(fs::exists("ran"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);  // target, entry
  }
}

// The release removes the swap file only while its name still denotes the
// file created: what another program put under the name meanwhile stays.
TEST(SwapExec, TheReleaseRemovesOnlyTheFileItCreated) {
  struct Case {
    const char* name;
    const char* replace;  // a shell command run while the file is reserved
    bool link;  // what stands under the name afterwards
  };
  const Case cases[] = {
      {"another program's file", "rm 'Dos.$$$' && echo theirs > 'Dos.$$$'", false},
      {"a link put in its place", "mv 'Dos.$$$' mine && echo theirs > mine && ln -s mine 'Dos.$$$'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    platform::HeadlessBackend backend;
    platform::Machine m(backend);
    SwapExec swap;
    ASSERT_TRUE(SwapPrepare(swap, "Dos.$$$"));
    ASSERT_TRUE(SwapRun(swap, m, {"/bin/sh", "-c", c.replace}).Started());
    SwapRelease(swap);
    EXPECT_FALSE(swap.SwapInFile);
    EXPECT_EQ(fs::is_symlink("Dos.$$$"), c.link);
    EXPECT_EQ(TempDir::Read("Dos.$$$"), "theirs\n");
  }
}

TEST(SwapExec, NothingRunsWithNothingReserved) {
  TempDir dir;
  platform::HeadlessBackend backend;
  platform::Machine m(backend);
  SwapExec swap;
  platform::ChildOutcome run = SwapRun(swap, m, {"/bin/sh", "-c", "touch ran"});
  EXPECT_EQ(run.startError, EINVAL);
  EXPECT_FALSE(fs::exists("ran"));
}

// The end-of-program step: a run-time error on the way out still takes the
// swap file with it.
TEST(SwapExec, ARunTimeErrorLeavesNoSwapFile) {
  TempDir dir;
  try {
    SwapExec swap;
    ASSERT_TRUE(SwapPrepare(swap, "Dos.$$$"));
    kept::RunError(kept::errc::DiskReadError);
  } catch (const platform::RunTimeError&) {
  }
  EXPECT_FALSE(fs::exists("Dos.$$$"));
}

}  // namespace
}  // namespace zantor::exec
