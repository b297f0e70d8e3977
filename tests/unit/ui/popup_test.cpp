// Pop-up windows, the fatal ends, the field editors and the Yes/No question
// on the headless machine.
#include "ui/popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kept/text.h"
#include "platform/errors.h"
#include "platform/headless.h"
#include "support/key_reader.h"
#include "ui/toolkit.h"

namespace zantor::ui {
namespace {

using kept::Text;
using platform::Cell;
using platform::HeadlessBackend;
using platform::Key;
using platform::PlannedEnd;
using platform::Rect;
using platform::Screen;
namespace key = platform::key;

struct Rig {
  Rig() {
    // A screen with something on every cell, so that restoring shows.
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x) machine.screen.Put(x, y, static_cast<uint8_t>('A' + (x + y) % 26), 0x2A);
  }
  HeadlessBackend backend;
  platform::Machine machine{backend};
  PopupState state;
  test::MachineKeys reader;
  Popups popups{machine, state, reader};
  platform::Console& con() { return machine.console; }
  const Screen& screen() { return machine.screen; }
  void Keys(const std::vector<Key>& keys) {
    for (auto k : keys) backend.PushKey(k);
  }
  void Text(std::string_view chars) { backend.PushText(chars); }
};

// ---- Windows

TEST(PopupWindows, FrameTitleColoursAndTheInsideByLevel) {
  Rig rig;
  rig.popups.OpenWindow("", 25, 10, 55, 14, 6, 7);
  const Screen& s = rig.screen();
  // Level 1: the frame in attribute 1, an empty title leaves the top line whole.
  EXPECT_EQ(s.RowText(10, 25, 55), "\xC9" + std::string(29, '\xCD') + "\xBB");
  EXPECT_EQ(s.RowText(12, 25, 25), "\xBA");
  EXPECT_EQ(s.RowText(12, 55, 55), "\xBA");
  EXPECT_EQ(s.RowText(14, 25, 55), "\xC8" + std::string(29, '\xCD') + "\xBC");
  for (int x = 25; x <= 55; ++x) EXPECT_EQ(s.At(x, 10).attr, 1);
  // The inside is the output window, cleared in 6 on 7; outside nothing moved.
  EXPECT_EQ(rig.con().window(), (Rect{26, 11, 54, 13}));
  EXPECT_EQ(rig.con().textAttr, 0x76);
  EXPECT_EQ(s.At(26, 11), (Cell{' ', 0x76}));
  EXPECT_EQ(s.At(54, 13), (Cell{' ', 0x76}));
  EXPECT_EQ(rig.con().WhereX(), 1);
  EXPECT_EQ(s.At(24, 12).attr, 0x2A);
  EXPECT_EQ(s.At(56, 12).attr, 0x2A);
  EXPECT_EQ(rig.state.windows.depth, 1);

  // Level 2, with a title: " Title " centred, in foreground 3 on black.
  rig.popups.OpenWindow("Title", 1, 1, 21, 5, 15, 1);
  EXPECT_EQ(s.At(1, 1), (Cell{0xC9, 2}));
  // From column 1 + 20 div 2 - 7 div 2 = 8: a space, the title, a space.
  EXPECT_EQ(s.RowText(1, 7, 15), "\xCD Title \xCD");
  EXPECT_EQ(s.At(8, 1).attr, 3);
  EXPECT_EQ(s.At(15, 1).attr, 2);
  // A title longer than the frame is cut to x2 - x1 - 4 characters.
  rig.popups.OpenWindow("ABCDEFGHIJ", 30, 1, 40, 4, 7, 0);
  EXPECT_EQ(s.RowText(1, 30, 40), "\xC9 ABCDEF \xCD\xBB");
  EXPECT_EQ(s.At(30, 1).attr, 3);
  EXPECT_EQ(s.At(32, 1).attr, 4);
}

TEST(PopupWindows, MonochromeFramesAreSevenWithTitlesInFifteen) {
  Rig rig;
  rig.state.display = DisplayKind::Monochrome;
  rig.popups.OpenWindow("", 1, 1, 10, 5, 7, 0);
  rig.popups.OpenWindow("T", 1, 10, 20, 15, 7, 0);
  EXPECT_EQ(rig.screen().At(1, 1).attr, 7);
  EXPECT_EQ(rig.screen().At(1, 10).attr, 7);
  EXPECT_EQ(rig.screen().RowText(10, 9, 11), " T ");
  EXPECT_EQ(rig.screen().At(10, 10).attr, 15);
}

TEST(PopupWindows, ClosingPutsBackScreenOutputWindowCursorAndAttribute) {
  Rig rig;
  const auto before = rig.screen().SaveAll();
  rig.con().textAttr = 0x1E;
  rig.con().GotoXY(7, 3);
  rig.popups.OpenWindow("One", 10, 5, 60, 20, 6, 7);
  rig.con().GotoXY(4, 2);
  rig.con().Write("typed");
  const auto withFirst = rig.screen().SaveAll();
  rig.con().textAttr = 0x4F;
  rig.popups.OpenWindow("", 1, 10, 76, 14, 6, 7);
  rig.popups.OpenWindow("", 78, 23, 80, 25, 1, 2);  // the last corner of the screen

  rig.popups.CloseWindow();
  rig.popups.CloseWindow();
  EXPECT_EQ(rig.screen().SaveAll(), withFirst);
  EXPECT_EQ(rig.con().window(), (Rect{11, 6, 59, 19}));
  EXPECT_EQ(rig.con().WhereX(), 9);  // after "typed"
  EXPECT_EQ(rig.con().WhereY(), 2);
  EXPECT_EQ(rig.con().textAttr, 0x4F);
  EXPECT_EQ(rig.state.windows.depth, 1);

  rig.popups.CloseWindow();
  EXPECT_EQ(rig.screen().SaveAll(), before);
  EXPECT_EQ(rig.con().window(), (Rect{1, 1, 80, 25}));
  EXPECT_EQ(rig.con().WhereX(), 7);
  EXPECT_EQ(rig.con().WhereY(), 3);
  EXPECT_EQ(rig.con().textAttr, 0x1E);
  EXPECT_EQ(rig.state.windows.depth, 0);

  // With no window open closing changes nothing.
  rig.popups.CloseWindow();
  EXPECT_EQ(rig.screen().SaveAll(), before);
  EXPECT_EQ(rig.con().WhereX(), 7);
  EXPECT_EQ(rig.con().textAttr, 0x1E);
}

TEST(PopupWindows, FatalEndsShowTheBoxCloseEveryWindowAndExit) {
  struct Case {
    int open;  // windows opened first
    int x1, y1, x2, y2;
    std::string_view message;
    int exitCode;
  };
  const Case cases[] = {
      {10, 2, 2, 40, 8, kept::TooManyWindows, 1},
      {0, 0, 10, 40, 14, kept::InvalidWindow, 3},   // X1 = 0
      {2, 20, 10, 21, 14, kept::InvalidWindow, 3},  // X2 = X1 + 1
      {0, 20, 10, 40, 26, kept::InvalidWindow, 3},  // Y2 beyond the screen
      {0, 79, 10, 80, 14, kept::InvalidWindow, 3},  // X1 beyond 78
      {0, 20, 24, 40, 25, kept::InvalidWindow, 3},  // Y1 beyond 23
  };
  for (const auto& c : cases) {
    Rig rig;
    const auto before = rig.screen().SaveAll();
    for (int i = 0; i < c.open; ++i) rig.popups.OpenWindow("", 1 + i, 1 + i, 30 + i, 10 + i, 6, 7);
    bool boxShown = false;
    rig.backend.PushCheck([&](const Screen& s) {
      EXPECT_EQ(s.RowText(10, 10, 69), "+==========================================================+");
      for (int y = 11; y <= 19; ++y) {
        if (y == 13) continue;
        EXPECT_EQ(s.RowText(y, 10, 69), "|" + std::string(58, ' ') + "|");
      }
      EXPECT_EQ(s.RowText(20, 10, 69), "+=========== Any key to exit to DOS =======================+");
      const int x = (76 - static_cast<int>(c.message.size())) / 2;
      // The message at column (76 - length) div 2 of row 13, over the box's row.
      std::string row13 = "|" + std::string(58, ' ') + "|";
      row13.replace(static_cast<size_t>(x - 10), c.message.size(), c.message);
      EXPECT_EQ(s.RowText(13, 10, 69), row13);
      boxShown = true;
    });
    rig.backend.PushKey(key::Char('q'));
    try {
      rig.popups.OpenWindow("", c.x1, c.y1, c.x2, c.y2, 6, 7);
      ADD_FAILURE() << "no end for " << c.message << " at " << c.x1 << "," << c.y1;
    } catch (const PlannedEnd& end) {
      EXPECT_EQ(end.exitCode, c.exitCode);
      EXPECT_EQ(end.lines, std::vector<std::string>{std::string(c.message)});
    }
    EXPECT_TRUE(boxShown) << c.message;
    EXPECT_EQ(rig.backend.beeps, 1);
    EXPECT_EQ(rig.state.windows.depth, 0);
    // Every window is closed: outside the box the screen is as it was.
    EXPECT_EQ(rig.screen().At(5, 5), before[4 * 80 + 4]);
    EXPECT_EQ(rig.screen().At(75, 22), before[21 * 80 + 74]);
  }
}

// ---- Text entry

struct StringCase {
  std::string start;
  int maxLen;
  std::vector<Key> keys;
  std::string result;
  int beeps;
};

TEST(EnterStringTest, KeysOfTheField) {
  const Key Left = key::Left, Right = key::Right, Bs = key::Backspace, Del = key::Del;
  const Key CtrlY = key::Char(25), CtrlS = key::Char(19), CtrlD = key::Char(4), CtrlG = key::Char(7);
  const StringCase cases[] = {
      {"", 1, {key::Char('d'), key::Char('x'), key::Char('y'), key::Esc}, "d", 0},  // full: ignored
      {"", 5, {key::Char('a'), key::Char('c'), Left, key::Char('b'), key::Enter}, "abc", 0},
      {"abc", 5, {Bs, key::Enter}, "ab", 0},
      {"abc", 5, {Left, Left, Bs, key::Enter}, "bc", 0},
      {"abc", 5, {Left, Left, Del, key::Enter}, "ac", 0},
      {"abc", 5, {Del, CtrlG, key::Enter}, "abc", 0},  // nothing right of the cursor
      {"abc", 5, {CtrlS, CtrlS, CtrlS, CtrlS, CtrlG, CtrlD, key::Char('X'), key::Enter}, "bXc", 0},
      {"abc", 5, {Right, key::Char('d'), key::Enter}, "abcd", 0},
      {"abc", 5, {CtrlY, key::Char('z'), key::Enter}, "z", 0},
      {"abc", 5, {key::Home, key::End, key::Tab, key::Char('d'), key::Esc}, "abcd", 3},
      {"abc", 5, {key::F(5)}, "", 0},  // F1 to F10 put their empty text and end
      {"abc", 5, {key::Char('x'), key::Up}, "abcx", 0},
      {"abc", 5, {key::Char(3)}, "abc", 0},
      // Typed characters of code page 437's upper half are stored as their
      // bytes; one the code page lacks (the en dash) beeps and is not.
      {"", 10, {key::Char('C'), key::Char('a'), key::Char('f'), key::Char(0x82), key::Space, key::NotInCodePage,
                key::Space, key::Char('2'), key::Char('4'), key::Char('h'), key::Enter},
       "Caf\x82  24h", 1},
      {"", 2, {key::Char(0xFF), key::Char(0xAB), key::Char(0x81), key::Enter}, "\xFF\xAB", 0},  // full: ignored
      {"\x9A", 5, {key::Left, key::Char(0xE1), key::Backspace, key::Char(0x84), key::Enter}, "\x84\x9A", 0},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.Keys(c.keys);
    const Text text = rig.popups.EnterString(c.start, c.maxLen, 4, 2).value;
    EXPECT_EQ(text, c.result) << c.start << " with " << c.keys.size() << " keys";
    EXPECT_EQ(rig.backend.beeps, c.beeps) << c.result;
    EXPECT_TRUE(rig.backend.ScriptDone());
  }
}

TEST(EnterStringTest, DotsWhileTypingAndTheTextWithoutThemAfter) {
  Rig rig;
  rig.popups.OpenWindow("", 1, 10, 76, 14, 6, 7);
  rig.con().textAttr = 0x1B;
  rig.con().ClrScr();
  rig.backend.PushText("C:\\OLD");
  rig.backend.PushCheck([](const Screen& s) {
    // Column 4 of the window is screen column 5, row 2 is screen row 12.
    EXPECT_EQ(s.RowText(12, 5, 74), "C:\\OLD" + std::string(64, '.'));
    EXPECT_EQ(s.At(5, 12).attr, 0x1B);
    EXPECT_EQ(s.cursorX, 11);
    EXPECT_EQ(s.cursorY, 12);
    EXPECT_TRUE(s.cursorVisible);
  });
  rig.Keys({key::Left, key::Left, key::Left, key::Left, key::Backspace});
  rig.backend.PushCheck([](const Screen& s) {
    EXPECT_EQ(s.RowText(12, 5, 74), "C\\OLD" + std::string(65, '.'));
    EXPECT_EQ(s.cursorX, 6);
  });
  rig.Keys({key::Enter});
  EXPECT_EQ(rig.popups.EnterString("", 70, 4, 2).value, "C\\OLD");
  EXPECT_EQ(rig.screen().RowText(12, 5, 74), "C\\OLD" + std::string(65, ' '));
}

// A field longer than its columns shows the columns around the cursor and
// scrolls with it; the text is the whole of what was typed. A stored text's
// control bytes are shown as their glyphs, not acted on.
TEST(EnterStringTest, AFieldWiderThanItsColumnsScrollsWithTheCursor) {
  Rig rig;
  rig.con().textAttr = 0x1B;
  const std::string start = std::string(75, 'a') + "\a\r\n\b";  // 79 characters
  rig.backend.PushCheck([](const Screen& s) {
    // The cursor after the last character: the last 9 columns of 10 show
    // the text's end and the tenth the cursor's cell, blank past the field.
    EXPECT_EQ(s.RowText(2, 4, 13), "aaaaa\a\r\n\b ");
    EXPECT_EQ(s.cursorX, 13);
  });
  rig.Keys({key::Char('x')});  // the field is full: ignored
  rig.Keys({key::Backspace, key::Backspace, key::Backspace, key::Backspace, key::Char('Z')});
  rig.backend.PushCheck([](const Screen& s) {
    EXPECT_EQ(s.RowText(2, 4, 13), "aaaaaZ... ");
    EXPECT_EQ(s.cursorX, 10);
  });
  std::vector<Key> home(80, key::Left);
  rig.Keys(home);
  rig.backend.PushCheck([](const Screen& s) {
    EXPECT_EQ(s.RowText(2, 4, 13), "aaaaaaaaaa");
    EXPECT_EQ(s.cursorX, 4);
  });
  rig.Keys({key::Del, key::Enter});
  const Entered<Text> typed = rig.popups.EnterString(start, 79, 4, 2, 10);
  EXPECT_EQ(typed.exit, FieldExit::Enter);
  EXPECT_EQ(typed.value, std::string(74, 'a') + "Z");
  // Afterwards the start of the text, without dots, and nothing past the
  // field's columns (the rig's pattern stays in column 14).
  EXPECT_EQ(rig.screen().RowText(2, 4, 14), "aaaaaaaaaaQ");
  EXPECT_EQ(rig.backend.beeps, 0);
}

// How the entry ended, and whether the text is taken: not after Esc, nor
// after a function key, which empties the field.
TEST(EnterStringTest, TellsTheKeyThatEndedIt) {
  struct Case {
    Key key;
    FieldExit exit;
    std::string value;
    bool taken;
  };
  const Case cases[] = {
      {key::Esc, FieldExit::Esc, "ba", false},         {key::Enter, FieldExit::Enter, "ba", true},
      {key::Up, FieldExit::Up, "ba", true},            {key::PgDn, FieldExit::PgDn, "ba", true},
      {key::Char(24), FieldExit::CtrlX, "ba", true},   {key::F(2), FieldExit::FunctionKey, "", false},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Keys({key::Char('a'), c.key});
    const Entered<Text> typed = rig.popups.EnterString("b", 5, 4, 2);
    EXPECT_EQ(typed.exit, c.exit) << c.value;
    EXPECT_EQ(typed.value, c.value);
    EXPECT_EQ(typed.Taken(), c.taken ? std::optional<Text>(c.value) : std::nullopt);
  }
}

// ---- Numbers

using Editor = ui::NumberEditor;
struct NumberCase {
  Editor editor;
  int maxLen;
  std::vector<Key> keys;
  int32_t result;
  std::string shown;
};

// A question's number field: the number in the editor's width.
int32_t RunNumber(Rig& rig, Editor e, int maxLen, int32_t start = 0) {
  return rig.popups.EnterNumber(start, maxLen, 4, 2, e, ui::NumberField::Question).value;
}

std::vector<Key> Typed(std::string_view s) {
  std::vector<Key> v;
  for (unsigned char c : s) v.push_back(key::Char(c));
  v.push_back(key::Enter);
  return v;
}

TEST(NumberEntryTest, LimitsSignsAndIgnoredKeys) {
  const NumberCase cases[] = {
      {Editor::Integer, 5, Typed("40000"), 4000, " 4000"},
      {Editor::Integer, 5, Typed("32767"), 32767, "32767"},
      {Editor::Integer, 5, Typed("32768"), 3276, " 3276"},
      {Editor::Integer, 5, Typed("-32768"), -3276, "-3276"},  // five characters: the minus and four digits
      {Editor::Integer, 5, Typed("5-"), 5, "    5"},          // a minus after a digit is ignored
      {Editor::Integer, 5, {key::Char('5'), key::Left, key::Char('-'), key::Enter}, -5, "   -5"},
      {Editor::Integer, 5, Typed("--7"), -7, "   -7"},
      {Editor::Word, 5, Typed("65535"), 65535, "65535"},
      {Editor::Word, 5, Typed("65536"), 6553, " 6553"},
      {Editor::Word, 5, Typed("99999"), 9999, " 9999"},
      {Editor::Word, 5, Typed("-1"), 65535, "65535"},  // a negative entry wraps
      {Editor::Byte, 3, Typed("256"), 25, " 25"},
      {Editor::Byte, 3, Typed("255"), 255, "255"},
      {Editor::Byte, 3, Typed("1234"), 123, "123"},  // full: ignored
      {Editor::Byte, 3, Typed("-1"), 255, "255"},
      {Editor::Byte, 3, Typed("1a2 x"), 12, " 12"},   // other keys are ignored, without a sound
      {Editor::Byte, 3, {key::F(1), key::Home, key::Char('7'), key::Esc}, 7, "  7"},
      {Editor::Word, 5, {key::Char(0x82), key::Char('4'), key::NotInCodePage, key::Char(0xFD), key::Enter}, 4,
       "    4"},  // typed characters above 127 too
      {Editor::Byte, 3, Typed(""), 0, "  0"},
      {Editor::Word, 5, Typed("-"), 0, "    0"},  // a lone minus sign is an empty field
      {Editor::Integer, 5, {key::Char('-'), key::Up}, 0, "    0"},
      {Editor::Word, 5, {key::Char('1'), key::Char('2'), key::Backspace, key::Char('9'), key::Enter}, 19, "   19"},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.Keys(c.keys);
    EXPECT_EQ(RunNumber(rig, c.editor, c.maxLen), c.result) << c.shown;
    EXPECT_EQ(rig.screen().RowText(2, 4, 3 + c.maxLen), c.shown);
    EXPECT_EQ(rig.backend.beeps, 0);
    EXPECT_TRUE(rig.backend.ScriptDone());
  }
}

TEST(NumberEntryTest, TheStartingValueIsTheTextWithoutLeadingZeros) {
  Rig rig;
  rig.backend.PushCheck([](const Screen& s) { EXPECT_EQ(s.RowText(2, 4, 8), "120.."); });
  rig.Keys(Typed("3"));
  EXPECT_EQ(RunNumber(rig, Editor::Word, 5, 120), 1203);
  rig.backend.PushCheck([](const Screen& s) { EXPECT_EQ(s.RowText(2, 4, 8), "....."); });
  rig.Keys(Typed(""));
  EXPECT_EQ(RunNumber(rig, Editor::Integer, 5, 0), 0);
}

// A form's number field (the area editor's) shows its value, 0 included,
// selected; the first digit or minus sign replaces it, the editing keys and
// Home and End take the selection away and edit it, and keys the field
// ignores leave it. At every key the field shows exactly the text that
// Enter stores (here 's' marks a selected cell, '^' the cursor), and the
// number is the one typed, not cut to a width: the caller refuses -1 for a
// level.
TEST(NumberEntryTest, AFormsFieldReplacesItsSelectedValue) {
  struct Case {
    const char* what;
    int32_t start;
    int maxLen;
    Editor editor;
    std::vector<Key> keys;           // the last one ends the entry
    std::vector<std::string> shown;  // before the first key and after each other one
    int32_t result;
  };
  const Case cases[] = {
      {"a lone 0, then 5 and 0", 0, 5, Editor::Word, Typed("50"),
       {"0....", "s    ", " ^", "5....", "     ", " ^", "50...", "     ", "  ^"}, 50},
      {"a minus sign and a digit in a group", 0, 3, Editor::Byte, Typed("-1"),
       {"0..", "s  ", " ^", "-..", "   ", " ^", "-1.", "   ", "  ^"}, -1},
      {"-9999 in a daily limit", 0, 5, Editor::Integer, Typed("-9999"),
       {"0....", "s    ", " ^", "-....", "     ", " ^", "-9...", "     ", "  ^", "-99..", "     ", "   ^", "-999.",
        "     ", "    ^", "-9999", "     ", "     ^"},
       -9999},
      {"digits typed replace the level", 250, 5, Editor::Word, Typed("20"),
       {"250..", "sss  ", "   ^", "2....", "     ", " ^", "20...", "     ", "  ^"}, 20},
      {"Backspace edits it", 250, 5, Editor::Word, {key::Backspace, key::Char('9'), key::Enter},
       {"250..", "sss  ", "   ^", "25...", "     ", "  ^", "259..", "     ", "   ^"}, 259},
      {"Home, then a digit in front", 250, 5, Editor::Word, {key::Home, key::Char('1'), key::Enter},
       {"250..", "sss  ", "   ^", "250..", "     ", "^", "1250.", "     ", " ^"}, 1250},
      {"End after Left", 250, 5, Editor::Word, {key::Left, key::End, key::Char('7'), key::Enter},
       {"250..", "sss  ", "   ^", "250..", "     ", "  ^", "250..", "     ", "   ^", "2507.", "     ", "    ^"}, 2507},
      {"an ignored key keeps the selection", 250, 5, Editor::Word, {key::Char('x'), key::Char('3'), key::Enter},
       {"250..", "sss  ", "   ^", "250..", "sss  ", "   ^", "3....", "     ", " ^"}, 3},
      {"Enter keeps the value", 65535, 5, Editor::Word, {key::Enter}, {"65535", "sssss", "     ^"}, 65535},
      {"the limit holds for a value typed", 0, 5, Editor::Word, Typed("70000"),
       {"0....", "s    ", " ^", "7....", "     ", " ^", "70...", "     ", "  ^", "700..", "     ", "   ^", "7000.",
        "     ", "    ^", "7000.", "     ", "    ^"},
       7000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    std::vector<std::string> shown;
    auto picture = [&](const Screen& s) {
      std::string attrs, cursor(static_cast<size_t>(s.cursorX - 4), ' ');
      for (int x = 4; x < 4 + c.maxLen; ++x) attrs += s.At(x, 2).attr == SelectedAttr ? 's' : ' ';
      shown.push_back(s.RowText(2, 4, 3 + c.maxLen));
      shown.push_back(attrs);
      shown.push_back(cursor + "^");
    };
    for (size_t i = 0; i < c.keys.size(); ++i) {
      rig.backend.PushCheck(picture);
      rig.backend.PushKey(c.keys[i]);
    }
    const Entered<int32_t> typed = rig.popups.EnterNumber(c.start, c.maxLen, 4, 2, c.editor, ui::NumberField::Form);
    EXPECT_EQ(typed.exit, FieldExit::Enter);
    EXPECT_EQ(typed.value, c.result);
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(rig.backend.ScriptDone());
  }
  // Esc ends it too and keeps what was typed: the caller decides.
  Rig rig;
  rig.Keys({key::Char('4'), key::Esc});
  const Entered<int32_t> word = rig.popups.EnterNumber(9, 5, 4, 2, Editor::Word, ui::NumberField::Question);
  EXPECT_EQ(word.exit, FieldExit::Esc);
  EXPECT_EQ(word.value, 94);
  EXPECT_EQ(word.Taken(), std::nullopt);
  rig.Keys({key::Char('4'), key::Esc});
  const Entered<int32_t> number = rig.popups.EnterNumber(9, 5, 4, 2, Editor::Word, ui::NumberField::Form);
  EXPECT_EQ(number.exit, FieldExit::Esc);
  EXPECT_EQ(number.value, 4);
}

// ---- Yes/No

TEST(AskYesNoTest, ReturnsTheAnswer) {
  struct Case {
    Key key;
    Answer answer;
  };
  const Case cases[] = {
      {key::Esc, Answer::No},       {key::F(10), Answer::Yes}, {key::Char('n'), Answer::No},
      {key::Char('Y'), Answer::Yes}, {key::Enter, Answer::No},  // No is the first button
  };
  for (const auto& c : cases) {
    Rig rig;
    const auto before = rig.screen().SaveAll();
    rig.backend.PushCheck([](const Screen& s) {
      int lineY = 0, buttonsY = 0;
      for (int y = 1; y <= 25; ++y) {
        if (s.RowText(y).find("   Update FILECFG.PRO with new levels.  ") != std::string::npos) lineY = y;
        const auto no = s.RowText(y).find(" No   ");
        if (no != std::string::npos && s.RowText(y).find(" Yes  ") > no) buttonsY = y;
      }
      EXPECT_GT(lineY, 0);
      EXPECT_GT(buttonsY, lineY);
    });
    rig.backend.PushKey(c.key);
    EXPECT_EQ(rig.popups.AskYesNo("   Update FILECFG.PRO with new levels.  ", ""), c.answer);
    EXPECT_EQ(rig.screen().SaveAll(), before);
  }
}

TEST(AskInWindowTest, PromptLinesInTheWindowAndTheScreenBackAfter) {
  Rig rig;
  const auto before = rig.screen().SaveAll();
  const std::string_view prompt[] = {"  In All Groups YES or NO", ""};
  bool ran = false;
  AskInWindow(rig.popups, {25, 10, 55, 16}, prompt, [&] {
    const Screen& s = rig.screen();
    EXPECT_EQ(s.RowText(11, 26, 54), kept::PadRight("  In All Groups YES or NO", 29));
    EXPECT_EQ(s.At(26, 11).attr, 0x1B);
    EXPECT_EQ(s.At(54, 15), (Cell{' ', 0x1B}));
    EXPECT_EQ(s.At(25, 10), (Cell{0xC9, 1}));
    EXPECT_EQ(rig.con().WhereY(), 3);
    ran = true;
  });
  EXPECT_TRUE(ran);
  EXPECT_EQ(rig.screen().SaveAll(), before);
}

}  // namespace
}  // namespace zantor::ui
