// The menu's reader: the keys it gives as the menu's codes, the keys it
// drops, and the mouse translated into the movement and button codes.
#include <gtest/gtest.h>

#include <vector>

#include "kept/key_codes.h"
#include "menu/menu.h"
#include "platform/headless.h"

namespace zantor::menu {
namespace {

using platform::HeadlessBackend;
using platform::InputEvent;
using platform::Key;
using platform::Machine;
using platform::MouseAction;
using platform::MouseEvent;
namespace key = platform::key;

namespace code = kept::menucode;

// Pushed after the input under test. Reading it shows that whatever came before gave no further
// code, so no case may expect this character as a result.
constexpr uint8_t Sentinel = '~';

// The next key the reader gives, as its code.
uint8_t ReadMenuKey(Machine& machine, MenuKeyReader& reader) { return *kept::MenuCode(reader.ReadKey(machine)); }

struct KeyCase {
  Key key;
  int expected;  // -1: the key is dropped
};

TEST(ReadMenuKey, KeyCodes) {
  // Extended keys with scan codes up to 127 come out as the scan code plus 128: Shift-Tab, 15,
  // gives 143. Adding 128 to a higher one would overflow a byte, so Ctrl-PgUp, 132, gives 138,
  // which is 6 more.
  const KeyCase cases[] = {
      {key::Char('a'), 'a'},
      {key::Char('Q'), 'Q'},
      {key::Enter, 13},
      {key::Esc, 27},
      {key::Home, 199},
      {key::Up, 200},
      {key::PgUp, 201},
      {key::Left, 203},
      {key::Right, 205},
      {key::End, 207},
      {key::Down, 208},
      {key::PgDn, 209},
      {key::Ins, 210},
      {key::Del, 211},
      {key::F(1), 187},
      {key::F(10), 196},
      {key::F(11), 139},
      {key::F(12), 140},
      {key::Extended(15), 143},    // Shift-Tab
      {key::AltT, 148},            // an Alt letter
      {key::CtrlPgUp, 138},        // scan 132
      {key::Extended(127), 255},
      {key::Extended(1), -1},
      {key::Extended(14), -1},
      {key::Extended(26), -1},
      {key::Extended(74), -1},
      {key::Extended(76), -1},
      {key::Extended(141), -1},
      {key::Char(128), -1},  // typed characters 128 to 255 would pass for mouse or extended codes
      {key::Char(200), -1},
      {key::Char(255), -1},
  };
  // A new reader for each key, so that nothing remembered from one case reaches the next.
  for (const KeyCase& c : cases) {
    HeadlessBackend backend;
    Machine machine(backend);
    MenuKeyReader reader;
    backend.PushKey(c.key);
    backend.PushKey(key::Char(Sentinel));
    const uint8_t got = ReadMenuKey(machine, reader);
    SCOPED_TRACE(testing::Message() << "key " << c.key.code());
    // A dropped key makes the reader go on to the sentinel, so the sentinel is the result wanted
    // for -1.
    EXPECT_EQ(got, c.expected < 0 ? Sentinel : c.expected);
  }
}

InputEvent M(MouseAction a, int x, int y) { return InputEvent::Mouse(MouseEvent{a, x, y}); }
InputEvent Move(int x, int y) { return M(MouseAction::Move, x, y); }

struct MouseCase {
  const char* name;
  std::vector<InputEvent> events;
  std::vector<uint8_t> codes;
};

TEST(ReadMenuKey, MouseCodes) {
  using MA = MouseAction;
  // A code needs a move of at least two rows or five columns from the reference, not from the
  // previous report. From (40,13), column 44 is 4 away and gives nothing; column 45 is 5 away and
  // gives MouseRight. In the last case the click sets the reference to (10,20), so (11,21) is too
  // near; measured from (40,13) it would be eight rows down.
  const MouseCase cases[] = {
      {"the first report only sets the reference", {Move(70, 24)}, {}},
      {"small moves add up until a step is passed",
       {Move(40, 13), Move(41, 14), Move(44, 14), Move(45, 14)},
       {code::MouseRight}},
      {"rows before columns", {Move(40, 13), Move(50, 15)}, {code::MouseDown}},
      {"the four directions, each from where the last code left the reference",
       {Move(40, 13), Move(40, 15), Move(40, 13), Move(35, 12), Move(41, 13)},
       {code::MouseDown, code::MouseUp, code::MouseLeft, code::MouseRight}},
      {"one row or four columns are not enough", {Move(40, 13), Move(44, 14), Move(36, 12)}, {}},
      {"wheels", {M(MA::WheelUp, 5, 5), M(MA::WheelDown, 5, 5)}, {code::MouseUp, code::MouseDown}},
      {"buttons give codes on the press only",
       {M(MA::LeftDown, 3, 3), M(MA::LeftUp, 3, 3), M(MA::RightDown, 3, 3), M(MA::RightUp, 3, 3),
        M(MA::MiddleDown, 3, 3)},
       {code::MouseSelect, code::MouseCancel}},
      {"a second press of one button at once is dropped",
       {M(MA::LeftDown, 3, 3), M(MA::LeftDown, 3, 3)},
       {code::MouseSelect}},
      {"a click moves the reference to its cell",
       {Move(40, 13), M(MA::LeftDown, 10, 20), Move(11, 21)},
       {code::MouseSelect}},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessBackend backend;
    Machine machine(backend);
    MenuKeyReader reader;
    for (const InputEvent& e : c.events) backend.PushMouse(e.mouse);
    backend.PushKey(key::Char(Sentinel));
    std::vector<uint8_t> got;
    // The sentinel ends the loop without being stored, so an empty list of codes means that it was
    // the first thing read.
    for (uint8_t k; (k = ReadMenuKey(machine, reader)) != Sentinel;) got.push_back(k);
    EXPECT_EQ(got, c.codes);
  }
}

TEST(ReadMenuKey, ButtonPressesAfterThePauseCountAndTheClickCellIsKept) {
  HeadlessBackend backend;
  Machine machine(backend);
  MenuKeyReader reader;
  backend.PushMouse({MouseAction::LeftDown, 3, 4});
  // Runs between the two presses and moves the clock on by exactly the pause, so the test also
  // fixes the limit: a press counts once the full pause has gone by. Without this step the second
  // press would be dropped, as in the table above.
  backend.PushCheck([&](const platform::Screen&) { backend.now += MenuKeyReader::ButtonPauseMs; });
  backend.PushMouse({MouseAction::LeftDown, 30, 7});
  EXPECT_EQ(ReadMenuKey(machine, reader), code::MouseSelect);
  EXPECT_EQ(ReadMenuKey(machine, reader), code::MouseSelect);
  // The cell kept is that of the latest press that counted, (30,7), not the first one at (3,4).
  EXPECT_TRUE(reader.clickKnown);
  EXPECT_EQ(reader.clickX, 30);
  EXPECT_EQ(reader.clickY, 7);
}

}  // namespace
}  // namespace zantor::menu
