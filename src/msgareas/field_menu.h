// The MessageAreaFieldMenu: the full-screen menu of the message-area global
// change. It names the fields of a message area, each one that can be changed
// with its selection letter, and shows no values. Both message-area desktops
// show the same menu.
#pragma once
#include "platform/screen.h"

namespace zantor::msgareas {

// Draws the menu over the whole screen (it clears the screen first).
void DrawMessageAreaFieldMenu(platform::Screen& screen);

}  // namespace zantor::msgareas
