// The backend of the tests: scripted keys and mouse events, the cells kept
// in memory, and a virtual clock whose waits take no time.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace zantor::platform {

// Thrown when the program asks for input after the script has run out, so a
// test fails instead of waiting for ever.
struct ScriptExhausted {};

class HeadlessBackend : public Backend {
 public:
  // Script steps: an event to deliver, or a check to run on the screen as it
  // was last presented, when the program next asks for input.
  void PushKey(Key k) { script_.push_back(Step{InputEvent::Key(k), {}}); }
  void PushKeys(std::initializer_list<Key> ks) {
    for (auto k : ks) PushKey(k);
  }
  void PushText(std::string_view chars);  // one key per character
  void PushMouse(MouseEvent m) { script_.push_back(Step{InputEvent::Mouse(m), {}}); }
  void PushCheck(std::function<void(const Screen&)> check) { script_.push_back(Step{std::nullopt, std::move(check)}); }
  bool ScriptDone() const { return script_.empty(); }
  size_t StepsLeft() const { return script_.size(); }

  void Present(const Screen& screen) override {
    shown = screen;
    ++presents;
  }
  std::optional<InputEvent> Poll(int timeoutMs) override;
  uint64_t NowMs() override { return now += clockStep; }
  void Sleep(int ms) override {
    sleeps.push_back(ms);
    now += static_cast<uint64_t>(ms);
  }
  void Beep() override { ++beeps; }

  Screen shown;  // the picture as last presented
  int presents = 0;
  int beeps = 0;
  std::vector<int> sleeps;
  uint64_t now = 0;
  uint64_t clockStep = 0;  // how far the clock moves each time it is read

 private:
  struct Step {
    std::optional<InputEvent> event;
    std::function<void(const Screen&)> check;
  };
  std::deque<Step> script_;
};

}  // namespace zantor::platform
