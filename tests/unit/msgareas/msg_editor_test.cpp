// The message-area editor (F5) on the headless machine and real MESSAGES.PB
// and MSGAREAS.PB files in a temporary directory: the field menu with the
// values of a record that holds what the host would misread, and the pick
// lists and the value editors started from the area's own values.
#include "msgareas/msg_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "msgareas/msg_desktop.h"
#include "platform/headless.h"
#include "records/aka.h"
#include "support/editor_table.h"
#include "support/msg_records.h"
#include "support/screen_picture.h"
#include "support/temp_dir.h"

namespace zantor::msgareas {
namespace {

using desktop::AreaDesktop;
using platform::HeadlessBackend;
using platform::Key;
using platform::Machine;
using platform::Screen;
using testing::Aka;
using testing::Bytes;
using testing::TempDir;
namespace key = platform::key;

const std::map<uint8_t, char> Colours = {{0x07, '.'}, {0x1B, 'b'}, {0x1E, 'y'}, {0x1F, 'w'},
                                         {0x0C, 'R'}, {0x4F, 'H'}, {0x0B, 'c'}, {0x0F, 'W'}};

class MsgEditor : public ::testing::TestWithParam<const MsgAreaFile*> {
 protected:
  TempDir dir;
  HeadlessBackend backend;
  Machine machine{backend};
  ui::PopupState popupState;
  menu::MenuKeyReader reader;
  ui::Popups popups{machine, popupState, reader};
  MsgAreaState state;
  const MsgAreaFile& file = *GetParam();
  const records::MsgAreaLayout& L = file.layout;
  MsgDesktopState& mine = file.olderConfirmations ? state.msgAreas : state.messages;
  desktop::AreaFileProfile profile = MsgAreaProfile(file, popups, state);
  AreaDesktop desk{machine, profile, mine.working, std::string(34, 'N')};
  std::vector<std::string> areas;
  std::string onDisk;

  // An area with a kind code outside its list and an address AKA.PRO does
  // not have; MESSAGES.PB's echomail tag fills its field without a zero byte.
  std::string Netmail() {
    std::string a = testing::Area(L, "Netmail", 26, 30, 0, 0);
    auto* r = reinterpret_cast<uint8_t*>(a.data());
    records::SetU8(r, L.msgKind, 187);
    records::SetU8(r, L.msgType, 1);
    records::SetU8(r, L.nameOption, 1);
    records::SetU8(r, L.msgBase, 3);
    records::SetU16(r, L.readLevel, 10);
    records::SetU32(r, L.readFlags, records::TextToFlags("A-------------------------------"));
    records::SetU16(r, L.writeLevel, 65535);
    records::SetU32(r, L.writeFlags, 0);
    records::SetU16(r, L.sysopLevel, 250);
    records::SetU32(r, L.sysopFlags, records::TextToFlags("------------M-------U---Y-1--456"));
    records::SetText(r, L.originLine, "Harbour Light Data Line - Network Gateway");
    records::SetU16(r, L.akaIndex, 19);
    records::SetI16(r, L.killRcvdDays, 30);
    records::SetI16(r, L.killUnreadDays, -1);
    records::SetI16(r, L.maxMsgs, 4400);
    records::SetText(r, L.sysopName, "The Harbourmaster");
    records::SetU8(r, L.allGroups, 0);
    const records::FieldTable& t = records::MsgAreaFields(L);
    if (const records::FieldSetting* reply = t.Find("replyBoard")) {
      records::SetI16(r, reply->field, 4);
      const records::Field& tag = t.Find("echoTag")->field;
      const std::string full = "NETMAIL.OF.THE.HARBOUR.LIGHT.DATA.LINE.FOR.ZONE.TWO.AND.THREE";
      std::memcpy(r + tag.offset, full.data(), tag.size);
      records::SetText(r, t.Find("qwkName")->field, "Netmail");
    }
    return a;
  }
  void Open() {
    areas = {testing::Area(L, "One"), Netmail(), testing::Area(L, "Three")};
    onDisk = Bytes(areas);
    TempDir::Write(std::string(file.fileName), onDisk);
    TempDir::Write("AKA.PRO", Aka(2, 250, 1, 0) + Aka(2, 250, 2, 0) + Aka(39, 960, 3, 7));
    ASSERT_EQ(desk.Load(), AreaDesktop::LoadResult::Loaded);
    desk.browser().AssignList(desk.lines());
  }
  void F5(int n, const std::vector<Key>& keys) {
    desk.browser().HighlightItem(n);
    for (Key k : keys) backend.PushKey(k);
    Key f5 = key::F(5);
    EXPECT_EQ(desk.Hook(f5), ui::HookResult::Refresh);
    EXPECT_TRUE(backend.ScriptDone()) << backend.StepsLeft() << " steps left";
  }
  void Picture(std::vector<std::string>& text, std::vector<std::string>& attrs) {
    backend.PushCheck([&](const Screen& s) {
      text = testing::ScreenText(s);
      attrs = testing::ScreenAttrs(s, Colours, '.');
    });
  }
  std::string Now() { return TempDir::Read(std::string(file.fileName)); }
};

INSTANTIATE_TEST_SUITE_P(Lists, MsgEditor, ::testing::Values(&MessagesFile, &MsgAreasFile),
                         [](const auto& info) { return std::string(info.param->layout.table.name); });

TEST_P(MsgEditor, EverySettingStandsInTheBlanksAfterItsLabel) {
  AkaLines aka;
  testing::ExpectValuesInTheBlanksAfterTheirLabels(MsgEditorScreen(L, aka));
}

// Bad records are shown, not trusted: a kind code outside its list as its
// number, an address AKA.PRO lacks as its index, a text without its zero
// byte to its field's end (cut here, and whole below the box when it is
// highlighted). MSGAREAS.PB leaves the rows of the reply area, the
// echomail tag and the QWK name blank.
TEST_P(MsgEditor, TheMenuWithTheValuesCellForCell) {
  Open();
  std::vector<std::string> text, attrs, tagText;
  Picture(text, attrs);
  const bool messages = L.size == 500;
  // From the sysop name up to the echomail tag, or to the origin line.
  backend.PushKeys({key::End, key::Up, key::Up, key::Up, key::Up, key::Up});
  if (messages) backend.PushKeys({key::Up});
  backend.PushCheck([&](const Screen& s) { tagText = testing::ScreenText(s); });
  F5(2, {key::Esc});
  std::vector<std::string> wantText = {
      "╔════════════════════════════════════════════════════════════════════════════╗",
      "║                               Message Area 2                               ║",
      "║     Name         : Netmail                      K - Group #1 : 26          ║",
      "║     Path 1-Change drive only 2-Drive and path C»L - Group #2 : 30          ║",
      "║ A - Message Kind : code 187                     M - Group #3 : 0           ║",
      "║ B - Message Type : Private Only                 N - Group #4 : 0           ║",
      "║ C - Name Options : Free Alias                                              ║",
      "║ D - Message Base : JAM                          O - All groups : No        ║",
      "║                                                                            ║",
      "║ E - Read Level   :   10P -  Read Flags: A-------------------------------   ║",
      "║ F - Write Level  :65535Q - Write Flags: --------------------------------   ║",
      "║ G - Sysop Level  :  250R - Sysop Flags: ------------M-------U---Y-1--456   ║",
      "║                                                                            ║",
      "║ H - Origin Line  : Harbour Light Data Line - Network Gateway               ║",
      "║ I - Use AKA      : #19, not in AKA.PRO                                     ║",
      "║     EchoMail Tag : NETMAIL.OF.THE.HARBOU» S -      Kill after    -1 days   ║",
      "║     QWK Area Name: Netmail                T - Kill rcvd after    30 days   ║",
      "║     Reply Area   : 4                      U -             Max  4400 msgs   ║",
      "║ J - Sysop        : The Harbourmaster                                       ║",
      "║                                                                            ║",
      "╚════════════════════════════════════════════════════════════════════════════╝",
      "     Up, Down: field   Enter, A - U, 1 - 2: change   F2: write   Esc: leave",
      "Netmail",
      "",
      "",
  };
  // 0x07 '.', 0x1B 'b', 0x1E 'y', 0x1F 'w', 0x0C 'R', 0x4F 'H', 0x0B 'c'.
  const std::string blue(79, 'b');
  const std::string choice = "bbwwwbyyyyyyyyyyyyyyy" + std::string(29, 'b');
  const std::string level = "bbwwwbyyyyyyyyyyyyyy" + std::string(5, 'b') + "wbw";
  std::vector<std::string> wantAttrs = {
      blue,
      blue,
      "bbbbbbyyyyyyyyyyyyyyy" + std::string(28, 'H') + "bwbwyyyyyyyyyyyy" + std::string(14, 'b'),
      "bbbbbbyyyyy" + std::string(37, 'w') + "bbwwwyyyyyyyyyyyy" + std::string(14, 'b'),
      choice + "wwwbyyyyyyyyyyy" + std::string(14, 'b'),
      choice + "wwwbyyyyyyyyyyy" + std::string(14, 'b'),
      choice + std::string(29, 'b'),
      choice + "wwwyyyyyyyyyyyyy" + std::string(13, 'b'),
      blue,
      level + "bbyyyyyyyyyyyy" + std::string(37, 'b'),
      level + "byyyyyyyyyyyyy" + std::string(37, 'b'),
      level + "byyyyyyyyyyyyy" + std::string(37, 'b'),
      blue,
      "bbwwwbyyyyyyyyyyyyyyy" + std::string(58, 'b'),
      "bbwwwbyyyyyyyyyyyyyyy" + std::string(58, 'b'),
      "bbbbbbyyyyyyyyyyyyyyy" + std::string(22, 'b') + "ywbwyyyyyyyyyyyyyyyyybbbbbbyyyyyyybb",
      "bbbbbbyyyyyyyyyyyyyyy" + std::string(22, 'b') + "ywbwyyyyyyyyyyyyyyyyybbbbbbyyyyyyybb",
      "bbbbbbyyyyyyyyyyyyyyy" + std::string(22, 'b') + "bwbwbbbbbbbbbbbbbyyyybbbbbbyyyyyyybb",
      "bbwwwbyyyyyyyyyyyyyyy" + std::string(58, 'b'),
      blue,
      blue,
      "....." + std::string(70, 'R'),
      std::string(80, 'c'),
      "",
      "",
  };
  if (!messages) {
    // The menu's own blanks after the three labels MSGAREAS.PB has no field for.
    wantText[15] = "║     EchoMail Tag :                        S -      Kill after    -1 days   ║";
    wantText[16] = "║     QWK Area Name:                        T - Kill rcvd after    30 days   ║";
    wantText[17] = "║     Reply Area   :                        U -             Max  4400 msgs   ║";
    for (int row : {15, 16}) wantAttrs[static_cast<size_t>(row)].replace(21, 22, std::string(22, 'y'));
    wantText[22] = "Netmail";
  }
  EXPECT_EQ(text, wantText);
  EXPECT_EQ(attrs, wantAttrs);
  // The echomail tag highlighted: the whole field below the box.
  EXPECT_EQ(tagText[22], messages ? "NETMAIL.OF.THE.HARBOUR.LIGHT.DATA.LINE.FOR.ZONE.TWO.AND.THREE"
                                  : "Harbour Light Data Line - Network Gateway");
}

// A choice list starts on the area's own entry and the AKA picker on its
// address (both on the first line for a value outside them); Esc keeps the
// value, even one outside the list, and Enter takes the entry picked.
TEST_P(MsgEditor, PickListsStartOnTheAreasValue) {
  Open();
  int typeRow = 0, akaRow = 0;
  auto highlighted = [](const Screen& s, int x) {
    for (int y = 1; y <= 25; ++y)
      if (s.At(x, y).attr == 0x6E) return y;
    return 0;
  };
  backend.PushKeys({key::Char('b')});
  backend.PushCheck([&](const Screen& s) { typeRow = highlighted(s, 21); });
  backend.PushKeys({key::Esc, key::Char('a'), key::Esc, key::Char('i')});
  backend.PushCheck([&](const Screen& s) { akaRow = highlighted(s, 35); });
  backend.PushKeys({key::Esc, key::Char('I'), key::Home, key::Down, key::Down, key::Enter});
  backend.PushKeys({key::Char('d'), key::Up, key::Enter, key::F(2), key::Esc});
  F5(2, {});
  EXPECT_EQ(typeRow, 14);  // Private Only, the second entry
  // Index 19 has no address in AKA.PRO: the first address, not the blank
  // line 20 of the list on a page without one.
  EXPECT_EQ(akaRow, 8);
  std::string want = areas[1];
  auto* r = reinterpret_cast<uint8_t*>(want.data());
  records::SetU16(r, L.akaIndex, 2);
  records::SetU8(r, L.msgBase, 2);
  EXPECT_EQ(testing::RecordAt(Now(), 1, L.size), want);  // the kind code stays 187
}

// A value the editor can type but the setting does not take is refused
// with a box, and the value stays: MESSAGES.PB's reply area below 0. In
// MSGAREAS.PB the reply area is no field: the same way up from the sysop
// name reaches the days to keep received mail.
TEST_P(MsgEditor, AReplyAreaBelowZeroIsRefused) {
  Open();
  std::string box, whole;
  backend.PushKeys({key::End, key::Up, key::Up});
  backend.PushCheck([&](const Screen& s) { whole = s.RowText(23, 1, 10); });
  backend.PushKeys({key::Enter, key::Char(25), key::Char('-'), key::Char('5'), key::Enter});
  if (L.size == 500)
    backend.PushCheck([&](const Screen& s) {
      for (int y = 1; y <= 25; ++y) box += s.RowText(y) + "\n";
    });
  F5(2, {L.size == 500 ? key::Enter : key::F(2), key::Esc});
  if (L.size == 500) {
    EXPECT_EQ(whole, "4         ");
    EXPECT_NE(box.find("Reply Area: -5 is outside 0 to 32767"), std::string::npos) << box;
    EXPECT_NE(box.find("The value was not changed."), std::string::npos);
    EXPECT_EQ(Now(), onDisk);
  } else {
    EXPECT_EQ(whole, "30        ");
    std::string want = areas[1];
    records::SetI16(reinterpret_cast<uint8_t*>(want.data()), L.killRcvdDays, -5);
    EXPECT_EQ(testing::RecordAt(Now(), 1, L.size), want);
  }
}

}  // namespace
}  // namespace zantor::msgareas
