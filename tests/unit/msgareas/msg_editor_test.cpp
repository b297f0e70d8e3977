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

#include "desktop/desktop_keys.h"
#include "msgareas/msg_desktop.h"
#include "platform/headless.h"
#include "records/aka.h"
#include "support/editor_table.h"
#include "support/key_reader.h"
#include "support/msg_records.h"
#include "support/screen_picture.h"
#include "support/temp_dir.h"

namespace zantor::msgareas {
namespace {

using desktop::AreaDesktop;
using desktop::AreaList;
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
  test::MachineKeys reader;
  ui::Popups popups{machine, popupState, reader};
  MsgAreaState state;
  const MsgAreaFile& file = *GetParam();
  const records::MsgAreaLayout& L = *file.type.messages;
  MsgDesktopState& mine = &file == &MsgAreasFile ? state.msgAreas : state.messages;
  desktop::AreaFileProfile profile = MsgAreaProfile(file, popups, state);
  AreaDesktop desk{popups, profile, mine.working, std::string(34, 'N')};
  std::vector<std::string> areas;
  std::string onDisk;
  static constexpr std::string_view NetmailPath = "C:\\HOST\\MSGS\\NETMAIL\\HARBOUR.LIGHT\\GATEWAY\\INBOUND";

  // An area with a kind code outside its list, an address AKA.PRO does not
  // have and a path longer than its row; MESSAGES.PB's echomail tag fills
  // its field without a zero byte.
  std::string Netmail() {
    std::string a = testing::Area(L, "Netmail", 26, 30, 0, 0);
    auto* r = reinterpret_cast<uint8_t*>(a.data());
    records::SetText(r, L.path, NetmailPath);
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
    const areas::AreaFileType& t = file.type;
    if (const areas::Setting* reply = t.Find("replyBoard")) {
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
    TempDir::Write(std::string(file.type.fileName), onDisk);
    TempDir::Write("AKA.PRO", Aka(2, 250, 1, 0) + Aka(2, 250, 2, 0) + Aka(39, 960, 3, 7));
    ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
    desk.browser().AssignList(desk.list().lines());
  }
  void F5(int n, const std::vector<Key>& keys) {
    desk.browser().HighlightItem(n);
    for (Key k : keys) backend.PushKey(k);
    Key f5 = key::F(5);
    EXPECT_EQ(desk.Hook(f5), platform::Reaction::Redraw);
    EXPECT_TRUE(backend.ScriptDone()) << backend.StepsLeft() << " steps left";
  }
  void Picture(std::vector<std::string>& text, std::vector<std::string>& attrs) {
    backend.PushCheck([&](const Screen& s) {
      text = testing::ScreenText(s);
      attrs = testing::ScreenAttrs(s, Colours, '.');
    });
  }
  std::string Now() { return TempDir::Read(std::string(file.type.fileName)); }
};

INSTANTIATE_TEST_SUITE_P(Lists, MsgEditor, ::testing::Values(&MessagesFile, &MsgAreasFile),
                         [](const auto& info) { return std::string(info.param->type.layout->name); });

TEST_P(MsgEditor, EverySettingStandsInTheBlanksAfterItsLabel) {
  AkaLines aka;
  testing::ExpectValuesInTheBlanksAfterTheirLabels(MsgEditorScreen(file.type, aka));
  testing::ExpectPromptsFitTheirWindows(MsgEditorScreen(file.type, aka));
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
  std::string pathRow, wholePath;
  backend.PushKeys({key::Home, key::Down, key::Down});
  backend.PushCheck([&](const Screen& s) {
    pathRow = testing::ScreenAttrs(s, Colours, '.')[3];
    wholePath = s.RowText(23);
  });
  F5(2, {key::Esc});
  std::vector<std::string> wantText = {
      "╔════════════════════════════════════════════════════════════════════════════╗",
      "║                               Message Area 2                               ║",
      "║     Name         : Netmail                      K - Group #1 : 26          ║",
      "║     Path C:\\HOST\\MSGS\\NETMAIL\\HARBOUR.LIGHT\\GA» L - Group #2 : 30          ║",
      "║ A - Message Kind : code 187                     M - Group #3 : 0           ║",
      "║ B - Message Type : Private Only                 N - Group #4 : 0           ║",
      "║ C - Name Options : Free Alias                                              ║",
      "║ D - Message Base : JAM                          O - All groups : No        ║",
      "║                                                                            ║",
      "║ E - Read Level   : 10  P -  Read Flags: A-------------------------------   ║",
      "║ F - Write Level  :65535Q - Write Flags: --------------------------------   ║",
      "║ G - Sysop Level  : 250 R - Sysop Flags: ------------M-------U---Y-1--456   ║",
      "║                                                                            ║",
      "║ H - Origin Line  : Harbour Light Data Line - Network Gateway               ║",
      "║ I - Use AKA      : #19, not in AKA.PRO                                     ║",
      "║     EchoMail Tag : NETMAIL.OF.THE.HARBOU» S -      Kill after    -1 days   ║",
      "║     QWK Area Name: Netmail                T - Kill rcvd after    30 days   ║",
      "║     Reply Area   : 4                      U -             Max  4400 msgs   ║",
      "║ J - Sysop        : The Harbourmaster                                       ║",
      "║                                                                            ║",
      "╚════════════════════════════════════════════════════════════════════════════╝",
      " Up, Down, Enter: any field  A-U, 1-2: at once  F2: write  ?: keys  Esc: leave",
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
      "bbbbbbyyyyy" + std::string(39, 'b') + "wwwyyyyyyyyyyyy" + std::string(14, 'b'),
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
      "." + std::string(77, 'R'),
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
  // The path highlighted across its row, and whole below the box.
  EXPECT_EQ(pathRow, "bbbbbbyyyyy" + std::string(38, 'H') + "bwwwyyyyyyyyyyyy" + std::string(14, 'b'));
  EXPECT_EQ(wholePath.substr(0, wholePath.find_last_not_of(' ') + 1), NetmailPath);
}

// U's pop-up holds its prompt on its first row and the field on the next,
// the area's limit selected; the first digit typed replaces it, and the
// field shows what is typed as it is typed.
TEST_P(MsgEditor, TheMaxMessagesPopUpHoldsItsPromptAndItsField) {
  Open();
  const std::map<uint8_t, char> colours = {{0x01, 'f'}, {0x1B, 'b'}, {0x70, 's'}};
  std::vector<std::string> text, attrs, typedText, typedAttrs;
  auto popUp = [&](std::vector<std::string>& t, std::vector<std::string>& a) {
    backend.PushCheck([&](const Screen& s) {
      for (int y = 10; y <= 14; ++y) {
        t.push_back(s.RowText(y, 25, 65));
        std::string row;
        for (int x = 25; x <= 65; ++x) row += colours.count(s.At(x, y).attr) ? colours.at(s.At(x, y).attr) : '?';
        a.push_back(row);
      }
    });
  };
  backend.PushKey(key::Char('u'));
  popUp(text, attrs);
  backend.PushKey(key::Char('7'));
  popUp(typedText, typedAttrs);
  F5(2, {key::Enter, key::F(2), key::Esc});
  // The screen's own bytes: 0xC9, 0xCD, 0xBB, 0xBA ... are the frame's lines.
  const std::string line(39, '\xCD');
  EXPECT_EQ(text[0], "\xC9" + line + "\xBB");
  EXPECT_EQ(text[1], "\xBA  Enter MAX messages for this area     \xBA");
  EXPECT_EQ(text[2], "\xBA   4400                                \xBA");
  EXPECT_EQ(text[3], "\xBA" + std::string(39, ' ') + "\xBA");
  EXPECT_EQ(text[4], "\xC8" + line + "\xBC");
  EXPECT_EQ(attrs[0], std::string(41, 'f'));
  EXPECT_EQ(attrs[1], "f" + std::string(39, 'b') + "f");
  EXPECT_EQ(attrs[2], "fbbb" + std::string(4, 's') + std::string(32, 'b') + "f");
  EXPECT_EQ(typedText[2], "\xBA   7...                                \xBA");
  EXPECT_EQ(typedAttrs[2], "f" + std::string(39, 'b') + "f");
  std::string want = areas[1];
  records::SetI16(reinterpret_cast<uint8_t*>(want.data()), L.maxMsgs, 7);
  EXPECT_EQ(testing::RecordAt(Now(), 1, L.size), want);
}

// A number the field takes but its setting does not is refused with a box,
// and the value stays: a minus sign before a level or a group is no number
// counted back from 65535 or 255. A negative number of days is taken.
TEST_P(MsgEditor, ANumberOutsideItsSettingsLimitsIsRefused) {
  struct Case {
    char field;
    std::string typed, box;  // no box: taken
  };
  const Case cases[] = {
      {'e', "-1", "Read Level: -1 is outside 0 to 65535"},
      {'k', "-5", "Group #1: -5 is outside 0 to 255"},
      {'n', "-1", "Group #4: -1 is outside 0 to 255"},
      {'t', "-5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + " " + c.field);
    Open();
    std::string box;
    backend.PushKeys({key::Char(c.field)});
    backend.PushText(c.typed);
    backend.PushKeys({key::Enter});
    if (!c.box.empty()) {
      backend.PushCheck([&](const Screen& s) {
        for (int y = 1; y <= 25; ++y) box += s.RowText(y) + "\n";
      });
      F5(2, {key::Enter, key::Esc});  // nothing changed: no question
      EXPECT_NE(box.find(c.box), std::string::npos) << box;
      EXPECT_NE(box.find("The value was not changed."), std::string::npos) << box;
      EXPECT_EQ(Now(), onDisk);
    } else {
      F5(2, {key::F(2), key::Esc});
      std::string want = areas[1];
      records::SetI16(reinterpret_cast<uint8_t*>(want.data()), L.killRcvdDays, -5);
      EXPECT_EQ(testing::RecordAt(Now(), 1, L.size), want);
    }
  }
}

// ? and Alt-H show the editor's keys and which fields have no letter (the
// rows MSGAREAS.PB has no field for are none); any key closes the box, and
// the editor is as it was.
TEST_P(MsgEditor, TheKeyHelpShowsTheKeysAndTheFieldsWithoutALetter) {
  Open();
  const std::string unlettered =
      L.size == 500 ? "Name, EchoMail Tag, QWK Area Name, Reply Area." : "Name.";
  for (Key help : {key::Char('?'), key::AltH}) {
    std::vector<std::string> before, box, after;
    backend.PushCheck([&](const Screen& s) { before = testing::ScreenText(s); });
    backend.PushKey(help);
    backend.PushCheck([&](const Screen& s) { box = testing::ScreenText(s); });
    backend.PushKey(key::F(9));  // any key
    backend.PushCheck([&](const Screen& s) { after = testing::ScreenText(s); });
    F5(2, {key::Esc});
    std::string all;
    for (const std::string& row : box) all += row + "\n";
    EXPECT_NE(all.find("Keys of the area editor"), std::string::npos) << all;
    for (const desktop::EditorKey& k : desktop::EditorKeys()) {
      const size_t at = all.find(std::string(k.name) + "  ");
      EXPECT_NE(at, std::string::npos) << k.name;
      EXPECT_NE(all.find(k.help, at), std::string::npos) << k.help;
    }
    EXPECT_NE(all.find("Up or Down to a field without a letter, then Enter:"), std::string::npos) << all;
    EXPECT_NE(all.find(" " + unlettered + " "), std::string::npos) << all;
    EXPECT_EQ(after, before);
  }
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
