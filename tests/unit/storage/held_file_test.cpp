// Writing an area file that another program holds, against zantor-holder
// standing in for the nodes of a DOS emulator: every writer (F2, F7 and F5
// on the file-area desktop, --apply) asks through the one Replace before
// anything is written, --check names the holders, and a node that reads
// the file over and over while it is written in place never reads it half
// written.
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

#include "app/area_apply.h"
#include "app/area_report.h"
#include "desktop/area_desktop.h"
#include "fileareas/file_desktop.h"
#include "platform/headless.h"
#include "storage/area_file.h"
#include "storage/holders.h"
#include "storage/replace.h"
#include "support/dialogue_script.h"
#include "support/file_records.h"
#include "support/forked_holder.h"
#include "support/generation_records.h"
#include "support/holder_process.h"
#include "support/screen_picture.h"
#include "support/temp_dir.h"
#include "support/test_popups.h"

namespace zantor::storage {
namespace {

namespace fs = std::filesystem;
namespace key = platform::key;
using platform::Key;
using testing::BoxText;
using testing::GenerationRecords;
using testing::HolderProcess;
using testing::TempDir;

const std::string Loaded = testing::NamedAreas({"ALPHA", "BETA"});
const std::string Saved = testing::NamedAreas({"BETA", "ALPHA"});  // F2 once the two lines are swapped
const std::string PreviousBackup = "the backup of an earlier save";
const std::string Change = R"([{"record": 1, "name": "Changed"}])";

std::string Asked(pid_t pid) {
  return "FILECFG.PRO is open in zantor-holder (pid " + std::to_string(pid) +
         "). A program that writes its own copy back when it closes would undo this save.";
}

// The area file as a writer has it once it has read it.
AreaFile AsLoaded(const std::string& name) {
  AreaFile file = ResolveAreaFile(name);
  file.stamp = CurrentStamp(file);
  return file;
}

// Saved written over FILECFG.PRO through Replace, every question about
// its holders counted in Asked and answered No.
ReplaceResult SaveAsking(int& asked) {
  AreaFile file = AsLoaded("FILECFG.PRO");
  ReplaceOptions options;
  options.holdersFound = [&](const std::vector<FileHolder>&) { return ++asked, false; };
  return Replace(file, std::span(reinterpret_cast<const uint8_t*>(Saved.data()), Saved.size()), options);
}

// The desktop's first two lines swapped, so that F2 has a change to write.
void SwapFirstTwo(desktop::AreaDesktop& desk) {
  std::swap(desk.list().lines().lines()[0], desk.list().lines().lines()[1]);
}

// --apply of Change; its exit code, and what it said on standard error.
int Apply(std::string& told, bool writeWhenOpen = true) {
  TempDir::Write("in.json", Change);
  const int input = ::open("in.json", O_RDONLY | O_CLOEXEC);
  fs::remove("in.json");
  std::ostringstream out, err;
  const int code = app::ApplyAreas({app::AreaKind::Files, input, "in.json", false, writeWhenOpen}, out, err);
  ::close(input);
  told = err.str();
  return code;
}

// The file-area desktop on the headless machine, on ALPHA and BETA with a
// backup of an earlier save.
class HeldFile : public ::testing::Test {
 protected:
  TempDir dir;
  platform::HeadlessBackend backend;
  platform::Machine machine{backend};
  test::TestPopups pop{machine};
  fileareas::FileAreaState state;
  desktop::AreaFileProfile profile = fileareas::FileAreaProfile(pop.popups, state);
  desktop::AreaDesktop desk{pop.popups, profile, state.working, std::string(34, ' ')};

  void Open() {
    TempDir::Write("FILECFG.PRO", Loaded);
    TempDir::Write("FILECFG.QZB", PreviousBackup);
    ASSERT_EQ(desk.list().Load(), desktop::AreaList::LoadResult::Loaded);
    desk.browser().AssignList(desk.list().lines());
  }
  // The box's text when the program next reads a key, and the row of its
  // buttons.
  void Take(std::string& text, std::string* buttons = nullptr) {
    backend.PushCheck([&text, buttons](const platform::Screen& s) {
      text = BoxText(s);
      for (int y = 1; buttons && y <= platform::ScreenRows; ++y)
        if (s.RowText(y).find("Save anyway") != std::string::npos) *buttons = s.RowText(y);
    });
  }
  // F2 on the list with its two lines swapped; the box it shows first is
  // answered with Answer.
  void F2(std::string& box, Key answer) {
    SwapFirstTwo(desk);
    Take(box);
    backend.PushKey(answer);
    Key f2 = key::F(2);
    desk.Hook(f2);
  }
  std::string File() { return TempDir::Read("FILECFG.PRO"); }
  std::string Backup() { return TempDir::Read("FILECFG.QZB"); }
};

// Each way a node holds the file: F2 asks, naming it, with Cancel first;
// Cancel (and Esc) writes nothing and keeps the list, Save anyway writes.
// --apply says the same in a warning line and writes, and with
// --no-write-when-open ends with 2 and writes nothing.
TEST_F(HeldFile, EachWayOfHoldingIsAskedAboutAndEachAnswerDoesWhatItSays) {
  // (A whole-file flock is the lock every ZANTOR takes: a writer waits for
  // it, as for another ZANTOR.)
  const std::vector<std::vector<std::string>> holds = {
      {"open"},      {"open-rw"},    {"region-read", "0", "100"}, {"region-write", "266", "266"},
      {"mark-read"}, {"mark-write"}, {"--ofd", "mark-read"},
  };
  for (const std::vector<std::string>& how : holds) {
    SCOPED_TRACE(how.front() + (how.size() > 1 ? " " + how[1] : ""));
    Open();
    std::vector<std::string> args = how;
    args.insert(args.begin() + (how.front() == "--ofd" ? 2 : 1), "FILECFG.PRO");
    HolderProcess node(args);
    ASSERT_TRUE(node.Holds());

    for (Key cancel : {key::Char('c'), key::Esc, key::Enter}) {
      std::string box, buttons;
      SwapFirstTwo(desk);
      Take(box, &buttons);
      backend.PushKey(cancel);
      Key f2 = key::F(2);
      desk.Hook(f2);
      EXPECT_EQ(box, Asked(node.pid()));
      EXPECT_LT(buttons.find(" Cancel "), buttons.find(" Save anyway ")) << buttons;
      EXPECT_EQ(File(), Loaded);
      EXPECT_EQ(Backup(), PreviousBackup);
      EXPECT_EQ(desk.list().lines().Text(1).substr(0, 5), "BETA ") << "the list is kept";
      SwapFirstTwo(desk);
      EXPECT_TRUE(backend.ScriptDone());
    }
    std::string told;
    EXPECT_EQ(Apply(told, false), 2);
    EXPECT_EQ(told, "zantor: warning: " + Asked(node.pid()) +
                        "\nzantor: --no-write-when-open: FILECFG.PRO was not written\n");
    EXPECT_EQ(File(), Loaded);
    EXPECT_EQ(Backup(), PreviousBackup);

    std::string box;
    F2(box, key::Char('s'));
    EXPECT_EQ(box, Asked(node.pid()));
    EXPECT_EQ(File(), Saved);
    EXPECT_EQ(Backup(), Loaded);

    // The save put a new file in place: the node holds the old one.
    node.Stop();
    HolderProcess again(args);
    ASSERT_TRUE(again.Holds());
    EXPECT_EQ(Apply(told), 0);
    EXPECT_EQ(told, "zantor: warning: " + Asked(again.pid()) + "\n");
    EXPECT_EQ(testing::RecordOf(File(), 0).name(), "Changed");
  }
}

// F7 and F5 ask as F2 does, each through the one write: Cancel leaves the
// file as it was, Save anyway writes the change. A list the file already
// holds is not written, and nobody is asked about it.
TEST_F(HeldFile, EveryWriterAsksAndWritesOnlyWhenTold) {
  struct Writer {
    const char* name;
    Key key;
    std::vector<Key> before;  // the keys up to the write
    std::function<bool(const std::string& file)> wrote;
  };
  const Writer writers[] = {
      // Group 3 of the tagged area set to 12.
      {"F7", key::F(7), testing::Keys("h12\ny"),
       [](const std::string& f) { return testing::RecordOf(f, 0).group(3) == 12; }},
      // The level of the second area set to 7 (Ctrl-Y empties the field).
      {"F5", key::F(5), {key::Char('b'), key::Char(25), key::Char('7'), key::Enter, key::F(2)},
       [](const std::string& f) { return testing::RecordOf(f, 1).level() == 7; }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    Open();
    desk.list().lines().SetTag(1, true);
    desk.browser().HighlightItem(2);
    HolderProcess node({"open", "FILECFG.PRO"});
    ASSERT_TRUE(node.Holds());
    for (const bool saveAnyway : {false, true}) {
      std::string box;
      for (Key k : w.before) backend.PushKey(k);
      Take(box);
      backend.PushKey(key::Char(saveAnyway ? 's' : 'c'));
      // The area editor keeps the edits a Cancel did not write: leaving
      // asks whether to write them, and No leaves.
      if (w.key == key::F(5)) backend.PushKeys({key::Esc});
      if (w.key == key::F(5) && !saveAnyway) backend.PushKeys({key::Char('n')});
      Key k = w.key;
      desk.Hook(k);
      EXPECT_TRUE(backend.ScriptDone()) << backend.StepsLeft() << " steps left";
      EXPECT_EQ(box, Asked(node.pid()));
      EXPECT_EQ(w.wrote(File()), saveAnyway);
      EXPECT_EQ(Backup(), PreviousBackup) << "written by a rename, nothing is backed up";
    }
  }

  Open();
  HolderProcess node({"open", "FILECFG.PRO"});
  ASSERT_TRUE(node.Holds());
  std::string box;
  Take(box);
  backend.PushKey(key::Enter);
  Key f2 = key::F(2);
  desk.Hook(f2);
  EXPECT_EQ(box, "FILECFG.PRO already holds this list; nothing was written and FILECFG.QZB was kept");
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

// --check names each program that holds an area file as a note, and a
// note alone is no finding that matters.
TEST(HolderNotes, TheCheckNamesEachHolder) {
  TempDir dir;
  TempDir::Write("FILECFG.PRO", Loaded);
  HolderProcess reader({"mark-read", "FILECFG.PRO"});
  HolderProcess writer({"region-write", "FILECFG.PRO", "0", "266"});
  ASSERT_TRUE(reader.Holds());
  ASSERT_TRUE(writer.Holds());
  std::ostringstream out, err;
  EXPECT_EQ(app::CheckAreas(out, err), 0) << err.str();
  const pid_t first = std::min(reader.pid(), writer.pid());
  const bool readerFirst = first == reader.pid();
  const std::string readerNote = "note: FILECFG.PRO is held by zantor-holder (pid " + std::to_string(reader.pid()) +
                                 "): open, opened denying writes\n";
  const std::string writerNote = "note: FILECFG.PRO is held by zantor-holder (pid " + std::to_string(writer.pid()) +
                                 "): open for writing, a region locked\n";
  EXPECT_EQ(out.str(), readerFirst ? readerNote + writerNote : writerNote + readerNote);
}

// The question is asked with the lock let go, so that another writer does
// not wait on it meanwhile, and before the file or its backup is written;
// a program that opens the file while the sysop is asked is asked about
// next, the lock let go again; a holder asked about once is not asked
// about again.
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
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename().string());
      EXPECT_EQ(names, std::vector<std::string>{"FILECFG.PRO"}) << "nothing is left beside the file";
      if (!second) {
        second = std::make_unique<HolderProcess>(std::vector<std::string>{"open", "FILECFG.PRO"});
        EXPECT_TRUE(second->Holds());
      }
      return writeAtLast || asked.size() == 1;
    };
    const ReplaceResult r = Replace(file, std::span(reinterpret_cast<const uint8_t*>(Saved.data()), Saved.size()),
                                    options);
    ASSERT_TRUE(second);
    std::vector<pid_t> both = {first.pid(), second->pid()};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(asked, (std::vector<std::vector<pid_t>>{{first.pid()}, both}));
    EXPECT_EQ(r.outcome, writeAtLast ? ReplaceOutcome::Written : ReplaceOutcome::Declined);
    EXPECT_EQ(TempDir::Read("FILECFG.PRO"), writeAtLast ? Saved : Loaded);
    EXPECT_EQ(fs::exists("FILECFG.QZB"), writeAtLast) << "the backup is made only for a write";
  }
}

// Another ZANTOR, the same program, that has the file open (as one does
// for a moment at each try while it waits for the lock) is found, but not
// asked about: the lock keeps the two in step.
TEST(HolderQuestion, AnotherZantorIsNotAskedAbout) {
  TempDir dir;
  TempDir::Write("FILECFG.PRO", Loaded);
  testing::ForkedHolder other(::geteuid(), [](int) { return true; });
  ASSERT_TRUE(other.Holds());
  const HolderSearch found = FindHolders(std::string("FILECFG.PRO"));
  ASSERT_EQ(found.holders.size(), 1u);
  EXPECT_EQ(found.holders[0].pid, other.pid());
  EXPECT_TRUE(IsThisProgram(found.holders[0]));

  int asked = 0;
  const ReplaceResult r = SaveAsking(asked);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(r.written());
}

// A program of another user that has the file open is not seen by one
// that may not look into it: no question, no warning, no error; the file
// is written (in place, the file the program has open).
TEST(HolderQuestion, AnotherUsersOpenIsNotSeen) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can hold the file as another user";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  TempDir::Write("FILECFG.PRO", Loaded);
  constexpr uid_t Other = 12345, Nobody = 65534;
  ASSERT_EQ(::chown("FILECFG.PRO", Nobody, Nobody), 0);
  // A second name: both writes go in place, into the file the holder has
  // open.
  fs::create_hard_link("FILECFG.PRO", "AREAS.LNK");
  testing::ForkedHolder holder(Other, [](int) { return true; });
  ASSERT_TRUE(holder.Holds());
  // As nobody: Replace as every writer calls it, then --apply; a line each.
  const std::string said = testing::OutputOfChild([] {
    if (!testing::BecomeUser(Nobody)) return std::string("could not become nobody");
    int asked = 0;
    const ReplaceResult r = SaveAsking(asked);
    std::string told;
    const int code = Apply(told);
    return "asked " + std::to_string(asked) + " written " + std::to_string(r.written()) + "\napply " +
           std::to_string(code) + " " + told;
  });
  EXPECT_EQ(said, "asked 0 written 1\napply 0 ");
  EXPECT_EQ(testing::RecordOf(TempDir::Read("FILECFG.PRO"), 0).name(), "Changed");
}

// A file written in place (here: it has a second name) waits, after the
// question, for a node that has it open denying writes, with the waiting
// box that Esc closes: nothing is written, the earlier backup is kept.
// Once the node lets go the write goes through, in place; --apply waits
// too, saying so, and writes once the node is gone.
TEST_F(HeldFile, AWriteInPlaceWaitsForANodeThatHasTheFileOpenDenyingWrites) {
  Open();
  fs::create_hard_link("FILECFG.PRO", "AREAS.LNK");
  struct stat before {};
  ::stat("FILECFG.PRO", &before);
  auto node = std::make_unique<HolderProcess>(std::vector<std::string>{"mark-read", "FILECFG.PRO"});
  ASSERT_TRUE(node->Holds());
  std::string asked, waiting, stopped;
  SwapFirstTwo(desk);
  Take(asked);
  backend.PushKey(key::Char('s'));
  Take(waiting);
  backend.PushKey(key::Esc);
  Take(stopped);
  backend.PushKey(key::Enter);
  Key f2 = key::F(2);
  desk.Hook(f2);
  EXPECT_TRUE(backend.ScriptDone());
  EXPECT_EQ(asked, Asked(node->pid()));
  EXPECT_EQ(waiting, "Waiting for another program to finish with FILECFG.PRO ... (Esc stops waiting)");
  EXPECT_EQ(stopped, "You stopped waiting for another program to finish with FILECFG.PRO. Nothing was written. The "
                     "list is kept.");
  EXPECT_EQ(File(), Loaded);
  EXPECT_EQ(Backup(), PreviousBackup);

  node->Stop();
  Key again = key::F(2);
  desk.Hook(again);
  EXPECT_EQ(File(), Saved);
  EXPECT_EQ(TempDir::Read("AREAS.LNK"), Saved);

  node = std::make_unique<HolderProcess>(std::vector<std::string>{"mark-read", "FILECFG.PRO"});
  ASSERT_TRUE(node->Holds());
  std::thread lettingGo([&] {
    // Past the second look for holders, then long enough a wait to be told.
    std::this_thread::sleep_for(std::chrono::milliseconds(HolderSettleMs + LockWaitToldMs + 300));
    node->Stop();
  });
  std::string told;
  const pid_t pid = node->pid();
  const int code = Apply(told);
  lettingGo.join();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(told, "zantor: warning: " + Asked(pid) + "\nzantor: FILECFG.PRO is locked by another program; waiting\n");
  EXPECT_EQ(testing::RecordOf(File(), 0).name(), "Changed");
  struct stat after {};
  ::stat("FILECFG.PRO", &after);
  EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
}

// A node that keeps the file open denying writes makes a write in place
// give up once the time allowed has passed, naming the node: nothing is
// written, and the backup of an earlier save is kept.
TEST(HolderQuestion, AWriteInPlaceGivesUpOnANodeThatKeepsTheFileOpen) {
  TempDir dir;
  TempDir::Write("FILECFG.PRO", Loaded);
  TempDir::Write("FILECFG.QZB", "the backup of an earlier save");
  fs::create_hard_link("FILECFG.PRO", "AREAS.LNK");
  HolderProcess node({"mark-read", "FILECFG.PRO"});
  ASSERT_TRUE(node.Holds());
  AreaFile file = AsLoaded("FILECFG.PRO");
  ReplaceOptions options;
  options.holdersFound = [](const std::vector<FileHolder>&) { return true; };
  options.lockWaitMs = 1500;
  const ReplaceResult r = Replace(file, std::span(reinterpret_cast<const uint8_t*>(Saved.data()), Saved.size()),
                                  options);
  EXPECT_EQ(r.outcome, ReplaceOutcome::Failed);
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->Text(), "FILECFG.PRO: open in another program that denies writes (pid " +
                                 std::to_string(node.pid()) + ") for 2 seconds");
  EXPECT_FALSE(r.error->fileChanged);
  EXPECT_FALSE(r.backupMade);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), Loaded);
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), "the backup of an earlier save");
}

// A node reads the list over and over, each time opened denying writes, as
// the list is saved in place again and again through Replace (the list
// has a second name), each save giving every record the next generation:
// it never reads a list half written, one of two generations.
TEST(HolderQuestion, ANodeReadingOverAndOverNeverReadsASaveInPlaceHalfDone) {
  constexpr size_t Records = 50000;
  constexpr uint32_t Saves = 40;
  TempDir dir;
  TempDir::Write("FILECFG.PRO", GenerationRecords::Text(Records, 0));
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
  }
  const testing::ReaderTold told = testing::StopReader(node);
  ASSERT_TRUE(told.whole) << told.line;
  EXPECT_EQ(told.torn, 0) << told.line;
  EXPECT_GE(told.generations, 3) << told.line;  // it read between the saves, not only before or after them all
  EXPECT_GT(asked, 0) << "the node was seen as a holder";
}

}  // namespace
}  // namespace zantor::storage
