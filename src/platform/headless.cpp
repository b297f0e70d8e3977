/*
 * Plays scripted input: PushText turns each byte into a key, and Poll runs the checks at the front
 * of the script before it returns the next event.
 */
#include "platform/headless.h"

namespace zantor::platform {

void HeadlessBackend::PushText(std::string_view chars) {
  for (unsigned char c : chars) PushKey(key::Char(c));
}

std::optional<InputEvent> HeadlessBackend::Poll(int timeoutMs) {
  while (!script_.empty() && !script_.front().event) {
    auto check = std::move(script_.front().check);
    script_.pop_front();
    check(shown);
  }
  if (script_.empty()) {
    // A poll without waiting may find nothing; a wait on an empty script could never end, so it
    // throws.
    if (timeoutMs == 0) return std::nullopt;
    throw ScriptExhausted{};
  }
  InputEvent e = *script_.front().event;
  script_.pop_front();
  return e;
}

}  // namespace zantor::platform
