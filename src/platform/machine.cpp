/*
 * Puts the current screen on the backend before each wait, poll or delay, while Tick limits
 * redraws during long work by time.
 */
#include "platform/machine.h"

namespace zantor::platform {

Machine::Machine(Backend& b) : backend(b) {
  // The lambda keeps this, so the Machine must stay at one address.
  console.bell = [this] { backend.Beep(); };
}

void Machine::Present() {
  backend.Present(screen);
  // Read after drawing, so a slow backend's drawing time does not count towards the interval.
  lastPresent_ = backend.NowMs();
}

void Machine::Tick() {
  if (backend.NowMs() - lastPresent_ >= PresentIntervalMs) Present();
}

InputEvent Machine::ReadEvent() {
  Present();
  for (;;)
    if (auto e = backend.Poll(-1)) return *e;
}

Key Machine::ReadKey() {
  for (;;) {
    InputEvent e = ReadEvent();
    if (e.type == InputEvent::Type::Key) return e.key;
  }
}

std::optional<InputEvent> Machine::PollEvent() {
  Present();
  return backend.Poll(0);
}

void Machine::Delay(int ms) {
  Present();
  if (ms > 0) backend.Sleep(ms);
}

}  // namespace zantor::platform
