// The file-area desktop on real FILECFG.PRO files in a temporary directory.
#include "fileareas/file_desktop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "storage/area_file.h"
#include "storage/lock.h"
#include "storage/read.h"
#include "storage/replace.h"
#include "platform/errors.h"
#include "platform/headless.h"
#include "support/file_records.h"
#include "support/temp_dir.h"
#include "support/test_popups.h"
#include "kept/text.h"

namespace zantor::fileareas {
namespace {

using desktop::AreaDesktop;
using desktop::AreaList;
using platform::HeadlessBackend;
using platform::Machine;
using testing::Bytes;
using testing::TempDir;
using records::FileAreaRecord;
using records::FileAreaRecordSize;

FileAreaRecord Area(const std::string& name, uint8_t g1 = 1, uint8_t g2 = 0, uint8_t g3 = 0, uint8_t g4 = 0) {
  FileAreaRecord r;
  // Bytes that no one may change: after the terminators and the reserved range.
  for (size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<uint8_t>(0xA0 + i % 37);
  r.setName(name);
  r.setListFile("C:\\FILES\\" + name + ".LST");
  r.setFileLocation("C:\\FILES\\");
  r.setGroup(1, g1);
  r.setGroup(2, g2);
  r.setGroup(3, g3);
  r.setGroup(4, g4);
  return r;
}

std::string RecordAt(const std::string& file, int index) {
  return file.substr(static_cast<size_t>(index) * FileAreaRecordSize, FileAreaRecordSize);
}

class FileDesktop : public ::testing::Test {
 protected:
  TempDir dir;
  HeadlessBackend backend;
  Machine machine{backend};
  test::TestPopups pop{machine};
  FileAreaState state;
  AreaDesktop desk{pop.popups, FileAreaProfile(), state.working, std::string(34, 'N')};

  platform::Reaction Press(platform::Key k) { return desk.Hook(k); }
  void Tag(std::initializer_list<int> lines) {
    for (int n : lines) desk.list().lines().SetTag(n, true);
  }
  std::vector<int32_t> Numbers() {
    std::vector<int32_t> v;
    // A line that ends in its record number names a record; a placeholder
    // ends in none.
    for (auto& l : desk.list().lines().lines())
      v.push_back(l.text.find_last_not_of("0123456789") + 1 < l.text.size() ? l.data : 0);
    return v;
  }
};

TEST_F(FileDesktop, AreaLinesOfTheLoad) {
  std::string full(80, 'x');  // no zero byte in the whole field
  FileAreaRecord noZero = Area("");
  std::memcpy(noZero.data(), full.data(), 80);
  TempDir::Write("FILECFG.PRO", Bytes({Area("Uploads", 1, 22, 133, 255), Area(""),
                                       Area("A name that is longer than thirty-three"), noZero,
                                       Area("Ctl\x01\x1b[2Jbytes")}));
  ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
  ASSERT_EQ(desk.list().lines().Count(), 5);
  EXPECT_EQ(desk.list().lines().Text(1), "UPLOADS                           G1-  1 G2- 22 G3-133 G4-255     1");
  EXPECT_EQ(desk.list().lines().Text(2), "---------                         G1-  1 G2-  0 G3-  0 G4-  0     2");
  EXPECT_EQ(desk.list().lines().Text(3), "A NAME THAT IS LONGER THAN THIRTY G1-  1 G2-  0 G3-  0 G4-  0     3");
  EXPECT_EQ(desk.list().lines().Text(4).substr(0, 34), std::string(33, 'X') + " ");
  EXPECT_EQ(desk.list().lines().Text(5).substr(0, 14), "CTL\x01\x1b[2JBYTES ");
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(desk.list().lines().Text(i).size(), 67u);
}

TEST_F(FileDesktop, TheLineIsTheTextRoutinesComposed) {
  const uint8_t groups[4] = {7, 200, 0, 99};
  for (std::string name : {std::string("mixed Case"), std::string(40, 'q'), std::string()}) {
    std::string composed = kept::PadRight(name.empty() ? "---------" : name, 33) + " G1-" + kept::PadLeft("7", 3) +
                           " G2-" + kept::PadLeft("200", 3) + " G3-" + kept::PadLeft("0", 3) + " G4-" +
                           kept::PadLeft("99", 3) + kept::PadLeft("1234567", 6);
    EXPECT_EQ(desktop::BuildAreaLine(name, groups, 1234567), kept::UpperCase(composed));
  }
  // Every byte of a name is upper-cased as UpperCase does it.
  for (int first = 1; first < 256; first += 33) {
    std::string name;
    for (int c = first; c < first + 33 && c < 256; ++c) name += static_cast<char>(c);
    EXPECT_EQ(desktop::BuildAreaLine(name, groups, 1).substr(0, name.size()), kept::UpperCase(name)) << first;
  }
}

TEST_F(FileDesktop, MissingAndEmptyFiles) {
  EXPECT_EQ(desk.list().Load(), AreaList::LoadResult::NotFound);
  ASSERT_EQ(desk.list().lines().Count(), 1);
  EXPECT_EQ(desk.list().lines().Text(1), "File not found");
  // F2 with that list: a box says why and nothing is written.
  TempDir::Write("FILECFG.PRO", Bytes({Area("LATE")}));
  backend.PushKey(platform::key::Enter);
  EXPECT_EQ(Press(platform::key::F(2)), platform::Reaction::Redraw);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), Bytes({Area("LATE")}));
  EXPECT_FALSE(std::filesystem::exists("FILECFG.QZB"));

  TempDir::Write("FILECFG.PRO", "");
  EXPECT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
  desk.browser().AssignList(desk.list().lines());
  EXPECT_EQ(desk.list().lines().Count(), 0);
  for (platform::Key k : {platform::key::Del, platform::key::F(10), platform::key::F(11), platform::key::F(12)}) {
    Press(k);
    EXPECT_EQ(desk.list().lines().Count(), 0);
  }
  // Ins on the empty list makes its first line, a new area, as one step of
  // the undo history; F2 writes it as the file's first record.
  EXPECT_EQ(Press(platform::key::Ins), platform::Reaction::Redraw);
  ASSERT_EQ(desk.list().lines().Count(), 1);
  EXPECT_EQ(desk.list().lines().Text(1), "---------");
  EXPECT_FALSE(desk.list().lines().Tagged(1));
  EXPECT_EQ(desk.browser().HighlightedItem(), 1);
  EXPECT_EQ(Press(platform::key::AltU), platform::Reaction::Redraw);
  EXPECT_EQ(desk.list().lines().Count(), 0);
  EXPECT_EQ(Press(platform::key::AltR), platform::Reaction::Redraw);
  ASSERT_EQ(desk.list().lines().Count(), 1);
  EXPECT_EQ(Press(platform::key::F(2)), platform::Reaction::Redraw);
  const std::string saved = TempDir::Read("FILECFG.PRO");
  ASSERT_EQ(saved.size(), FileAreaRecordSize);
  EXPECT_EQ(saved[0], '\0');  // an area without a name yet
  EXPECT_EQ(desk.list().lines().Text(1).substr(0, 9), "---------");
  EXPECT_EQ(desk.list().lines().LineAt(1)->data, 1);
}

TEST_F(FileDesktop, HookResultsWithNothingTagged) {
  TempDir::Write("FILECFG.PRO", Bytes({Area("A"), Area("B"), Area("C")}));
  desk.list().Load();
  EXPECT_EQ(Press(platform::key::F(10)), platform::Reaction::PassOn);
  EXPECT_EQ(Press(platform::key::F(11)), platform::Reaction::PassOn);
  EXPECT_EQ(Press(platform::key::F(12)), platform::Reaction::PassOn);
  EXPECT_EQ(Press(platform::key::Ins), platform::Reaction::PassOn);
  EXPECT_EQ(Press(platform::key::Del), platform::Reaction::Redraw);
  EXPECT_EQ(Press(platform::key::F(8)), platform::Reaction::Redraw);
  EXPECT_EQ(Press(platform::key::F(7)), platform::Reaction::Redraw);
  EXPECT_EQ(Press(platform::key::Space), platform::Reaction::PassOn);
  EXPECT_EQ(Press(platform::key::AltT), platform::Reaction::PassOn);
  EXPECT_EQ(desk.list().lines().Count(), 3);
}

TEST_F(FileDesktop, InsertPutsPlaceholdersBelowTaggedLinesAndAboveATaggedFirstLine) {
  TempDir::Write("FILECFG.PRO", Bytes({Area("L1"), Area("L2"), Area("L3"), Area("L4")}));
  desk.list().Load();
  Tag({1, 3});
  EXPECT_EQ(Press(platform::key::Ins), platform::Reaction::Redraw);
  std::vector<std::string> names;
  for (auto& l : desk.list().lines().lines()) names.push_back(l.text.substr(0, 9));
  EXPECT_EQ(names, (std::vector<std::string>{"---------", "L1       ", "L2       ", "L3       ", "---------",
                                             "L4       "}));
  for (int i = 1; i <= 6; ++i) EXPECT_FALSE(desk.list().lines().Tagged(i));
  EXPECT_EQ(desk.list().lines().Text(1), "---------");
  EXPECT_EQ(desk.browser().HighlightedItem(), 4);  // the row of the last tagged line, L3
}

// The screen's rows as one text, for finding a box's lines in it.
std::string TextOf(const platform::Screen& s) {
  std::string text;
  for (int y = 1; y <= 25; ++y) text += s.RowText(y) + "\n";
  return text;
}

TEST_F(FileDesktop, SavingRightAfterLoadingWritesNothingAndKeepsTheBackup) {
  // A name that rings the bell when its progress line is written.
  std::string original = Bytes({Area("Beta"), Area("Ring\aing"), Area(""), Area("alpha", 3, 4, 5, 6)});
  // Every record's progress screen shown, or only the last one: the same
  // screen at the end, and the bell rung as often. Without a backup, the
  // box cannot say one was kept.
  struct Case {
    uint64_t step;
    bool backup;
    std::string said;
  };
  for (const Case& c : {Case{40, true, "nothing was written and FILECFG.QZB was kept"},
                        Case{0, false, "nothing was written "}}) {
    SCOPED_TRACE(c.step);
    TempDir::Write("FILECFG.PRO", original);
    std::filesystem::remove("FILECFG.QZB");
    if (c.backup) TempDir::Write("FILECFG.QZB", "the only backup");
    desk.list().Load();
    struct stat st;
    ASSERT_EQ(stat("FILECFG.PRO", &st), 0);
    const ino_t inode = st.st_ino;
    backend.clockStep = c.step;
    backend.beeps = 0;
    std::string shownText;
    backend.PushCheck([&](const platform::Screen& s) {
      shownText = TextOf(s);
      // The progress screen of the last record, under the box; nothing
      // was written, so no backup was made, and the line saying one was
      // is not there.
      EXPECT_EQ(s.RowText(5, 1, 27), "Standby Updating FILE AREAS");
      EXPECT_EQ(s.RowText(6, 1, 65), std::string(65, ' '));
      EXPECT_EQ(s.RowText(7, 1, 21), "Scaning for Record #3");
      EXPECT_EQ(s.RowText(8, 1, 16), "Reading in alpha");
    });
    backend.PushKey(platform::key::Enter);
    EXPECT_EQ(Press(platform::key::F(2)), platform::Reaction::Redraw);
    EXPECT_TRUE(backend.ScriptDone());
    EXPECT_NE(shownText.find("FILECFG.PRO already holds this list;"), std::string::npos) << shownText;
    EXPECT_NE(shownText.find(c.said), std::string::npos) << shownText;
    EXPECT_EQ(shownText.find("was kept") != std::string::npos, c.backup) << shownText;
    EXPECT_EQ(backend.beeps, 2);
    // Nothing written: the same file, the backup as it was (or none).
    EXPECT_EQ(TempDir::Read("FILECFG.PRO"), original);
    ASSERT_EQ(stat("FILECFG.PRO", &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(std::filesystem::exists("FILECFG.QZB"), c.backup);
    if (c.backup) {
      EXPECT_EQ(TempDir::Read("FILECFG.QZB"), "the only backup");
    }
    // No temporary file is left beside it.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
    EXPECT_EQ(files, c.backup ? 2 : 1);
  }
}

// A list without areas is saved only when the sysop says Yes to it; the
// backup comes first, and a second save of the empty list keeps it.
TEST_F(FileDesktop, AnEmptyListIsSavedOnlyAfterYes) {
  const std::string original = Bytes({Area("A"), Area("B")});
  TempDir::Write("FILECFG.PRO", original);
  desk.list().Load();
  Tag({1, 2});
  Press(platform::key::Del);
  ASSERT_EQ(desk.list().lines().Count(), 0);
  std::string shownText;
  auto capture = [&](const platform::Screen& s) { shownText = TextOf(s); };
  // No is the first answer: Enter, and Esc, answer it.
  for (platform::Key no : {platform::key::Enter, platform::key::Esc, platform::key::Char('n')}) {
    backend.PushCheck(capture);
    backend.PushKey(no);
    EXPECT_EQ(Press(platform::key::F(2)), platform::Reaction::Redraw);
    EXPECT_NE(shownText.find("Save an empty list? FILECFG.PRO will hold no areas."), std::string::npos)
        << shownText;
    EXPECT_EQ(TempDir::Read("FILECFG.PRO"), original);
    EXPECT_FALSE(std::filesystem::exists("FILECFG.QZB"));
  }
  backend.PushKey(platform::key::Char('y'));
  EXPECT_EQ(Press(platform::key::F(2)), platform::Reaction::Redraw);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "");
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), original);
  EXPECT_TRUE(backend.ScriptDone());

  // Once more: the file holds the empty list, and the backup its areas.
  backend.PushKey(platform::key::Char('y'));
  backend.PushCheck(capture);
  backend.PushKey(platform::key::Enter);
  EXPECT_EQ(Press(platform::key::F(2)), platform::Reaction::Redraw);
  EXPECT_NE(shownText.find("FILECFG.PRO already holds this list;"), std::string::npos) << shownText;
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), "");
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), original);
  EXPECT_TRUE(backend.ScriptDone());
}

TEST_F(FileDesktop, SaveWritesListOrderAndPlaceholdersFromTheWorkingRecord) {
  std::vector<FileAreaRecord> recs = {Area("ONE"), Area("TWO"), Area("THREE"), Area("FOUR")};
  TempDir::Write("FILECFG.PRO", Bytes(recs));
  desk.list().Load();
  // Placeholder first, before any save: an all-zero record.
  Tag({1});
  Press(platform::key::Ins);            // placeholder, ONE, TWO, THREE, FOUR
  desk.list().lines().SetTag(4, true);    // THREE
  Press(platform::key::Del);            // placeholder, ONE, TWO, FOUR
  desk.browser().HighlightItem(1);
  desk.list().lines().SetTag(4, true);    // FOUR to the reference (the placeholder)
  Press(platform::key::F(10));            // FOUR, ONE, TWO, placeholder
  Press(platform::key::F(2));
  std::string saved = TempDir::Read("FILECFG.PRO");
  ASSERT_EQ(saved.size(), 4 * FileAreaRecordSize);
  EXPECT_EQ(RecordAt(saved, 0), RecordAt(Bytes(recs), 3));
  EXPECT_EQ(RecordAt(saved, 1), RecordAt(Bytes(recs), 0));
  EXPECT_EQ(RecordAt(saved, 2), RecordAt(Bytes(recs), 1));
  // The placeholder repeats the record handled before it, with the name emptied.
  std::string expect = RecordAt(Bytes(recs), 1);
  expect[0] = '\0';
  EXPECT_EQ(RecordAt(saved, 3), expect);
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), Bytes(recs));
  // The list was loaded again from the new file: the lines a load of it
  // gives, untagged, numbered 1 to 4.
  EXPECT_EQ(desk.list().lines().Text(4).substr(0, 9), "---------");
  EXPECT_EQ(desk.list().lines().Text(4).substr(61), "     4");
  FileAreaState second;
  AreaDesktop loaded{pop.popups, FileAreaProfile(), second.working, ""};
  loaded.list().Load();
  ASSERT_EQ(desk.list().lines().Count(), loaded.list().lines().Count());
  for (int i = 1; i <= loaded.list().lines().Count(); ++i) {
    EXPECT_EQ(desk.list().lines().Text(i), loaded.list().lines().Text(i));
    EXPECT_FALSE(desk.list().lines().LineAt(i)->tagged) << i;
    EXPECT_EQ(desk.list().lines().LineAt(i)->data, i);
  }

  // A placeholder as the first line of a new desktop, before anything else
  // this run: all zero but the name byte.
  FileAreaState fresh;
  AreaDesktop other{pop.popups, FileAreaProfile(), fresh.working, ""};
  other.list().Load();
  other.list().lines().SetTag(1, true);
  platform::Key ins = platform::key::Ins, f2 = platform::key::F(2);
  other.Hook(ins);
  other.Hook(f2);
  EXPECT_EQ(RecordAt(TempDir::Read("FILECFG.PRO"), 0), std::string(FileAreaRecordSize, '\0'));
}

TEST_F(FileDesktop, AFileThatIsGoneAtSaveTimeIsReportedAndTheListKept) {
  TempDir::Write("FILECFG.PRO", Bytes({Area("A"), Area("B")}));
  desk.list().Load();
  Tag({2});
  Press(platform::key::Del);
  std::filesystem::remove("FILECFG.PRO");
  std::string shownText;
  backend.PushCheck([&](const platform::Screen& s) {
    for (int y = 1; y <= 25; ++y) shownText += s.RowText(y) + "\n";
  });
  backend.PushKey(platform::key::Enter);
  EXPECT_EQ(Press(platform::key::F(2)), platform::Reaction::Redraw);
  EXPECT_NE(shownText.find("FILECFG.PRO is no longer in this directory."), std::string::npos) << shownText;
  EXPECT_EQ(desk.list().lines().Count(), 1);
  EXPECT_FALSE(std::filesystem::exists("FILECFG.PRO"));
  EXPECT_FALSE(std::filesystem::exists("FILECFG.QZB"));
}

TEST_F(FileDesktop, ARecordCutShortEndsWithTheRunTimeErrorNamingTheFile) {
  std::string odd = Bytes({Area("A")}) + std::string(100, 'p');
  TempDir::Write("filecfg.pro", odd);
  try {
    desk.list().Load();
    FAIL() << "a short last record must be a read error";
  } catch (const platform::RunTimeError& e) {
    EXPECT_EQ(e.code, 100);
    EXPECT_EQ(e.detail, "filecfg.pro: 100 bytes after the last whole record of 266 bytes");
  }
  EXPECT_EQ(TempDir::Read("filecfg.pro"), odd);
}

TEST_F(FileDesktop, AFailedSaveKeepsTheListAndTheFiles) {
  const std::string good = Bytes({Area("A"), Area("B")}), previous = Bytes({Area("OLD")});
  TempDir::Write("FILECFG.PRO", good);
  TempDir::Write("FILECFG.QZB", previous);
  desk.list().Load();
  std::swap(desk.list().lines().lines()[0], desk.list().lines().lines()[1]);
  chmod("FILECFG.PRO", 0444);
  std::string shownText;
  backend.PushCheck([&](const platform::Screen& s) {
    for (int y = 1; y <= 25; ++y) shownText += s.RowText(y) + "\n";
  });
  backend.PushKey(platform::key::Enter);
  EXPECT_EQ(Press(platform::key::F(2)), platform::Reaction::Redraw);
  EXPECT_NE(shownText.find("FILECFG.PRO: Permission denied"), std::string::npos) << shownText;
  EXPECT_NE(shownText.find("Nothing was changed"), std::string::npos) << shownText;
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), good);
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), previous);
  EXPECT_EQ(desk.list().lines().Text(1).substr(0, 2), "B ");  // the list as it was

  // The cause removed, F2 again saves the list.
  chmod("FILECFG.PRO", 0644);
  EXPECT_EQ(Press(platform::key::F(2)), platform::Reaction::Redraw);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), Bytes({Area("B"), Area("A")}));
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), good);
}

// A save that fails keeps the undo history: the list is as it was. One
// that writes loads the list again from the file, whose record numbers are
// new: the history ends, and Alt-U beeps and changes nothing.
TEST_F(FileDesktop, TheUndoHistoryOutlivesAFailedSaveAndEndsWithASave) {
  TempDir::Write("FILECFG.PRO", Bytes({Area("A"), Area("B"), Area("C")}));
  desk.list().Load();
  Tag({1});
  Press(platform::key::Del);
  ASSERT_EQ(desk.list().lines().Count(), 2);
  chmod("FILECFG.PRO", 0444);
  backend.PushKey(platform::key::Enter);  // the box of the failed save
  Press(platform::key::F(2));
  ASSERT_TRUE(backend.ScriptDone());
  EXPECT_EQ(Press(platform::key::AltU), platform::Reaction::Redraw);
  EXPECT_EQ(desk.list().lines().Count(), 3);
  EXPECT_TRUE(desk.list().lines().Tagged(1));
  EXPECT_EQ(Press(platform::key::AltR), platform::Reaction::Redraw);
  EXPECT_EQ(desk.list().lines().Text(1).substr(0, 2), "B ");
  EXPECT_EQ(backend.beeps, 0);

  chmod("FILECFG.PRO", 0644);
  Press(platform::key::F(2));
  ASSERT_EQ(TempDir::Read("FILECFG.PRO"), Bytes({Area("B"), Area("C")}));
  const std::vector<int32_t> numbers = Numbers();
  for (platform::Key k : {platform::key::AltU, platform::key::AltBackspace, platform::key::AltR}) {
    EXPECT_EQ(Press(k), platform::Reaction::PassOn);
    EXPECT_EQ(Numbers(), numbers);
  }
  EXPECT_EQ(backend.beeps, 3);
  EXPECT_EQ(desk.list().history().done() + desk.list().history().undone(), 0u);
}

// Another ZANTOR writing the file in place holds its lock until the write
// is done, and a file written in place within one tick of the clock keeps
// its stamp (here the writer sets the time back, as such a clock would).
// F2 reads the file it builds on under that lock: it waits, and saves the
// other program's whole write in its own order, not one half written.
TEST_F(FileDesktop, ASaveReadsTheFileOnceAWriteInPlaceIsDone) {
  TempDir::Write("FILECFG.PRO", Bytes({Area("A"), Area("B")}));
  desk.list().Load();
  std::swap(desk.list().lines().lines()[0], desk.list().lines().lines()[1]);
  const std::string a2 = RecordAt(Bytes({Area("A2")}), 0), b2 = RecordAt(Bytes({Area("B2")}), 0);
  struct stat st;
  ASSERT_EQ(stat("FILECFG.PRO", &st), 0);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  const int fd = ::open("FILECFG.PRO", O_WRONLY);
  ASSERT_GE(fd, 0);
  auto lock = std::make_unique<storage::AreaFileLock>();
  ASSERT_FALSE(lock->Take("FILECFG.PRO", 0));
  ASSERT_EQ(::pwrite(fd, a2.data(), a2.size(), 0), static_cast<ssize_t>(a2.size()));
  ASSERT_EQ(::futimens(fd, times), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool whole = ::pwrite(fd, b2.data(), b2.size(), FileAreaRecordSize) == static_cast<ssize_t>(b2.size());
    ::futimens(fd, times);
    ::close(fd);
    lock.reset();
    EXPECT_TRUE(whole);
  });
  Press(platform::key::F(2));
  writer.join();
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), b2 + a2);
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), a2 + b2);
}

TEST_F(FileDesktop, AFailedSaveLeavesTheWorkingRecordAsItWas) {
  // A placeholder first: it repeats the working record, all zero so far.
  TempDir::Write("FILECFG.PRO", Bytes({Area("A"), Area("B")}));
  desk.list().Load();
  Tag({1});
  Press(platform::key::Ins);
  // The new file cannot be written under a file-size limit.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 512;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  backend.PushKey(platform::key::Enter);
  Press(platform::key::F(2));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), Bytes({Area("A"), Area("B")}));
  ASSERT_EQ(desk.list().lines().Count(), 3);

  Press(platform::key::F(2));
  EXPECT_EQ(RecordAt(TempDir::Read("FILECFG.PRO"), 0), std::string(FileAreaRecordSize, '\0'));
}

// A save under a file-size limit that lets neither the new file nor the
// backup be written: the progress screen never says a backup was made, and
// the box says that none was (there is none from before either).
TEST_F(FileDesktop, ASaveThatMadeNoBackupDoesNotSayItDid) {
  const std::string original = Bytes({Area("A"), Area("B")});
  TempDir::Write("FILECFG.PRO", original);
  desk.list().Load();
  std::swap(desk.list().lines().lines()[0], desk.list().lines().lines()[1]);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string shownText;
  backend.PushCheck([&](const platform::Screen& s) {
    shownText = TextOf(s);
    EXPECT_EQ(s.RowText(6, 1, 65), std::string(65, ' '));
  });
  backend.PushKey(platform::key::Enter);
  Press(platform::key::F(2));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_NE(shownText.find("FILECFG.PRO: File too large"), std::string::npos) << shownText;
  EXPECT_NE(shownText.find("Nothing was changed: FILECFG.PRO is as it was; no backup was made."), std::string::npos)
      << shownText;
  EXPECT_EQ(shownText.find("In case of failure"), std::string::npos) << shownText;
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), original);
  EXPECT_FALSE(std::filesystem::exists("FILECFG.QZB"));

  // Without the limit the save makes its backup and says so.
  backend.PushCheck([&](const platform::Screen& s) {
    EXPECT_EQ(s.RowText(6, 1, 65), "In case of failure a backup with a extension of QZB has been made");
  });
  backend.PushKey(platform::key::Esc);
  Press(platform::key::F(2));
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), original);
}

// Another program holds the file's lock: after half a second a box says
// what the desktop waits for, and Esc stops the wait; nothing is written,
// and the list stays as it is.
TEST_F(FileDesktop, AWaitForAnotherProgramIsShownAndEscStopsIt) {
  const std::string original = Bytes({Area("A"), Area("B")});
  TempDir::Write("FILECFG.PRO", original);
  desk.list().Load();
  std::swap(desk.list().lines().lines()[0], desk.list().lines().lines()[1]);
  storage::AreaFileLock other;
  ASSERT_FALSE(other.Take("FILECFG.PRO", 0));
  const auto start = std::chrono::steady_clock::now();
  std::string waiting, stopped;
  backend.PushCheck([&](const platform::Screen& s) {
    waiting = TextOf(s);
    // Not before half a second (the wait counts whole milliseconds).
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(storage::LockWaitToldMs - 2));
  });
  backend.PushKey(platform::key::Esc);
  backend.PushCheck([&](const platform::Screen& s) { stopped = TextOf(s); });
  backend.PushKey(platform::key::Enter);
  EXPECT_EQ(Press(platform::key::F(2)), platform::Reaction::Redraw);
  EXPECT_TRUE(backend.ScriptDone());
  EXPECT_NE(waiting.find("Waiting for another program to finish with FILECFG.PRO ..."), std::string::npos) << waiting;
  EXPECT_NE(waiting.find("(Esc stops waiting)"), std::string::npos) << waiting;
  EXPECT_NE(stopped.find("You stopped waiting for another program to finish with FILECFG.PRO."), std::string::npos)
      << stopped;
  EXPECT_NE(stopped.find("Nothing was written. The list is kept."), std::string::npos) << stopped;
  EXPECT_EQ(stopped.find("Waiting for another"), std::string::npos) << stopped;
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), original);
  EXPECT_FALSE(std::filesystem::exists("FILECFG.QZB"));
  EXPECT_EQ(desk.list().lines().Text(1).substr(0, 2), "B ");
}

// A link that another user planted, leading to a file of a third: the
// desktop does not open, and the box names the link and both owners.
TEST_F(FileDesktop, ALinkOfAnotherUserOpensNoDesktop) {
  if (geteuid() != 0) GTEST_SKIP() << "links of other users need root to make";
  TempDir::Write("victim", Bytes({Area("THEIRS")}));
  ASSERT_EQ(chown("victim", 12345, 12345), 0);
  std::filesystem::create_symlink("victim", "FILECFG.PRO");
  ASSERT_EQ(lchown("FILECFG.PRO", 65534, 65534), 0);
  std::string shownText;
  backend.PushCheck([&](const platform::Screen& s) { shownText = TextOf(s); });
  backend.PushKey(platform::key::Enter);
  backend.PushKey(platform::key::F(2));  // would save, if the desktop had opened
  desk.Run();
  EXPECT_EQ(backend.StepsLeft(), 1u);
  EXPECT_NE(shownText.find("FILECFG.PRO is a link owned by nobody to a file owned by user 12345; it is"),
            std::string::npos)
      << shownText;
  EXPECT_NE(shownText.find("not followed."), std::string::npos) << shownText;
  EXPECT_NE(shownText.find("Nothing was read or written."), std::string::npos) << shownText;
  EXPECT_EQ(TempDir::Read("victim"), Bytes({Area("THEIRS")}));
}

TEST_F(FileDesktop, RecordNumbersBeyondSixteenBits) {
  constexpr int N = 40000;
  {
    int fd = ::open("FILECFG.PRO", O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(ftruncate(fd, off_t(N) * FileAreaRecordSize), 0);
    FileAreaRecord last = Area("LAST");
    ASSERT_EQ(pwrite(fd, last.data(), FileAreaRecordSize, off_t(N - 1) * FileAreaRecordSize),
              static_cast<ssize_t>(FileAreaRecordSize));
    ::close(fd);
  }
  desk.list().Load();
  ASSERT_EQ(desk.list().lines().Count(), N);
  EXPECT_EQ(desk.list().lines().Text(N).substr(0, 4), "LAST");
  EXPECT_EQ(desk.list().lines().Text(N).substr(61), " 40000");
  desk.browser().HighlightItem(1);
  Tag({N});
  Press(platform::key::F(10));
  Press(platform::key::F(2));
  std::string saved = TempDir::Read("FILECFG.PRO");
  EXPECT_EQ(RecordAt(saved, 0), std::string(reinterpret_cast<const char*>(Area("LAST").data()), FileAreaRecordSize));
  EXPECT_EQ(RecordAt(saved, N - 1), std::string(FileAreaRecordSize, '\0'));
}

TEST_F(FileDesktop, TwoFilesOfTheNameOpenNoDesktopAndOtherKindsAreMissing) {
  std::string shownText;
  auto capture = [&](const platform::Screen& s) {
    shownText.clear();
    for (int y = 1; y <= 25; ++y) shownText += s.RowText(y) + "\n";
  };
  TempDir::Write("FILECFG.PRO", Bytes({Area("A")}));
  TempDir::Write("filecfg.pro", Bytes({Area("B")}));
  backend.PushCheck(capture);
  backend.PushKey(platform::key::Enter);
  backend.PushKey(platform::key::F(2));  // would save, if the desktop had opened
  desk.Run();
  EXPECT_EQ(backend.StepsLeft(), 1u);
  EXPECT_NE(shownText.find("FILECFG.PRO and filecfg.pro are both in this directory;"), std::string::npos)
      << shownText;
  EXPECT_NE(shownText.find("one of them must be removed before the desktop can open."), std::string::npos);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), Bytes({Area("A")}));
  EXPECT_EQ(TempDir::Read("filecfg.pro"), Bytes({Area("B")}));

  // A FIFO of the name is said to be one and treated as missing; opening
  // the desktop does not wait for a writer.
  std::filesystem::remove("FILECFG.PRO");
  std::filesystem::remove("filecfg.pro");
  ASSERT_EQ(mkfifo("FILECFG.PRO", 0644), 0);
  backend.PushCheck(capture);
  backend.PushKey(platform::key::Enter);
  backend.PushCheck([&](const platform::Screen& s) { EXPECT_EQ(s.RowText(3, 4, 17), "File not found"); });
  backend.PushKey(platform::key::Esc);
  desk.Run();
  EXPECT_NE(shownText.find("FILECFG.PRO in this directory is a FIFO, not a regular file;"), std::string::npos)
      << shownText;
  EXPECT_TRUE(backend.ScriptDone());
}

TEST_F(FileDesktop, AFileTooLargeForTheRecordColumnIsRefused) {
  int fd = ::open("FILECFG.PRO", O_CREAT | O_WRONLY, 0644);
  ASSERT_EQ(ftruncate(fd, off_t(1000000) * FileAreaRecordSize), 0);  // sparse
  ::close(fd);
  EXPECT_EQ(desk.list().Load(), AreaList::LoadResult::TooLarge);
  backend.PushKey(platform::key::Enter);
  backend.PushKey(platform::key::F(2));  // would save, if the desktop had opened
  desk.Run();
  EXPECT_EQ(backend.StepsLeft(), 1u);  // the box took Enter, no desktop ran
  EXPECT_FALSE(std::filesystem::exists("FILECFG.QZB"));
}

// The record column numbers at most 999,999 areas: Ins makes no longer list,
// after a box, and the list stays as it was.
TEST_F(FileDesktop, InsMakesNoListLongerThanTheRecordColumnNumbers) {
  int fd = ::open("FILECFG.PRO", O_CREAT | O_WRONLY, 0644);
  ASSERT_EQ(ftruncate(fd, off_t(desktop::MaxRecordNumber) * FileAreaRecordSize), 0);  // sparse
  ::close(fd);
  ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
  desk.browser().AssignList(desk.list().lines());
  Tag({1});
  std::string shown;
  backend.PushCheck([&](const platform::Screen& s) { shown = TextOf(s); });
  backend.PushKey(platform::key::Enter);
  EXPECT_EQ(Press(platform::key::Ins), platform::Reaction::Redraw);
  EXPECT_TRUE(backend.ScriptDone());
  EXPECT_NE(shown.find("FILECFG.PRO can hold at most 999999 areas."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Ins would make 1000000 lines. No line was inserted."), std::string::npos) << shown;
  EXPECT_EQ(desk.list().lines().Count(), desktop::MaxRecordNumber);
  EXPECT_TRUE(desk.list().lines().Tagged(1));
  EXPECT_EQ(desk.list().history().done(), 0u);
}

}  // namespace
}  // namespace zantor::fileareas
