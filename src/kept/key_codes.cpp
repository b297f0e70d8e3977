#include "kept/key_codes.h"

namespace zantor::kept {

uint8_t FieldKeyCode(platform::Key key) {
  if (key.typed()) return key.ch() < 128 ? key.ch() : 0;
  if (key.extended() && key.scan() < 128) return static_cast<uint8_t>(128 + key.scan());
  return 0;
}

std::optional<uint8_t> MenuCode(platform::Key k) {
  using platform::Key;
  if (k.typed()) {
    if (k.ch() >= 128) return std::nullopt;
    return k.ch();
  }
  if (const auto m = k.mouseAction()) {
    switch (*m) {
      case Key::Mouse::Left: return menucode::MouseSelect;
      case Key::Mouse::Right: return menucode::MouseCancel;
      case Key::Mouse::WheelUp:
      case Key::Mouse::PointerUp: return menucode::MouseUp;
      case Key::Mouse::WheelDown:
      case Key::Mouse::PointerDown: return menucode::MouseDown;
      case Key::Mouse::PointerLeft: return menucode::MouseLeft;
      case Key::Mouse::PointerRight: return menucode::MouseRight;
    }
  }
  if (!k.extended()) return std::nullopt;
  const int s = k.scan();
  // The scan codes that keep their meaning as 128 + s: Shift-Tab, the Alt
  // letters, F1 to F10, Home, Up, PgUp, Left, Right, and End onwards.
  const bool plain = s == 15 || (s >= 16 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50) ||
                     (s >= 59 && s <= 68) || (s >= 71 && s <= 73) || s == 75 || s == 77 || (s >= 79 && s <= 127);
  if (plain) return static_cast<uint8_t>(128 + s);
  if (s >= 128 && s <= 140) return static_cast<uint8_t>(s + 6);  // F11 139, F12 140
  return std::nullopt;
}

}  // namespace zantor::kept
