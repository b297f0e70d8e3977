// The pull-down menu: definition errors, the picture of the bar and the
// drop-downs, and the keys and clicks of both modes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "platform/errors.h"
#include "platform/headless.h"

namespace zantor::menu {
namespace {

using platform::Cell;
using platform::HeadlessBackend;
using platform::Key;
using platform::Machine;
using platform::MouseAction;
using platform::MouseEvent;
using platform::PlannedEnd;
using platform::Screen;
namespace key = platform::key;

// The index loop copies without a bounds check of its own, so the list must fit in the definition.
// Slots after the last entry keep their value-initialised state, which is what the case without an
// end marker relies on.
MenuDefinition Definition(const std::vector<std::string>& entries) {
  MenuDefinition d{};
  for (size_t i = 0; i < entries.size(); ++i) d[i] = entries[i];
  return d;
}

// The program's main menu and its settings.
MenuDefinition ProgramDefinition() {
  return Definition({"\\File Areas", "\\Msg  Areas", "\\External", "Dos Shell  - Drop to dos      ",
                     "ProCfg     - Call Procfg      ", "PButil FI  - Build Files Index", "\\Quit", "\\\\"});
}

// These numbers fix the columns used in the picture and click tests. The frame stands in column 6,
// the text starts at 6 + 1 + 7 = 14, and with a gap of 7 after each item the four items begin at
// 14, 31, 48 and 63, so the right frame lands in column 74. RestoreScreen is off so that the
// finished picture can be inspected after the menu returns.
MenuSettings ProgramSettings() {
  MenuSettings s;
  s.BorderStyle = 2;
  s.BarLeft = 6;
  s.BarTop = 2;
  s.ItemGap = 7;
  s.RestoreScreen = false;
  s.EscLeavesDropDown = true;
  return s;
}

// A screen with a different cell everywhere, so that a cell put back from
// the wrong place shows.
void PaintBackground(Screen& s) {
  // Coordinates are 1-based. Tests that check untouched cells repeat the character formula by
  // hand, for example 'a' + (75 + 3 * 3) % 26 for column 75, row 3, so a change here must be
  // carried over to them.
  for (int y = 1; y <= platform::ScreenRows; ++y)
    for (int x = 1; x <= platform::ScreenCols; ++x)
      s.Put(x, y, static_cast<uint8_t>('a' + (x + 3 * y) % 26), static_cast<uint8_t>((x * 7 + y) % 128));
}

// Scans row by row and stops at the first mismatch, so a failure names one cell and not a whole
// screen of them. The cursor position is not part of the comparison.
testing::AssertionResult SameCells(const Screen& got, const Screen& want) {
  for (int y = 1; y <= platform::ScreenRows; ++y)
    for (int x = 1; x <= platform::ScreenCols; ++x)
      if (!(got.At(x, y) == want.At(x, y)))
        return testing::AssertionFailure() << "first difference at column " << x << ", row " << y << ": char "
                                           << int(got.At(x, y).ch) << " attr " << int(got.At(x, y).attr)
                                           << ", expected char " << int(want.At(x, y).ch) << " attr "
                                           << int(want.At(x, y).attr);
  return testing::AssertionSuccess();
}

// Both checks are non-fatal, so a wrong cell reports its character and its attribute together and
// the test goes on.
void ExpectCell(const Screen& s, int x, int y, uint8_t ch, uint8_t attr) {
  EXPECT_EQ(s.At(x, y).ch, ch) << "char at column " << x << ", row " << y;
  EXPECT_EQ(s.At(x, y).attr, attr) << "attribute at column " << x << ", row " << y;
}

// One step of a script: an input event, or a pause long enough that a
// second press of a mouse button counts.
struct Step {
  // Empty means a pause; PushSteps tells the two kinds of step apart by this alone.
  std::optional<platform::InputEvent> event;
};
// The short names keep the case tables readable. C sends the character through uint8_t first, so
// that a negative char does not reach key::Char sign-extended.
Step K(Key k) { return {platform::InputEvent::Key(k)}; }
Step C(char c) { return K(key::Char(static_cast<uint8_t>(c))); }
Step Mouse(MouseAction a, int x, int y) { return {platform::InputEvent::Mouse(MouseEvent{a, x, y})}; }
Step Click(int x, int y) { return Mouse(MouseAction::LeftDown, x, y); }
Step Point(int x, int y) { return Mouse(MouseAction::Move, x, y); }
const Step Pause{};

// Queues the whole script before the menu runs. A pause becomes a check that moves the backend's
// clock forward when the script reaches it, so the time passes between the two neighbouring events
// and not while queuing. The lambda holds a reference to the backend, which must therefore outlive
// the script.
void PushSteps(HeadlessBackend& b, const std::vector<Step>& steps) {
  for (const Step& s : steps) {
    if (!s.event)
      b.PushCheck([&b](const Screen&) { b.now += MenuKeyReader::ButtonPauseMs; });
    else if (s.event->type == platform::InputEvent::Type::Key)
      b.PushKey(s.event->key);
    else
      b.PushMouse(s.event->mouse);
  }
}

class MenuTest : public testing::Test {
 protected:
  // The background is painted here, before any test body runs, so a test may change the settings
  // or copy the screen and still start from the same picture.
  MenuTest() {
    state.settings = ProgramSettings();
    PaintBackground(machine.screen);
  }

  void Push(const std::vector<Step>& steps) { PushSteps(backend, steps); }
  // Queues a copy of the screen as it stands at this point of the script. Its place among the Push
  // calls decides what is captured, and the copies appear in shots only once Run has been called.
  void Shot() {
    backend.PushCheck([this](const Screen& s) { shots.push_back(s); });
  }
  // The menu writes its result into the pick it is given, so the by-value parameter serves as both
  // start and answer. Queue the input first: the menu reads it during this call.
  MenuPick Run(MenuPick start) {
    PullDownMenu(machine, state, definition, start);
    return start;
  }

  // The backend must be declared before the machine, because members are initialised in
  // declaration order and the machine is built from the backend.
  HeadlessBackend backend;
  Machine machine{backend};
  MenuState state;
  MenuDefinition definition = ProgramDefinition();
  std::vector<Screen> shots;
};

// The picture a fresh menu leaves when it starts on a pick in the bar mode
// and Esc ends it at once.
Screen BarPicture(MenuSettings settings, const MenuDefinition& definition, uint8_t main) {
  HeadlessBackend backend;
  Machine machine(backend);
  MenuState state;
  state.settings = settings;
  // Both overrides are needed whatever the caller's settings are: without the first the picture
  // would be gone on return, and without the second Esc would not end the menu.
  state.settings.RestoreScreen = false;
  state.settings.EscAllowed = true;
  PaintBackground(machine.screen);
  backend.PushKey(key::Esc);
  // A sub pick of 0 selects the bar mode, so no drop-down is opened even when the main item has
  // sub-items.
  MenuPick pick{main, 0};
  PullDownMenu(machine, state, definition, pick);
  return machine.screen;
}

// ---- Definition errors

struct ParseCase {
  const char* name;
  std::vector<std::string> entries;
  // Otherwise a 1-based number into the messages table of the test, so error 3 is messages[2].
  int error;  // 0: accepted
  // Style 0 draws no frame, 1 a single and 2 a double one. These defaults give a small bar at the
  // left edge, so that the cases about entries cannot fail for lack of width.
  int borderStyle = 1;
  int barLeft = 1;
  int itemGap = 2;
};

// The leading backslash is what marks an entry as a main item; the number keeps the names
// distinct.
std::vector<std::string> Mains(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back("\\M" + std::to_string(i));
  return v;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> v;
  for (auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// The parentheses matter: they ask for n copies of the text, and n = 0 would give an empty list.
std::vector<std::string> Subs(int n) { return std::vector<std::string>(n, "Sub item"); }

TEST(MenuDefinitionErrors, EachErrorHasItsNumberAndMessage) {
  const std::string messages[] = {
      "Menu definiton must start with a Main (\"\\\") description",
      "Main menu definition must be at least 1 character",
      "Too many main menu picks.",
      "Too many sub-menu picks.",
      "No end of menu indicator found",
      "Must be at least two main menu picks",
      "Main menu will not fit in 80 characters",
  };
  // Three items of ten characters with a gap of 10 make a bar 71 columns wide.
  const std::vector<std::string> wide = {"\\AAAAAAAAAA", "\\BBBBBBBBBB", "\\CCCCCCCCCC", "\\\\"};
  // The limits are tested from both sides: seven main items pass and eight fail, ten sub-items
  // pass and eleven fail. For the width, the right end is the left column plus 71, so a framed bar
  // from column 9 ends in 80 and passes, while one from 10 ends in 81 and fails. Without a frame
  // one more column is allowed: 10 + 71 = 81 passes and 11 + 71 = 82 fails. Entries after the end
  // marker are not judged, and empty ones between items are skipped.
  const ParseCase cases[] = {
      {"seven main items", Join({Mains(7), {"\\\\"}}), 0},
      {"eight main items", Join({Mains(8), {"\\\\"}}), 3},
      {"ten sub-items", Join({{"\\A"}, Subs(10), {"\\B", "\\\\"}}), 0},
      {"eleven sub-items", Join({{"\\A"}, Subs(11), {"\\B", "\\\\"}}), 4},
      {"empty first entry", {"", "\\A", "\\B", "\\\\"}, 1},
      {"sub-item first", {"Sub", "\\A", "\\B", "\\\\"}, 1},
      {"lone backslash", {"\\A", "\\", "\\B", "\\\\"}, 2},
      {"end marker before any main item", {"\\\\", "\\A", "\\B", "\\\\"}, 5},
      {"no end marker", {"\\A", "\\B"}, 5},
      {"one main item", {"\\A", "sub", "\\\\"}, 6},
      {"empty entries between items", {"\\A", "", "sub", "", "\\B", "", "\\\\"}, 0},
      {"malformed entries after the end marker",
       Join({{"\\A", "\\B", "\\\\", "\\", ""}, Mains(8), Subs(11)}),
       0},
      {"framed bar ending in column 80", wide, 0, 1, 9, 10},
      {"framed bar ending in column 81", wide, 7, 2, 10, 10},
      {"unframed bar ending in column 81", wide, 0, 0, 10, 10},
      {"unframed bar ending in column 82", wide, 7, 0, 11, 10},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend backend;
    Machine machine(backend);
    MenuState state;
    state.settings.BorderStyle = c.borderStyle;
    state.settings.BarLeft = c.barLeft;
    state.settings.ItemGap = c.itemGap;
    // Needed by the accepted definitions, whose menu really opens and must be ended. A rejected
    // one throws instead of returning.
    backend.PushKey(key::Esc);
    MenuPick pick{1, 0};
    try {
      PullDownMenu(machine, state, Definition(c.entries), pick);
      // Reached only when nothing was thrown, so an expected error that fails to appear is caught
      // here.
      EXPECT_EQ(c.error, 0);
      EXPECT_EQ(pick.main, 0);
    } catch (const PlannedEnd& end) {
      // This must be fatal and come before the message lookup, because error 0 would index
      // messages[-1]. It also leaves the test, so the remaining cases do not run.
      ASSERT_NE(c.error, 0) << end.lines.back();
      EXPECT_EQ(end.exitCode, 12);
      // The message is preceded by an empty line, so the program's final output consists of
      // exactly two lines.
      EXPECT_EQ(end.lines, (std::vector<std::string>{"", messages[c.error - 1]}));
    }
  }
}

// ---- The picture

TEST_F(MenuTest, BarOfTheProgramsMenu) {
  // Esc ends the menu right after the first drawing, and the bar stays on the screen for
  // inspection.
  Push({K(key::Esc)});
  Run({1, 0});
  const Screen& s = machine.screen;
  // The double frame from column 6 to 74, rows 2 to 4, in red on black.
  ExpectCell(s, 6, 2, 0xC9, 4);
  ExpectCell(s, 74, 2, 0xBB, 4);
  ExpectCell(s, 6, 4, 0xC8, 4);
  ExpectCell(s, 74, 4, 0xBC, 4);
  ExpectCell(s, 6, 3, 0xBA, 4);
  ExpectCell(s, 74, 3, 0xBA, 4);
  ExpectCell(s, 7, 3, ' ', 4);
  // Columns 7 to 73 are the 67 cells between the corners, so this also shows that no stray join is
  // left in the frame.
  EXPECT_EQ(s.RowText(2, 7, 73), std::string(67, '\xCD'));
  EXPECT_EQ(s.RowText(4, 7, 73), std::string(67, '\xCD'));
  EXPECT_EQ(s.At(75, 3).ch, 'a' + (75 + 9) % 26);  // right of the bar stays

  EXPECT_EQ(s.RowText(3, 14, 23), "File Areas");
  EXPECT_EQ(s.RowText(3, 31, 40), "Msg  Areas");
  EXPECT_EQ(s.RowText(3, 48, 55), "External");
  EXPECT_EQ(s.RowText(3, 63, 66), "Quit");
  for (int x = 14; x <= 23; ++x) EXPECT_EQ(s.At(x, 3).attr, 0x4E) << x;  // highlighted, no hot letter
  for (int x : {31, 48, 63}) EXPECT_EQ(s.At(x, 3).attr, 15) << x;       // hot letters M, E, Q
  for (int x : {32, 40, 49, 66}) EXPECT_EQ(s.At(x, 3).attr, 7) << x;
  // Column 30 is the last gap cell before the second item: gaps take the frame's attribute, not
  // that of the item text.
  ExpectCell(s, 30, 3, ' ', 4);
  // The cursor waits on the first letter of the highlighted item.
  EXPECT_EQ(s.cursorX, 14);
  EXPECT_EQ(s.cursorY, 3);
}

TEST_F(MenuTest, ExternalDropDownJoinsTheBar) {
  Push({K(key::Esc)});
  Run({3, 2});
  const Screen& s = machine.screen;
  // The drop-down's left edge is three columns before the item's text, 48 - 3 = 45. Inside it are
  // 30 columns for the longest sub-item plus a marker column on either side, 46 to 77, which puts
  // the right edge in 78. Its top edge shares row 4 with the bar, the three sub-items take rows 5
  // to 7, and row 8 closes it.
  ExpectCell(s, 45, 4, 0xCB, 4);  // T down on the bar's bottom line
  ExpectCell(s, 74, 4, 0xCA, 4);  // T up where the bar ends
  ExpectCell(s, 78, 4, 0xBB, 4);  // the drop-down's own corner
  EXPECT_EQ(s.RowText(4, 75, 77), "\xCD\xCD\xCD");
  ExpectCell(s, 45, 8, 0xC8, 4);
  ExpectCell(s, 78, 8, 0xBC, 4);
  for (int y = 5; y <= 7; ++y) {
    ExpectCell(s, 45, y, 0xBA, 4);
    ExpectCell(s, 78, y, 0xBA, 4);
  }
  EXPECT_EQ(s.RowText(8, 46, 77), std::string(32, '\xCD'));
  EXPECT_EQ(s.At(79, 5).ch, 'a' + (79 + 15) % 26);

  EXPECT_EQ(s.RowText(5, 46, 77), " Dos Shell  - Drop to dos       ");
  // The selected row has 0x10 and 0x11 in its two marker columns, where the other rows have
  // blanks.
  EXPECT_EQ(s.RowText(6, 46, 77), "\x10ProCfg     - Call Procfg      \x11");
  EXPECT_EQ(s.RowText(7, 46, 77), " PButil FI  - Build Files Index ");
  for (int x = 46; x <= 77; ++x) EXPECT_EQ(s.At(x, 6).attr, 0x4E) << x;
  EXPECT_EQ(s.At(47, 5).attr, 15);  // D
  EXPECT_EQ(s.At(48, 5).attr, 7);
  EXPECT_EQ(s.At(47, 7).attr, 15);  // P
  EXPECT_EQ(s.At(46, 7).attr, 7);
  // The main item stays highlighted while its drop-down is open.
  for (int x = 48; x <= 55; ++x) EXPECT_EQ(s.At(x, 3).attr, 0x4E) << x;
  // With a drop-down open the cursor moves to the left marker of the selected row, not to the
  // first letter.
  EXPECT_EQ(s.cursorX, 46);
  EXPECT_EQ(s.cursorY, 6);
}

TEST_F(MenuTest, DropDownPastColumn80IsShiftedLeft) {
  // With this gap the bar itself ends in column 79. The drop-down would span 51 - 3 = 48 to 81, so
  // it moves one column left to 47 to 80 and still reaches past the bar's end, which gives the T
  // up in column 79.
  state.settings.ItemGap = 8;  // External at column 51, its drop-down would end in column 81
  Push({K(key::Esc)});
  Run({3, 1});
  const Screen& s = machine.screen;
  ExpectCell(s, 47, 4, 0xCB, 4);
  ExpectCell(s, 79, 4, 0xCA, 4);
  ExpectCell(s, 80, 4, 0xBB, 4);
  ExpectCell(s, 47, 8, 0xC8, 4);
  ExpectCell(s, 80, 8, 0xBC, 4);
  // The literal is split because D is a hexadecimal digit and would otherwise be read as part of
  // the \x10 escape.
  EXPECT_EQ(s.RowText(5, 48, 79), "\x10" "Dos Shell  - Drop to dos      \x11");
  // Column 46 is just left of the shifted drop-down and must still show the background.
  EXPECT_EQ(s.At(46, 5).ch, 'a' + (46 + 15) % 26);
}

// The three ways a drop-down meets the bar's right end, and closing it,
// which must leave exactly the picture of the bar alone.
TEST(MenuJoins, EachJoinAndTheBarAfterClosing) {
  // The right column follows from the width: 11 + 3 = 14, 11 + 13 = 24 and 11 + 20 = 31. When the
  // drop-down ends with the bar, both expectations name the same cell and so must hold the same
  // character, a T to the left. A narrower one leaves the bar's corner alone, and a wider one
  // turns that corner into a T up.
  struct JoinCase {
    const char* name;
    int subWidth;
    int right;
    uint8_t atRight;     // at (right, top)
    uint8_t atBarRight;  // at (bar right, top)
  };
  // Single frame, bar in columns 1 to 24 on rows 1 to 3; Beta's drop-down
  // starts in column 8 and ends in column 11 + the widest sub-item.
  const JoinCase cases[] = {
      {"inside the bar", 3, 14, 0xC2, 0xD9},
      {"ending with the bar", 13, 24, 0xB4, 0xB4},
      {"past the bar", 20, 31, 0xBF, 0xC1},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MenuDefinition d = Definition({"\\Alpha", "\\Beta", std::string(c.subWidth, 'x'), "\\Gamma", "\\\\"});
    HeadlessBackend backend;
    Machine machine(backend);
    MenuState state;
    // The first Esc then closes the drop-down and the second ends the menu, which leaves room for
    // a picture of the bar in between.
    state.settings.EscLeavesDropDown = false;
    state.settings.RestoreScreen = false;
    PaintBackground(machine.screen);
    std::vector<Screen> shots;
    backend.PushCheck([&](const Screen& s) { shots.push_back(s); });
    backend.PushKey(key::Esc);  // closes the drop-down
    backend.PushCheck([&](const Screen& s) { shots.push_back(s); });
    backend.PushKey(key::Esc);
    MenuPick pick{2, 1};
    PullDownMenu(machine, state, d, pick);
    // Fatal, because the checks below index both pictures.
    ASSERT_EQ(shots.size(), 2u);
    ExpectCell(shots[0], 8, 3, 0xC2, 4);
    ExpectCell(shots[0], c.right, 3, c.atRight, 4);
    ExpectCell(shots[0], 24, 3, c.atBarRight, 4);
    // The top edge lies on the bar's bottom row 3 and Beta has one sub-item in row 4, so the
    // drop-down's bottom corner is in row 5.
    ExpectCell(shots[0], c.right, 5, 0xD9, 4);
    EXPECT_TRUE(SameCells(shots[1], BarPicture(state.settings, d, 2)));
    EXPECT_EQ(pick.main, 0);
  }
}

// Here the drop-down is closed by moving to another item. The dropped mode stays on, yet the
// picture must equal a bar-mode menu started on item 2, since that item has nothing to drop.
TEST_F(MenuTest, ClosingADropDownPutsBackWhatWasUnderIt) {
  Shot();
  Push({K(key::Left)});  // to Msg  Areas, which has no drop-down
  Shot();
  Push({K(key::Esc)});
  Run({3, 1});
  ASSERT_EQ(shots.size(), 2u);
  // Without this check the comparison below would also pass if the drop-down had never been drawn.
  EXPECT_EQ(shots[0].At(78, 4).ch, 0xBB);  // the drop-down was open
  EXPECT_TRUE(SameCells(shots[1], BarPicture(state.settings, definition, 2)));
}

TEST_F(MenuTest, EscOnlyClosesTheDropDownWhenItMayNotLeaveIt) {
  state.settings.EscLeavesDropDown = false;
  Push({K(key::Esc)});
  Shot();
  Push({K(key::Esc)});
  // A cancelled menu returns main 0 but keeps the sub pick, hence 3 and not 0.
  EXPECT_EQ(Run({3, 3}), (MenuPick{0, 3}));
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_TRUE(SameCells(shots[0], BarPicture(state.settings, definition, 3)));
}

TEST_F(MenuTest, RestoreScreenPutsBackTheWholeScreen) {
  state.settings.RestoreScreen = true;
  // A copy, taken before the menu draws; a reference would compare the screen with itself.
  Screen before = machine.screen;
  Push({K(key::Enter)});
  EXPECT_EQ(Run({3, 2}), (MenuPick{3, 2}));
  EXPECT_TRUE(SameCells(machine.screen, before));
  // Guards against a menu that draws nothing and so restores trivially. The painted attribute here
  // is (48 * 7 + 3) % 128 = 83, which differs from the highlight 0x4E, or 78.
  EXPECT_NE(backend.shown.At(48, 3).attr, before.At(48, 3).attr);  // the menu was shown
}

// ---- Keys and clicks

struct KeyCase {
  const char* name;
  MenuPick start;
  std::vector<Step> steps;
  MenuPick expected;
  // Left empty when the program's settings fit; the runner tests for that before calling it.
  std::function<void(MenuSettings&)> tweak = {};
};

TEST(MenuKeys, KeysAndClicks) {
  const MenuDefinition definition = ProgramDefinition();
  using MA = MouseAction;
  // A start with sub 0 is the bar mode, any other start here the dropped mode, even on an item
  // without sub-items: {1, 4} is dropped, yet Enter returns {1, 0}. Two sub-items begin with P,
  // and the letter takes the first, {3, 2}. Mouse moves count by distance, so going from column 40
  // to 46 steps one item although row 13 is off the bar. In the last case the click on row 6 would
  // have picked {3, 2}; being dropped, it leaves Enter to pick {3, 1}.
  const KeyCase cases[] = {
      {"the first pick starts dropped on File Areas and Enter takes it", {1, 4}, {K(key::Enter)}, {1, 0}},
      {"sub 0 for an item without sub-items", {2, 5}, {K(key::Enter)}, {2, 0}},
      {"a hot letter picks the first sub-item with it at once", {3, 1}, {C('P')}, {3, 2}},
      {"hot letters in either case", {3, 3}, {C('d')}, {3, 1}},
      {"arrows and Enter reach the second P", {3, 1}, {K(key::Down), K(key::Down), K(key::Enter)}, {3, 3}},
      {"Up wraps to the last sub-item", {3, 1}, {K(key::Up), K(key::Enter)}, {3, 3}},
      {"Down wraps to the first sub-item", {3, 3}, {K(key::Down), K(key::Enter)}, {3, 1}},
      {"Left wraps to the last main item", {1, 0}, {K(key::Left), K(key::Enter)}, {4, 0}},
      {"Right wraps to the first main item", {4, 0}, {K(key::Right), K(key::Enter)}, {1, 0}},
      {"the dropped mode goes along", {1, 4}, {K(key::Right), K(key::Right), K(key::Enter)}, {3, 1}},
      {"remembered sub picks", {3, 1},
       {K(key::Down), K(key::Down), K(key::Left), K(key::Right), K(key::Enter)}, {3, 3}},
      {"Esc with the drop-down open ends the menu", {3, 2}, {K(key::Esc)}, {0, 2}},
      {"Esc not allowed", {1, 0}, {K(key::Esc), K(key::Enter)}, {1, 0},
       [](MenuSettings& s) { s.EscAllowed = false; }},
      {"Esc closes first, Enter reopens on the same sub-item", {3, 2},
       {K(key::Esc), K(key::Enter), K(key::Enter)}, {3, 2},
       [](MenuSettings& s) { s.EscLeavesDropDown = false; }},
      {"a letter on the bar opens its item and waits", {1, 0}, {C('e'), C('D')}, {3, 1}},
      {"a letter on the bar for an item without sub-items", {1, 0}, {C('Q'), K(key::Enter)}, {4, 0}},
      {"in the dropped mode without a drop-down a letter moves to its item", {1, 4}, {C('Q'), K(key::Enter)}, {4, 0}},
      {"and opens its drop-down, whose letters then pick", {1, 4}, {C('e'), C('D')}, {3, 1}},
      {"the first item's own letter keeps it", {1, 4}, {C('F'), K(key::Enter)}, {1, 0}},
      {"a letter no sub-item has moves to its item", {3, 3}, {C('q'), K(key::Enter)}, {4, 0}},
      {"and keeps the dropped mode", {3, 1}, {C('M'), K(key::Right), K(key::Enter)}, {3, 1}},
      {"a letter nothing has in a drop-down", {3, 2}, {C('Z'), K(key::Enter)}, {3, 2}},
      {"a letter no item has", {1, 0}, {C('Z'), K(key::Enter)}, {1, 0}},
      {"End and Home in a drop-down", {3, 2}, {K(key::End), K(key::Home), K(key::End), K(key::Enter)}, {3, 3}},
      {"End in the dropped mode without a drop-down", {1, 4}, {K(key::End), K(key::Enter)}, {4, 0}},
      {"Home in the dropped mode without a drop-down", {4, 1}, {K(key::Home), K(key::Enter)}, {1, 0}},
      {"End on the bar", {2, 0}, {K(key::End), K(key::Enter)}, {4, 0}},
      {"Down on the bar opens the drop-down", {3, 0}, {K(key::Down), K(key::Enter)}, {3, 1}},
      {"Down on the bar without sub-items", {1, 0}, {K(key::Down), K(key::Enter)}, {1, 0}},
      {"Up on the bar does nothing", {3, 0}, {K(key::Up), K(key::Enter), K(key::Enter)}, {3, 1}},
      {"Enter on the bar opens, Enter again picks", {3, 0}, {K(key::Enter), K(key::Enter)}, {3, 1}},
      {"other keys do nothing", {1, 0}, {K(key::F(1)), K(key::PgDn), K(key::Tab), K(key::Enter)}, {1, 0}},
      {"mouse moves along the bar", {1, 0}, {Point(40, 13), Point(46, 13), K(key::Enter)}, {2, 0}},
      {"mouse moves stop at the first item", {1, 0}, {Point(40, 13), Point(34, 13), K(key::Enter)}, {1, 0}},
      {"mouse moves stop at the last item", {4, 0}, {Point(40, 13), Point(46, 13), K(key::Enter)}, {4, 0}},
      {"the wheel moves in the drop-down", {3, 1}, {Mouse(MA::WheelDown, 9, 9), K(key::Enter)}, {3, 2}},
      {"the wheel stops at the last sub-item", {3, 3}, {Mouse(MA::WheelDown, 9, 9), K(key::Enter)}, {3, 3}},
      {"the wheel stops at the first sub-item", {3, 1}, {Mouse(MA::WheelUp, 9, 9), K(key::Enter)}, {3, 1}},
      {"the wheel down on the bar opens", {3, 0}, {Mouse(MA::WheelDown, 9, 9), K(key::Enter)}, {3, 1}},
      {"the right button cancels", {3, 2}, {Mouse(MA::RightDown, 1, 1)}, {0, 2}},
      {"a click on a sub-item picks it", {3, 1}, {Click(50, 7)}, {3, 3}},
      {"a click on a main item opens its drop-down", {1, 0}, {Click(50, 3), Pause, Click(77, 6)}, {3, 2}},
      {"a click on a main item without sub-items picks it", {3, 1}, {Click(64, 3)}, {4, 0}},
      {"a click on the open item keeps it open", {3, 2}, {Click(48, 3), K(key::Enter)}, {3, 2}},
      {"a click elsewhere takes the pick", {3, 2}, {Click(1, 20)}, {3, 2}},
      {"a click elsewhere on the bar opens", {3, 0}, {Click(1, 20), Pause, Click(1, 20)}, {3, 1}},
      {"a second press at once is dropped", {1, 0}, {Click(50, 3), Click(50, 6), K(key::Enter)}, {3, 1}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend b;
    Machine m(b);
    MenuState st;
    st.settings = ProgramSettings();
    // Applied after the program's settings, so a case names just what it changes.
    if (c.tweak) c.tweak(st.settings);
    PushSteps(b, c.steps);
    MenuPick pick = c.start;
    try {
      PullDownMenu(m, st, definition, pick);
    } catch (const platform::ScriptExhausted&) {
      // The script ran out before the menu ended, so the pick means nothing; the case is reported
      // and the loop goes on with the next one.
      ADD_FAILURE() << "the menu wanted more input";
      continue;
    }
    EXPECT_EQ(pick, c.expected) << "got " << int(pick.main) << "," << int(pick.sub);
    // The right pick is not enough: steps left over mean the menu ended on an earlier event than
    // the case intends.
    EXPECT_TRUE(b.ScriptDone()) << b.StepsLeft() << " steps left";
  }
}

}  // namespace
}  // namespace zantor::menu
