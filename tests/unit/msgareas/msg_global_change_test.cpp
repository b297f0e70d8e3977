// The message-area global change on the headless machine, on real MESSAGES.PB
// and MSGAREAS.PB files in a temporary directory: each row's question and
// confirmation in both layouts, the limits of the texts, the AKA picker's
// cases, and what reaches the file.
#include "msgareas/msg_global_change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "msgareas/msg_desktop.h"
#include "platform/headless.h"
#include "records/aka.h"
#include "support/dialogue_script.h"
#include "support/global_keys.h"
#include "support/key_reader.h"
#include "support/msg_records.h"
#include "support/screen_picture.h"
#include "support/temp_dir.h"
#include "kept/text.h"

namespace zantor::msgareas {
namespace {

using desktop::AreaDesktop;
using desktop::AreaList;
using platform::HeadlessBackend;
using platform::Key;
using platform::Machine;
using platform::Screen;
using testing::Area;
using testing::Bytes;
using testing::RecordAt;
using testing::Aka;
using testing::AllRows;
using testing::Keys;
using testing::TempDir;
namespace key = platform::key;

struct Layout {
  const MsgAreaFile& file;
  std::string onDisk;
};
void PrintTo(const Layout& l, std::ostream* os) { *os << l.onDisk; }

class MsgChange : public ::testing::TestWithParam<Layout> {
 protected:
  TempDir dir;
  HeadlessBackend backend;
  Machine machine{backend};
  ui::PopupState popupState;
  test::MachineKeys reader;
  ui::Popups popups{machine, popupState, reader};
  MsgAreaState state;
  const MsgAreaFile& file = GetParam().file;
  const records::MsgAreaLayout& L = *file.type.messages;
  MsgDesktopState& mine = &file == &MsgAreasFile ? state.msgAreas : state.messages;
  desktop::AreaFileProfile profile = MsgAreaProfile(file, popups, state);
  AreaDesktop desk{popups, profile, mine.working, std::string(34, 'N')};
  std::vector<std::string> areas;

  // Three areas, the first and the last tagged. The choice fields hold codes
  // beyond their lists, which stay unless they are changed.
  void Open() {
    areas = {Area(L, "One"), Area(L, "Two"), Area(L, "Three")};
    for (auto& a : areas) {
      auto* r = reinterpret_cast<uint8_t*>(a.data());
      records::SetU8(r, L.msgKind, 7);
      records::SetU8(r, L.nameOption, 9);
    }
    TempDir::Write(GetParam().onDisk, Bytes(areas));
    ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
    desk.list().lines().SetTag(1, true);
    desk.list().lines().SetTag(3, true);
  }
  void F7(const std::vector<Key>& keys) { zantor::testing::PressF7(backend, desk, keys); }
  std::string File() { return TempDir::Read(GetParam().onDisk); }
  std::string Record(int index) { return RecordAt(File(), static_cast<size_t>(index), L.size); }
  // The screen when the next key is asked for, as text.
  std::string* CaptureNextScreen() { return capture_.Next(); }

 private:
  testing::ScreenCapture capture_{backend};
};

INSTANTIATE_TEST_SUITE_P(Lists, MsgChange,
                         ::testing::Values(Layout{MessagesFile, "MESSAGES.PB"}, Layout{MsgAreasFile, "MSGAREAS.PB"}),
                         [](const auto& info) { return std::string(info.param.file.type.layout->name); });

TEST(MsgChangeKeys, EachSelectsItsSettingOfEitherLayout) {
  for (const areas::AreaFileType* l : {&areas::Messages(), &areas::MsgAreas()}) {
    SCOPED_TRACE(std::string(l->fileName));
    testing::ExpectKeysSelectTheirSettings(*l, "12ABCDEFGHIJKLMNOPQRSTU");
  }
}

TEST_P(MsgChange, EveryRowAsksInItsWindowAndConfirmsWithItsListsText) {
  const bool older = &file == &MsgAreasFile;
  struct Case {
    char key;
    ui::PromptWindow w;  // {0, 0, 0, 0}: a pick list, no pop-up
    std::string prompt;
    std::string answer;
    std::string confirm, confirmOlder;  // empty: the same
  };
  const std::string group = "   Update MESSAGES.PB with new Group number   ",
                    groupOlder = "   Update MSGAREAS.PB with new Group number   ";
  const std::string level = "   Update MESSAGES.PB with new Level ",
                    levelOlder = "   Update MSGAREAS.PB with new Level ";
  const Case cases[] = {
      {'1', {25, 10, 65, 14}, " Enter new drive for area path", "d\n", "   Update MESSAGES.PB with new drive ", ""},
      {'2', {1, 10, 76, 14}, " Enter path to Update ", "\n\n", "   Update Messages.PB with new drive and path  ", ""},
      {'a', {}, "", "\n", "   Update MESSAGES.PB  ", "   Update MSGAREAS.PB    "},
      {'B', {}, "", "\n", "   Update MESSAGES.PB  ", "   Update MSGAREAS.PB    "},
      {'c', {}, "", "\n", "   Update MESSAGES.PB  ", "   Update MSGAREAS.PB    "},
      {'D', {}, "", "\n", "   Update MESSAGES.PB  ", "   Update MSGAREAS.PB    "},
      {'e', {10, 10, 65, 14}, " Enter level needed to read messages in this area", "\n", level, levelOlder},
      {'F', {10, 10, 65, 14}, " Enter level needed to write messages in this area", "\n", level, levelOlder},
      {'g', {10, 10, 65, 14}, " Enter level needed for sysop access in this area", "\n", level, levelOlder},
      {'H', {1, 10, 76, 14}, " Enter new Origin line ", "\n", "   Update Messages.PB with new origin line  ", ""},
      {'i', {}, "", "\n", "   Update MESSAGES.PB with new AKA number   ",
       "   Update MSGAREAS.PB with new AKA number   "},
      {'j', {10, 10, 55, 14}, "  Enter Sysop name  ", "\n", "   Update MESSAGES.PB with new Sysop name  ",
       "   Update MSGAREAS.PB with new Sysop name   "},
      {'K', {25, 10, 55, 14}, "  Enter Group 1  Number  ", "\n", group, groupOlder},
      {'l', {25, 10, 60, 14}, "  Enter Group 2  Number  ", "\n", group, groupOlder},
      {'M', {25, 10, 60, 14}, "  Enter Group 3  Number  ", "\n", group, groupOlder},
      {'n', {25, 10, 60, 14}, "  Enter Group 4  Number  ", "\n", group,
       "   Update MGSAREAS.PB with new Group number   "},
      {'O', {25, 10, 55, 16}, "  In All Groups YES or NO", "y", "   Update MESSAGES.PB with new all groups flag  ",
       "   Update MSGAREAS.PB with new all groups flag  "},
      {'s', {25, 10, 65, 14}, "  Enter Max days to keep unread MAIL ", "\n",
       "   Update MESSAGES.PB with new MAX days for unread mail ", ""},
      {'T', {25, 10, 65, 14}, "  Enter MAX days to keep received mail", "\n",
       "   Update MESSAGES.PB with new MAX days to keep received mail  ", ""},
      {'u', {25, 10, 65, 14}, "  Enter MAX messages for this area", "\n",
       "   Update Messages.PB  with new MAX messages for this areas ", ""},
  };
  TempDir::Write("AKA.PRO", Aka(1, 2, 3, 4));
  for (const auto& c : cases) {
    Open();
    const std::string original = File();
    backend.PushKey(key::Char(static_cast<uint8_t>(c.key)));
    backend.PushCheck([&](const Screen& s) {
      if (c.w.x1 == 0) {  // the pick list, over the field menu
        EXPECT_EQ(s.At(1, 1).ch, 0xC9) << c.key;
        EXPECT_EQ(s.At(c.key == 'i' ? 35 : 21, c.key == 'i' ? 8 : 13).attr, 0x6E) << c.key;
        return;
      }
      EXPECT_EQ(s.At(c.w.x1, c.w.y1), (platform::Cell{0xC9, 1})) << c.key;
      EXPECT_EQ(s.At(c.w.x2, c.w.y2), (platform::Cell{0xBC, 1})) << c.key;
      // The prompt whole on its row, and nothing of it on the next: a
      // prompt wider than its window would go on there, under the field.
      const int inner = c.w.x2 - c.w.x1 - 1;
      EXPECT_EQ(s.RowText(c.w.y1 + 1, c.w.x1 + 1, c.w.x2 - 1), kept::PadRight(c.prompt, inner)) << c.key;
      EXPECT_EQ(s.At(c.w.x1 + 1, c.w.y1 + 1).attr, 0x1B) << c.key;
      if (c.answer == "y") {
        EXPECT_EQ(s.RowText(c.w.y1 + 3, c.w.x1 + 1, c.w.x1 + 20), "     Select Y or N  ") << c.key;
      } else {
        EXPECT_EQ(s.RowText(c.w.y1 + 2, c.w.x1 + 1, c.w.x1 + 3), "   ") << c.key;
        EXPECT_EQ(s.At(c.w.x1 + 4, c.w.y1 + 2).ch, '.') << c.key;  // the field at column 4, row 2
      }
    });
    for (auto k : Keys(c.answer)) backend.PushKey(k);
    std::string* shown = CaptureNextScreen();
    F7(Keys("n"));  // No: nothing is written
    const std::string& want = older && !c.confirmOlder.empty() ? c.confirmOlder : c.confirm;
    EXPECT_NE(shown->find(want), std::string::npos) << c.key << "\n" << *shown;
    EXPECT_EQ(File(), original) << c.key;
  }
}

TEST_P(MsgChange, TheMenuOverTheDesktopAndTheDesktopBackAfterwards) {
  Open();
  machine.screen.Fill(1, 1, 80, 25, 0xB1, 0x2A);
  machine.console.Window(1, 3, 70, 20);
  const auto before = machine.screen.SaveAll();
  std::vector<std::string> text;
  backend.PushCheck([&](const Screen& s) { text = testing::ScreenText(s); });
  backend.PushKey(key::Esc);  // selects nothing
  MsgGlobalChange(desk, popups, file.type, state.change);
  ASSERT_EQ(text.size(), 25u);
  EXPECT_EQ(text[2], "║     Name         :                              K - Group #1 :             ║");
  EXPECT_EQ(text[21], "                   Select item to change A - U  or 1 - 2");
  EXPECT_EQ(machine.screen.SaveAll(), before);
  EXPECT_EQ(machine.console.window(), (platform::Rect{1, 3, 70, 20}));
}

TEST_P(MsgChange, TextsNeverReachPastTheirFields) {
  Open();
  // The origin line takes 61 characters: the 62nd key is refused.
  const std::string origin = std::string(60, 'o') + "Z";
  F7(Keys("H" + origin + "!\ny"));
  for (int i : {0, 2}) {
    std::string want = areas[i];
    std::memcpy(want.data() + L.originLine.offset, origin.data(), 61);
    want[L.originLine.offset + 61] = '\0';
    EXPECT_EQ(Record(i), want);
  }
  // A shorter origin keeps the old bytes after its zero byte.
  F7(Keys("HShort\ny"));
  std::string after = Record(0);
  EXPECT_EQ(std::string(after.data() + L.originLine.offset, 6), std::string("Short\0", 6));
  EXPECT_EQ(after.substr(L.originLine.offset + 6, 56), std::string(54, 'o') + "Z" + std::string(1, '\0'));

  // The sysop name takes 35 characters in either layout, where the host's
  // reply area follows its field: the pop-up shows 35 cells, further keys
  // are refused, and the bytes after the field stay as they were.
  const size_t most = 35;
  std::string field;
  backend.PushKey(key::Char('J'));
  backend.PushCheck([&](const Screen& s) { field = s.RowText(12, 14, 54); });
  F7({key::Esc, key::Esc});
  EXPECT_EQ(field, std::string(most, '.') + std::string(6, ' '));
  const std::string sysop = std::string(most - 1, 's') + "Y";
  F7(Keys("J" + sysop + "!!\ny"));
  const std::string rec = Record(2);
  EXPECT_EQ(rec.substr(L.sysopName.offset, most + 1), sysop + std::string(1, '\0'));
  const size_t next = L.sysopName.offset + L.sysopName.size;
  EXPECT_NE(areas[2][next], 0);
  EXPECT_EQ(rec.substr(next, 2), areas[2].substr(next, 2));
  std::string want = areas[2];
  std::memcpy(want.data() + L.originLine.offset, (origin + '\0').data(), 62);
  std::memcpy(want.data() + L.originLine.offset, "Short", 6);
  std::memcpy(want.data() + L.sysopName.offset, (sysop + '\0').data(), most + 1);
  EXPECT_EQ(rec, want);

  // A replaced path longer than the field is cut to fit it.
  const std::string tail(60, 'T');
  records::SetText(reinterpret_cast<uint8_t*>(areas[0].data()), L.path, "C:\\MSG\\" + tail);
  TempDir::Write(GetParam().onDisk, Bytes(areas));
  desk.list().Load();
  desk.list().lines().SetTag(1, true);
  const std::string longer = "D:\\" + std::string(67, 'P');  // as long as the entry takes
  F7(Keys("2C:\\MSG\n" + longer + "\ny"));
  const std::string path = std::string(longer + "\\" + tail).substr(0, L.path.size - 1u);
  const std::string got = Record(0);
  EXPECT_EQ(got.substr(L.path.offset, L.path.size), path + std::string(1, '\0'));
  EXPECT_EQ(got.substr(L.path.offset + L.path.size), areas[0].substr(L.path.offset + L.path.size));
  EXPECT_EQ(Record(1), areas[1]);  // not tagged
}

// The search ignores letter case, as DOS paths do; the rest of a path keeps
// its case. A search text in no tagged path gets a box and writes nothing.
TEST_P(MsgChange, TheReplacedPathIsShownAndCaseDoesNotCount) {
  Open();
  auto setPath = [&](int i, std::string_view path) {
    records::SetText(reinterpret_cast<uint8_t*>(areas[static_cast<size_t>(i)].data()), L.path, path);
  };
  auto pathOf = [&](int i) { return records::GetText(reinterpret_cast<const uint8_t*>(Record(i).data()), L.path); };
  setPath(0, "C:\\ELSE\\NET");
  setPath(1, "C:\\TWO\\NET");
  setPath(2, "c:\\msg\\net");
  auto reopen = [&] {
    TempDir::Write(GetParam().onDisk, Bytes(areas));
    desk.list().Load();
    desk.list().lines().SetTag(1, true);
    desk.list().lines().SetTag(3, true);
  };
  const std::pair<std::string, std::string> nothingFound[] = {
      {"2D:\\OTHER\nE:\\NEW\ny", "No tagged area's path holds D:\\OTHER."},
      {"2c:\\two\n\x19" "E:\\NEW\ny", "No tagged area's path holds C:\\TWO."},  // only in the untagged area
      {"2\n\x19" "E:\\NEW\ny", "No text to search for was entered."},
  };
  for (const auto& [typed, box] : nothingFound) {
    reopen();
    const std::string before = File();
    for (auto k : Keys(typed)) backend.PushKey(k);
    std::string* shown = CaptureNextScreen();
    F7({key::Enter});
    EXPECT_NE(shown->find(box), std::string::npos) << typed << "\n" << *shown;
    EXPECT_NE(shown->find(GetParam().onDisk + " was not changed."), std::string::npos) << *shown;
    EXPECT_EQ(File(), before) << typed;
  }

  reopen();
  backend.clockStep = 40;  // every line of the loop is shown
  F7(Keys("2C:\\MSG\n\x19" "d:\\mail\ny"));
  EXPECT_EQ(backend.shown.RowText(1, 1, 14), "Reading in One");
  EXPECT_EQ(backend.shown.RowText(2, 1, 11), "C:\\ELSE\\NET");
  EXPECT_EQ(backend.shown.RowText(3, 1, 16), "Reading in Three");
  EXPECT_EQ(backend.shown.RowText(4, 1, 11), "D:\\MAIL\\net");
  EXPECT_EQ(pathOf(2), "D:\\MAIL\\net");
  EXPECT_EQ(Record(0), areas[0]);
  EXPECT_EQ(Record(1), areas[1]);
}

TEST_P(MsgChange, ADriveChangeLeavesAnEmptyPathEmpty) {
  Open();
  records::SetText(reinterpret_cast<uint8_t*>(areas[0].data()), L.path, "");
  TempDir::Write(GetParam().onDisk, Bytes(areas));
  desk.list().Load();
  desk.list().lines().SetTag(1, true);
  desk.list().lines().SetTag(3, true);
  F7(Keys("1q\ny"));
  EXPECT_EQ(Record(0), areas[0]);
  EXPECT_EQ(records::GetText(reinterpret_cast<const uint8_t*>(Record(2).data()), L.path), "Q:\\MSG\\NET");
}

// No letter would take the drive off every tagged path: a box, and the
// file as it was.
TEST_P(MsgChange, ADriveChangeWithoutALetterChangesNothing) {
  for (std::string typed : {"1\n", "1 \n", "19\n"}) {
    Open();
    const std::string before = File();
    for (auto k : Keys(typed)) backend.PushKey(k);
    std::string* shown = CaptureNextScreen();
    F7({key::Enter});  // closes the box
    EXPECT_NE(shown->find(std::string(desktop::NoDriveTyped)), std::string::npos) << typed << "\n" << *shown;
    EXPECT_EQ(File(), before) << typed;
  }
}

TEST_P(MsgChange, AkaPicks) {
  Open();
  // Missing AKA.PRO: the sysop is told, nothing is asked or written.
  F7(Keys("H0\ny"));  // a confirmed change first
  areas = {Record(0), Record(1), Record(2)};
  backend.PushKey(key::Char('I'));
  std::string* shown = CaptureNextScreen();
  F7({key::Enter});
  EXPECT_NE(shown->find("AKA.PRO is not in this directory,"), std::string::npos) << *shown;
  EXPECT_EQ(File(), Bytes(areas));

  auto akaOf = [&](int i) { return records::GetU16(reinterpret_cast<const uint8_t*>(Record(i).data()), L.akaIndex); };
  // Three addresses: the fifth line, an empty one, cannot be picked (a beep);
  // Esc there picks nothing and nothing is asked or written.
  TempDir::Write("AKA.PRO", Aka(1, 1, 1, 0) + Aka(2, 2, 2, 0) + Aka(3, 3, 3, 0));
  F7({key::Char('i'), key::Down, key::Down, key::Down, key::Down, key::Enter, key::Esc});
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_EQ(File(), Bytes(areas));
  F7({key::Char('i'), key::Down, key::Down, key::Down, key::Down, key::Enter, key::Up, key::Up, key::Enter,
      key::Char('y')});
  EXPECT_EQ(akaOf(0), 2);
  EXPECT_EQ(akaOf(2), 2);
  EXPECT_EQ(akaOf(1), records::GetU16(reinterpret_cast<const uint8_t*>(areas[1].data()), L.akaIndex));
  // Thirty addresses: the list scrolls to the last, index 29.
  std::string many;
  for (int i = 0; i < 30; ++i) many += Aka(2, 10, static_cast<int16_t>(i), 0);
  TempDir::Write("AKA.PRO", many);
  F7({key::Char('i'), key::End, key::Enter, key::Char('y')});
  EXPECT_EQ(akaOf(0), 29);
  std::string want = areas[0];
  records::SetU16(reinterpret_cast<uint8_t*>(want.data()), L.akaIndex, 29);
  EXPECT_EQ(Record(0), want);
}

// Each key's change of the tagged records; every other byte stays, the
// choice codes beyond their lists included.
TEST_P(MsgChange, TheFieldEachKeySetsInTheTaggedRecords) {
  using records::Field;
  using Set = std::function<void(uint8_t*)>;
  const bool older = &file == &MsgAreasFile;
  auto u8 = [](const Field& f, uint8_t v) -> Set { return [&f, v](uint8_t* r) { records::SetU8(r, f, v); }; };
  auto u16 = [](const Field& f, uint16_t v) -> Set { return [&f, v](uint8_t* r) { records::SetU16(r, f, v); }; };
  auto i16 = [](const Field& f, int16_t v) -> Set { return [&f, v](uint8_t* r) { records::SetI16(r, f, v); }; };
  auto u32 = [](const Field& f, uint32_t v) -> Set { return [&f, v](uint8_t* r) { records::SetU32(r, f, v); }; };
  auto text = [](const Field& f, std::string v) -> Set { return [&f, v](uint8_t* r) { records::SetText(r, f, v); }; };
  auto group = [&](int g, uint8_t v) -> Set { return [this, g, v](uint8_t* r) { records::SetByteAt(r, L.groups, g, v); }; };
  auto typed = [](std::string_view t, std::vector<Key> more = {}) {
    std::vector<Key> k = Keys(t);
    k.insert(k.end(), more.begin(), more.end());
    return k;
  };
  const Key Y = key::Char('y');
  struct Case {
    std::vector<Key> keys;
    Set change;
  };
  const std::vector<Case> cases = {
      {typed("a", {key::Down, key::Enter, Y}), u8(L.msgKind, 1)},  // the second entry
      {typed("A", {key::Esc, Y}), u8(L.msgKind, 0)},               // Esc on the first
      {typed("b", {key::End, key::Enter, Y}), u8(L.msgType, 3)},
      // The fourth name option only while MESSAGES.PB is here.
      {typed("c", {key::End, key::Enter, Y}), u8(L.nameOption, older ? 2 : 3)},
      {typed("d", {key::Down, key::Down, key::Enter, Y}), u8(L.msgBase, 2)},
      {typed("e65535\ny"), u16(L.readLevel, 65535)},
      {typed("f300\ny"), u16(L.writeLevel, 300)},
      {typed("G7\ny"), u16(L.sysopLevel, 7)},
      {typed("hOrigin: Mixed Case\ny"), text(L.originLine, "Origin: Mixed Case")},
      {typed("jThe Sysop\ny"), text(L.sysopName, "The Sysop")},
      {typed("k1\ny"), group(0, 1)},
      {typed("L22\ny"), group(1, 22)},
      {typed("m133\ny"), group(2, 133)},
      {typed("n255\ny"), group(3, 255)},
      {typed("ox?yy"), u8(L.allGroups, 1)},  // Y stores 1; other keys are passed over
      {typed("onY"), u8(L.allGroups, 0)},
      {typed("pAB", {key::F(10)}), u32(L.readFlags, 0xC0000000u)},
      {typed("q6", {key::F(10)}), u32(L.writeFlags, 1u)},
      {typed("rZ1", {key::F(10)}), u32(L.sysopFlags, 0x00000060u)},
      {typed("s-5\ny"), i16(L.killUnreadDays, -5)},
      {typed("t30\ny"), i16(L.killRcvdDays, 30)},
      {typed("u9999\ny"), i16(L.maxMsgs, 9999)},
      {typed("1d\ny"), text(L.path, "D:\\MSG\\NET")},
      {typed("2C:\\MSG\nD:\\MAIL\ny"), text(L.path, "D:\\MAIL\\NET")},
  };
  for (size_t n = 0; n < cases.size(); ++n) {
    Open();
    F7(cases[n].keys);
    for (int i : {0, 2}) {
      std::string want = areas[i];
      cases[n].change(reinterpret_cast<uint8_t*>(want.data()));
      EXPECT_EQ(Record(i), want) << "case " << n << ", record " << i;
    }
    EXPECT_EQ(Record(1), areas[1]) << "case " << n;
    EXPECT_EQ(File().size(), 3 * L.size);
  }
}

// The change reads the records into a buffer of its own: a new line saved
// first still repeats the last record the load read.
TEST_P(MsgChange, TheDesktopsWorkingRecordIsNotTheChanges) {
  Open();
  F7(Keys("M77\ny"));  // group 3 of One and Three
  desk.list().lines().SetTag(3, false);
  platform::Key ins = platform::key::Ins, f2 = platform::key::F(2);
  desk.Hook(ins);  // a new line above One
  desk.Hook(f2);
  std::string want = areas[2];
  want[L.name.offset] = '\0';
  records::SetU16(reinterpret_cast<uint8_t*>(want.data()), L.areaNumber, 1);
  EXPECT_EQ(Record(0), want);
  EXPECT_EQ(static_cast<uint8_t>(Record(1)[L.groups.offset + 2u]), 77);
}

// The lines of the records a change wrote show their new groups, with the
// record number once or twice as the layout's lines have it.
TEST_P(MsgChange, TheTaggedLinesShowTheWrittenGroups) {
  Open();
  const std::string untagged = desk.list().lines().Text(2);
  F7(Keys("K201\ny"));
  const std::string twice = file.recordNumberTwice ? "     3" : "";
  EXPECT_EQ(desk.list().lines().Text(3), "THREE                             G1-201 G2-  2 G3-  3 G4-  4     3" + twice);
  EXPECT_EQ(desk.list().lines().Text(1).substr(34, 6), "G1-201");
  EXPECT_EQ(desk.list().lines().Text(2), untagged);
  EXPECT_TRUE(desk.list().lines().Tagged(1));
  EXPECT_TRUE(desk.list().lines().Tagged(3));
}

}  // namespace
}  // namespace zantor::msgareas
