// The title screen and the main menu as the end-to-end tests expect them,
// cell for cell, for any highlighted item and open drop-down.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/tmux_session.h"

namespace zantor::e2e {

constexpr int AnyButShade = -1;
struct CellCheck {
  int x, y;
  int ch;  // a CP437 byte, or AnyButShade
  uint8_t attr;
};
using Checks = std::vector<CellCheck>;

// The parts of the title screen that the menu never covers.
Checks TitleScreen();
// The bar with item `highlighted` (1 to 4) shown selected; with sub > 0 the
// External drop-down is open on that sub-item, with 0 no drop-down is open.
Checks Menu(int highlighted, int sub);
// The cells that differ from the checks, as text (empty when none).
std::string Differences(const ScreenImage& s, const Checks& checks);
// Waits until the screen passes the checks.
testing::AssertionResult WaitForScreen(TmuxSession& s, const Checks& checks, std::string_view what);
// "External, drop-down on sub-item 2" and the like.
std::string StateName(int item, int sub);

}  // namespace zantor::e2e
