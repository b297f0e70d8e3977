// The table of desktop keys and the area editor's, and one key as each
// layer sees it: the terminal's bytes, the key, the menu's code and the
// field editors' code.
#include "desktop/desktop_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/area_editor.h"
#include "kept/key_codes.h"
#include "platform/input_decoder.h"

namespace zantor::desktop {
namespace {

namespace key = platform::key;
using platform::Key;

TEST(DesktopKeys, EachKeyIsInOneRowAndFindsIt) {
  std::set<Key> seen;
  for (const DesktopKey& row : DesktopKeys()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_FALSE(row.name.empty());
    EXPECT_FALSE(row.help.empty());
    bool any = false;
    for (Key k : row.keys) {
      if (k.none()) continue;
      any = true;
      EXPECT_TRUE(seen.insert(k).second) << "key " << k.code() << " is in two rows";
      EXPECT_EQ(FindDesktopKey(k), &row);
    }
    EXPECT_TRUE(any);
  }
  EXPECT_EQ(FindDesktopKey(key::F(6)), nullptr);
  EXPECT_EQ(FindDesktopKey(key::None), nullptr);
}

// What each key is for: the hook acts on the desktop's own keys, the
// browser on its moving and tagging keys.
TEST(DesktopKeys, TheRowsOfTheKeys) {
  struct Case {
    Key key;
    bool hookActs;
  };
  const Case cases[] = {
      {key::Up, false},       {key::CtrlPgDn, false}, {key::Space, false},       {key::Enter, false},
      {key::MouseLeft, false}, {key::AltT, false},     {key::F(1), false},        {key::Char('+'), true},
      {key::Char('-'), true}, {key::Char('*'), true}, {key::F(3), true},         {key::ShiftF3, true},
      {key::Ins, true},       {key::Del, true},       {key::F(4), true},         {key::F(8), true},
      {key::F(10), true},     {key::F(11), true},     {key::F(12), true},        {key::F(2), true},
      {key::AltU, true},      {key::AltBackspace, true}, {key::AltR, true},     {key::F(5), true},
      {key::F(7), true},      {key::Char('?'), true}, {key::AltH, true},         {key::Esc, true},
      {key::AltF10, true},
  };
  for (const Case& c : cases) {
    const DesktopKey* row = FindDesktopKey(c.key);
    ASSERT_NE(row, nullptr) << "key " << c.key.code();
    EXPECT_EQ(row->action != nullptr, c.hookActs) << row->name;
  }
}

// The rows the hook passes on are the browser's own keys: each of them is a
// key of the browser's table, so the key help says what the browser does.
TEST(DesktopKeys, TheKeysPassedOnAreTheBrowsersOwn) {
  for (const DesktopKey& row : DesktopKeys()) {
    if (row.action) continue;
    for (Key k : row.keys) {
      if (k.none()) continue;
      EXPECT_NE(platform::FindKeyRow(ui::ListBrowser::OwnKeys(), k), nullptr) << row.name;
    }
  }
}

// Each key of the area editor is in one row; a typed character no other row
// has edits the field of that letter, and keys the editor does not use
// find nothing.
TEST(EditorKeys, EachKeyIsInOneRowAndWhatItDoes) {
  const auto find = [](Key k) { return platform::FindKeyRow(EditorKeys(), k); };
  std::set<Key> seen;
  for (const EditorKey& row : EditorKeys()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_FALSE(row.help.empty());
    EXPECT_NE(row.action, nullptr);
    for (Key k : row.keys) {
      if (k.none()) continue;
      EXPECT_TRUE(seen.insert(k).second) << "key " << k.code() << " is in two rows";
      EXPECT_EQ(find(k), &row);
    }
  }
  struct Case {
    Key key;
    std::optional<std::string_view> row;
  };
  const Case cases[] = {
      {key::Up, "Up, Down"},           {key::End, "Home, End"},         {key::WheelDown, "Mouse"},
      {key::MouseLeft, "Mouse"},       {key::Enter, "Enter"},           {key::Char('b'), "Letter, digit"},
      {key::Char('3'), "Letter, digit"}, {key::F(2), "F2"},             {key::Char('?'), "?, Alt-H"},
      {key::AltH, "?, Alt-H"},         {key::Esc, "Esc, Alt-F10"},      {key::AltF10, "Esc, Alt-F10"},
      {key::F(7), std::nullopt},       {key::PgDn, std::nullopt},
  };
  for (const Case& c : cases) {
    const EditorKey* row = find(c.key);
    EXPECT_EQ(row ? std::optional(row->name) : std::nullopt, c.row) << "key " << c.key.code();
  }
}

// One key through every layer: the bytes a terminal sends, the key the
// decoder makes of them, the menu's one-byte code and the field editors'
// code. F1 is one key, whichever bytes bring it, and the same number (59,
// 187) wherever a rule counts it.
TEST(KeyCodes, FromTheTerminalToEveryReader) {
  struct Case {
    const char* what;
    std::string bytes;
    Key key;
    std::optional<uint8_t> menu;
    uint8_t field;
  };
  const Case cases[] = {
      {"F1, SS3", "\x1bOP", key::F(1), 187, 187},
      {"F1, VT220", "\x1b[11~", key::F(1), 187, 187},
      {"F1, Linux console", "\x1b[[A", key::F(1), 187, 187},
      {"F10", "\x1b[21~", key::F(10), 196, 196},
      {"F11", "\x1b[23~", key::F(11), 139, 0},
      {"Alt-F10", "\x1b[21;3~", key::AltF10, 241, 241},
      {"Shift-F3", "\x1b[1;2R", key::ShiftF3, 214, 214},
      {"Up", "\x1b[A", key::Up, 200, 200},
      {"Del", "\x1b[3~", key::Del, 211, 211},
      {"Ctrl-PgUp", "\x1b[5;5~", key::CtrlPgUp, 138, 0},
      {"Alt-T", "\x1bt", key::AltT, 148, 148},
      {"Alt-H", "\x1bh", key::AltH, 163, 163},
      {"a", "a", key::Char('a'), 'a', 'a'},
      {"Enter", "\r", key::Enter, 13, 13},
      {"Ctrl-Y", "\x19", key::Char(25), 25, 25},
      {"keypad + in application mode", "\x1bOk", key::Char('+'), '+', '+'},
      {"the e acute", "\xc3\xa9", key::Char(0x82), std::nullopt, 0},
      {"the en dash, not in the code page", "\xe2\x80\x93", key::NotInCodePage, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::InputDecoder d;
    d.Feed(c.bytes, 0);
    const std::optional<platform::InputEvent> e = d.Next();
    ASSERT_TRUE(e.has_value());
    ASSERT_EQ(e->type, platform::InputEvent::Type::Key);
    EXPECT_EQ(e->key, c.key);
    EXPECT_EQ(kept::MenuCode(c.key), c.menu);
    EXPECT_EQ(kept::FieldKeyCode(c.key), c.field);
  }
  EXPECT_EQ(key::F(1).scan(), 59);
  EXPECT_EQ(key::F(1).code(), 256 + 59);

  // The mouse: the buttons and the wheel are keys, the menu has codes for
  // them, the field editors none.
  struct MouseCase {
    std::string bytes;
    Key key;
    uint8_t menu;
  };
  const MouseCase mice[] = {{"\x1b[<0;10;5M", key::MouseLeft, kept::menucode::MouseSelect},
                            {"\x1b[<2;10;5M", key::MouseRight, kept::menucode::MouseCancel},
                            {"\x1b[<64;10;5M", key::WheelUp, kept::menucode::MouseUp},
                            {"\x1b[<65;10;5M", key::WheelDown, kept::menucode::MouseDown}};
  for (const MouseCase& c : mice) {
    platform::InputDecoder d;
    d.Feed(c.bytes, 0);
    const std::optional<platform::InputEvent> e = d.Next();
    ASSERT_TRUE(e && e->type == platform::InputEvent::Type::Mouse);
    EXPECT_EQ(platform::ButtonKey(e->mouse.action), c.key);
    EXPECT_EQ(kept::MenuCode(c.key), c.menu);
    EXPECT_EQ(kept::FieldKeyCode(c.key), 0);
  }
  EXPECT_EQ(kept::MenuCode(key::PointerLeft), kept::menucode::MouseLeft);
  EXPECT_EQ(kept::MenuCode(key::None), std::nullopt);
}

}  // namespace
}  // namespace zantor::desktop
