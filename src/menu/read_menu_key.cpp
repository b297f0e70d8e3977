// The menu's reader: keys and mouse actions as keys, those without a code
// of the menu's rules dropped.
#include "menu/menu.h"

#include "kept/key_codes.h"

namespace zantor::menu {

using platform::InputEvent;
using platform::Key;
using platform::MouseAction;
using platform::MouseEvent;
namespace key = platform::key;

// Movement is measured from a reference point, not from the previous event, and the state in r
// carries that point and the last press from call to call.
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
      // A repeat of the same button within the pause is dropped without renewing lastButtonMs, so
      // the pause runs from the last press let through; the other button is not held back.
      if (r.lastButton == m.action && nowMs - r.lastButtonMs < MenuKeyReader::ButtonPauseMs) return std::nullopt;
      r.lastButton = m.action;
      r.lastButtonMs = nowMs;
      r.clickKnown = true;
      r.clickX = m.x;
      r.clickY = m.y;
      return platform::ButtonKey(m.action);
    }
    case MouseAction::Move: {
      // The first move has nothing to be measured from, so it only sets the reference.
      if (!r.pointerKnown) {
        setReference();
        return std::nullopt;
      }
      const int dx = m.x - r.refX, dy = m.y - r.refY;
      std::optional<Key> k;
      // Rows are tested before columns, so a diagonal move past both steps gives up or down; a
      // move of exactly one step gives nothing.
      if (dy > MenuKeyReader::RowStep) k = key::PointerDown;
      else if (dy < -MenuKeyReader::RowStep) k = key::PointerUp;
      else if (dx > MenuKeyReader::ColumnStep) k = key::PointerRight;
      else if (dx < -MenuKeyReader::ColumnStep) k = key::PointerLeft;
      // Without a key the reference stays, so small moves add up until they pass a step.
      if (k) setReference();
      return k;
    }
    default:
      return std::nullopt;  // releases and the middle button
  }
}

Key MenuKeyReader::ReadKey(platform::Machine& machine) {
  for (;;) {
    const InputEvent e = machine.ReadEvent();
    const std::optional<Key> k = e.type == InputEvent::Type::Key ? std::optional<Key>(e.key)
                                                                 : MenuMouseKey(*this, e.mouse, machine.NowMs());
    // A key the rules of the menu give no code is dropped.
    if (k && kept::MenuCode(*k)) return *k;
  }
}

}  // namespace zantor::menu
