// A screen as a picture in text: what the sysop sees, without the colours.
#pragma once
#include <string>

#include "platform/screen.h"

namespace zantor::platform {

// The characters of every row as UTF-8, a line each, without the blanks at
// the end of a row.
std::string ScreenText(const Screen& screen);

}  // namespace zantor::platform
