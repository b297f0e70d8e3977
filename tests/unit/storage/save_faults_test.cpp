// Each step of a save failing in turn, on a system that fails one call as a
// full disk, a failing disk or a server would (FaultySystem), through the
// two writers a sysop drives: F2 on the file-area desktop, and --apply. A
// failure leaves FILECFG.PRO and its backup as they were and nothing beside
// them, and the sysop reads what failed; a step that is no failure (a write
// cut short that the next call finishes, a new file that cannot be given
// the owner, a lock kept for one descriptor alone) ends in a whole save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/area_apply.h"
#include "desktop/area_desktop.h"
#include "fileareas/file_desktop.h"
#include "platform/headless.h"
#include "storage/system.h"
#include "support/dialogue_script.h"
#include "support/faulty_system.h"
#include "support/file_records.h"
#include "support/screen_picture.h"
#include "support/temp_dir.h"
#include "support/test_popups.h"

namespace zantor::storage {
namespace {

namespace fs = std::filesystem;
using testing::FaultySystem;
using testing::BoxText;
using testing::TempDir;
using Call = FaultySystem::Call;

const std::string Loaded = testing::NamedAreas({"ALPHA", "BETA"});
const std::string Saved = testing::NamedAreas({"BETA", "ALPHA"});  // F2 once the two lines are swapped
const std::string PreviousBackup = "the backup of an earlier save";
const std::string Theirs = testing::NamedAreas({"WRITTEN BY ANOTHER PROGRAM"});
const std::string Change = R"([{"record": 1, "name": "Changed"}])";

// The new files of a save, beside the area file and beside its backup.
constexpr const char* NewFile = ".zantor-save-";

// A host directory with the area file and a backup of an earlier save.
void WriteHost() {
  TempDir::Write("FILECFG.PRO", Loaded);
  TempDir::Write("FILECFG.QZB", PreviousBackup);
}

// Another program puts a file of its own in the place of FILECFG.PRO.
void ReplacedByAnother() {
  TempDir::Write("theirs.tmp", Theirs);
  std::rename("theirs.tmp", "FILECFG.PRO");
}

std::vector<std::string> Names() {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(".")) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// What a writer came to: what the sysop was told, and the directory after.
struct Seen {
  std::string told;  // the desktop's box, or --apply's error output
  std::string file, backup;
  std::vector<std::string> names;
  ino_t inode = 0;  // the area file's
};

Seen After(std::string told) {
  struct stat st {};
  ::stat("FILECFG.PRO", &st);
  return {std::move(told), TempDir::Read("FILECFG.PRO"), TempDir::Read("FILECFG.QZB"), Names(), st.st_ino};
}

// How a case sets up the failing system (and the directory, before the
// writer starts).
using Setup = std::function<void(FaultySystem&)>;

// F2 on the desktop, the list loaded and its two lines swapped.
Seen SaveOnDesktop(const Setup& setup) {
  platform::HeadlessBackend backend;
  platform::Machine machine{backend};
  test::TestPopups pop{machine};
  fileareas::FileAreaState state;
  desktop::AreaDesktop desk{pop.popups, fileareas::FileAreaProfile(), state.working, ""};
  EXPECT_EQ(desk.list().Load(), desktop::AreaList::LoadResult::Loaded);
  std::swap(desk.list().lines().lines()[0], desk.list().lines().lines()[1]);
  FaultySystem system;
  setup(system);
  std::string told;
  backend.PushCheck([&](const platform::Screen& s) { told = BoxText(s); });
  backend.PushKey(platform::key::Esc);
  {
    const ScopedSystem failing(system);
    desk.Hook(platform::key::F(2));
  }
  return After(told);
}

// --apply of Change.
Seen ApplyChange(const Setup& setup, int& code) {
  TempDir::Write("in.json", Change);
  const int input = ::open("in.json", O_RDONLY | O_CLOEXEC);
  fs::remove("in.json");
  FaultySystem system;
  setup(system);
  std::ostringstream out, err;
  {
    const ScopedSystem failing(system);
    code = app::ApplyAreas({app::AreaKind::Files, input, "in.json", false}, out, err);
  }
  ::close(input);
  return After(err.str());
}

// What --apply writes when nothing fails.
std::string Applied() {
  TempDir dir;
  WriteHost();
  int code = 0;
  EXPECT_EQ(ApplyChange([](FaultySystem&) {}, code).told, "");
  return TempDir::Read("FILECFG.PRO");
}

std::string CannotCreate(const std::string& why) {
  return "cannot create a file in " + fs::current_path().string() + ": " + why;
}

// The desktop's box after a failed write, for a failure that changed
// nothing and left the backup of the earlier save.
std::string WriteBox(const std::string& failure) {
  return "FILECFG.PRO could not be written. " + failure +
         " Nothing was changed: FILECFG.PRO and its backup are as they were."
         " The list is kept: remove the cause and press F2 again.";
}

struct Case {
  const char* name;
  Setup setup;
  // What the desktop and --apply tell (nothing for a whole save), given the
  // host directory; the exit code of --apply.
  std::function<std::string()> box, apply;
  int code;
  // The area file and its backup after the desktop's save and after
  // --apply (Written: the list saved, the change applied).
  enum class Files { AsTheyWere, Written, BackupIsACopy, Theirs, TheirsBackupIsACopy } files;
  bool inPlace = false;  // the area file keeps its inode
};

std::string Nothing() { return ""; }

const Case Cases[] = {
    {"OpenOfTheNewFile",
     [](FaultySystem& s) { s.Add({Call::OpenAt, NewFile, 1, EACCES}); },
     [] { return WriteBox(CannotCreate("Permission denied")); },
     [] { return "zantor: " + CannotCreate("Permission denied") + "; FILECFG.PRO was not written\n"; }, 2,
     Case::Files::AsTheyWere},
    {"ReadOfTheAreaFile",
     [](FaultySystem& s) { s.Add({Call::PRead, "FILECFG.PRO", 1, EIO}); },
     [] { return std::string("FILECFG.PRO could not be read. FILECFG.PRO: Input/output error Nothing was written."); },
     [] { return std::string("zantor: FILECFG.PRO: Input/output error\n"); }, 2, Case::Files::AsTheyWere},
    // A write that takes part of the bytes: the next call writes the rest.
    {"ShortWrite",
     [](FaultySystem& s) { s.Add({Call::PWrite, NewFile, 1, 0, 100}); },
     Nothing, Nothing, 0, Case::Files::Written},
    // The disk fills part way through the new file.
    {"NoSpaceInTheMiddle",
     [](FaultySystem& s) {
       s.Add({Call::PWrite, NewFile, 1, 0, 100});
       s.Add({Call::PWrite, NewFile, 2, ENOSPC});
     },
     [] { return WriteBox("FILECFG.PRO: No space left on device"); },
     [] { return std::string("zantor: FILECFG.PRO: No space left on device; FILECFG.PRO was not written\n"); }, 2,
     Case::Files::AsTheyWere},
    {"FlushOfTheNewFile",
     [](FaultySystem& s) { s.Add({Call::FSync, NewFile, 1, EIO}); },
     [] { return WriteBox("FILECFG.PRO: Input/output error"); },
     [] { return std::string("zantor: FILECFG.PRO: Input/output error; FILECFG.PRO was not written\n"); }, 2,
     Case::Files::AsTheyWere},
    // A new file that cannot be given the area file's owner: the area file
    // is written in place instead, its backup first.
    {"OwnerRefused",
     [](FaultySystem& s) { s.Add({Call::FChown, NewFile, 1, EPERM}); },
     Nothing, Nothing, 0, Case::Files::Written, true},
    // The new file cannot be renamed over the area file: the backup is in
    // place by then, a copy of the file as it is.
    {"RenameOverTheAreaFile",
     [](FaultySystem& s) { s.Add({Call::RenameAt, "\nFILECFG.PRO", 1, EBUSY}); },
     [] {
       return std::string(
           "FILECFG.PRO could not be written. FILECFG.PRO: Device or resource busy Nothing was changed: FILECFG.PRO "
           "is as it was, and FILECFG.QZB holds a copy of it. The list is kept: remove the cause and press F2 "
           "again.");
     },
     [] { return std::string("zantor: FILECFG.PRO: Device or resource busy; FILECFG.PRO was not written\n"); }, 2,
     Case::Files::BackupIsACopy},
    // Another program puts its own file at the name while the backup is
    // written, after the check under the lock: nothing is written.
    {"ReplacedBetweenTheCheckAndTheRename",
     [](FaultySystem& s) { s.Add({Call::FSync, NewFile, 2, 0, {}, ReplacedByAnother}); },
     [] {
       return std::string(
           "FILECFG.PRO was changed by another program since it was loaded. Nothing was written. Reload the "
           "desktop from the file (the unsaved list is lost), or go back to the list as it is.");
     },
     [] {
       return std::string(
           "zantor: FILECFG.PRO was changed by another program while it was read; nothing was written\n");
     },
     2, Case::Files::Theirs},
    // The same as the backup goes in place, the last step before the
    // rename: the backup holds the file that was checked, and the other
    // program's file is left alone.
    {"ReplacedAsTheBackupGoesInPlace",
     [](FaultySystem& s) { s.Add({Call::RenameAt, "\nFILECFG.QZB", 1, 0, {}, ReplacedByAnother}); },
     [] {
       return std::string(
           "FILECFG.PRO was changed by another program since it was loaded. Nothing was written. Reload the "
           "desktop from the file (the unsaved list is lost), or go back to the list as it is.");
     },
     [] {
       return std::string(
           "zantor: FILECFG.PRO was changed by another program while it was read; nothing was written\n");
     },
     2, Case::Files::TheirsBackupIsACopy},
    // A lock that the file system keeps for the descriptor holding it, as a
    // network file system keeps a whole-file lock: a read or write through
    // a second descriptor is refused. The file has a second name, so it is
    // written in place, through the locked descriptor.
    {"SecondDescriptorRefusedUnderTheLock",
     [](FaultySystem& s) {
       s.wholeFileLocks = true;
       fs::create_hard_link("FILECFG.PRO", "AREAS.LNK");
     },
     Nothing, Nothing, 0, Case::Files::Written, true},
    // The same with one name: the new file is made from what was read
    // through the locked descriptor, and renamed into place.
    {"SecondDescriptorRefusedUnderTheLockRenamed", [](FaultySystem& s) { s.wholeFileLocks = true; }, Nothing,
     Nothing, 0, Case::Files::Written},
};

// The area file and its backup after a case, Written being what the
// writer writes.
std::pair<std::string, std::string> Expected(Case::Files files, const std::string& written) {
  switch (files) {
    case Case::Files::AsTheyWere: return {Loaded, PreviousBackup};
    case Case::Files::Written: return {written, Loaded};
    case Case::Files::BackupIsACopy: return {Loaded, Loaded};
    case Case::Files::Theirs: return {Theirs, PreviousBackup};
    case Case::Files::TheirsBackupIsACopy: return {Theirs, Loaded};
  }
  return {};
}

class SaveStep : public ::testing::TestWithParam<Case> {};

TEST_P(SaveStep, FailsWithoutLosingTheFileOrItsBackup) {
  const Case& c = GetParam();
  const std::string applied = Applied();
  for (const bool desktop : {true, false}) {
    SCOPED_TRACE(desktop ? "F2 on the desktop" : "--apply");
    TempDir dir;
    WriteHost();
    const ino_t before = After("").inode;
    int code = 0;
    const Seen seen = desktop ? SaveOnDesktop(c.setup) : ApplyChange(c.setup, code);
    EXPECT_EQ(seen.told, desktop ? c.box() : c.apply());
    if (!desktop) {
      EXPECT_EQ(code, c.code);
    }
    const auto [file, backup] = Expected(c.files, desktop ? Saved : applied);
    EXPECT_EQ(seen.file, file);
    EXPECT_EQ(seen.backup, backup);
    if (c.inPlace) {
      EXPECT_EQ(seen.inode, before);
    }
    std::vector<std::string> names = {"FILECFG.PRO", "FILECFG.QZB"};
    if (fs::exists("AREAS.LNK")) names.insert(names.begin(), "AREAS.LNK");
    EXPECT_EQ(seen.names, names);  // no new file left beside them
  }
}

INSTANTIATE_TEST_SUITE_P(Each, SaveStep, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The global change (F7) and the area editor (F5) read and write only
// through the locked descriptor too, on a system that refuses any other
// while the lock is held, whether the file is renamed into place or written
// in place (it has a second name).
TEST(WholeFileLock, TheGlobalChangeAndTheEditorWorkThroughTheLockedDescriptor) {
  struct Writer {
    const char* name;
    platform::Key key;
    std::vector<platform::Key> keys;
    std::function<bool(const std::string&)> wrote;
  };
  namespace key = platform::key;
  const Writer writers[] = {
      {"F7", key::F(7), testing::Keys("h12\ny"),
       [](const std::string& f) { return testing::RecordOf(f, 0).group(3) == 12; }},
      {"F5", key::F(5), {key::Char('b'), key::Char(25), key::Char('7'), key::Enter, key::F(2), key::Esc},
       [](const std::string& f) { return testing::RecordOf(f, 1).level() == 7; }},
  };
  for (const Writer& w : writers) {
    for (const bool inPlace : {false, true}) {
      SCOPED_TRACE(std::string(w.name) + (inPlace ? " in place" : " renamed"));
      TempDir dir;
      WriteHost();
      if (inPlace) fs::create_hard_link("FILECFG.PRO", "AREAS.LNK");
      const ino_t before = After("").inode;
      platform::HeadlessBackend backend;
      platform::Machine machine{backend};
      test::TestPopups pop{machine};
      fileareas::FileAreaState state;
      const desktop::AreaFileProfile profile = fileareas::FileAreaProfile(pop.popups, state);
      desktop::AreaDesktop desk{pop.popups, profile, state.working, ""};
      ASSERT_EQ(desk.list().Load(), desktop::AreaList::LoadResult::Loaded);
      desk.browser().AssignList(desk.list().lines());
      desk.list().lines().SetTag(1, true);
      desk.browser().HighlightItem(2);
      for (platform::Key k : w.keys) backend.PushKey(k);
      // A box of a refused read or write, read when it waits for a key that
      // does not come.
      std::string told;
      backend.PushCheck([&](const platform::Screen& s) { told = BoxText(s); });
      FaultySystem system;
      system.wholeFileLocks = true;
      try {
        const ScopedSystem locking(system);
        platform::Key k = w.key;
        desk.Hook(k);
      } catch (const platform::ScriptExhausted&) {
      }
      EXPECT_EQ(told, "");
      EXPECT_TRUE(w.wrote(TempDir::Read("FILECFG.PRO")));
      EXPECT_EQ(After("").inode == before, inPlace);
    }
  }
}

}  // namespace
}  // namespace zantor::storage
