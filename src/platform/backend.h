// What puts the screen in front of a person and takes their keys: the
// terminal backend, or the headless one of the tests.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/events.h"
#include "platform/screen.h"

namespace zantor::platform {

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the screen's cells and cursor now (only what changed).
  virtual void Present(const Screen& screen) = 0;
  // The next input event; waits at most timeoutMs (negative: without limit).
  // Returns nothing when the time ran out.
  virtual std::optional<InputEvent> Poll(int timeoutMs) = 0;
  // Milliseconds on a clock that never goes back.
  virtual uint64_t NowMs() = 0;
  virtual void Sleep(int ms) = 0;
  virtual void Beep() = 0;
  // Gives the terminal back to the normal screen (a child program, the end);
  // Resume takes it again and shows the whole picture anew.
  virtual void Suspend() {}
  virtual void Resume() {}
};

}  // namespace zantor::platform
