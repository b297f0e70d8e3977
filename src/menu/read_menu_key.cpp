// ReadMenuKey: keys and mouse actions as the menu's one-byte codes.
#include "menu/menu.h"

namespace zantor::menu {

using platform::InputEvent;
using platform::KeyEvent;
using platform::MouseAction;
using platform::MouseEvent;

std::optional<uint8_t> MenuKeyCode(const KeyEvent& key) {
  if (!key.extended()) {
    if (key.ch >= 128) return std::nullopt;
    return key.ch;
  }
  const int s = key.scan;
  // The scan codes that keep their meaning as 128 + s: Shift-Tab, the Alt
  // letters, F1 to F10, Home, Up, PgUp, Left, Right, and End onwards.
  const bool plain = s == 15 || (s >= 16 && s <= 25) || (s >= 30 && s <= 38) || (s >= 44 && s <= 50) ||
                     (s >= 59 && s <= 68) || (s >= 71 && s <= 73) || s == 75 || s == 77 || (s >= 79 && s <= 127);
  if (plain) return static_cast<uint8_t>(128 + s);
  if (s >= 128 && s <= 140) return static_cast<uint8_t>(s + 6);  // F11 139, F12 140
  return std::nullopt;
}

std::optional<uint8_t> MenuMouseCode(MenuKeyReader& r, const MouseEvent& m, uint64_t nowMs) {
  auto setReference = [&] {
    r.pointerKnown = true;
    r.refX = m.x;
    r.refY = m.y;
  };
  switch (m.action) {
    case MouseAction::WheelUp:
      setReference();
      return code::MouseUp;
    case MouseAction::WheelDown:
      setReference();
      return code::MouseDown;
    case MouseAction::LeftDown:
    case MouseAction::RightDown: {
      setReference();
      if (r.lastButton == m.action && nowMs - r.lastButtonMs < MenuKeyReader::ButtonPauseMs) return std::nullopt;
      r.lastButton = m.action;
      r.lastButtonMs = nowMs;
      r.clickKnown = true;
      r.clickX = m.x;
      r.clickY = m.y;
      return m.action == MouseAction::LeftDown ? code::MouseSelect : code::MouseCancel;
    }
    case MouseAction::Move: {
      if (!r.pointerKnown) {
        setReference();
        return std::nullopt;
      }
      const int dx = m.x - r.refX, dy = m.y - r.refY;
      std::optional<uint8_t> c;
      if (dy > MenuKeyReader::RowStep) c = code::MouseDown;
      else if (dy < -MenuKeyReader::RowStep) c = code::MouseUp;
      else if (dx > MenuKeyReader::ColumnStep) c = code::MouseRight;
      else if (dx < -MenuKeyReader::ColumnStep) c = code::MouseLeft;
      if (c) setReference();
      return c;
    }
    default:
      return std::nullopt;  // releases and the middle button
  }
}

uint8_t ReadMenuKey(platform::Machine& machine, MenuKeyReader& reader) {
  for (;;) {
    const InputEvent e = machine.ReadEvent();
    const std::optional<uint8_t> c = e.type == InputEvent::Type::Key
                                         ? MenuKeyCode(e.key)
                                         : MenuMouseCode(reader, e.mouse, machine.NowMs());
    if (c) return *c;
  }
}

}  // namespace zantor::menu
