// Writing an area file that another program holds, against zantor-holder
// standing in for the nodes of a DOS emulator: Replace asks before
// anything is written, and a node that reads the file over and over while
// it is written in place never reads it half written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "storage/area_file.h"
#include "storage/holders.h"
#include "storage/replace.h"
#include "support/file_records.h"
#include "support/generation_records.h"
#include "support/holder_process.h"
#include "support/temp_dir.h"

namespace zantor::storage {
namespace {

namespace fs = std::filesystem;
using testing::GenerationRecords;
using testing::HolderProcess;
using testing::TempDir;

const std::string Loaded = testing::NamedAreas({"ALPHA", "BETA"});
const std::string Saved = testing::NamedAreas({"BETA", "ALPHA"});  // F2 once the two lines are swapped

// The area file as a writer has it once it has read it.
AreaFile AsLoaded(const std::string& name) {
  AreaFile file = ResolveAreaFile(name);
  file.stamp = CurrentStamp(file);
  return file;
}

// Several holders are each named, the first three of more than four and
// the others counted; a name the program chose to hold other bytes than
// printable ones shows them as '?'.
TEST(HolderWords, TheQuestionNamesTheHoldersAsTheyMayBeShown) {
  auto holder = [](pid_t pid, std::string program = "dosbox-x") { return FileHolder{pid, std::move(program), 1}; };
  struct Case {
    std::vector<FileHolder> holders;
    std::string text;
  };
  const Case cases[] = {
      {{holder(812)}, "FILECFG.PRO is open in dosbox-x (pid 812)."},
      {{holder(812), holder(813, "dosemu")}, "FILECFG.PRO is open in dosbox-x (pid 812) and dosemu (pid 813)."},
      {{holder(1), holder(2), holder(3), holder(4)},
       "FILECFG.PRO is open in dosbox-x (pid 1), dosbox-x (pid 2), dosbox-x (pid 3) and dosbox-x (pid 4)."},
      {{holder(1), holder(2), holder(3), holder(4), holder(5)},
       "FILECFG.PRO is open in dosbox-x (pid 1), dosbox-x (pid 2), dosbox-x (pid 3) and 2 more."},
      {{holder(812, ""), holder(0, "")}, "FILECFG.PRO is open in a program (pid 812) and a program of another user."},
      {{holder(9, "\x1b]0;x\a\xc3\xa9t\x7f")}, "FILECFG.PRO is open in ?]0;x???t? (pid 9)."},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenInText("FILECFG.PRO", c.holders), c.text);

  auto held = [](std::initializer_list<Hold> holds) {
    FileHolder h;
    for (Hold x : holds) h.holds |= 1u << static_cast<unsigned>(x);
    return HowHeld(h);
  };
  EXPECT_EQ(held({Hold::Open}), "open");
  EXPECT_EQ(held({Hold::Open, Hold::OpenForWriting, Hold::RegionWrite}), "open for writing, a region locked");
  EXPECT_EQ(held({Hold::Open, Hold::DenyModeRead}), "open, opened denying writes");
  EXPECT_EQ(held({Hold::RegionRead}), "a region locked");
}

// The question is asked without the lock, so that another writer does not
// wait on it meanwhile; a program that opens the file between the question
// and the lock is found under the lock, and asked about with the lock let
// go; a holder asked about once is not asked about again.
TEST(HolderQuestion, IsAskedWithoutTheLockAndAgainForAProgramThatCameMeanwhile) {
  for (const bool writeAtLast : {true, false}) {
    SCOPED_TRACE(writeAtLast ? "Save anyway twice" : "then Cancel");
    TempDir dir;
    TempDir::Write("FILECFG.PRO", Loaded);
    HolderProcess first({"open", "FILECFG.PRO"});
    ASSERT_TRUE(first.Holds());
    std::unique_ptr<HolderProcess> second;
    AreaFile file = AsLoaded("FILECFG.PRO");
    std::vector<std::vector<pid_t>> asked;
    ReplaceOptions options;
    options.holdersFound = [&](const std::vector<FileHolder>& holders) {
      std::vector<pid_t> pids;
      for (const FileHolder& h : holders) pids.push_back(h.pid);
      asked.push_back(pids);
      const int other = ::open("FILECFG.PRO", O_RDONLY | O_CLOEXEC);
      EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the lock is not held while the sysop is asked";
      ::close(other);
      return writeAtLast || asked.size() == 1;
    };
    int locked = 0;
    options.locked = [&] {
      if (++locked > 1) return;
      second = std::make_unique<HolderProcess>(std::vector<std::string>{"open", "FILECFG.PRO"});
      EXPECT_TRUE(second->Holds());
    };
    const ReplaceResult r = Replace(file, std::span(reinterpret_cast<const uint8_t*>(Saved.data()), Saved.size()),
                                    options);
    ASSERT_TRUE(second);
    std::vector<pid_t> both = {first.pid(), second->pid()};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(asked, (std::vector<std::vector<pid_t>>{{first.pid()}, both}));
    EXPECT_EQ(r.outcome, writeAtLast ? ReplaceOutcome::Written : ReplaceOutcome::Declined);
    EXPECT_EQ(TempDir::Read("FILECFG.PRO"), writeAtLast ? Saved : Loaded);
    EXPECT_EQ(locked, writeAtLast ? 2 : 1);
  }
}

// A node reads the list over and over, each time opened denying writes, as
// the list is saved in place again and again through Replace (the list
// has a second name), each save giving every record the next generation:
// it never reads a list half written, one of two generations.
TEST(HolderQuestion, ANodeReadingOverAndOverNeverReadsASaveInPlaceHalfDone) {
  constexpr size_t Records = 50000;
  constexpr uint32_t Saves = 40;
  TempDir dir;
  {
    const std::vector<uint8_t> first = GenerationRecords::Make(Records, 0);
    TempDir::Write("FILECFG.PRO", std::string(first.begin(), first.end()));
  }
  fs::create_hard_link("FILECFG.PRO", "AREAS.LNK");
  AreaFile file = AsLoaded("FILECFG.PRO");
  HolderProcess node({"reader", "FILECFG.PRO"});
  ASSERT_TRUE(node.Holds());
  int asked = 0;
  for (uint32_t generation = 1; generation <= Saves; ++generation) {
    const std::vector<uint8_t> list = GenerationRecords::Make(Records, generation);
    ReplaceOptions options;  // as F7 writes
    options.backup = BackupPolicy::BeforeInPlace;
    options.holdersFound = [&](const std::vector<FileHolder>&) { return ++asked, true; };
    const ReplaceResult r = Replace(file, list, options);
    ASSERT_TRUE(r.written()) << (r.error ? r.error->Text() : "");
    ASSERT_EQ(r.route, ReplaceRoute::InPlace);
    ::usleep(5000);  // the node's turn
  }
  int status = 0;
  const std::string told = node.Stop(&status);
  EXPECT_EQ(status, 0);
  long reads = 0, torn = -1, generations = 0, refused = 0;
  ASSERT_EQ(std::sscanf(told.c_str(), "reads %ld torn %ld generations %ld refused %ld", &reads, &torn,
                        &generations, &refused),
            4)
      << told;
  EXPECT_EQ(torn, 0) << told;
  EXPECT_GE(generations, 3) << told;  // it read between the saves, not only before or after them all
  EXPECT_GT(asked, 0) << "the node was seen as a holder";
}

}  // namespace
}  // namespace zantor::storage
