// The message-area global change (F7) end to end, in both layouts: the real
// program in tmux on a real message-area file and AKA.PRO, from the field
// menu through the pick lists and pop-ups to the bytes on the disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "records/aka.h"
#include "records/msg_area.h"
#include "unit/support/msg_records.h"

namespace zantor::e2e {
namespace {

using zantor::testing::Aka;
using zantor::testing::Area;
using zantor::testing::Bytes;
namespace fs = std::filesystem;

constexpr uint8_t Tick = 251;

bool Shows(const ScreenImage& s, std::string_view text) {
  for (int y = 1; y <= 25; ++y)
    if (s.RowContains(y, text)) return true;
  return false;
}

struct List {
  const records::MsgAreaLayout& layout;
  std::string fileName;
  std::string groupFourConfirm;
};
void PrintTo(const List& l, std::ostream* os) { *os << l.fileName; }

class MsgGlobalChangeE2E : public ::testing::TestWithParam<List> {
 protected:
  TmuxSession s;
  const records::MsgAreaLayout& L = GetParam().layout;
  std::string want;  // the file as it must be after each step

  // Areas One and Three tagged; the three areas unless others are given.
  void Open(std::vector<std::string> areas = {}) {
    if (areas.empty()) areas = {Area(L, "One"), Area(L, "Two"), Area(L, "Three")};
    want = Bytes(areas);
    s.WriteFile(GetParam().fileName, want);
    s.WriteFile("AKA.PRO", Aka(2, 250, 1, 0) + Aka(2, 250, 2, 0) + Aka(39, 960, 3, 7));
    s.StartZantor();
    ASSERT_TRUE(s.WaitForText(3, "File Areas"));
    s.SendKeys({"Right", "Enter"});
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
    s.SendKeys({"Space", "Down", "Space"});
    ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) {
      return sc.Char(2, 3) == Tick && sc.Char(2, 4) != Tick && sc.Char(2, 5) == Tick;
    }, "areas One and Three tagged"));
  }
  void Menu(std::string_view key) {
    s.SendKeys({"F7"});
    ASSERT_TRUE(s.WaitForTextAt(20, 22, "Select item to change A - U  or 1 - 2"));
    s.SendKeys({std::string(key)});
  }
  ::testing::AssertionResult WaitForBox(std::string_view text) {
    return s.WaitUntil([&](const ScreenImage& sc) { return Shows(sc, text); }, std::string(text));
  }
  // Yes, then the desktop again and the file as the tagged records changed.
  void ConfirmAndCheck(const std::function<void(uint8_t* record)>& change) {
    for (size_t i : {size_t(0), size_t(2)}) change(reinterpret_cast<uint8_t*>(want.data()) + i * L.size);
    s.SendKeys({"y"});
    ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return s.ReadFile(GetParam().fileName) == want; },
                            "the two tagged records changed and nothing else"));
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  }
};

INSTANTIATE_TEST_SUITE_P(
    Lists, MsgGlobalChangeE2E,
    ::testing::Values(List{records::MessagesLayout, "MESSAGES.PB", "   Update MESSAGES.PB with new Group number   "},
                      List{records::MsgAreasLayout, "MSGAREAS.PB", "   Update MGSAREAS.PB with new Group number   "}),
    [](const auto& info) { return std::string(info.param.layout.table.name); });

TEST_P(MsgGlobalChangeE2E, PicksGroupsAllGroupsAndTheSysopName) {
  Open();
  // A choice list over the menu: the second entry stores 1.
  Menu("a");
  ASSERT_TRUE(s.WaitForTextAt(21, 14, "Netmail"));
  EXPECT_TRUE(s.Last().Looks(21, 13, 'L', 0x6E)) << s.Last().Dump();
  EXPECT_TRUE(s.Last().Looks(21, 14, 'N', 0x20));
  EXPECT_TRUE(s.Last().Looks(20, 12, 0xC9, 0x20));
  s.SendKeys({"Down", "Enter"});
  ASSERT_TRUE(WaitForBox(L.size == 500 ? "   Update MESSAGES.PB  " : "   Update MSGAREAS.PB    "));
  ConfirmAndCheck([&](uint8_t* r) { records::SetU8(r, L.msgKind, 1); });

  // The AKA picker: three addresses and empty lines. An empty line cannot be
  // picked (a beep, and the list stays); the third line stores 2.
  Menu("I");
  ASSERT_TRUE(s.WaitForTextAt(35, 10, "39:960/3.7"));
  EXPECT_EQ(s.Last().Text(35, 11, 20), std::string(20, ' '));
  EXPECT_EQ(s.Last().Text(40, 7, 10), " Pick AKA ");
  ASSERT_EQ(s.PaneFormat("#{window_bell_flag}"), "0");
  s.SendKeys({"End", "Enter"});
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return s.PaneFormat("#{window_bell_flag}") == "1"; }, "a beep"));
  ASSERT_TRUE(s.WaitForInputRead());
  EXPECT_TRUE(Shows(s.Capture(), " Pick AKA ")) << s.Last().Dump();
  EXPECT_FALSE(Shows(s.Last(), " No      Yes ")) << s.Last().Dump();
  EXPECT_EQ(s.ReadFile(GetParam().fileName), want);
  s.SendKeys({"Home", "Down", "Down", "Enter"});
  ASSERT_TRUE(WaitForBox("with new AKA number"));
  ConfirmAndCheck([&](uint8_t* r) { records::SetU16(r, L.akaIndex, 2); });

  // Group 4, with the list's own confirmation text.
  Menu("n");
  ASSERT_TRUE(s.WaitForTextAt(26, 11, "  Enter Group 4  Number  "));
  s.SendText("99");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForBox(GetParam().groupFourConfirm));
  ConfirmAndCheck([&](uint8_t* r) { records::SetByteAt(r, L.groups, 3, 99); });
  // The tagged areas' lines show the new group at once, still tagged.
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Text(59, 3, 6) == "G4- 99" && sc.Text(59, 5, 6) == "G4- 99"; },
                          "the new group 4 on the lines of One and Three"));
  EXPECT_EQ(s.Last().Text(59, 4, 6), "G4-  4") << s.Last().Dump();
  EXPECT_TRUE(s.Last().Char(2, 3) == Tick && s.Last().Char(2, 4) != Tick && s.Last().Char(2, 5) == Tick)
      << s.Last().Dump();

  // All groups: Y stores 1, N stores 0.
  Menu("o");
  ASSERT_TRUE(s.WaitForTextAt(26, 13, "     Select Y or N  "));
  s.SendKeys({"y"});
  ASSERT_TRUE(WaitForBox("with new all groups flag"));
  ConfirmAndCheck([&](uint8_t* r) { records::SetU8(r, L.allGroups, 1); });
  Menu("O");
  ASSERT_TRUE(s.WaitForTextAt(26, 13, "     Select Y or N  "));
  s.SendKeys({"n"});
  ASSERT_TRUE(WaitForBox("with new all groups flag"));
  ConfirmAndCheck([&](uint8_t* r) { records::SetU8(r, L.allGroups, 0); });

  // The sysop name takes 35 characters in either layout, where the host's
  // reply area follows its field. The bytes after the field stay.
  Menu("j");
  ASSERT_TRUE(s.WaitForTextAt(11, 11, "  Enter Sysop name  "));
  const std::string typed = "Sysop With A Name Of 35 Characters.XY";
  s.SendText(typed);
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForBox("with new Sysop name"));
  const std::string name = typed.substr(0, 35);
  ConfirmAndCheck([&](uint8_t* r) { records::SetText(r, L.sysopName, name); });
  EXPECT_NE(want[L.sysopName.offset + L.sysopName.size], 0);  // the fixture's byte after the field

  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(3, "Msg  Areas"));
}

// A drive change given no letter would take the drive off every tagged
// path: a box says so, no confirmation is asked, the file is not written.
TEST_P(MsgGlobalChangeE2E, ADriveChangeWithoutALetterChangesNothing) {
  Open();
  struct stat before {};
  ASSERT_EQ(stat(s.PathOf(GetParam().fileName).c_str(), &before), 0);
  Menu("1");
  ASSERT_TRUE(s.WaitForTextAt(26, 11, " Enter new drive for area path"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForBox("No drive letter was typed; nothing was changed"));
  EXPECT_FALSE(Shows(s.Last(), " No      Yes ")) << s.Last().Dump();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  ASSERT_TRUE(s.WaitForInputRead());
  struct stat after {};
  ASSERT_EQ(stat(s.PathOf(GetParam().fileName).c_str(), &after), 0);
  EXPECT_EQ(s.ReadFile(GetParam().fileName), want);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// A typed letter that code page 437 has is stored as its byte; a character
// it lacks (the en dash) rings the bell and is not stored. The bell is seen
// as tmux's mark on the window, which stays once set.
TEST_P(MsgGlobalChangeE2E, TypedLettersAreStoredInCodePage437AndOthersRingTheBell) {
  Open();
  auto bell = [&] { return s.PaneFormat("#{window_bell_flag}") == "1"; };
  Menu("H");
  ASSERT_TRUE(s.WaitForTextAt(2, 11, " Enter new Origin line "));
  ASSERT_FALSE(bell());
  s.SendText("Caf\u00e9 ");
  ASSERT_TRUE(s.WaitForTextAt(5, 12, "Caf\x82 ."));
  ASSERT_TRUE(s.WaitForInputRead());
  EXPECT_FALSE(bell()) << "the e acute rang the bell";
  s.SendText("\u2013");
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return bell(); }, "the bell for the en dash"));
  s.SendText(" 24h");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForBox("with new origin line"));
  ConfirmAndCheck([&](uint8_t* r) { records::SetText(r, L.originLine, "Caf\x82  24h"); });
}

// Path replacement ignores letter case; a search text in no tagged path
// gets a box and the file is not written (the same file, not a new one).
TEST_P(MsgGlobalChangeE2E, PathReplacementIgnoresCaseAndSaysWhenItFindsNothing) {
  std::vector<std::string> areas = {Area(L, "One"), Area(L, "Two"), Area(L, "Three")};
  records::SetText(reinterpret_cast<uint8_t*>(areas[2].data()), L.path, "d:\\files\\games\\new");
  Open(areas);

  struct stat before {};
  ASSERT_EQ(stat(s.PathOf(GetParam().fileName).c_str(), &before), 0);
  Menu("2");
  ASSERT_TRUE(s.WaitForTextAt(2, 11, " Enter path to Update "));
  s.SendText("X:\\NONE");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForTextAt(2, 11, " Enter path to replace old path "));
  s.SendText("E:\\PLAY");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForBox("with new drive and path"));
  s.SendKeys({"y"});
  ASSERT_TRUE(WaitForBox("No tagged area's path holds X:\\NONE."));
  ASSERT_TRUE(WaitForBox(GetParam().fileName + " was not changed."));  // its last line
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  struct stat after {};
  ASSERT_EQ(stat(s.PathOf(GetParam().fileName).c_str(), &after), 0);
  EXPECT_EQ(s.ReadFile(GetParam().fileName), want);
  EXPECT_EQ(after.st_ino, before.st_ino);

  Menu("2");
  ASSERT_TRUE(s.WaitForTextAt(2, 11, " Enter path to Update "));
  s.SendText("D:\\FILES\\GAMES");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForTextAt(5, 12, "E:\\PLAY"));  // the replacement typed last time
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForBox("with new drive and path"));
  // The path of Three becomes E:\PLAY\new; One's (C:\MSG\NET) is written as it was.
  ConfirmAndCheck([&](uint8_t* r) {
    if (records::GetText(r, L.name) == "Three") records::SetText(r, L.path, "E:\\PLAY\\new");
  });
}

// AKA.PRO that is a FIFO, a directory, or cut short: no wait, a box, and the
// unsaved order of the list is kept; the program still ends on SIGTERM.
TEST(AkaProE2E, AFifoADirectoryOrAFileCutShortGetABoxAndTheListStays) {
  const auto& L = records::MessagesLayout;
  TmuxSession s;
  const std::string file = Bytes({Area(L, "One"), Area(L, "Two"), Area(L, "Three")});
  s.WriteFile("MESSAGES.PB", file);
  s.StartZantor();
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Right", "Enter"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  s.SendKeys({"F4", "Space", "Space"});  // sorted and not saved; then One and Three tagged
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Text(4, 3, 3) == "ONE" && sc.Text(4, 4, 5) == "THREE" &&
                                                          sc.Text(4, 5, 3) == "TWO" && sc.Char(2, 4) == Tick; },
                          "the list sorted, two lines tagged"));
  const ScreenImage sorted = s.Last();
  auto menuI = [&] {
    s.SendKeys({"F7"});
    ASSERT_TRUE(s.WaitForTextAt(20, 22, "Select item to change A - U  or 1 - 2"));
    s.SendKeys({"i"});
  };
  auto backOnTheList = [&] {
    ASSERT_TRUE(s.WaitUntil([&](const ScreenImage& sc) { return sc.Row(3) == sorted.Row(3) &&
                                                            sc.Row(4) == sorted.Row(4) &&
                                                            sc.Row(5) == sorted.Row(5) &&
                                                            sc.RowContains(24, "F10 - SWAP"); },
                            "the sorted list as it was"));
  };
  const std::string missing = "AKA.PRO is not in this directory,";

  ASSERT_EQ(mkfifo(s.PathOf("AKA.PRO").c_str(), 0644), 0);
  menuI();
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage& sc) { return Shows(sc, missing); }, "the box of a FIFO"));
  s.SendKeys({"Enter"});
  backOnTheList();

  fs::remove(s.PathOf("AKA.PRO"));
  fs::create_directory(s.PathOf("aka.pro"));
  menuI();
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage& sc) { return Shows(sc, missing); }, "the box of a directory"));
  s.SendKeys({"Enter"});
  backOnTheList();

  fs::remove(s.PathOf("aka.pro"));
  s.WriteFile("AKA.PRO", Aka(2, 250, 1, 0) + Aka(2, 250, 2, 0) + "12345");
  menuI();
  ASSERT_TRUE(s.WaitUntil(
      [&](const ScreenImage& sc) {
        return Shows(sc, "AKA.PRO ends in 5 bytes after its last whole address;") &&
               Shows(sc, "the list shows the 2 whole addresses before them.");
      },
      "the box of a file cut short"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForTextAt(35, 9, "2:250/2.0"));
  EXPECT_EQ(s.Last().Text(35, 10, 20), std::string(20, ' '));
  s.SendKeys({"Escape"});  // on the first address: it is asked for
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return Shows(sc, "with new AKA number"); }, "the Yes/No box"));
  s.SendKeys({"n"});
  backOnTheList();

  EXPECT_EQ(s.ReadFile("MESSAGES.PB"), file);
  EXPECT_EQ(s.ExitCode(), std::nullopt);
  ASSERT_TRUE(s.Signal(SIGTERM));
  EXPECT_EQ(s.WaitForExit(), 128 + SIGTERM);
}

}  // namespace
}  // namespace zantor::e2e
