// The menu's reader: keys and mouse actions as keys, and keys as the menu's
// one-byte codes.
#include "menu/menu.h"

namespace zantor::menu {

using platform::InputEvent;
using platform::Key;
using platform::MouseAction;
using platform::MouseEvent;
namespace key = platform::key;

// Typed characters keep their own code below 128, and those from 128 up are refused because that
// range carries the extended keys and would be mistaken for them.
std::optional<uint8_t> MenuCode(Key k) {
  if (k.typed()) {
    if (k.ch() >= 128) return std::nullopt;
    return k.ch();
  }
  if (const auto m = k.mouseAction()) {
    switch (*m) {
      case Key::Mouse::Left: return code::MouseSelect;
      case Key::Mouse::Right: return code::MouseCancel;
      case Key::Mouse::WheelUp:
      case Key::Mouse::PointerUp: return code::MouseUp;
      case Key::Mouse::WheelDown:
      case Key::Mouse::PointerDown: return code::MouseDown;
      case Key::Mouse::PointerLeft: return code::MouseLeft;
      case Key::Mouse::PointerRight: return code::MouseRight;
    }
  }
  if (!k.extended()) return std::nullopt;
  const int s = k.scan();
  // The scan codes that keep their meaning as 128 + s: Shift-Tab, the Alt
  // letters, F1 to F10, Home, Up, PgUp, Left, Right, and End onwards.
  const bool plain = s == 15 || (s >= 16 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50) ||
                     (s >= 59 && s <= 68) || (s >= 71 && s <= 73) || s == 75 || s == 77 || (s >= 79 && s <= 127);
  // Home, scan code 71, becomes 199; the highest, 127, becomes 255 and still fits the byte.
  if (plain) return static_cast<uint8_t>(128 + s);
  if (s >= 128 && s <= 140) return static_cast<uint8_t>(s + 6);  // F11 139, F12 140
  return std::nullopt;
}

// Movement is measured from a reference point kept in the reader, which wheel turns and button
// presses also reset, so a click never counts towards the next step.
std::optional<Key> MenuMouseKey(MenuKeyReader& r, const MouseEvent& m, uint64_t nowMs) {
  auto setReference = [&] {
    r.pointerKnown = true;
    r.refX = m.x;
    r.refY = m.y;
  };
  switch (m.action) {
    case MouseAction::WheelUp:
    case MouseAction::WheelDown:
      setReference();
      return platform::ButtonKey(m.action);
    case MouseAction::LeftDown:
    case MouseAction::RightDown: {
      setReference();
      // A repeat of the same button within the pause is dropped. Its time is not stored, so the
      // pause runs from the last accepted press; the other button passes at once.
      if (r.lastButton == m.action && nowMs - r.lastButtonMs < MenuKeyReader::ButtonPauseMs) return std::nullopt;
      r.lastButton = m.action;
      r.lastButtonMs = nowMs;
      r.clickKnown = true;
      r.clickX = m.x;
      r.clickY = m.y;
      return platform::ButtonKey(m.action);
    }
    case MouseAction::Move: {
      // The first movement has nothing to be measured from, so it only sets the reference.
      if (!r.pointerKnown) {
        setReference();
        return std::nullopt;
      }
      const int dx = m.x - r.refX, dy = m.y - r.refY;
      std::optional<Key> k;
      // Rows are tested before columns, so a diagonal movement that exceeds both steps goes up or
      // down.
      if (dy > MenuKeyReader::RowStep) k = key::PointerDown;
      else if (dy < -MenuKeyReader::RowStep) k = key::PointerUp;
      else if (dx > MenuKeyReader::ColumnStep) k = key::PointerRight;
      else if (dx < -MenuKeyReader::ColumnStep) k = key::PointerLeft;
      // The reference stays put until a step is reached, which lets small movements add up.
      if (k) setReference();
      return k;
    }
    default:
      return std::nullopt;  // releases and the middle button
  }
}

// Waits until an event has a menu code and drops the others, which is why ReadMenuKey can unwrap
// the code without testing it.
Key MenuKeyReader::ReadKey(platform::Machine& machine) {
  for (;;) {
    const InputEvent e = machine.ReadEvent();
    const std::optional<Key> k = e.type == InputEvent::Type::Key ? std::optional<Key>(e.key)
                                                                 : MenuMouseKey(*this, e.mouse, machine.NowMs());
    if (k && MenuCode(*k)) return *k;
  }
}

uint8_t ReadMenuKey(platform::Machine& machine, MenuKeyReader& reader) { return *MenuCode(reader.ReadKey(machine)); }

}  // namespace zantor::menu
