// The reader a test gives the pop-ups where the menu's reader is not at
// hand (the toolkit's own tests): the machine's keys, the mouse passed over.
#pragma once
#include "platform/keys.h"
#include "platform/machine.h"

namespace zantor::test {

struct MachineKeys final : platform::KeyReader {
  platform::Key ReadKey(platform::Machine& machine) override { return machine.ReadKey(); }
};

}  // namespace zantor::test
