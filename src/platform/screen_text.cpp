#include "platform/screen_text.h"

#include "platform/cp437.h"

namespace zantor::platform {

std::string ScreenText(const Screen& screen) {
  std::string text;
  for (int y = 1; y <= ScreenRows; ++y) {
    std::string row = screen.RowText(y);
    // A zero byte shows as a blank, like a space.
    while (!row.empty() && (row.back() == ' ' || row.back() == '\0')) row.pop_back();
    text += Cp437ToUtf8(row) + "\n";
  }
  return text;
}

}  // namespace zantor::platform
