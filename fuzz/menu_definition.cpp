// The pull-down menu on an arbitrary definition, start pick and keys: a bad
// definition ends the program with exit code 12, a good one returns a pick
// of an item it has.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>

#include "app/main_menu.h"
#include "menu/menu.h"
#include "platform/errors.h"
#include "platform/headless.h"
#include "fuzz/check.h"

using namespace zantor;
using platform::Key;

namespace {

// The keys the menu reads, and some it does not.
const Key Keys[] = {
    platform::key::Enter, platform::key::Esc,  platform::key::Left, platform::key::Right, platform::key::Up,
    platform::key::Down,  platform::key::Home, platform::key::End,  platform::key::PgUp,  platform::key::F(1),
    platform::key::F(10), platform::key::Tab,  platform::key::Ins,  platform::key::Del,   platform::key::AltF10,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  platform::HeadlessBackend backend;
  backend.clockStep = 1;
  platform::Machine machine(backend);
  menu::MenuState state;
  menu::MenuDefinition def{};
  if (in.ConsumeBool()) {
    // The application's own menu and settings.
    app::App application(machine);
    state.settings = application.menu.settings;
    def = application.definition;
  }
  // Entries replaced by arbitrary texts.
  const int replaced = in.ConsumeIntegralInRange(0, 60);
  for (int i = 0; i < replaced; ++i) def[in.ConsumeIntegralInRange(0, 59)] = in.ConsumeRandomLengthString(40);
  state.settings.EscAllowed = in.ConsumeBool();
  state.settings.RestoreScreen = in.ConsumeBool();
  state.settings.EscLeavesDropDown = in.ConsumeBool();
  menu::MenuPick pick{in.ConsumeIntegralInRange<uint8_t>(0, 10), in.ConsumeIntegralInRange<uint8_t>(0, 12)};

  while (in.remaining_bytes() > 0) {
    if (in.ConsumeBool()) {
      auto action = static_cast<platform::MouseAction>(in.ConsumeIntegralInRange(0, 8));
      backend.PushMouse({action, in.ConsumeIntegralInRange(1, 80), in.ConsumeIntegralInRange(1, 25)});
    } else if (in.ConsumeBool()) {
      backend.PushKey(Keys[in.ConsumeIntegralInRange<size_t>(0, std::size(Keys) - 1)]);
    } else {
      backend.PushKey(platform::key::Char(in.ConsumeIntegral<uint8_t>()));
    }
  }

  // The sub-items of each main item, as the definition gives them.
  std::vector<int> subs;
  for (const std::string& entry : def) {
    const std::string e = entry.substr(0, 30);
    if (e == "\\\\") break;
    if (e.empty()) continue;
    if (e[0] == '\\')
      subs.push_back(0);
    else if (!subs.empty())
      ++subs.back();
  }
  try {
    menu::PullDownMenu(machine, state, def, pick);
    // Esc gives main 0 (the sub is left as it was); any other pick names an
    // item, and one of its sub-items when it has any.
    if (pick.main != 0) {
      FUZZ_CHECK(pick.main <= subs.size());
      const int n = subs[pick.main - 1];
      FUZZ_CHECK(n == 0 ? pick.sub == 0 : pick.sub >= 1 && pick.sub <= n);
    }
  } catch (const platform::PlannedEnd& end) {
    FUZZ_CHECK(end.exitCode == 12);
  } catch (const platform::ScriptExhausted&) {
  }
  return 0;
}
