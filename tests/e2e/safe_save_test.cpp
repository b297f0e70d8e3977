// Saving FILECFG.PRO end to end, where the host's set-up is not the plain
// case: other spellings of the files, links, other owners, another program
// writing the file, and saves that cannot be done.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/as_nobody.h"
#include "e2e/desktop_screen.h"
#include "e2e/tmux_session.h"
#include "records/file_area.h"

namespace zantor::e2e {
namespace {

namespace fs = std::filesystem;
using records::FileAreaRecord;
using records::FileAreaRecordSize;

// Builds one record whose bytes depend only on the name, so a test can rebuild the expected file
// and compare it byte for byte. The filler runs from 0x30 to 0x58 (i % 41 is at most 40), so no
// byte starts as zero and a save that loses or clears bytes outside the two set fields shows up as
// a difference.
std::string Record(const std::string& name) {
  FileAreaRecord r;
  for (size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<uint8_t>(0x30 + i % 41);
  r.setName(name);
  r.setFileLocation("D:\\DL\\");
  return std::string(reinterpret_cast<const char*>(r.data()), FileAreaRecordSize);
}

// The records are joined in the given order with no header or separator, so the order of the names
// is part of what a comparison checks. An empty list gives an empty string, which is also what a
// file without areas holds.
std::string Records(const std::vector<std::string>& names) {
  std::string s;
  for (auto& n : names) s += Record(n);
  return s;
}

// Rows count from 1. The text must lie within one row; a message wrapped over two rows has to be
// looked for in parts.
bool OnScreen(const ScreenImage& sc, std::string_view text) {
  for (int y = 1; y <= sc.Rows(); ++y)
    if (sc.RowContains(y, text)) return true;
  return false;
}

// The fixture is built anew for each test, so each one has its own session and directory. A test
// writes its files first and then calls Open, because the program loads the list when it starts or
// enters the desktop.
class SafeSaveE2E : public testing::Test {
 protected:
  TmuxSession s;

  // An empty argv means the plain start; any other argv is the whole command, used to run the
  // program through a shell or as another user. Returning without a failure means the file-area
  // list is up and takes keys.
  void Open(const std::vector<std::string>& argv = {}) {
    if (argv.empty())
      s.StartZantor();
    else
      s.Start(argv);
    ASSERT_TRUE(s.WaitForText(3, "File Areas"));
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  }
  // The e2e:: is needed: inside the class the member's own name hides the free function.
  testing::AssertionResult WaitForNames(const std::vector<std::string>& names) { return e2e::WaitForNames(s, names); }
  testing::AssertionResult WaitForScreenText(std::string_view text) {
    return s.WaitUntil([&](const ScreenImage& sc) { return OnScreen(sc, text); },
                       "the screen shows \"" + std::string(text) + "\"");
  }
  // Deletes the second line, so that a save has something to change.
  void DeleteSecondLine() {
    // Home and Down reach the second line whatever line was current, Space tags it, and DC, tmux's
    // name for the Delete key, deletes what is tagged.
    s.SendKeys({"Home", "Down", "Space", "DC"});
  }
  // Files in the session's directory whose names start with a dot: a
  // temporary file of a save would be one.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> v;
    // The walk goes into subdirectories, so a file left beside a link's target in data/ is found
    // as well as one beside the link.
    for (auto& e : fs::recursive_directory_iterator(s.Dir()))
      if (e.path().filename().string().starts_with(".")) v.push_back(e.path().filename().string());
    return v;
  }
  // The save failed with Reason named in the box; FILECFG.PRO and the
  // backup still hold File and Backup, and Enter takes the sysop back to
  // the list as it was.
  void ExpectFailedSave(std::string_view reason, const std::vector<std::string>& list, const std::string& file,
                        const std::string& backup) {
    // The caller has already pressed F2; this helper only waits for the box. ExpectSaved, by
    // contrast, sends F2 itself.
    ASSERT_TRUE(WaitForScreenText(reason));
    EXPECT_TRUE(OnScreen(s.Last(), "Nothing was changed")) << s.Last().Dump();
    s.SendKeys({"Enter"});
    ASSERT_TRUE(WaitForNames(list));
    EXPECT_TRUE(s.Last().RowContains(24, "F10 - SWAP"));
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    EXPECT_EQ(s.ReadFile("FILECFG.PRO"), file);
    EXPECT_EQ(s.ReadFile("FILECFG.QZB"), backup);
  }
  // F2 once the cause is gone: the backup holds what the file held, the
  // file holds Saved.
  void ExpectSaved(const std::string& before, const std::string& saved) {
    s.SendKeys({"F2"});
    // The key returns before the save is done, so the files are polled. HasFile comes first so
    // that the backup is read only once it exists, and both files must match in the same poll.
    ASSERT_TRUE(s.WaitUntil(
        [&](const ScreenImage&) {
          return s.HasFile("FILECFG.QZB") && s.ReadFile("FILECFG.QZB") == before && s.ReadFile("FILECFG.PRO") == saved;
        },
        "the backup and the saved file"));
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  }
  void QuitCleanly() {
    // The first Escape leaves the list for the menu and the second ends the program, so this must
    // be called from the list with no box open.
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitForText(3, "File Areas"));
    s.SendKeys({"Escape"});
    EXPECT_EQ(s.WaitForExit(), 0);
  }
};

TEST_F(SafeSaveE2E, TwoSpellingsOfTheBackupKeepTheFilesOwnRecords) {
  s.WriteFile("FILECFG.PRO", Records({"GAMMA", "ALPHA", "BETA"}));
  s.WriteFile("FILECFG.QZB", Records({"STALE1", "STALE2"}));
  // On a host that tells upper from lower case this is a second file beside FILECFG.QZB. Three
  // different contents show which one the save replaced.
  s.WriteFile("filecfg.qzb", Records({"OLDEST"}));
  Open();
  s.SendKeys({"F4"});
  ASSERT_TRUE(WaitForNames({"ALPHA", "BETA", "GAMMA"}));
  s.SendKeys({"F2"});
  // F4 has already put ALPHA on the first line, so the name alone would match before the save. The
  // text at column 65 must also read 1.
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Text(65, 3, 6) == "     1" &&
                                                         sc.Text(4, 3, 5) == "ALPHA"; },
                          "the list reloaded from the saved file"));
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), Records({"ALPHA", "BETA", "GAMMA"}));
  EXPECT_EQ(s.ReadFile("FILECFG.QZB"), Records({"GAMMA", "ALPHA", "BETA"}));
  EXPECT_EQ(s.ReadFile("filecfg.qzb"), Records({"OLDEST"}));
  QuitCleanly();
}

TEST_F(SafeSaveE2E, ASaveThroughALinkChangesItsTarget) {
  fs::create_directory(s.PathOf("data"));
  s.WriteFile("data/FILECFG.PRO", Records({"ONE", "TWO", "THREE"}));
  fs::create_symlink("data/FILECFG.PRO", s.PathOf("FILECFG.PRO"));
  Open();
  DeleteSecondLine();
  ASSERT_TRUE(WaitForNames({"ONE", "THREE", ""}));
  // The backup is looked for in the session's directory, beside the link and not beside its
  // target.
  ExpectSaved(Records({"ONE", "TWO", "THREE"}), Records({"ONE", "THREE"}));
  // A save that renamed a new file over the link would leave a regular file here, while reading
  // FILECFG.PRO would still give the right records. So the link, its text and the target are each
  // checked.
  EXPECT_TRUE(fs::is_symlink(s.PathOf("FILECFG.PRO")));
  EXPECT_EQ(fs::read_symlink(s.PathOf("FILECFG.PRO")), "data/FILECFG.PRO");
  EXPECT_EQ(s.ReadFile("data/FILECFG.PRO"), Records({"ONE", "THREE"}));
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(SafeSaveE2E, AsRootTheOwnerGroupAndModeOfAnotherUsersFileAreKept) {
  if (geteuid() != 0) GTEST_SKIP() << "saving another user's file needs the tests to run as root";
  s.WriteFile("FILECFG.PRO", Records({"ONE", "TWO", "THREE"}));
  ASSERT_EQ(chown(s.PathOf("FILECFG.PRO").c_str(), 12345, 23456), 0);
  ASSERT_EQ(chmod(s.PathOf("FILECFG.PRO").c_str(), 0640), 0);
  Open();
  DeleteSecondLine();
  ASSERT_TRUE(WaitForNames({"ONE", "THREE", ""}));
  ExpectSaved(Records({"ONE", "TWO", "THREE"}), Records({"ONE", "THREE"}));
  struct stat st {};
  ASSERT_EQ(stat(s.PathOf("FILECFG.PRO").c_str(), &st), 0);
  // A new file made by root would belong to root, so these ids survive only if the save keeps or
  // restores them.
  EXPECT_EQ(st.st_uid, 12345u);
  EXPECT_EQ(st.st_gid, 23456u);
  // The mask drops the file type bits of st_mode and leaves the permission, set-id and sticky
  // bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SafeSaveE2E, AFileChangedByAnotherProgramIsNotOverwritten) {
  s.WriteFile("FILECFG.PRO", Records({"ONE", "TWO", "THREE"}));
  Open();
  DeleteSecondLine();
  ASSERT_TRUE(WaitForNames({"ONE", "THREE", ""}));
  const std::string theirs = Records({"ONE", "TWO", "THREE", "FOUR"});
  s.WriteFile("FILECFG.PRO", theirs);
  s.SendKeys({"F2"});
  ASSERT_TRUE(WaitForScreenText("FILECFG.PRO was changed by another program since it was loaded."));
  EXPECT_TRUE(OnScreen(s.Last(), "Nothing was written."));
  // Back to the list: the unsaved list is still there.
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForNames({"ONE", "THREE", ""}));
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), theirs);
  // There was no backup at the start, so a refused save must not have made one either.
  EXPECT_FALSE(s.HasFile("FILECFG.QZB"));
  // Again, and reload: the list is the file's now, and F2 may write it.
  s.SendKeys({"F2"});
  ASSERT_TRUE(WaitForScreenText("was changed by another program"));
  // Reloading drops the unsaved deletion: TWO is back and FOUR appears. The next save must then
  // back up the other program's file, not the one first loaded.
  s.SendKeys({"r"});
  ASSERT_TRUE(WaitForNames({"ONE", "TWO", "THREE", "FOUR"}));
  DeleteSecondLine();
  ASSERT_TRUE(WaitForNames({"ONE", "THREE", "FOUR", ""}));
  ExpectSaved(theirs, Records({"ONE", "THREE", "FOUR"}));
}

// Another program holds the file's lock (flock(1) here, as a host tool
// could): after half a second F2 says what it waits for, and Esc stops the
// wait; nothing is written and the list stays. Once the lock is let go, F2
// saves.
TEST_F(SafeSaveE2E, AWaitForAnotherProgramsLockIsShownAndEscStopsIt) {
  if (access("/usr/bin/flock", X_OK) != 0) GTEST_SKIP() << "flock(1) is needed to hold the lock";
  const std::string original = Records({"ONE", "TWO", "THREE"});
  s.WriteFile("FILECFG.PRO", original);
  Open();
  DeleteSecondLine();
  ASSERT_TRUE(WaitForNames({"ONE", "THREE", ""}));
  const pid_t holder = fork();
  if (holder == 0) {
    // In a group of its own, so that the sleep goes with it; the lock is
    // held by flock itself (-o).
    setpgid(0, 0);
    execl("/usr/bin/flock", "flock", "-o", s.PathOf("FILECFG.PRO").c_str(), "sleep", "60", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_TRUE(s.WaitUntil(
      [&](const ScreenImage&) {
        const int fd = open(s.PathOf("FILECFG.PRO").c_str(), O_RDONLY);
        const bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) close(fd);
        return held;
      },
      "the other program holding the lock"));
  s.SendKeys({"F2"});
  ASSERT_TRUE(WaitForScreenText("(Esc stops waiting)"));
  EXPECT_TRUE(OnScreen(s.Last(), "Waiting for another program to finish with FILECFG.PRO ...")) << s.Last().Dump();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForScreenText("Nothing was written. The list is kept."));
  EXPECT_TRUE(OnScreen(s.Last(), "You stopped waiting for another program to finish with FILECFG.PRO."))
      << s.Last().Dump();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForNames({"ONE", "THREE", ""}));
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), original);
  EXPECT_FALSE(s.HasFile("FILECFG.QZB"));
  kill(-holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  ExpectSaved(original, Records({"ONE", "THREE"}));
  QuitCleanly();
}

// The inode number tells a file from another one put in its place under the same name, even when
// both hold the same bytes. It is 0 when stat fails.
ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// F2 of a list the file already holds writes nothing: the backup of the
// save before stays, however often F2 is pressed.
TEST_F(SafeSaveE2E, ASecondSaveWritesNothingAndKeepsTheOnlyBackup) {
  const std::string original = Records({"ONE", "TWO", "THREE"}), saved = Records({"ONE", "THREE"});
  s.WriteFile("FILECFG.PRO", original);
  Open();
  DeleteSecondLine();
  ASSERT_TRUE(WaitForNames({"ONE", "THREE", ""}));
  ExpectSaved(original, saved);
  // Taken after the first save, which may itself have put a new file in place.
  const ino_t inode = InodeOf(s.PathOf("FILECFG.PRO"));
  for (int again = 0; again < 2; ++again) {
    s.SendKeys({"F2"});
    ASSERT_TRUE(WaitForScreenText("FILECFG.PRO already holds this list;"));
    EXPECT_TRUE(OnScreen(s.Last(), "nothing was written and FILECFG.QZB was kept")) << s.Last().Dump();
    s.SendKeys({"Enter"});
    // Row 24 alone does not prove that the box is closed, so its text must be gone too.
    ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.RowContains(24, "F10 - SWAP") &&
                                                           !OnScreen(sc, "already holds"); },
                            "the desktop back"));
    ASSERT_TRUE(WaitForNames({"ONE", "THREE", ""}));
    EXPECT_EQ(s.ReadFile("FILECFG.PRO"), saved);
    EXPECT_EQ(InodeOf(s.PathOf("FILECFG.PRO")), inode) << "the file was written again";
    EXPECT_EQ(s.ReadFile("FILECFG.QZB"), original) << "the backup was replaced";
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
  QuitCleanly();
}

// F2 of a list without areas asks first, No first: No leaves the file as
// it was; Yes backs it up and empties it; and once it is empty, another
// Yes keeps the backup that holds the areas.
TEST_F(SafeSaveE2E, AnEmptyListIsSavedOnlyAfterYesAndItsBackupIsKept) {
  const std::string original = Records({"ONE", "TWO", "THREE"}), previous = Records({"OLD"});
  s.WriteFile("FILECFG.PRO", original);
  s.WriteFile("FILECFG.QZB", previous);
  Open();
  s.SendKeys({"M-t", "DC"});
  ASSERT_TRUE(WaitForNames({"", "", ""}));
  const std::string question = "Save an empty list? FILECFG.PRO will hold no areas.";
  // An ASSERT inside a lambda leaves only the lambda, so the calls to ask and back are wrapped in
  // ASSERT_NO_FATAL_FAILURE to stop the test.
  auto ask = [&] {
    s.SendKeys({"F2"});
    ASSERT_TRUE(WaitForScreenText(question));
    // No comes first, and is the answer Enter gives.
    for (int y = 1; y <= 25; ++y) {
      const std::string row = s.Last().Row(y);
      const size_t no = row.find(" No "), yes = row.find(" Yes ");
      if (yes == std::string::npos) continue;
      EXPECT_TRUE(no != std::string::npos && no < yes) << s.Last().Dump();
    }
  };
  auto back = [&] {
    ASSERT_TRUE(s.WaitUntil([&](const ScreenImage& sc) { return sc.RowContains(24, "F10 - SWAP") &&
                                                            !OnScreen(sc, question) &&
                                                            !OnScreen(sc, "already holds"); },
                            "the desktop back"));
  };
  // Each way of saying no must leave the emptied list unsaved, so that the next F2 asks again.
  for (const char* no : {"Enter", "n", "Escape"}) {
    SCOPED_TRACE(no);
    ASSERT_NO_FATAL_FAILURE(ask());
    s.SendKeys({no});
    ASSERT_NO_FATAL_FAILURE(back());
    EXPECT_EQ(s.ReadFile("FILECFG.PRO"), original);
    EXPECT_EQ(s.ReadFile("FILECFG.QZB"), previous);
  }
  ASSERT_NO_FATAL_FAILURE(ask());
  s.SendKeys({"y"});
  ASSERT_NO_FATAL_FAILURE(back());
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return s.ReadFile("FILECFG.PRO").empty(); }, "the file emptied"));
  // Read once, without waiting: the backup must already be in place when the file is seen empty.
  EXPECT_EQ(s.ReadFile("FILECFG.QZB"), original);

  ASSERT_NO_FATAL_FAILURE(ask());
  // File and list are both empty now. Backing up again would replace the three areas in
  // FILECFG.QZB with nothing.
  s.SendKeys({"y"});
  ASSERT_TRUE(WaitForScreenText("FILECFG.PRO already holds this list;"));
  EXPECT_TRUE(OnScreen(s.Last(), "nothing was written and FILECFG.QZB was kept")) << s.Last().Dump();
  s.SendKeys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(back());
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), "");
  EXPECT_EQ(s.ReadFile("FILECFG.QZB"), original);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  QuitCleanly();
}

TEST_F(SafeSaveE2E, AReadOnlyFileShowsTheBoxKeepsTheListAndSavesOnceWritable) {
  const std::string original = Records({"ONE", "TWO", "THREE"}), previous = Records({"OLD"});
  s.WriteFile("FILECFG.PRO", original);
  s.WriteFile("FILECFG.QZB", previous);
  // Only the file is read-only. Its directory still allows a new file to be renamed over it, so
  // the save has to heed the file's own mode.
  ASSERT_EQ(chmod(s.PathOf("FILECFG.PRO").c_str(), 0444), 0);
  Open();
  DeleteSecondLine();
  ASSERT_TRUE(WaitForNames({"ONE", "THREE", ""}));
  s.SendKeys({"F2"});
  ExpectFailedSave("FILECFG.PRO: Permission denied", {"ONE", "THREE", ""}, original, previous);
  ASSERT_EQ(chmod(s.PathOf("FILECFG.PRO").c_str(), 0644), 0);
  ExpectSaved(original, Records({"ONE", "THREE"}));
  QuitCleanly();
}

TEST_F(SafeSaveE2E, AReadOnlyDirectoryShowsTheBoxKeepsTheListAndSavesOnceWritable) {
  const std::string original = Records({"ONE", "TWO", "THREE"}), previous = Records({"OLD"});
  s.WriteFile("FILECFG.PRO", original);
  s.WriteFile("FILECFG.QZB", previous);
  AsNobody nobody;
  if (geteuid() == 0) {
    // Root may write in any directory: the program runs as nobody, who owns
    // the files but not the directory.
    nobody = PrepareAsNobody(fs::path(s.Dir()).parent_path().string(), s.Dir());
    if (!nobody.skip.empty()) GTEST_SKIP() << nobody.skip;
    ASSERT_EQ(chmod(s.Dir().c_str(), 0755), 0);
    for (const char* f : {"FILECFG.PRO", "FILECFG.QZB"}) ASSERT_EQ(chown(s.PathOf(f).c_str(), NobodyId, NobodyId), 0);
  } else {
    ASSERT_EQ(chmod(s.Dir().c_str(), 0555), 0);
  }
  Open(nobody.command);
  DeleteSecondLine();
  ASSERT_TRUE(WaitForNames({"ONE", "THREE", ""}));
  s.SendKeys({"F2"});
  // The directory is what refuses the new file, and the box names it.
  ASSERT_TRUE(WaitForScreenText("cannot create a file in " + fs::canonical(s.Dir()).string().substr(0, 40)));
  ExpectFailedSave("Permission denied", {"ONE", "THREE", ""}, original, previous);
  ASSERT_EQ(chmod(s.Dir().c_str(), 0777), 0);
  ExpectSaved(original, Records({"ONE", "THREE"}));
  QuitCleanly();
  EXPECT_EQ(SanitizerReports(nobody), "");
}

TEST_F(SafeSaveE2E, AFileSizeLimitIsAWriteErrorAndTheTerminalStaysSane) {
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit is needed to lift the limit again";
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) names.push_back("AREA" + std::to_string(i));
  const std::string original = Records(names), previous = Records({"OLD"});
  s.WriteFile("FILECFG.PRO", original);
  s.WriteFile("FILECFG.QZB", previous);
  // 4 blocks of 512 bytes, well below the 5,320 bytes of the file.
  Open({"sh", "-c", "echo $$ > zantor.pid; ulimit -S -f 4; exec \"$0\"", ZANTOR_BINARY});
  DeleteSecondLine();
  // The shortened list is 19 records of 266 bytes, 5,054 in all, so the new file passes the
  // 2,048-byte limit as well.
  ASSERT_TRUE(WaitForNames({"AREA0", "AREA2", "AREA3"}));
  s.SendKeys({"F2"});
  ExpectFailedSave("FILECFG.PRO: File too large", {"AREA0", "AREA2", "AREA3"}, original, previous);
  // Passing the limit raises SIGXFSZ, which ends a process by default; the write returns an error
  // only if the program ignores or handles it.
  EXPECT_FALSE(s.ExitCode().has_value());  // not killed by the signal

  // The shell wrote its own process id before exec, and exec keeps the id, so this is the running
  // program's. The newline added by echo is cut off before the id goes into the command.
  std::string pid = s.ReadFile("zantor.pid");
  pid.erase(pid.find_last_not_of("\n") + 1);
  // The colon after unlimited changes the soft limit only, the one that ulimit -S lowered. The
  // same running program can then save the list it kept.
  ASSERT_EQ(std::system(("prlimit --pid " + pid + " --fsize=unlimited:").c_str()), 0);
  names.erase(names.begin() + 1);
  ExpectSaved(original, Records(names));
  QuitCleanly();
}

}  // namespace
}  // namespace zantor::e2e
