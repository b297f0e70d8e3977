// Input as the program sees it: keys as DOS character and scan codes, mouse
// actions with the cell they happened on.
#pragma once
#include <cstdint>

namespace zantor::platform {

// A key press: the character (0 for an extended key) and the scan code. A
// typed character of code page 437's upper half (\x82 for the e acute) comes
// as its byte with scan code 0, as DOS gave a character typed with Alt and
// the number keys; its byte is never 0, so it is never an extended key.
struct KeyEvent {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool extended() const { return ch == 0; }
  bool operator==(const KeyEvent&) const = default;
};

enum class MouseAction : uint8_t { Move, LeftDown, LeftUp, RightDown, RightUp, MiddleDown, MiddleUp, WheelUp, WheelDown };

struct MouseEvent {
  MouseAction action = MouseAction::Move;
  int x = 1, y = 1;  // the cell, 1-based
  bool operator==(const MouseEvent&) const = default;
};

struct InputEvent {
  enum class Type : uint8_t { Key, Mouse };
  Type type = Type::Key;
  KeyEvent key;
  MouseEvent mouse;
  static InputEvent Key(KeyEvent k) { return {Type::Key, k, {}}; }
  static InputEvent Mouse(MouseEvent m) { return {Type::Mouse, {}, m}; }
  bool operator==(const InputEvent&) const = default;
};

// Scan codes of the keyboard, as DOS reported them.
namespace scan {
constexpr uint8_t Esc = 1, Backspace = 14, Tab = 15, Enter = 28, Space = 57;
constexpr uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81;
constexpr uint8_t Ins = 82, Del = 83;
constexpr uint8_t ShiftF1 = 84, CtrlF1 = 94, AltF1 = 104, AltF10 = 113;
constexpr uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119;
constexpr uint8_t CtrlPgUp = 132, F11 = 133, F12 = 134;
constexpr uint8_t AltT = 20;
// No keyboard sends it: the scan code of a typed character that code page
// 437 has no byte for.
constexpr uint8_t NotInCodePage = 255;
// The scan code of each letter key, A to Z.
constexpr uint8_t Letter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// The scan code of each digit key, 0 to 9.
constexpr uint8_t Digit[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}  // namespace scan

// Common keys as events.
namespace key {
constexpr KeyEvent Enter{13, scan::Enter}, Esc{27, scan::Esc}, Backspace{8, scan::Backspace}, Tab{9, scan::Tab},
    Space{' ', scan::Space};
constexpr KeyEvent F(int n) {  // F1 to F12
  return KeyEvent{0, static_cast<uint8_t>(n <= 10 ? scan::F1 + n - 1 : scan::F11 + n - 11)};
}
constexpr KeyEvent Extended(uint8_t s) { return KeyEvent{0, s}; }
constexpr KeyEvent Up{0, scan::Up}, Down{0, scan::Down}, Left{0, scan::Left}, Right{0, scan::Right},
    Home{0, scan::Home}, End{0, scan::End}, PgUp{0, scan::PgUp}, PgDn{0, scan::PgDn}, Ins{0, scan::Ins},
    Del{0, scan::Del}, CtrlPgUp{0, scan::CtrlPgUp}, CtrlPgDn{0, scan::CtrlPgDn}, AltF10{0, scan::AltF10},
    AltT{0, scan::AltT};
// The key event of a typed character (letters, digits, punctuation, Ctrl
// letters 1 to 26), with its scan code where the keyboard has one.
KeyEvent Char(uint8_t ch);
// Alt with a letter: character 0 and the letter's scan code.
KeyEvent Alt(char letter);
// A character typed that code page 437 has no byte for (the en dash, a
// Cyrillic letter): an extended key that no reader takes for a key of its
// own, so that a text field can refuse it with a beep.
constexpr KeyEvent NotInCodePage{0, scan::NotInCodePage};
}  // namespace key

}  // namespace zantor::platform
