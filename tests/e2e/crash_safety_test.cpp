// Writes of area files killed with SIGKILL at moments spread over the whole
// write, on large files: the F2 save of FILECFG.PRO (100,000 records) and
// of MESSAGES.PB (65,535, the most a message list holds), and the F7 global
// change of every area of FILECFG.PRO.
// Afterwards the area file is exactly what it held or exactly what the write
// puts there; the backup is what the file held (a save makes it before the
// new file goes in), the backup from before, or absent where there was none;
// and the temporary files a killed write leaves are never read and go with
// the next write.
//
// One tmux session per operation runs the program again and again in the
// same directory; each run loads what the last one left, makes its edit,
// starts the write and is killed after a delay. The delays are spread over
// the time an uninterrupted write takes, measured first in the same run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/group_change.h"
#include "e2e/tmux_session.h"
#include "records/file_area.h"
#include "records/layout.h"
#include "records/msg_area.h"
#include "fileareas/file_global_change.h"

namespace zantor::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int Kills = 50;
constexpr int Calibrations = 3;
constexpr uint8_t Tagged = 251;  // the tag mark in a line's second column

// The program run after run in the session's directory, each run's process
// id in zantor.pid (written whole before the program starts), until a file
// named stop appears.
const std::string RunAgainAndAgain =
    "while [ ! -e stop ]; do sh -c 'echo $$ > zantor.pid.new; mv zantor.pid.new zantor.pid; exec \"$0\"' \"$0\"; "
    "done";

// What a run does before the write starts: delete the first line for F2,
// or tag every line and give group 3 a new number for F7.
enum class Edit { DeleteFirstLine, SetGroup3 };

struct Operation {
  const char* name;
  std::vector<std::string> demo;  // options of the demo generator
  std::string file, backup;
  std::vector<std::string> open;  // from the main menu to the desktop
  size_t recordSize;
  Edit edit;
  std::string start;  // the key that starts the write
  bool backsUp;       // the write makes a backup first
  // What the write puts in the file, from what the file held.
  std::function<std::string(const std::string&)> saved;
};

void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

std::string WithoutFirstRecord(const std::string& bytes, size_t size) { return bytes.substr(size); }

// A message-area save numbers the areas in list order.
std::string RenumberedWithoutFirst(const std::string& bytes, const records::MsgAreaLayout& layout) {
  std::string out = bytes.substr(layout.size);
  for (size_t i = 0; i * layout.size < out.size(); ++i)
    records::SetU16(reinterpret_cast<uint8_t*>(out.data() + i * layout.size), layout.areaNumber,
                    static_cast<uint16_t>(i + 1));
  return out;
}

// The F7 of a run gives group 3 of every area a number the file does not
// hold yet, so that the new file differs from the old.
uint8_t Group3Value(const std::string& bytes) { return static_cast<uint8_t>(bytes[255]) == 12 ? 13 : 12; }

// Every record with group 3 changed, and its paths normalised as every
// record a change writes.
std::string WithGroup3(const std::string& bytes) {
  std::string out = bytes;
  const uint8_t value = Group3Value(bytes);
  for (size_t at = 0; at < out.size(); at += records::FileAreaRecordSize) {
    uint8_t* rec = reinterpret_cast<uint8_t*>(out.data() + at);
    rec[255] = value;
    fileareas::NormalisePaths(rec);
  }
  return out;
}

const Operation Operations[] = {
    {"FileAreasF2", {"--file-areas", "100000"}, "FILECFG.PRO", "FILECFG.QZB", {"Enter"},
     records::FileAreaRecordSize, Edit::DeleteFirstLine, "F2", true,
     [](const std::string& b) { return WithoutFirstRecord(b, records::FileAreaRecordSize); }},
    {"MessagesF2", {"--msg-areas", "65535"}, "MESSAGES.PB", "MESSAGES.QZB", {"Right", "Enter"},
     records::MessagesLayout.size, Edit::DeleteFirstLine, "F2", true,
     [](const std::string& b) { return RenumberedWithoutFirst(b, records::MessagesLayout); }},
    {"FileAreasF7", {"--file-areas", "100000"}, "FILECFG.PRO", "FILECFG.QZB", {"Enter"},
     records::FileAreaRecordSize, Edit::SetGroup3, "y", false, WithGroup3},
};

// Where a killed write had got to, as the files show it.
enum class Outcome { OldFile, OldFileNewBackup, NewFile };

class CrashSafetyE2E : public testing::TestWithParam<Operation> {
 protected:
  TmuxSession s;
  const Operation& op = GetParam();
  std::string file_, backup_;  // what the area file and the backup hold now
  bool hasBackup_ = false;
  int pid_ = 0;
  int leftBehind_ = 0;  // kills after which a temporary file was there

  // The whole file, read straight into one string (the files are large).
  std::optional<std::string> Read(const std::string& name) const {
    int fd = open(s.PathOf(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::string bytes;
    if (fstat(fd, &st) == 0) bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (ssize_t r; got < bytes.size() && (r = read(fd, bytes.data() + got, bytes.size() - got)) > 0;)
      got += static_cast<size_t>(r);
    close(fd);
    bytes.resize(got);
    return bytes;
  }
  // Whether the file holds exactly these bytes (compared here: a failure
  // message with both would be megabytes long).
  testing::AssertionResult Holds(const std::string& name, const std::string& bytes) const {
    std::optional<std::string> now = Read(name);
    if (!now) return testing::AssertionFailure() << name << " is missing";
    if (*now != bytes)
      return testing::AssertionFailure() << name << " holds other bytes (" << now->size() << " bytes, not "
                                         << bytes.size() << ")";
    return testing::AssertionSuccess();
  }
  int ReadPid() const {
    auto p = Read("zantor.pid");
    return p ? std::atoi(p->c_str()) : 0;
  }
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(s.Dir()))
      if (e.path().filename().string().starts_with(".")) v.push_back(e.path().filename().string());
    return v;
  }
  // The next run of the program with its list loaded and its edit made,
  // the write one key away.
  void NextRunReadyToWrite() {
    ASSERT_TRUE(s.WaitUntil(
        [&](const ScreenImage&) {
          int p = ReadPid();
          return p != 0 && p != pid_;
        },
        "the next run of the program"));
    pid_ = ReadPid();
    ASSERT_TRUE(s.WaitUntil(
        [](const ScreenImage& sc) { return sc.RowContains(3, "File Areas") && sc.RowContains(3, "Msg  Areas"); },
        "the main menu"));
    s.SendKeys(op.open);
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
    ASSERT_TRUE(s.WaitForTextAt(65, 3, "     1"));
    if (op.edit == Edit::DeleteFirstLine) {
      s.SendKeys({"Space", "DC"});
      ASSERT_TRUE(s.WaitForTextAt(65, 3, "     2"));
      return;
    }
    s.SendKeys({"M-t"});
    ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Char(2, 22) == Tagged; }, "every line tagged"));
    ASSERT_NO_FATAL_FAILURE(AskGroup(s, FileGroup3, Group3Value(file_)));
  }
  // The desktop back after an uninterrupted write.
  testing::AssertionResult WaitForDesktopAgain() {
    if (op.edit == Edit::DeleteFirstLine) return s.WaitForTextAt(65, 3, "     1");
    return s.WaitUntil(
        [](const ScreenImage& sc) { return sc.RowContains(1, "F1 - UNTAG") && !Shows(sc, " No      Yes "); },
        "the desktop back");
  }
  void Kill() {
    ASSERT_EQ(kill(pid_, SIGKILL), 0);
    // Once the next run has started, the killed one is gone for good.
    ASSERT_TRUE(s.WaitUntil(
        [&](const ScreenImage&) {
          int p = ReadPid();
          return p != 0 && p != pid_;
        },
        "the killed run to be gone"));
  }
  ino_t InodeOf(const std::string& name) const {
    struct stat st {};
    return stat(s.PathOf(name).c_str(), &st) == 0 ? st.st_ino : 0;
  }
  // An uninterrupted write: how long it took from its key until the new
  // file was in place.
  std::optional<Clock::duration> WriteWholly() {
    const ino_t before = InodeOf(op.file);
    s.SendKeys({op.start});
    const auto t0 = Clock::now();
    while (InodeOf(op.file) == before) {
      if (Clock::now() - t0 > std::chrono::seconds(20)) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const auto took = Clock::now() - t0;
    if (!WaitForDesktopAgain()) return std::nullopt;
    return took;
  }
  // Checks the files against what the write could have left, and moves on.
  Outcome CheckAfterKill(const std::string& expected) {
    const std::optional<std::string> file = Read(op.file), backup = Read(op.backup);
    EXPECT_TRUE(file.has_value()) << op.file << " is missing";
    const bool isOld = file && *file == file_, isNew = file && *file == expected;
    EXPECT_TRUE(isOld || isNew) << op.file << " is neither the old nor the new file (" << (file ? file->size() : 0)
                                << " bytes)";
    const bool backupIsOld = op.backsUp && backup && *backup == file_;
    const bool backupAsBefore = hasBackup_ ? backup && *backup == backup_ : !backup;
    EXPECT_TRUE(backupIsOld || backupAsBefore) << op.backup << " is neither the old file nor the backup from before";
    // The new file is only put in place once the backup holds the old one.
    EXPECT_TRUE(!op.backsUp || !isNew || backupIsOld) << "the new file is in place without the backup of the old one";
    // This run's temporary files, or the last run's where this one was
    // killed before it made its own: never more.
    const size_t temporaries = Temporaries().size();
    EXPECT_LE(temporaries, 2u);
    if (temporaries > 0) ++leftBehind_;
    const Outcome o = isNew ? Outcome::NewFile : backupIsOld ? Outcome::OldFileNewBackup : Outcome::OldFile;
    if (file) file_ = *file;
    hasBackup_ = backup.has_value();
    if (backup) backup_ = *backup;
    return o;
  }
};

TEST_P(CrashSafetyE2E, AKilledWriteLeavesTheOldFileOrTheNewAndTheNextWriteCleansUp) {
  s.WriteDemo(op.demo);
  file_ = s.ReadFile(op.file);
  ASSERT_EQ(file_.size(), std::stoul(op.demo[1]) * op.recordSize);
  if (!op.backsUp) {
    // A write without a backup leaves the one there alone.
    backup_ = "the backup from before";
    s.WriteFile(op.backup, backup_);
    hasBackup_ = true;
  }
  s.Start({"sh", "-c", RunAgainAndAgain, ZANTOR_BINARY});

  // Uninterrupted writes first: how long one takes here and now.
  std::vector<Clock::duration> times;
  for (int i = 0; i < Calibrations; ++i) {
    ASSERT_NO_FATAL_FAILURE(NextRunReadyToWrite());
    const std::string expected = op.saved(file_);
    std::optional<Clock::duration> took = WriteWholly();
    ASSERT_TRUE(took) << "the write did not end";
    times.push_back(*took);
    ASSERT_TRUE(Holds(op.file, expected));
    if (op.backsUp) {
      ASSERT_TRUE(Holds(op.backup, file_));
      backup_ = file_;
      hasBackup_ = true;
    }
    ASSERT_EQ(Temporaries(), std::vector<std::string>{});
    file_ = expected;
    ASSERT_NO_FATAL_FAILURE(Kill());
  }
  std::sort(times.begin(), times.end());
  const Clock::duration write = times[times.size() / 2];

  // Kills from the first moment of the write to a little past its end; every
  // fourth run starts without a backup.
  std::map<Outcome, int> outcomes;
  for (int k = 0; k < Kills; ++k) {
    if (k % 4 == 0) {
      fs::remove(s.PathOf(op.backup));
      hasBackup_ = false;
    }
    ASSERT_NO_FATAL_FAILURE(NextRunReadyToWrite());
    const std::string expected = op.saved(file_);
    const auto delay = write * 13 * (2 * k + 1) / (20 * Kills);  // (k + 1/2) / Kills of 1.3 writes
    s.SendKeys({op.start});
    std::this_thread::sleep_until(Clock::now() + delay);
    ASSERT_NO_FATAL_FAILURE(Kill());
    SCOPED_TRACE("kill " + std::to_string(k) + " after " +
                 std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()) + " ms");
    ++outcomes[CheckAfterKill(expected)];
    if (HasFailure()) return;
  }

  // The next write after the last kill, and a clean end. Where no kill
  // happened to leave a temporary file, one is left as a killed write
  // leaves it (named as the writes name theirs, and locked by nobody), so
  // that the clean-up is seen every time.
  if (Temporaries().empty()) s.WriteFile(".zantor-save-Kil1ed", "cut short");
  ASSERT_NO_FATAL_FAILURE(NextRunReadyToWrite());
  const std::string expected = op.saved(file_);
  ASSERT_TRUE(WriteWholly());
  EXPECT_TRUE(Holds(op.file, expected));
  if (op.backsUp || hasBackup_)
    EXPECT_TRUE(Holds(op.backup, op.backsUp ? file_ : backup_));
  else
    EXPECT_FALSE(s.HasFile(op.backup));
  EXPECT_EQ(Temporaries(), std::vector<std::string>{});
  s.WriteFile("stop", "");
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);

  const int old = outcomes[Outcome::OldFile], between = outcomes[Outcome::OldFileNewBackup],
            saved = outcomes[Outcome::NewFile];
  std::printf("%s: %d kills survived over a write of %lld ms: %d found the old file, %d the old file and its new "
              "backup, %d the new file; %d left a temporary file\n",
              op.name, Kills,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(write).count()), old,
              between, saved, leftBehind_);
  RecordProperty("kills", Kills);
  // Spread over the whole save: some kills found the old file, some the
  // new. How many left a temporary file depends on how long the temporary
  // file lives within the write, which the timing of the machine decides.
  EXPECT_GT(old, 0);
  EXPECT_GT(saved, 0);
}

INSTANTIATE_TEST_SUITE_P(Writes, CrashSafetyE2E, testing::ValuesIn(Operations),
                         [](const testing::TestParamInfo<Operation>& info) { return info.param.name; });

// A file with a second name cannot be replaced by a new one without losing
// that name, so it is written in place, which a kill could cut short. The
// global change then puts the file as it is in the backup first, as a save
// does, so that what it held is never lost.
TEST(CrashSafetyInPlaceE2E, AChangeWrittenInPlaceBacksTheFileUpFirst) {
  TmuxSession s;
  s.WriteDemo({"--file-areas", "100"});
  const std::string original = s.ReadFile("FILECFG.PRO");
  fs::create_hard_link(s.PathOf("FILECFG.PRO"), s.PathOf("AREAS.LNK"));
  s.StartZantor();
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  s.SendKeys({"Space"});
  ASSERT_NO_FATAL_FAILURE(AskGroup(s, FileGroup3, 12));
  s.SendKeys({"y"});
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return s.ReadFile("FILECFG.PRO") != original; },
                          "the change written"));
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) { return sc.RowContains(1, "F1 - UNTAG") && !Shows(sc, " No      Yes "); },
      "the desktop back"));
  std::string changed = original;
  changed[255] = 12;
  fileareas::NormalisePaths(reinterpret_cast<uint8_t*>(changed.data()));
  EXPECT_TRUE(s.ReadFile("FILECFG.PRO") == changed);
  EXPECT_TRUE(s.ReadFile("AREAS.LNK") == changed) << "the second name lost the file";
  ASSERT_TRUE(s.HasFile("FILECFG.QZB")) << "no backup before the write in place";
  EXPECT_TRUE(s.ReadFile("FILECFG.QZB") == original);
}

}  // namespace
}  // namespace zantor::e2e
