// One name for every key of the program, in every layer: a typed character
// as its code page 437 byte (0 to 255), an extended key by its DOS scan code,
// and the mouse actions that the readers take for keys. A screen whose rules
// count in one-byte codes (the menu's 128 + scan code, the field editors'
// exit and edit keys) makes them from a Key at its own edge.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>

namespace zantor::platform {

enum class MouseAction : uint8_t {
  Move, LeftDown, LeftUp, RightDown, RightUp, MiddleDown, MiddleUp, WheelUp, WheelDown
};

class Key {
 public:
  // No key at all: what a hook leaves when it takes a key away.
  constexpr Key() = default;

  // A typed character: the code page 437 byte (\x82 for the e acute, 13 for
  // Enter, 1 to 26 for Ctrl-A to Ctrl-Z).
  static constexpr Key Char(uint8_t ch) { return Key(ch); }
  // An extended key by its DOS scan code (F1 is 59, Alt-F10 113).
  static constexpr Key Extended(uint8_t scan) { return Key(static_cast<uint16_t>(ExtendedBase + scan)); }

  // The mouse actions taken for keys: a press of the left or the right
  // button, a turn of the wheel, and (the menu's reader) the pointer moved
  // more than a step.
  enum class Mouse : uint8_t { Left, Right, WheelUp, WheelDown, PointerUp, PointerDown, PointerLeft, PointerRight };
  static constexpr Key Of(Mouse m) { return Key(static_cast<uint16_t>(MouseBase + static_cast<uint8_t>(m))); }

  constexpr bool typed() const { return code_ < ExtendedBase; }
  constexpr bool extended() const { return code_ >= ExtendedBase && code_ < MouseBase; }
  constexpr bool mouse() const { return code_ >= MouseBase && code_ < NoneCode; }
  constexpr bool none() const { return code_ == NoneCode; }
  // The character of a typed key; 0 for any other key.
  constexpr uint8_t ch() const { return typed() ? static_cast<uint8_t>(code_) : 0; }
  // The scan code of an extended key; 0 for any other key.
  constexpr uint8_t scan() const { return extended() ? static_cast<uint8_t>(code_ - ExtendedBase) : 0; }
  // The mouse action of a mouse key.
  constexpr std::optional<Mouse> mouseAction() const {
    if (!mouse()) return std::nullopt;
    return static_cast<Mouse>(code_ - MouseBase);
  }
  // One number per key: characters 0 to 255, extended keys 256 + scan code,
  // then the mouse (for tables and for messages about a key).
  constexpr uint16_t code() const { return code_; }

  constexpr auto operator<=>(const Key&) const = default;

 private:
  static constexpr uint16_t ExtendedBase = 0x100, MouseBase = 0x200, NoneCode = 0xFFFF;
  constexpr explicit Key(uint16_t code) : code_(code) {}
  uint16_t code_ = NoneCode;
};

// Scan codes of the keyboard, as DOS reported them.
namespace scan {
constexpr uint8_t Esc = 1, Backspace = 14, Tab = 15, Enter = 28, Space = 57;
constexpr uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80, PgDn = 81;
constexpr uint8_t Ins = 82, Del = 83;
constexpr uint8_t ShiftF1 = 84, ShiftF3 = 86, CtrlF1 = 94, AltF1 = 104, AltF10 = 113;
constexpr uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119;
constexpr uint8_t CtrlPgUp = 132, F11 = 133, F12 = 134;
constexpr uint8_t AltT = 20, AltH = 35;
// No keyboard sends it: the scan code of a typed character that code page
// 437 has no byte for.
constexpr uint8_t NotInCodePage = 255;
// The scan code of each letter key, A to Z.
constexpr uint8_t Letter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// The scan code of each digit key, 0 to 9.
constexpr uint8_t Digit[10] = {11, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}  // namespace scan

// The keys by name.
namespace key {
constexpr Key Char(uint8_t ch) { return Key::Char(ch); }
constexpr Key Extended(uint8_t s) { return Key::Extended(s); }
constexpr Key F(int n) {  // F1 to F12
  return Key::Extended(static_cast<uint8_t>(n <= 10 ? scan::F1 + n - 1 : scan::F11 + n - 11));
}
// Alt with a letter (either case): its scan code; no key for anything else.
constexpr Key Alt(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (letter < 'A' || letter > 'Z') return Key();
  return Key::Extended(scan::Letter[letter - 'A']);
}
constexpr Key None{};
constexpr Key Backspace = Char(8), Tab = Char(9), Enter = Char(13), Esc = Char(27), Space = Char(' ');
constexpr Key Up = Extended(scan::Up), Down = Extended(scan::Down), Left = Extended(scan::Left),
              Right = Extended(scan::Right), Home = Extended(scan::Home), End = Extended(scan::End),
              PgUp = Extended(scan::PgUp), PgDn = Extended(scan::PgDn), Ins = Extended(scan::Ins),
              Del = Extended(scan::Del), CtrlPgUp = Extended(scan::CtrlPgUp), CtrlPgDn = Extended(scan::CtrlPgDn),
              ShiftTab = Extended(scan::Tab), ShiftF3 = Extended(scan::ShiftF3), AltF10 = Extended(scan::AltF10),
              AltT = Extended(scan::AltT), AltH = Extended(scan::AltH), AltU = Alt('U'), AltR = Alt('R'),
              AltBackspace = Extended(scan::Backspace);
constexpr Key MouseLeft = Key::Of(Key::Mouse::Left), MouseRight = Key::Of(Key::Mouse::Right),
              WheelUp = Key::Of(Key::Mouse::WheelUp), WheelDown = Key::Of(Key::Mouse::WheelDown),
              PointerUp = Key::Of(Key::Mouse::PointerUp), PointerDown = Key::Of(Key::Mouse::PointerDown),
              PointerLeft = Key::Of(Key::Mouse::PointerLeft), PointerRight = Key::Of(Key::Mouse::PointerRight);
// A character typed that code page 437 has no byte for (the en dash, a
// Cyrillic letter): an extended key that no reader takes for a key of its
// own, so that a text field can refuse it with a beep.
constexpr Key NotInCodePage = Extended(scan::NotInCodePage);
}  // namespace key

// The key of a button press or a turn of the wheel; nothing for a release,
// the middle button or a move of the pointer.
constexpr std::optional<Key> ButtonKey(MouseAction a) {
  switch (a) {
    case MouseAction::LeftDown: return key::MouseLeft;
    case MouseAction::RightDown: return key::MouseRight;
    case MouseAction::WheelUp: return key::WheelUp;
    case MouseAction::WheelDown: return key::WheelDown;
    default: return std::nullopt;
  }
}

class Machine;

// What reads the keys of a screen that follows another screen's reader: the
// flag-set editor reads with the menu's reader (its pointer and button
// memory) without knowing the menu.
class KeyReader {
 public:
  virtual ~KeyReader() = default;
  virtual Key ReadKey(Machine& machine) = 0;
};

}  // namespace zantor::platform
