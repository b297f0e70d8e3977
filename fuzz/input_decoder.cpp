// The key and mouse decoder on arbitrary bytes, in arbitrary pieces and at
// arbitrary times: every event is well formed, and once the escape time has
// passed after the last byte nothing is left waiting.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "platform/input_decoder.h"
#include "fuzz/check.h"

using namespace zantor::platform;

namespace {

void CheckEvent(const InputEvent& e) {
  if (e.type == InputEvent::Type::Mouse) {
    FUZZ_CHECK(e.mouse.x >= 1 && e.mouse.y >= 1);
    FUZZ_CHECK(e.mouse.action <= MouseAction::WheelDown);
  } else {
    FUZZ_CHECK(e.type == InputEvent::Type::Key);
    FUZZ_CHECK(e.key.typed() || e.key.extended());  // a key of the keyboard, never a mouse key or none
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The terminfo key strings of two common terminals, read once.
  static const std::vector<KeySequence> xterm = TerminfoKeySequencesFor("xterm-256color");
  static const std::vector<KeySequence> linux = TerminfoKeySequencesFor("linux");
  FuzzedDataProvider in(data, size);
  const int table = in.ConsumeIntegralInRange(0, 2);
  const TextEncoding encoding = in.ConsumeBool() ? TextEncoding::Utf8() : TextEncoding::Latin1();
  InputDecoder d(table == 0 ? std::span<const KeySequence>() : table == 1 ? xterm : linux, encoding);
  uint64_t now = in.ConsumeIntegral<uint32_t>();
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0: {
        std::string bytes = in.ConsumeRandomLengthString(16);
        const uint8_t value = in.ConsumeIntegral<uint8_t>();
        d.AddSequence(bytes, in.ConsumeBool() ? Key::Char(value) : Key::Extended(value));
        break;
      }
      case 1: d.Timeout(now); break;
      case 2: d.DropAll(); break;
      default: d.Feed(in.ConsumeRandomLengthString(64), now);
    }
    now += in.ConsumeIntegralInRange<uint64_t>(0, 2 * InputDecoder::EscTimeoutMs);
    while (auto e = d.Next()) CheckEvent(*e);
  }
  now += InputDecoder::EscTimeoutMs;
  d.Timeout(now);
  FUZZ_CHECK(!d.Deadline().has_value());
  while (auto e = d.Next()) CheckEvent(*e);
  return 0;
}
