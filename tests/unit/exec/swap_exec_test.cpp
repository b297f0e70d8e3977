#include "exec/swap_exec.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/errors.h"
#include "platform/headless.h"
#include "support/temp_dir.h"

namespace zantor::exec {
namespace {

namespace fs = std::filesystem;
using zantor::testing::TempDir;

// Prepared, the swap file exists (emptied when it was there) and is there
// while the child runs; released, it is gone. A second prepare, an empty
// or too long name and a file that cannot be created reserve nothing.
TEST(SwapExec, TheSwapFileLivesFromPrepareToRelease) {
  TempDir dir;
  platform::HeadlessBackend backend;
  platform::Machine m(backend);
  TempDir::Write("SWAP.$$$", "left over");
  SwapExec swap;
  ASSERT_TRUE(SwapPrepare(swap, "SWAP.$$$"));
  EXPECT_TRUE(swap.SwapInFile);
  EXPECT_EQ(fs::file_size("SWAP.$$$"), 0u);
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
  fs::create_directory("Dos.$$$");
  EXPECT_FALSE(SwapPrepare(swap, "Dos.$$$"));
  EXPECT_FALSE(swap.SwapInFile);
  EXPECT_TRUE(SwapPrepare(swap, std::string(MaxSwapFileName, 'S')));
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
    platform::RunError(platform::errc::DiskReadError);
  } catch (const platform::RunTimeError&) {
  }
  EXPECT_FALSE(fs::exists("Dos.$$$"));
}

}  // namespace
}  // namespace zantor::exec
