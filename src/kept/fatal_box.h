// The fatal box of the pop-up windows, kept as the DOS program drew it: the
// window stack's limits, the messages and exit codes of the three ends of
// opening a window, and the box that tells one before the program ends.
#pragma once
#include <string_view>

#include "platform/machine.h"

namespace zantor::kept {

// The most pop-up windows open at once.
constexpr int MaxWindows = 10;

inline constexpr std::string_view TooManyWindows = "Sorry, too may windows requested.";
inline constexpr std::string_view NoHeapForWindow = "Sorry, No more Heap storage available.";
inline constexpr std::string_view InvalidWindow = "Sorry, Invalid window dimensions.";
constexpr int TooManyWindowsExit = 1, NoHeapExit = 2, InvalidWindowExit = 3;

// Beeps, draws the framed box with the message over the screen as the
// console writes (its output window becomes 1, 1 to 79, 24) and waits for a
// key. What was under it is not put back: the program ends after it.
void ShowFatalBox(platform::Machine& machine, std::string_view message);

}  // namespace zantor::kept
