#include "kept/key_codes.h"

namespace zantor::kept {

uint8_t FieldKeyCode(platform::Key key) {
  if (key.typed()) return key.ch() < 128 ? key.ch() : 0;
  if (key.extended() && key.scan() < 128) return static_cast<uint8_t>(128 + key.scan());
  return 0;
}

}  // namespace zantor::kept
