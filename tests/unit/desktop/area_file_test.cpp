// The area file on real files in a temporary directory: one name per file,
// saves that keep what the file was, and failures that change nothing.
#include "desktop/area_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace zantor::desktop {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::vector<uint8_t> BytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Sorted because a directory is listed in no fixed order. Tests compare the whole list, so a
// temporary file left behind by a save makes them fail.
std::vector<std::string> DirectoryNames() {
  std::vector<std::string> v;
  for (auto& e : fs::directory_iterator(".")) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

// Follows links, so for a linked area file this describes the target.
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
  // The backup takes the area file's name as spelt, with QZB after PRO and qzb after pro or Pro.
  // Two files that differ only in case give Ambiguous and no path, so a caller cannot write to
  // either by mistake. The cases need a file system that tells case apart.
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
  // The target does not exist, so the name is in the directory but nothing can be opened through
  // it. That counts as not regular, not as missing.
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
    EXPECT_TRUE(ReadWholeFile(f.path, bytes, stamp).has_value()) << name;
  }
  // A link to a regular file is accepted, and the path stays the link's own name, not the
  // target's.
  AreaFile linked = ResolveAreaFile("filecfg.pro");
  EXPECT_EQ(linked.state, AreaFileState::Found);
  EXPECT_EQ(linked.path, "FILECFG.PRO");
}

class AreaFileSave : public ::testing::Test {
 protected:
  TempDir dir;
  // Resolves and reads the file as a load does, then keeps the stamp from that read in the result.
  // UnchangedSinceLoad has nothing to compare with until this is done.
  AreaFile Loaded(const std::string& name = "FILECFG.PRO") {
    AreaFile f = ResolveAreaFile(name);
    std::vector<uint8_t> bytes;
    FileStamp stamp;
    EXPECT_FALSE(ReadWholeFile(f.path, bytes, stamp));
    f.stamp = stamp;
    return f;
  }
};

TEST_F(AreaFileSave, ReplacesByRenameKeepingTheModeAndTheStamp) {
  TempDir::Write("FILECFG.PRO", "old contents");
  ::chmod("FILECFG.PRO", 0640);
  AreaFile f = Loaded();
  // A rename puts a new file under the old name, so the inode number tells the two routes apart:
  // it changes here and stays the same for a write in place.
  const ino_t before = StatOf("FILECFG.PRO").st_ino;
  ReplaceRoute route{};
  ASSERT_FALSE(ReplaceAreaFile(f, BytesOf("new"), &route));
  EXPECT_EQ(route, ReplaceRoute::Renamed);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "new");
  struct stat st = StatOf("FILECFG.PRO");
  EXPECT_NE(st.st_ino, before);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(UnchangedSinceLoad(f));  // our own write does not make the list stale
  // Neither the temporary file nor a backup is there: replacing the file makes no backup, which is
  // WriteBackup's own step.
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"FILECFG.PRO"});

  TempDir::Write("FILECFG.PRO", "someone else");
  EXPECT_FALSE(UnchangedSinceLoad(f));
}

TEST_F(AreaFileSave, ThroughALinkTheTargetIsReplacedAndTheLinkStays) {
  fs::create_directory("data");
  TempDir::Write("data/FILECFG.PRO", "old");
  fs::create_symlink("data/FILECFG.PRO", "FILECFG.PRO");
  AreaFile f = Loaded();
  EXPECT_EQ(f.backupPath, "FILECFG.QZB");  // beside the name, in the host directory
  ASSERT_FALSE(WriteBackup(f, BytesOf("old")));
  ASSERT_FALSE(ReplaceAreaFile(f, BytesOf("new")));
  // Renaming onto the link's name would have put a regular file in its place and left the target
  // with the old contents. The new file has to take the target's name, in the target's directory.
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
  // A second hard link. A rename would give the new contents to one name and leave the other on
  // the old file, so this file must be written in place.
  fs::create_hard_link("FILECFG.PRO", "other-name");
  AreaFile f = Loaded();
  const ino_t before = StatOf("FILECFG.PRO").st_ino;
  // The shorter text comes first, to show that the rest of the old contents is cut off: 5 bytes
  // over 17. The second makes the file grow again, using the stamp the first save left.
  for (std::string next : {"short", "a contents longer than the old text"}) {
    ReplaceRoute route{};
    ASSERT_FALSE(ReplaceAreaFile(f, BytesOf(next), &route));
    EXPECT_EQ(route, ReplaceRoute::InPlace);
    EXPECT_EQ(TempDir::Read("other-name"), next);
    EXPECT_EQ(StatOf("FILECFG.PRO").st_ino, before);
    EXPECT_TRUE(UnchangedSinceLoad(f));
  }
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"FILECFG.PRO", "other-name"}));
}

TEST_F(AreaFileSave, TheBackupIsReplacedWholeWithTheAreaFilesMode) {
  TempDir::Write("FILECFG.PRO", "current");
  TempDir::Write("FILECFG.QZB", "previous backup");
  ::chmod("FILECFG.PRO", 0600);
  ::chmod("FILECFG.QZB", 0644);
  AreaFile f = Loaded();
  ASSERT_FALSE(WriteBackup(f, BytesOf("current")));
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), "current");
  // The old backup's 0644 is not kept. The backup holds the area file's contents and must not be
  // readable by more users than that file is.
  EXPECT_EQ(StatOf("FILECFG.QZB").st_mode & 07777, 0600u);
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"FILECFG.PRO", "FILECFG.QZB"}));
}

TEST_F(AreaFileSave, FailuresNameTheFileAndTheReasonAndChangeNothing) {
  TempDir::Write("FILECFG.PRO", "current");
  TempDir::Write("FILECFG.QZB", "previous backup");
  AreaFile f = Loaded();

  // A read-only area file, whoever runs the program.
  ::chmod("FILECFG.PRO", 0444);
  // Root may open a file for writing whatever its mode, so the refusal has to come from looking at
  // the mode bits and not from a failed open.
  auto e = ReplaceAreaFile(f, BytesOf("new"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Text(), "FILECFG.PRO: Permission denied");
  EXPECT_EQ(e->code, 5);
  EXPECT_TRUE(CheckWritable(f).has_value());
  ::chmod("FILECFG.PRO", 0644);
  EXPECT_FALSE(CheckWritable(f).has_value());

  // A file-size limit: an ordinary write error, for the backup and the file.
  ::signal(SIGXFSZ, SIG_IGN);
  // By default the signal for exceeding the size limit ends the process. Ignored, it lets the
  // write fail with an ordinary error instead.
  struct rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // Four bytes are fewer than either text needs. Only the soft limit is lowered, so that it can be
  // raised again below without special rights.
  small.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Both errors are kept and checked after the limit is lifted, since output of the test itself to
  // a file would come under it too.
  auto backupError = WriteBackup(f, BytesOf("current"));
  auto replaceError = ReplaceAreaFile(f, BytesOf("new contents"));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, SIG_DFL);
  ASSERT_TRUE(backupError);
  EXPECT_EQ(backupError->Text(), "FILECFG.QZB: File too large");
  ASSERT_TRUE(replaceError);
  EXPECT_EQ(replaceError->Text(), "FILECFG.PRO: File too large");
  EXPECT_EQ(replaceError->code, 101);
  EXPECT_FALSE(replaceError->fileChanged);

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
  // A killed save's file: its lock went with the process.
  pid_t pid = ::fork();
  if (pid == 0) {
    // Prepare writes the new contents to the temporary file, and the kill comes before they take
    // the area file's name. SIGKILL runs no destructors, so nothing removes the file. Exit code 2
    // would mean that Prepare failed.
    AreaFileReplacement r(f);
    static const uint8_t bytes[] = {'n', 'e', 'w'};
    if (r.Prepare(bytes)) ::_exit(2);
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> names = DirectoryNames();
  ASSERT_EQ(names.size(), 2u);
  // The dot sorts before the letters, so the temporary file is the first of the two names.
  const std::string killed = names.front();
  ASSERT_TRUE(killed.starts_with(".zantor-save-")) << killed;
  EXPECT_EQ(TempDir::Read(killed), "new");

  // A save under way in another program holds its file locked.
  TempDir::Write(".zantor-save-BUSY00", "another save");
  int busy = ::open(".zantor-save-BUSY00", O_RDONLY);
  ASSERT_GE(busy, 0);
  // The lock belongs to this opening of the file, not to the process, so a save in the same
  // program that opens the file itself still finds it locked.
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  fs::create_directory(".zantor-save-DIR000");
  TempDir::Write(".zantor-save-longer-name", "the sysop's");

  ASSERT_FALSE(WriteBackup(f, BytesOf("current")));
  ASSERT_FALSE(ReplaceAreaFile(f, BytesOf("saved")));
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "saved");
  // Only the killed save's file is gone. The locked file, the directory and the file whose name is
  // longer than a temporary name all stay.
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{".zantor-save-BUSY00", ".zantor-save-DIR000",
                                                        ".zantor-save-longer-name", "FILECFG.PRO", "FILECFG.QZB"}));
  ::close(busy);
  // Closing the descriptor gave up the lock, so the file now counts as left behind and this save
  // removes it.
  ASSERT_FALSE(ReplaceAreaFile(f, BytesOf("again")));
  EXPECT_FALSE(fs::exists(".zantor-save-BUSY00"));
}

TEST_F(AreaFileSave, OwnerAndGroupAreKept) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
  TempDir::Write("FILECFG.PRO", "old");
  ASSERT_EQ(::chown("FILECFG.PRO", 12345, 23456), 0);
  ::chmod("FILECFG.PRO", 0660);
  AreaFile f = Loaded();
  ASSERT_FALSE(WriteBackup(f, BytesOf("old")));
  ReplaceRoute route{};
  ASSERT_FALSE(ReplaceAreaFile(f, BytesOf("new"), &route));
  EXPECT_EQ(route, ReplaceRoute::Renamed);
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
  pid_t pid = ::fork();
  if (pid == 0) {
    int code = 1;
    // The order matters: once setuid has given up root, the process may no longer drop its groups
    // or change to another one.
    if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
      ReplaceRoute r{};
      // Code 0 needs both a save without error and the in-place route; 2 means one of them failed,
      // and 1 that the account could not be changed. The child leaves by _exit, so it does not
      // remove the directory its parent still uses.
      code = !ReplaceAreaFile(f, BytesOf("by the sysop"), &r) && r == ReplaceRoute::InPlace ? 0 : 2;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "by the sysop");
  EXPECT_EQ(StatOf("FILECFG.PRO").st_gid, 23456u);
}

}  // namespace
}  // namespace zantor::desktop
