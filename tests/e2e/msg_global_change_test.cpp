// The message-area global change (F7) end to end, in both layouts: the real
// program in tmux on a real message-area file and AKA.PRO, from the field
// menu through the pick lists and pop-ups to the bytes on the disk.
#include <gtest/gtest.h>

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

  // Areas One and Three tagged.
  void Open() {
    want = Bytes({Area(L, "One"), Area(L, "Two"), Area(L, "Three")});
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

  // The AKA picker: three addresses and empty lines; the fifth line stores 4.
  Menu("I");
  ASSERT_TRUE(s.WaitForTextAt(35, 10, "39:960/3.7"));
  EXPECT_EQ(s.Last().Text(35, 11, 20), std::string(20, ' '));
  EXPECT_EQ(s.Last().Text(40, 7, 10), " Pick AKA ");
  s.SendKeys({"Down", "Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(WaitForBox("with new AKA number"));
  ConfirmAndCheck([&](uint8_t* r) { records::SetU16(r, L.akaIndex, 4); });

  // Group 4, with the list's own confirmation text.
  Menu("n");
  ASSERT_TRUE(s.WaitForTextAt(26, 11, "  Enter Group 4  Number  "));
  s.SendText("99");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForBox(GetParam().groupFourConfirm));
  ConfirmAndCheck([&](uint8_t* r) { records::SetByteAt(r, L.groups, 3, 99); });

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

  // The sysop name takes 35 characters; the reply-area bytes after them stay.
  Menu("j");
  ASSERT_TRUE(s.WaitForTextAt(11, 11, "  Enter Sysop name  "));
  const std::string name = "Sysop With A Name Of 35 Characters.";
  s.SendText(name + "XY");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForBox("with new Sysop name"));
  ConfirmAndCheck([&](uint8_t* r) { records::SetText(r, L.sysopName, name); });
  EXPECT_NE(want[L.sysopName.offset + 36u], 0);  // the reply area of the fixture is not zero

  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(3, "Msg  Areas"));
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

}  // namespace
}  // namespace zantor::e2e
