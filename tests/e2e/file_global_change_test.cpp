// The file-area global change (F7) end to end: the real program in tmux on a
// real FILECFG.PRO, from the field menu through the pop-ups to the bytes on
// the disk, and a change killed while it writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "records/file_area.h"

namespace zantor::e2e {
namespace {

using records::FileAreaRecord;
using records::FileAreaRecordSize;
namespace fs = std::filesystem;

constexpr uint8_t Tick = 251;

std::string Record(const std::string& name, const std::string& location, const std::string& list) {
  FileAreaRecord r;
  for (size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<uint8_t>(0x41 + i % 23);  // after terminators
  r.setName(name);
  r.setFileLocation(location);
  r.setListFile(list);
  r.setLevel(5);
  r.setFlags(0);
  for (int g = 1; g <= 4; ++g) r.setGroup(g, static_cast<uint8_t>(g));
  r.setAllGroups(7);
  return std::string(reinterpret_cast<const char*>(r.data()), FileAreaRecordSize);
}

FileAreaRecord RecordOf(const std::string& file, int index) {
  FileAreaRecord r;
  std::memcpy(r.data(), file.data() + static_cast<size_t>(index) * FileAreaRecordSize, FileAreaRecordSize);
  return r;
}

// Every cell of b looks as in a (a space by its background only, as the
// terminal need not keep the foreground of a blank).
bool SameScreen(const ScreenImage& a, const ScreenImage& b) {
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x)
      if (!b.Looks(x, y, a.Char(x, y), a.Attr(x, y))) return false;
  return true;
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool Shows(const ScreenImage& s, std::string_view text) {
  for (int y = 1; y <= 25; ++y)
    if (s.RowContains(y, text)) return true;
  return false;
}

class FileGlobalChangeE2E : public testing::Test {
 protected:
  TmuxSession s;
  // Areas one and three are tagged; three's paths are in lower case.
  const std::string original = Record("One", "C:\\FILES\\", "C:\\OLD\\LIST.TXT") +
                               Record("Two", "C:\\FILES\\", "C:\\OLD\\LIST.TXT") +
                               Record("Three", "C:\\FILES\\", "c:\\old\\list.txt");
  ScreenImage desktop;

  void Open() {
    s.WriteFile("FILECFG.PRO", original);
    s.StartZantor();
    ASSERT_TRUE(s.WaitForText(3, "File Areas"));
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
    s.SendKeys({"Space", "Down", "Space"});
    ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) {
      return sc.Char(2, 3) == Tick && sc.Char(2, 4) != Tick && sc.Char(2, 5) == Tick;
    }, "areas one and three tagged"));
    desktop = s.Last();
  }
  // F7 and the field menu.
  void Menu(std::string_view key) {
    s.SendKeys({"F7"});
    ASSERT_TRUE(s.WaitForTextAt(28, 4, "Files Templet"));
    s.SendKeys({std::string(key)});
  }
  testing::AssertionResult WaitForDesktop() {
    return s.WaitUntil([&](const ScreenImage& sc) { return SameScreen(sc, desktop); },
                       "the desktop exactly as before F7");
  }
  std::string File() { return s.ReadFile("FILECFG.PRO"); }
};

TEST_F(FileGlobalChangeE2E, GroupThreeOfTwoTaggedAreas) {
  Open();
  Menu("h");
  ASSERT_TRUE(s.WaitForTextAt(26, 11, "  Enter Group 3  Number  "));
  const ScreenImage& popup = s.Last();
  EXPECT_TRUE(popup.Looks(25, 10, 0xC9, 0x01)) << popup.Dump();
  EXPECT_TRUE(popup.Looks(29, 12, '.', 0x1B)) << popup.Dump();
  s.SendText("12");
  ASSERT_TRUE(s.WaitForTextAt(29, 12, "12."));
  s.SendKeys({"Enter"});
  // A box is drawn line by line: it is whole once its last line is there.
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) {
        return Shows(sc, "Update FILECFG.PRO with new Group number") && Shows(sc, " No      Yes ");
      },
      "the Yes/No box"));
  s.SendKeys({"y"});
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return File() != original; }, "the file changed"));
  // The desktop as before F7, tags and all, but for the new G3 on the lines
  // of the two areas.
  ScreenImage changed = desktop;
  for (int y : {3, 5})
    for (int x = 55; x <= 57; ++x) changed.At(x, y).ch = static_cast<uint8_t>(" 12"[x - 55]);
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage& sc) { return SameScreen(sc, changed); },
                          "the desktop as before F7 with the new groups of the tagged areas"));
  EXPECT_EQ(s.Last().Text(52, 4, 6), "G3-  3");
  // Byte 255 of both records is 12; nothing else changed but area three's
  // listing file, stored in capitals as every change stores it.
  std::string want = original;
  want[255] = want[2 * FileAreaRecordSize + 255] = 12;
  want.replace(2 * FileAreaRecordSize + 80, 15, "C:\\OLD\\LIST.TXT");
  const std::string file = File();
  ASSERT_EQ(file.size(), want.size());
  for (size_t i = 0; i < file.size(); ++i) EXPECT_EQ(file[i], want[i]) << "byte " << i;
  // Opened again, the desktop shows the new groups.
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForTextAt(52, 3, "G3- 12"));
  EXPECT_EQ(s.Last().Text(52, 4, 6), "G3-  3");
  EXPECT_EQ(s.Last().Text(52, 5, 6), "G3- 12");
}

// A drive change given no letter would take the drive off every tagged
// path (the file location, 1, or the listing file, 2): a box says so, no
// confirmation is asked, and the file is not written.
TEST_F(FileGlobalChangeE2E, ADriveChangeWithoutALetterChangesNothing) {
  Open();
  const ino_t before = Inode(s.PathOf("FILECFG.PRO"));
  for (std::string_view key : {"1", "2"}) {
    Menu(key);
    ASSERT_TRUE(s.WaitForTextAt(26, 11, " Enter new drive for file path"));
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return Shows(sc, "No drive letter was typed; nothing was changed"); },
                            "the box of no letter"));
    EXPECT_FALSE(Shows(s.Last(), " No      Yes ")) << s.Last().Dump();
    s.SendKeys({"Enter"});
    ASSERT_TRUE(WaitForDesktop());
    EXPECT_EQ(File(), original) << key;
    EXPECT_EQ(Inode(s.PathOf("FILECFG.PRO")), before) << key;
  }
}

TEST_F(FileGlobalChangeE2E, LevelTakesAtMostFiveDigitsUpTo65535) {
  Open();
  Menu("b");
  ASSERT_TRUE(s.WaitForTextAt(26, 11, "  Enter Level "));
  s.SendText("65536");
  ASSERT_TRUE(s.WaitForTextAt(29, 12, "6553."));  // the sixth digit is refused
  s.SendKeys({"C-y"});
  s.SendText("65535");
  ASSERT_TRUE(s.WaitForTextAt(29, 12, "65535"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return Shows(sc, "Update FILECFG.PRO with new levels."); },
                          "the Yes/No box"));
  s.SendKeys({"y"});
  ASSERT_TRUE(WaitForDesktop());
  EXPECT_EQ(RecordOf(File(), 0).level(), 65535);
  EXPECT_EQ(RecordOf(File(), 1).level(), 5);
  EXPECT_EQ(RecordOf(File(), 2).level(), 65535);
}

TEST_F(FileGlobalChangeE2E, FlagsFromTheFlagEditor) {
  Open();
  Menu("a");
  ASSERT_TRUE(s.WaitForTextAt(11, 15, "Press A..Z , 1..6 to toggle "));
  EXPECT_TRUE(s.Last().Looks(6, 15, 0xC9, 0x0B)) << s.Last().Dump();
  EXPECT_TRUE(s.Last().Looks(11, 15, 'P', 0x0E));
  s.SendKeys({"a", "e", "6"});
  ASSERT_TRUE(s.WaitForTextAt(8, 16, "A---E" + std::string(26, '-') + "6"));
  s.SendKeys({"F10"});
  ASSERT_TRUE(WaitForDesktop());
  const uint32_t want = 0x80000000u | 0x08000000u | 1u;
  EXPECT_EQ(RecordOf(File(), 0).flags(), want);
  EXPECT_EQ(RecordOf(File(), 1).flags(), 0u);
  EXPECT_EQ(RecordOf(File(), 2).flags(), want);
}

TEST_F(FileGlobalChangeE2E, PathReplacementIgnoresCaseAndDriveLetter) {
  Open();
  const auto inode = [&] { return Inode(s.PathOf("FILECFG.PRO")); };
  // A search text in no tagged listing file: a box, and the file is not
  // written (not even to put area three's path in capitals).
  const ino_t before = inode();
  Menu("3");
  ASSERT_TRUE(s.WaitForTextAt(2, 11, " Enter path to search for"));
  s.SendText("D:\\FILES\\GAMES");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForTextAt(2, 11, " Enter new path "));
  s.SendText("D:\\NEW");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) { return Shows(sc, "Update FILECFG.PRO with new drive and path"); }, "the Yes/No box"));
  s.SendKeys({"y"});
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) {
        return Shows(sc, "No tagged area's path holds D:\\FILES\\GAMES.") && Shows(sc, "FILECFG.PRO was not changed.");
      },
      "the box of a search text found nowhere"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForDesktop());
  EXPECT_EQ(File(), original);
  EXPECT_EQ(inode(), before);

  // Found in any letter case: area three's c:\old\list.txt too.
  Menu("3");
  ASSERT_TRUE(s.WaitForTextAt(2, 11, " Enter path to search for"));
  s.SendText("C:\\OLD");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForTextAt(5, 12, "D:\\NEW"));  // the replacement typed last time
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) { return Shows(sc, "Update FILECFG.PRO with new drive and path"); }, "the Yes/No box"));
  s.SendKeys({"y"});
  ASSERT_TRUE(WaitForDesktop());
  EXPECT_EQ(RecordOf(File(), 0).listFile(), "D:\\NEW\\LIST.TXT");
  EXPECT_EQ(RecordOf(File(), 1).listFile(), "C:\\OLD\\LIST.TXT");
  EXPECT_EQ(RecordOf(File(), 2).listFile(), "D:\\NEW\\LIST.TXT");

  Menu("1");
  ASSERT_TRUE(s.WaitForTextAt(26, 11, " Enter new drive for file path"));
  s.SendKeys({"d", "Enter"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return Shows(sc, "Update FILECFG.PRO with new file path"); },
                          "the Yes/No box"));
  s.SendKeys({"y"});
  ASSERT_TRUE(WaitForDesktop());
  EXPECT_EQ(RecordOf(File(), 0).fileLocation(), "D:\\FILES\\");
  EXPECT_EQ(RecordOf(File(), 1).fileLocation(), "C:\\FILES\\");
  EXPECT_EQ(RecordOf(File(), 2).fileLocation(), "D:\\FILES\\");
}

// The confirmation belongs to its dialogue: after a confirmed change, F7
// answered with a key that selects nothing leaves the file as it is, the
// same file and the same bytes.
TEST_F(FileGlobalChangeE2E, AStrayKeyAfterAConfirmedChangeWritesNothing) {
  Open();
  Menu("b");  // the level, which the lines do not show
  ASSERT_TRUE(s.WaitForTextAt(26, 11, "  Enter Level "));
  s.SendKeys({"7", "7", "Enter"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return Shows(sc, " No      Yes "); }, "the Yes/No box"));
  s.SendKeys({"y"});
  ASSERT_TRUE(WaitForDesktop());
  const std::string changed = File();
  ASSERT_EQ(RecordOf(changed, 0).level(), 77);
  const ino_t inode = Inode(s.PathOf("FILECFG.PRO"));
  Menu("z");
  ASSERT_TRUE(WaitForDesktop());
  ASSERT_TRUE(s.WaitForInputRead());
  EXPECT_EQ(File(), changed);
  EXPECT_EQ(Inode(s.PathOf("FILECFG.PRO")), inode);
}

// F7 with no tagged line: a box says so and no field menu follows.
TEST(FileGlobalChangeNothingTagged, ABoxAndNoDialogue) {
  TmuxSession s;
  const std::string file = Record("One", "C:\\FILES\\", "c:\\old\\list.txt");
  s.WriteFile("FILECFG.PRO", file);
  s.StartZantor();
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  const ScreenImage desktop = s.Last();
  s.SendKeys({"F7"});
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) { return Shows(sc, "No area is tagged: tag areas with Space or Alt-T first"); },
      "the box"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage& sc) { return SameScreen(sc, desktop); }, "the desktop as before"));
  ASSERT_TRUE(s.WaitForInputRead());
  EXPECT_FALSE(Shows(s.Capture(), "Files Templet")) << s.Last().Dump();
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), file);
  int files = 0;
  for (auto& e : fs::directory_iterator(s.Dir())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(FileGlobalChangeE2E, AllGroupsStoresOneForYesAndZeroForNo) {
  Open();
  for (auto [answer, stored] : {std::pair{"y", 1}, std::pair{"n", 0}}) {
    Menu("j");
    ASSERT_TRUE(s.WaitForTextAt(26, 13, "     Select Y or N  "));
    EXPECT_EQ(s.Last().Text(26, 11, 25), "  In All Groups YES or NO");
    s.SendKeys({answer});
    ASSERT_TRUE(s.WaitUntil(
        [](const ScreenImage& sc) { return Shows(sc, "Update FILECFG.PRO with new all groups flag"); },
        "the Yes/No box"));
    s.SendKeys({"y"});
    ASSERT_TRUE(WaitForDesktop());
    EXPECT_EQ(RecordOf(File(), 0).allGroups(), stored) << answer;
    EXPECT_EQ(RecordOf(File(), 1).allGroups(), 7) << answer;
    EXPECT_EQ(RecordOf(File(), 2).allGroups(), stored) << answer;
  }
}

TEST_F(FileGlobalChangeE2E, DeclinedChangesWriteNothing) {
  Open();
  const auto stampBefore = fs::last_write_time(s.PathOf("FILECFG.PRO"));
  // No in the Yes/No box.
  Menu("h");
  ASSERT_TRUE(s.WaitForTextAt(26, 11, "  Enter Group 3  Number  "));
  s.SendKeys({"1", "2", "Enter"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return Shows(sc, " No      Yes "); }, "the Yes/No box"));
  s.SendKeys({"n"});
  ASSERT_TRUE(WaitForDesktop());
  // Esc in the flag editor.
  Menu("a");
  ASSERT_TRUE(s.WaitForTextAt(11, 15, "Press A..Z , 1..6 to toggle "));
  s.SendKeys({"a", "b", "Escape"});
  ASSERT_TRUE(WaitForDesktop());
  // Esc at the field menu selects nothing.
  Menu("Escape");
  ASSERT_TRUE(WaitForDesktop());
  EXPECT_EQ(File(), original);
  EXPECT_EQ(fs::last_write_time(s.PathOf("FILECFG.PRO")), stampBefore);
  int files = 0;
  for (auto& e : fs::directory_iterator(s.Dir())) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(FileGlobalChangeE2E, AReadOnlyFileGetsTheErrorBoxAndStaysAsItWas) {
  Open();
  fs::permissions(s.PathOf("FILECFG.PRO"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Menu("h");
  ASSERT_TRUE(s.WaitForTextAt(26, 11, "  Enter Group 3  Number  "));
  s.SendKeys({"1", "2", "Enter"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return Shows(sc, " No      Yes "); }, "the Yes/No box"));
  s.SendKeys({"y"});
  ASSERT_TRUE(s.WaitUntil(
      [](const ScreenImage& sc) {
        return Shows(sc, "FILECFG.PRO could not be written.") && Shows(sc, "Permission denied");
      },
      "the box naming the file and the reason"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForDesktop());
  EXPECT_EQ(File(), original);
  EXPECT_EQ(s.ExitCode(), std::nullopt);  // the program goes on
}

// A change of every one of 100,000 areas killed at several points: the file
// is as it was before F7, or holds the change in every record.
TEST(FileGlobalChangeKill, TheFileIsWholeBeforeOrWholeAfter) {
  enum class Point { ReadingIn, TempAppears, TempFull, TempRenamed, Done };
  int before = 0, after = 0;
  for (Point point : {Point::ReadingIn, Point::TempAppears, Point::TempFull, Point::TempRenamed, Point::Done}) {
    TmuxSession s;
    s.WriteDemo({"--file-areas", "100000"});
    const std::string original = s.ReadFile("FILECFG.PRO");
    ASSERT_EQ(original.size(), 100000 * FileAreaRecordSize);
    s.StartZantor();
    ASSERT_TRUE(s.WaitForText(3, "File Areas"));
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP", Ms(20000)));
    s.SendKeys({"M-t"});
    ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Char(2, 22) == Tick; }, "every line tagged"));
    s.SendKeys({"F7"});
    ASSERT_TRUE(s.WaitForTextAt(28, 4, "Files Templet"));
    s.SendKeys({"h", "1", "2", "Enter"});
    ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return Shows(sc, " No      Yes "); }, "the Yes/No box"));
    s.SendKeys({"y"});

    // Another file beside FILECFG.PRO is the new contents being written.
    auto temp = [&]() -> std::optional<fs::path> {
      std::error_code ec;
      for (auto& e : fs::directory_iterator(s.Dir(), ec))
        if (e.path().filename() != "FILECFG.PRO") return e.path();
      return std::nullopt;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto waitFor = [&](const std::function<bool()>& ready) {
      while (!ready() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    };
    switch (point) {
      case Point::ReadingIn:
        ASSERT_TRUE(s.WaitForText(1, "Reading in "));
        break;
      case Point::TempAppears:
        waitFor([&] { return temp().has_value(); });
        break;
      case Point::TempFull:
        waitFor([&] {
          std::error_code ec;
          auto t = temp();
          return t && fs::file_size(*t, ec) == original.size();
        });
        break;
      case Point::TempRenamed:
        waitFor([&] { return temp().has_value(); });
        waitFor([&] { return !temp().has_value(); });
        break;
      case Point::Done:
        ASSERT_TRUE(s.WaitUntil(
            [](const ScreenImage& sc) { return sc.RowContains(1, "F1 - UNTAG") && !Shows(sc, " No      Yes "); },
            "the desktop back", Ms(20000)));
        break;
    }
    ASSERT_TRUE(s.Signal(SIGKILL)) << static_cast<int>(point);
    ASSERT_EQ(s.WaitForExit(), 128 + SIGKILL);

    const std::string file = s.ReadFile("FILECFG.PRO");
    ASSERT_EQ(file.size(), original.size()) << static_cast<int>(point);
    if (file == original) {
      ++before;
      EXPECT_NE(point, Point::Done) << "the change had ended";
      continue;
    }
    ++after;
    // Every record changed: group 3 is 12, and nothing else but the two paths
    // (normalised) differs.
    for (size_t r = 0; r < 100000; ++r) {
      const size_t at = r * FileAreaRecordSize;
      ASSERT_EQ(static_cast<uint8_t>(file[at + 255]), 12) << "record " << r + 1;
      ASSERT_EQ(file.compare(at, 80, original, at, 80), 0) << "record " << r + 1;
      ASSERT_EQ(file.compare(at + 240, 15, original, at + 240, 15), 0) << "record " << r + 1;
      ASSERT_EQ(file.compare(at + 256, 10, original, at + 256, 10), 0) << "record " << r + 1;
    }
  }
  EXPECT_GE(before, 1);
  EXPECT_GE(after, 1);
}

}  // namespace
}  // namespace zantor::e2e
