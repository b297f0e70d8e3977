// The machine the program believes it runs on: the text screen, the console
// output, the keyboard and mouse, and the clock, over one backend.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/events.h"
#include "platform/screen.h"

namespace zantor::platform {

class Machine {
 public:
  explicit Machine(Backend& backend);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Screen screen;
  Console console{screen};
  Backend& backend;

  // Waits for the next key or mouse event; the picture is shown first.
  InputEvent ReadEvent();
  // Waits for the next key; mouse events are passed over.
  Key ReadKey();
  // An event if one is waiting, without waiting; the picture is shown first.
  std::optional<InputEvent> PollEvent();
  // Shows the picture, then waits ms milliseconds.
  void Delay(int ms);
  // During long work: shows the picture when the last showing is 30 ms old.
  void Tick();
  // Whether the next Tick shows the picture.
  bool PresentDue() { return backend.NowMs() - lastPresent_ >= PresentIntervalMs; }
  void Present();
  void Beep() { backend.Beep(); }
  uint64_t NowMs() { return backend.NowMs(); }

  static constexpr int PresentIntervalMs = 30;

 private:
  uint64_t lastPresent_ = 0;
};

}  // namespace zantor::platform
