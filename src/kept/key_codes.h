// The one-byte key codes of the DOS program's readers, kept because their
// rules count in them: the field editors' codes (the character of an
// ordinary key, 128 + the scan code of an extended one) and the pull-down
// menu's (the same, with F11 and F12 at 139 and 140 and the mouse at 128 to
// 133). Only the readers that compute them use them; a caller of a field
// editor or of the menu sees keys, values and picks.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "platform/keys.h"

namespace zantor::kept {

// ---- The field editors

namespace fieldkey {
constexpr uint8_t CtrlC = 3, CtrlD = 4, CtrlE = 5, CtrlG = 7, Backspace = 8, Enter = 13, CtrlR = 18, CtrlS = 19,
                  CtrlX = 24, CtrlY = 25, Esc = 27;
constexpr uint8_t F1 = 187, F10 = 196, Home = 199, Up = 200, PgUp = 201, Left = 203, Right = 205, End = 207,
                  Down = 208, PgDn = 209, Del = 211;
}  // namespace fieldkey

// The keys that end a field editor, and those that edit inside a field.
inline constexpr std::array<uint8_t, 10> ExitKeys = {fieldkey::CtrlC, fieldkey::CtrlE, fieldkey::Enter,
                                                     fieldkey::CtrlR, fieldkey::CtrlX, fieldkey::Esc,
                                                     fieldkey::Up,    fieldkey::PgUp,  fieldkey::Down,
                                                     fieldkey::PgDn};
inline constexpr std::array<uint8_t, 8> EditKeys = {fieldkey::CtrlD, fieldkey::CtrlG, fieldkey::Backspace,
                                                    fieldkey::CtrlS, fieldkey::CtrlY, fieldkey::Left,
                                                    fieldkey::Right, fieldkey::Del};

// The code of a key for the field editors; 0 for a key that has none (typed
// characters above 127, extended keys past scan code 127, the mouse).
uint8_t FieldKeyCode(platform::Key key);

// ---- The pull-down menu's reader

// The character of an ordinary key, 128 + the scan code of an extended key
// (F11 and F12 and the keys after them 6 more than their scan codes, 139
// and 140), and 128 to 133 for the mouse.
namespace menucode {
constexpr uint8_t Enter = 13, Esc = 27;
constexpr uint8_t MouseUp = 128, MouseDown = 129, MouseLeft = 130, MouseRight = 131;
constexpr uint8_t MouseCancel = 132, MouseSelect = 133;
constexpr uint8_t ShiftTab = 143;
constexpr uint8_t F1 = 187, F10 = 196, F11 = 139, F12 = 140;
constexpr uint8_t Home = 199, Up = 200, PgUp = 201, Left = 203, Right = 205, End = 207, Down = 208, PgDn = 209;
constexpr uint8_t Ins = 210, Del = 211;
}  // namespace menucode

// The code of a key, or nothing for a key the menu's reader drops: extended
// keys outside the known scan codes, and typed characters 128 to 255 (they
// would be taken for the mouse and extended codes).
std::optional<uint8_t> MenuCode(platform::Key key);

}  // namespace zantor::kept
