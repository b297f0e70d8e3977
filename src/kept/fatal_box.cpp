/*
 * Draws a framed message on the console and waits for a key; it then returns, so ending the
 * program is left to the caller.
 */
#include "kept/fatal_box.h"

namespace zantor::kept {

void ShowFatalBox(platform::Machine& machine, std::string_view message) {
  static constexpr std::string_view Top = "+==========================================================+";
  static constexpr std::string_view Side = "|                                                          |";
  static constexpr std::string_view Bottom = "+=========== Any key to exit to DOS =======================+";
  platform::Console& con = machine.console;
  auto at = [&](std::string_view text, int x, int y) {
    con.GotoXY(x, y);
    con.Write(text);
  };
  machine.Beep();
  con.Window(1, 1, 79, 24);
  at(Top, 10, 10);
  for (int y = 11; y <= 19; ++y) at(Side, 10, y);
  at(Bottom, 10, 20);
  // The cut keeps the start column from going negative. TooManyWindows, 33 characters, starts at
  // column 21.
  message = message.substr(0, 76);
  at(message, (76 - static_cast<int>(message.size())) / 2, 13);
  machine.ReadKey();
}

}  // namespace zantor::kept
