// The pop-ups a test's desktop asks in: a fresh window stack on the
// machine, reading the machine's keys.
#pragma once
#include "platform/machine.h"
#include "support/key_reader.h"
#include "ui/popup.h"

namespace zantor::test {

struct TestPopups {
  explicit TestPopups(platform::Machine& machine) : popups(machine, state, reader) {}
  ui::PopupState state;
  MachineKeys reader;
  ui::Popups popups;
};

}  // namespace zantor::test
