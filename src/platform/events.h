// Input as the program sees it: keys (keys.h) and mouse actions with the
// cell they happened on.
#pragma once
#include <cstdint>

#include "platform/keys.h"

namespace zantor::platform {

struct MouseEvent {
  MouseAction action = MouseAction::Move;
  int x = 1, y = 1;  // the cell, 1-based
  bool operator==(const MouseEvent&) const = default;
};

struct InputEvent {
  enum class Type : uint8_t { Key, Mouse };
  Type type = Type::Key;
  platform::Key key;
  MouseEvent mouse;
  static InputEvent Key(platform::Key k) { return {Type::Key, k, {}}; }
  static InputEvent Mouse(MouseEvent m) { return {Type::Mouse, {}, m}; }
  bool operator==(const InputEvent&) const = default;
};

}  // namespace zantor::platform
