// The area file on real files in a temporary directory: one name per file,
// saves that keep what the file was, and failures that change nothing.
#include "storage/area_file.h"
#include "storage/lock.h"
#include "storage/read.h"
#include "storage/replace.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

#include "support/temp_dir.h"

namespace zantor::storage {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::vector<uint8_t> BytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// The whole file at Path as a desktop loads it, and its stamp.
std::optional<FileError> ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, FileStamp& stamp) {
  return ReadFileInBlocks(path, 1, stamp, [&](std::span<const uint8_t> b) { bytes.insert(bytes.end(), b.begin(), b.end()); });
}

std::vector<std::string> DirectoryNames() {
  std::vector<std::string> v;
  for (auto& e : fs::directory_iterator(".")) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

struct stat StatOf(const char* path) {
  struct stat st {};
  EXPECT_EQ(::stat(path, &st), 0) << path;
  return st;
}

TEST(AreaFile, ResolvesOneEntryWithoutRegardToCase) {
  struct Case {
    std::vector<std::string> files;
    AreaFileState state;
    std::string path, backup;
  };
  const Case cases[] = {
      {{"FILECFG.PRO"}, AreaFileState::Found, "FILECFG.PRO", "FILECFG.QZB"},
      {{"filecfg.pro"}, AreaFileState::Found, "filecfg.pro", "filecfg.qzb"},
      {{"FileCfg.Pro"}, AreaFileState::Found, "FileCfg.Pro", "FileCfg.qzb"},
      // An existing backup is replaced, whatever its spelling ...
      {{"FILECFG.PRO", "filecfg.qzb"}, AreaFileState::Found, "FILECFG.PRO", "filecfg.qzb"},
      // ... and of several, the one spelled like the area file.
      {{"FILECFG.PRO", "FILECFG.QZB", "filecfg.qzb"}, AreaFileState::Found, "FILECFG.PRO", "FILECFG.QZB"},
      {{"FILECFG.PRO", "filecfg.pro"}, AreaFileState::Ambiguous, "", ""},
      {{"MESSAGES.PB"}, AreaFileState::Missing, "", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const auto& f : c.files) TempDir::Write(f, "x");
    AreaFile f = ResolveAreaFile("FILECFG.PRO");
    SCOPED_TRACE(c.files.size() ? c.files.back() : "none");
    EXPECT_EQ(f.state, c.state);
    EXPECT_EQ(f.path, c.path);
    EXPECT_EQ(f.backupPath, c.backup);
    if (c.state == AreaFileState::Ambiguous) {
      EXPECT_EQ(f.matches, (std::vector<std::string>{"FILECFG.PRO", "filecfg.pro"}));
    }
  }
}

TEST(AreaFile, OnlyRegularFilesAreAreaFiles) {
  TempDir dir;
  fs::create_directory("d");
  ASSERT_EQ(::mkfifo("f", 0644), 0);
  fs::create_symlink("nowhere", "l");
  TempDir::Write("real", "abc");
  fs::create_symlink("real", "FILECFG.PRO");
  for (auto [name, kind] : {std::pair{"d", "a directory"}, {"f", "a FIFO"}, {"l", "a link to nothing"}}) {
    AreaFile f = ResolveAreaFile(name);
    EXPECT_EQ(f.state, AreaFileState::NotRegular) << name;
    EXPECT_EQ(f.kind, kind);
    // Reading one is refused at once; a FIFO does not wait for a writer.
    std::vector<uint8_t> bytes;
    FileStamp stamp;
    EXPECT_TRUE(ReadWhole(f.path, bytes, stamp).has_value()) << name;
  }
  AreaFile linked = ResolveAreaFile("filecfg.pro");
  EXPECT_EQ(linked.state, AreaFileState::Found);
  EXPECT_EQ(linked.path, "FILECFG.PRO");
}

class AreaFileSave : public ::testing::Test {
 protected:
  TempDir dir;
  AreaFile Loaded(const std::string& name = "FILECFG.PRO") {
    AreaFile f = ResolveAreaFile(name);
    std::vector<uint8_t> bytes;
    FileStamp stamp;
    EXPECT_FALSE(ReadWhole(f.path, bytes, stamp));
    f.stamp = stamp;
    return f;
  }
  // Replace with a backup policy; the result's error, if any, is shown
  // when an expectation on it fails.
  static ReplaceResult Put(AreaFile& f, const std::string& bytes, BackupPolicy backup = BackupPolicy::Never,
                           bool skipWhenSame = false) {
    ReplaceOptions o;
    o.backup = backup;
    o.skipWhenSame = skipWhenSame;
    return Replace(f, BytesOf(bytes), o);
  }
};

// What a replacement came to, for a failure message.
std::string Told(const ReplaceResult& r) {
  return "outcome " + std::to_string(static_cast<int>(r.outcome)) + (r.error ? ", " + r.error->Text() : "");
}

TEST_F(AreaFileSave, ReplacesByRenameKeepingTheModeAndTheStamp) {
  TempDir::Write("FILECFG.PRO", "old contents");
  ::chmod("FILECFG.PRO", 0640);
  AreaFile f = Loaded();
  const ino_t before = StatOf("FILECFG.PRO").st_ino;
  ReplaceResult r = Put(f, "new");
  ASSERT_TRUE(r.written()) << Told(r);
  EXPECT_EQ(r.route, ReplaceRoute::Renamed);
  EXPECT_FALSE(r.backupMade);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "new");
  struct stat st = StatOf("FILECFG.PRO");
  EXPECT_NE(st.st_ino, before);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(UnchangedSinceLoad(f));  // our own write does not make the list stale
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"FILECFG.PRO"});

  // Another program's write: the next replacement writes nothing.
  TempDir::Write("FILECFG.PRO", "someone else");
  EXPECT_FALSE(UnchangedSinceLoad(f));
  EXPECT_EQ(Put(f, "mine").outcome, ReplaceOutcome::Changed);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "someone else");
  // Nor without the stamp of a load.
  AreaFile unloaded = ResolveAreaFile("FILECFG.PRO");
  EXPECT_EQ(Put(unloaded, "mine").outcome, ReplaceOutcome::Changed);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "someone else");
}

TEST_F(AreaFileSave, ThroughALinkTheTargetIsReplacedAndTheLinkStays) {
  fs::create_directory("data");
  TempDir::Write("data/FILECFG.PRO", "old");
  fs::create_symlink("data/FILECFG.PRO", "FILECFG.PRO");
  AreaFile f = Loaded();
  EXPECT_EQ(f.backupPath, "FILECFG.QZB");  // beside the name, in the host directory
  ReplaceResult r = Put(f, "new", BackupPolicy::Always);
  ASSERT_TRUE(r.written()) << Told(r);
  EXPECT_TRUE(r.backupMade);
  EXPECT_TRUE(fs::is_symlink("FILECFG.PRO"));
  EXPECT_EQ(fs::read_symlink("FILECFG.PRO"), "data/FILECFG.PRO");
  EXPECT_EQ(TempDir::Read("data/FILECFG.PRO"), "new");
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), "old");
  std::vector<std::string> inData;
  for (auto& e : fs::directory_iterator("data")) inData.push_back(e.path().filename().string());
  EXPECT_EQ(inData, std::vector<std::string>{"FILECFG.PRO"});
}

TEST_F(AreaFileSave, AFileWithSeveralNamesIsWrittenInPlace) {
  TempDir::Write("FILECFG.PRO", "a longer old text");
  fs::create_hard_link("FILECFG.PRO", "other-name");
  AreaFile f = Loaded();
  const ino_t before = StatOf("FILECFG.PRO").st_ino;
  for (std::string next : {"short", "a contents longer than the old text"}) {
    ReplaceResult r = Put(f, next);
    ASSERT_TRUE(r.written()) << Told(r);
    EXPECT_EQ(r.route, ReplaceRoute::InPlace);
    EXPECT_EQ(TempDir::Read("other-name"), next);
    EXPECT_EQ(StatOf("FILECFG.PRO").st_ino, before);
    EXPECT_TRUE(UnchangedSinceLoad(f));
  }
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"FILECFG.PRO", "other-name"}));
}

// Which writes are backed up, and what a write that changes nothing does.
TEST_F(AreaFileSave, TheBackupPolicyAndTheSameContents) {
  struct Case {
    const char* what;
    BackupPolicy backup;
    bool hardLink, skipWhenSame;
    std::string next;
    ReplaceOutcome outcome;
    bool backupMade;
  };
  const Case cases[] = {
      {"a save", BackupPolicy::Always, false, true, "new", ReplaceOutcome::Written, true},
      {"a save written in place", BackupPolicy::Always, true, true, "new", ReplaceOutcome::Written, true},
      {"a save of what the file holds", BackupPolicy::Always, false, true, "current", ReplaceOutcome::Same, false},
      {"the same, in place", BackupPolicy::Always, true, true, "current", ReplaceOutcome::Same, false},
      {"a change renamed into place", BackupPolicy::BeforeInPlace, false, false, "new", ReplaceOutcome::Written,
       false},
      {"a change written in place", BackupPolicy::BeforeInPlace, true, false, "new", ReplaceOutcome::Written, true},
      {"a change that changes nothing", BackupPolicy::BeforeInPlace, false, false, "current",
       ReplaceOutcome::Written, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    TempDir::Write("FILECFG.PRO", "current");
    TempDir::Write("FILECFG.QZB", "previous backup");
    ::chmod("FILECFG.PRO", 0600);
    ::chmod("FILECFG.QZB", 0644);
    if (c.hardLink) fs::create_hard_link("FILECFG.PRO", "other-name");
    AreaFile f = Loaded();
    const ino_t before = StatOf("FILECFG.PRO").st_ino;
    ReplaceResult r = Put(f, c.next, c.backup, c.skipWhenSame);
    EXPECT_EQ(r.outcome, c.outcome) << Told(r);
    EXPECT_EQ(r.backupMade, c.backupMade);
    EXPECT_EQ(TempDir::Read("FILECFG.PRO"), c.next);
    EXPECT_EQ(TempDir::Read("FILECFG.QZB"), c.backupMade ? "current" : "previous backup");
    // The backup is written whole, with the area file's mode.
    EXPECT_EQ(StatOf("FILECFG.QZB").st_mode & 07777, c.backupMade ? 0600u : 0644u);
    if (c.outcome == ReplaceOutcome::Same) {
      EXPECT_EQ(StatOf("FILECFG.PRO").st_ino, before);
    }
    EXPECT_TRUE(UnchangedSinceLoad(f));
    std::vector<std::string> names = {"FILECFG.PRO", "FILECFG.QZB"};
    if (c.hardLink) names.push_back("other-name");
    EXPECT_EQ(DirectoryNames(), names);
  }
}

// A patch: the file as it is with the bytes put at the offset, through the
// same steps as whole contents; in place only the patch is written.
TEST_F(AreaFileSave, APatchChangesOnlyItsBytes) {
  std::string big(3 << 20, '\0');  // more than one block of the copy
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  auto patched = [&](size_t at, const std::string& bytes) { return std::string(big).replace(at, bytes.size(), bytes); };
  struct Case {
    const char* what;
    bool hardLink;
    BackupPolicy backup;
    uint64_t at;
    std::string bytes;
    bool skipWhenSame;
    ReplaceOutcome outcome;
    ReplaceRoute route;
    bool backupMade;
  };
  const Case cases[] = {
      {"renamed into place", false, BackupPolicy::BeforeInPlace, 2 << 20, "PATCHED", false, ReplaceOutcome::Written,
       ReplaceRoute::Renamed, false},
      {"at the file's end", false, BackupPolicy::Never, (3 << 20) - 3, "END", false, ReplaceOutcome::Written,
       ReplaceRoute::Renamed, false},
      {"written in place after the backup", true, BackupPolicy::BeforeInPlace, 5, "PATCHED", false,
       ReplaceOutcome::Written, ReplaceRoute::InPlace, true},
      {"what the file holds", false, BackupPolicy::Always, 0, "abcdef", true, ReplaceOutcome::Same,
       ReplaceRoute::Renamed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    TempDir::Write("FILECFG.PRO", big);
    if (c.hardLink) fs::create_hard_link("FILECFG.PRO", "other-name");
    AreaFile f = Loaded();
    const ino_t before = StatOf("FILECFG.PRO").st_ino;
    ReplaceOptions o;
    o.backup = c.backup;
    o.skipWhenSame = c.skipWhenSame;
    uint64_t told = 0;
    o.progress = [&](const ReplaceProgress& p) {
      if (p.stage == ReplaceStage::WritingNewFile) told = p.done;
    };
    const ReplaceResult r = Replace(f, Patch{c.at, BytesOf(c.bytes)}, o);
    EXPECT_EQ(r.outcome, c.outcome) << Told(r);
    EXPECT_EQ(TempDir::Read("FILECFG.PRO"), patched(c.at, c.bytes));
    EXPECT_EQ(r.backupMade, c.backupMade);
    EXPECT_EQ(fs::exists("FILECFG.QZB"), c.backupMade);
    if (c.backupMade) {
      EXPECT_EQ(TempDir::Read("FILECFG.QZB"), big);
    }
    if (r.written()) {
      EXPECT_EQ(r.route, c.route);
      EXPECT_EQ(StatOf("FILECFG.PRO").st_ino != before, c.route == ReplaceRoute::Renamed);
      EXPECT_EQ(told, big.size());
    }
    EXPECT_TRUE(UnchangedSinceLoad(f));
  }
  // Beyond the end, and a file another program changed: nothing is written.
  TempDir::Write("FILECFG.PRO", "short");
  AreaFile f = Loaded();
  const ReplaceResult beyond = Replace(f, Patch{3, BytesOf("xyz")});
  EXPECT_EQ(beyond.outcome, ReplaceOutcome::Failed);
  ASSERT_TRUE(beyond.error);
  EXPECT_EQ(beyond.error->Reason(), "the record is not in the file");
  TempDir::Write("FILECFG.PRO", "other");
  EXPECT_EQ(Replace(f, Patch{0, BytesOf("x")}).outcome, ReplaceOutcome::Changed);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "other");
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"FILECFG.PRO"});
}

TEST_F(AreaFileSave, FailuresNameTheFileAndTheReasonAndChangeNothing) {
  TempDir::Write("FILECFG.PRO", "current");
  TempDir::Write("FILECFG.QZB", "previous backup");
  AreaFile f = Loaded();

  // A read-only area file, whoever runs the program.
  ::chmod("FILECFG.PRO", 0444);
  ReplaceResult e = Put(f, "new", BackupPolicy::Always);
  ASSERT_EQ(e.outcome, ReplaceOutcome::Failed);
  EXPECT_EQ(e.error->Text(), "FILECFG.PRO: Permission denied");
  EXPECT_EQ(e.error->step, FileStep::Write);
  EXPECT_EQ(e.error->error, EACCES);
  EXPECT_FALSE(e.backupMade);
  EXPECT_TRUE(CheckWritable(f).has_value());
  ::chmod("FILECFG.PRO", 0644);
  EXPECT_FALSE(CheckWritable(f).has_value());

  // A file-size limit: an ordinary write error, for the backup and the file.
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ReplaceResult backupError = Put(f, "new", BackupPolicy::Always);
  ReplaceResult replaceError = Put(f, "new contents");
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, SIG_DFL);
  ASSERT_EQ(backupError.outcome, ReplaceOutcome::Failed);
  EXPECT_EQ(backupError.error->Text(), "FILECFG.QZB: File too large");
  EXPECT_FALSE(backupError.backupMade);
  ASSERT_EQ(replaceError.outcome, ReplaceOutcome::Failed);
  EXPECT_EQ(replaceError.error->Text(), "FILECFG.PRO: File too large");
  EXPECT_EQ(replaceError.error->step, FileStep::Write);
  EXPECT_EQ(replaceError.error->error, EFBIG);
  EXPECT_FALSE(replaceError.error->fileChanged);

  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "current");
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), "previous backup");
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"FILECFG.PRO", "FILECFG.QZB"}));
}

// A save killed part way leaves its temporary file behind; the next save
// removes it, but not one that a save still running elsewhere holds, nor
// a file that only looks like one.
TEST_F(AreaFileSave, LeftoversOfAKilledSaveGoWithTheNextSave) {
  TempDir::Write("FILECFG.PRO", "current");
  AreaFile f = Loaded();
  // A killed save's file: its lock went with the process. It is killed
  // once the new file is written.
  pid_t pid = ::fork();
  if (pid == 0) {
    ReplaceOptions o;
    o.progress = [](const ReplaceProgress& p) {
      if (p.stage == ReplaceStage::WritingNewFile && p.done == p.total) ::kill(::getpid(), SIGKILL);
    };
    Replace(f, BytesOf("new"), o);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> names = DirectoryNames();
  ASSERT_EQ(names.size(), 2u);
  const std::string killed = names.front();
  ASSERT_TRUE(killed.starts_with(".zantor-save-")) << killed;
  EXPECT_EQ(TempDir::Read(killed), "new");

  // A save under way in another program holds its file locked.
  TempDir::Write(".zantor-save-BUSY00", "another save");
  int busy = ::open(".zantor-save-BUSY00", O_RDONLY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  fs::create_directory(".zantor-save-DIR000");
  TempDir::Write(".zantor-save-longer-name", "the sysop's");

  ASSERT_TRUE(Put(f, "saved", BackupPolicy::Always).written());
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "saved");
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{".zantor-save-BUSY00", ".zantor-save-DIR000",
                                                        ".zantor-save-longer-name", "FILECFG.PRO", "FILECFG.QZB"}));
  ::close(busy);
  ASSERT_TRUE(Put(f, "again").written());
  EXPECT_FALSE(fs::exists(".zantor-save-BUSY00"));
}

// A file written in place is written through the file that was locked and
// checked: a name that another program gives a new file, or a link to a
// file elsewhere, while the backup is being written, gets nothing, and the
// replacement writes nothing.
TEST_F(AreaFileSave, WrittenInPlaceOnlyIntoTheFileThatWasChecked) {
  struct Case {
    const char* what;
    bool patch;
    bool link;  // the name becomes a link to a file outside; else a new file
  };
  const Case cases[] = {
      {"a link to a file elsewhere", false, true},
      {"another program's new file", false, false},
      {"a patch, a link to a file elsewhere", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    TempDir::Write("FILECFG.PRO", "current");
    fs::create_hard_link("FILECFG.PRO", "other-name");
    TempDir::Write("outside", "not an area file");
    AreaFile f = Loaded();
    ReplaceOptions o;
    o.backup = BackupPolicy::Always;
    bool swapped = false;
    o.progress = [&](const ReplaceProgress& p) {
      if (p.stage != ReplaceStage::WritingBackup || std::exchange(swapped, true)) return;
      if (c.link)
        fs::create_symlink("outside", "swap");
      else
        TempDir::Write("swap", "another program's");
      fs::rename("swap", "FILECFG.PRO");
    };
    const ReplaceResult r = c.patch ? Replace(f, Patch{0, BytesOf("PATCH")}, o) : Replace(f, BytesOf("new"), o);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(r.outcome, ReplaceOutcome::Changed) << Told(r);
    EXPECT_EQ(TempDir::Read("outside"), "not an area file");
    EXPECT_EQ(TempDir::Read("FILECFG.PRO"), c.link ? "not an area file" : "another program's");
    EXPECT_EQ(TempDir::Read("other-name"), "current");
    // Nothing was written, so the backup was not put in place either.
    EXPECT_FALSE(fs::exists("FILECFG.QZB"));
  }
}

TEST_F(AreaFileSave, OwnerAndGroupAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
  TempDir::Write("FILECFG.PRO", "old");
  ASSERT_EQ(::chown("FILECFG.PRO", 12345, 23456), 0);
  ::chmod("FILECFG.PRO", 0660);
  AreaFile f = Loaded();
  ReplaceResult r = Put(f, "new", BackupPolicy::Always);
  ASSERT_TRUE(r.written()) << Told(r);
  EXPECT_EQ(r.route, ReplaceRoute::Renamed);
  for (const char* name : {"FILECFG.PRO", "FILECFG.QZB"}) {
    struct stat st = StatOf(name);
    EXPECT_EQ(st.st_uid, 12345u) << name;
    EXPECT_EQ(st.st_gid, 23456u) << name;
    EXPECT_EQ(st.st_mode & 07777, 0660u) << name;
  }

  // A sysop account that may write the file but not give a new file its
  // group: the file is written in place and keeps its group.
  ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown("FILECFG.PRO", 65534, 23456), 0);
  f = Loaded();
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = 1;
    if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
      ReplaceResult r = Put(f, "by the sysop");
      code = r.written() && r.route == ReplaceRoute::InPlace ? 0 : 2;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "by the sysop");
  EXPECT_EQ(StatOf("FILECFG.PRO").st_gid, 23456u);
}

// The backup of another user's file, made by a sysop account: the system
// does not give it the file's owner, but it keeps the file's group where
// the sysop is a member of it; where not even that is allowed, the group's
// rights are not handed to the sysop's own group.
TEST_F(AreaFileSave, ABackupTheOwnerCannotBeGivenKeepsTheGroupOrNoGroupRights) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
  for (bool member : {true, false}) {
    SCOPED_TRACE(member ? "a member of the file's group" : "not a member");
    TempDir here;
    ASSERT_EQ(::chown(here.path().c_str(), 65534, 65534), 0);
    TempDir::Write("FILECFG.PRO", "old");
    ASSERT_EQ(::chown("FILECFG.PRO", 12345, 23456), 0);
    // The sysop may write the file: through its group, or as anyone.
    ::chmod("FILECFG.PRO", member ? 0660 : 0666);
    AreaFile f = Loaded();
    pid_t pid = ::fork();
    if (pid == 0) {
      const gid_t groups[] = {23456};
      int code = 1;
      if (::setgroups(member ? 1 : 0, groups) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0)
        code = Put(f, "by the sysop", BackupPolicy::Always).written() ? 0 : 2;
      ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(TempDir::Read("FILECFG.QZB"), "old");
    const struct stat st = StatOf("FILECFG.QZB");
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, member ? 23456u : 65534u);
    EXPECT_EQ(st.st_mode & 07777, member ? 0660u : 0606u);
  }
}

// A child process that runs Body, says so, and then waits to be killed.
class Child {
 public:
  explicit Child(const std::function<void()>& body) {
    if (::pipe(pipe_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(pipe_[0]);
      body();
      if (::write(pipe_[1], "x", 1) != 1) ::_exit(3);
      for (;;) ::pause();
    }
    ::close(pipe_[1]);
  }
  ~Child() {
    Kill();
    ::close(pipe_[0]);
  }
  // Body has run.
  bool Ready() {
    char c;
    return ::read(pipe_[0], &c, 1) == 1;
  }
  // The child stopped itself (SIGSTOP) in Body; Continue lets it go on.
  bool Stopped() {
    int status = 0;
    return ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  void Continue() { ::kill(pid_, SIGCONT); }
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  int pipe_[2] = {-1, -1};
  pid_t pid_ = 0;
};

// The lock of an area file, as two programs see it: the second waits, and
// gets it once the first has let go or is killed; it holds the file by any
// of its names, and a read-only directory does not stand in its way.
TEST_F(AreaFileSave, TheLockExcludesASecondHolderAndGoesWithAKilledOne) {
  fs::create_directory("data");
  TempDir::Write("data/AREAS", "current");
  fs::create_symlink("data/AREAS", "FILECFG.PRO");
  fs::create_hard_link("data/AREAS", "OTHER.PRO");
  for (const char* held : {"FILECFG.PRO", "data/AREAS", "OTHER.PRO"}) {
    SCOPED_TRACE(held);
    AreaFileLock lock;
    Child holder([&] {
      if (lock.Take(held, 0)) ::_exit(2);
    });
    ASSERT_TRUE(holder.Ready());
    for (const char* name : {"FILECFG.PRO", "data/AREAS", "OTHER.PRO"}) {
      AreaFileLock second;
      int waits = 0;
      auto e = second.Take(name, 50, [&](int) { return ++waits > 0; });
      ASSERT_TRUE(e.has_value()) << name << " was locked twice";
      EXPECT_EQ(e->Text(), std::string(name) + ": locked by another program for 0 seconds");
      EXPECT_GT(waits, 0);
    }
    holder.Kill();
    // The killed holder's lock is gone at once.
    AreaFileLock after;
    EXPECT_FALSE(after.Take("FILECFG.PRO", 0));
    EXPECT_GE(after.fd(), 0);
  }

  // Nothing is created: a read-only directory does not matter.
  ::chmod("data", 0555);
  AreaFileLock inReadOnly;
  EXPECT_FALSE(inReadOnly.Take("FILECFG.PRO", 0));
  ::chmod("data", 0755);
  // A FIFO in the file's place is refused at once.
  ASSERT_EQ(::mkfifo("PIPE.PRO", 0644), 0);
  AreaFileLock fifo;
  auto e = fifo.Take("PIPE.PRO", 1000);
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->Text(), "PIPE.PRO: a FIFO, not a regular file");
}

// Two programs replacing the same file at once, each with the list it
// loaded: the first writes, and the second, which waits for the lock on the
// old file (or finds the new one at the name), sees the file changed and
// writes nothing, through a link and in place alike.
TEST_F(AreaFileSave, OfTwoWritesAtOnceTheSecondSeesTheFirstsFile) {
  for (bool hardLink : {false, true}) {
    SCOPED_TRACE(hardLink ? "written in place" : "renamed");
    TempDir here;
    fs::create_directory("data");
    TempDir::Write("data/AREAS", "current");
    fs::create_symlink("data/AREAS", "FILECFG.PRO");
    if (hardLink) fs::create_hard_link("data/AREAS", "OTHER.PRO");
    AreaFile first = Loaded(), second = Loaded();
    // The first stops with the lock held as it begins its backup, its new
    // file written (or, in place, not yet).
    Child writer([&] {
      ReplaceOptions o;
      bool stopped = false;
      o.progress = [&](const ReplaceProgress& p) {
        if (p.stage == ReplaceStage::WritingBackup && !std::exchange(stopped, true)) ::raise(SIGSTOP);
      };
      if (!Replace(first, BytesOf("the first's list"), o).written()) ::_exit(2);
    });
    ASSERT_TRUE(writer.Stopped());
    // The second waits for it, and lets it go on meanwhile.
    int waits = 0;
    std::vector<ReplaceStage> stages;
    ReplaceOptions o;
    o.progress = [&](const ReplaceProgress& p) {
      stages.push_back(p.stage);
      if (p.stage == ReplaceStage::WaitingForLock && ++waits == 3) writer.Continue();
    };
    ReplaceResult r = Replace(second, BytesOf("the second's"), o);
    if (waits < 3) writer.Continue();  // the second did not wait
    ASSERT_TRUE(writer.Ready());
    EXPECT_EQ(r.outcome, ReplaceOutcome::Changed) << Told(r);
    EXPECT_GE(waits, 3);
    EXPECT_EQ(stages.back(), ReplaceStage::WaitingForLock);
    EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "the first's list");
    EXPECT_EQ(TempDir::Read("FILECFG.QZB"), "current");
  }
}

// A name given a link to another file (or another file) just after the
// lock is taken, as a member of the host directory's group could do: the
// replacement works only through the file it locked and that file's
// directory, finds the name no longer leads there, and writes nothing; the
// other file and the file the name led to stay as they were, and no backup
// is put in place.
TEST_F(AreaFileSave, ANameSwappedOnceTheLockIsTakenGetsNothing) {
  struct Case {
    const char* what;
    bool throughLink;  // FILECFG.PRO is a link to data/AREAS, and the link is re-pointed
    bool hardLink;     // the file has a second name: written in place
  };
  const Case cases[] = {
      {"the name made a link to another file", false, false},
      {"a link re-pointed at another file", true, false},
      {"a file written in place, its name made a link", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    fs::create_directory("data");
    TempDir::Write("victim", "another user's file");
    const std::string real = c.throughLink ? "data/AREAS" : "FILECFG.PRO";
    TempDir::Write(real, "current");
    if (c.throughLink) fs::create_symlink("data/AREAS", "FILECFG.PRO");
    if (c.hardLink) fs::create_hard_link("FILECFG.PRO", "other-name");
    AreaFile f = Loaded();
    ReplaceOptions o;
    o.backup = BackupPolicy::Always;
    int swaps = 0;
    o.locked = [&] {
      ++swaps;
      fs::create_symlink(c.throughLink ? "victim" : fs::absolute("victim"), "swap");
      fs::rename("swap", "FILECFG.PRO");
    };
    const ReplaceResult r = Replace(f, BytesOf(std::string(1 << 20, 'N')), o);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(r.outcome, ReplaceOutcome::Changed) << Told(r);
    EXPECT_EQ(TempDir::Read("victim"), "another user's file");
    EXPECT_EQ(TempDir::Read(c.throughLink ? "data/AREAS" : c.hardLink ? "other-name" : "victim"),
              c.throughLink ? "current" : c.hardLink ? "current" : "another user's file");
    EXPECT_FALSE(fs::exists("FILECFG.QZB"));
    EXPECT_EQ(fs::read_symlink("FILECFG.PRO"), c.throughLink ? fs::path("victim") : fs::absolute("victim"));
  }
}

// A child process run as nobody: Body's text comes back through a pipe.
std::string AsNobody(const std::function<std::string()>& body) {
  int p[2];
  if (::pipe(p) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    std::string said = "could not become nobody";
    if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) said = body();
    if (::write(p[1], said.data(), said.size()) < 0) ::_exit(3);
    ::_exit(0);
  }
  ::close(p[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  ::close(p[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return said;
}

std::string OutcomeOf(const ReplaceResult& r) {
  return r.written() ? "written" : r.error ? r.error->Text() + (r.backupMade ? " (backup made)" : "") : Told(r);
}

// Links in a shared directory: one of the user running the program, or of
// the owner of the file it leads to, is followed; one of anybody else is
// not, for reading or writing, and the refusal names the link and both
// owners. A link planted after the load is refused at the write as well.
TEST_F(AreaFileSave, ALinkOfAnotherUserIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of other users need root to make";
  TempDir::Write("victim", "another user's file");
  ASSERT_EQ(::chown("victim", 12345, 12345), 0);
  struct Case {
    uid_t linkOwner;
    bool followed;
  };
  for (const Case& c : {Case{0, true}, Case{12345, true}, Case{65534, false}}) {
    SCOPED_TRACE(c.linkOwner);
    fs::remove("FILECFG.PRO");
    fs::create_symlink("victim", "FILECFG.PRO");
    ASSERT_EQ(::lchown("FILECFG.PRO", c.linkOwner, c.linkOwner), 0);
    const AreaFile f = ResolveAreaFile("FILECFG.PRO");
    std::vector<uint8_t> bytes;
    FileStamp stamp;
    const auto read = ReadWhole("FILECFG.PRO", bytes, stamp);
    if (c.followed) {
      EXPECT_EQ(f.state, AreaFileState::Found);
      EXPECT_FALSE(read) << read->Text();
      continue;
    }
    const std::string refusal = "FILECFG.PRO is a link owned by nobody to a file owned by user 12345; it is not followed";
    EXPECT_EQ(f.state, AreaFileState::NotFollowed);
    EXPECT_EQ(f.refusal, refusal);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Text(), refusal);
    EXPECT_TRUE(bytes.empty());
  }
  // Planted between the load and the write.
  fs::remove("FILECFG.PRO");
  TempDir::Write("FILECFG.PRO", "current");
  AreaFile f = Loaded();
  fs::remove("FILECFG.PRO");
  fs::create_symlink("victim", "FILECFG.PRO");
  ASSERT_EQ(::lchown("FILECFG.PRO", 65534, 65534), 0);
  EXPECT_EQ(OutcomeOf(Put(f, "mine", BackupPolicy::Always)),
            "FILECFG.PRO is a link owned by nobody to a file owned by user 12345; it is not followed");
  EXPECT_EQ(TempDir::Read("victim"), "another user's file");
  EXPECT_FALSE(fs::exists("FILECFG.QZB"));
}

// A write in place that is refused before it changes a byte (here the
// file-size limit, which the longer list would pass, though the backup
// fits) leaves the previous backup as it was: the new backup is put in
// place only when the write begins to change the file.
TEST_F(AreaFileSave, AWriteInPlaceRefusedBeforeAnyChangeKeepsThePreviousBackup) {
  TempDir::Write("FILECFG.PRO", "current");
  TempDir::Write("FILECFG.QZB", "previous backup");
  fs::create_hard_link("FILECFG.PRO", "other-name");
  AreaFile f = Loaded();
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<ReplaceStage> stages;
  ReplaceOptions o;
  o.progress = [&](const ReplaceProgress& p) { stages.push_back(p.stage); };
  const ReplaceResult r = Replace(f, BytesOf("a list longer than the limit"), o);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, SIG_DFL);
  ASSERT_EQ(r.outcome, ReplaceOutcome::Failed) << Told(r);
  EXPECT_EQ(r.route, ReplaceRoute::InPlace);
  EXPECT_EQ(r.error->Text(), "FILECFG.PRO: File too large");
  EXPECT_FALSE(r.error->fileChanged);
  EXPECT_FALSE(r.backupMade);
  EXPECT_EQ(std::count(stages.begin(), stages.end(), ReplaceStage::BackupMade), 0);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "current");
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), "previous backup");
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"FILECFG.PRO", "FILECFG.QZB", "other-name"}));

  // Within the limit, the backup is in place before the file changes.
  stages.clear();
  ASSERT_TRUE(Replace(f, BytesOf("shorter"), o).written());
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), "current");
  const auto made = std::find(stages.begin(), stages.end(), ReplaceStage::BackupMade);
  ASSERT_NE(made, stages.end());
  EXPECT_EQ(std::find(made, stages.end(), ReplaceStage::WritingNewFile) != stages.end(), true);
}

// What a sysop account is told when the directory stands in its way: a
// shared directory (sticky) whose backup another user owns, and a directory
// it may not create files in, though it may write the area file.
TEST_F(AreaFileSave, WhatStandsInTheWayInTheDirectoryIsNamed) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's files need root to make";
  const std::string here = fs::current_path().string();
  struct Case {
    const char* what;
    mode_t dirMode;
    uid_t backupOwner;
    std::string said;
  };
  const Case cases[] = {
      {"a shared directory", 03777, 12345,
       "FILECFG.QZB belongs to user 12345, and this directory lets only its owner replace it: ask user 12345 or "
       "root to remove it"},
      {"a directory closed to the sysop", 0755, 65534, "cannot create a file in " + here + ": Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir::Write("FILECFG.PRO", "current");
    TempDir::Write("FILECFG.QZB", "previous backup");
    ASSERT_EQ(::chown("FILECFG.PRO", 65534, 65534), 0);
    ASSERT_EQ(::chown("FILECFG.QZB", c.backupOwner, c.backupOwner), 0);
    ASSERT_EQ(::chmod(".", c.dirMode), 0);
    AreaFile f = Loaded();
    EXPECT_EQ(AsNobody([&] { return OutcomeOf(Put(f, "by the sysop", BackupPolicy::Always)); }), c.said);
    ::chmod(".", 0755);
    EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "current");
    EXPECT_EQ(TempDir::Read("FILECFG.QZB"), "previous backup");
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"FILECFG.PRO", "FILECFG.QZB"}));
  }
}

// The wait for a lock another program holds can be stopped by whoever is
// told of it: nothing is written.
TEST_F(AreaFileSave, AStoppedWaitForTheLockWritesNothing) {
  TempDir::Write("FILECFG.PRO", "current");
  AreaFile f = Loaded();
  AreaFileLock held;
  Child holder([&] {
    if (held.Take("FILECFG.PRO", 0)) ::_exit(2);
  });
  ASSERT_TRUE(holder.Ready());
  int waits = 0;
  ReplaceOptions o;
  o.progress = [&](ReplaceProgress& p) {
    if (p.stage == ReplaceStage::WaitingForLock) p.stopWaiting = ++waits == 3;
  };
  const ReplaceResult r = Replace(f, BytesOf("new"), o);
  EXPECT_EQ(r.outcome, ReplaceOutcome::Stopped) << Told(r);
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "current");
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"FILECFG.PRO"});
}

}  // namespace
}  // namespace zantor::storage
