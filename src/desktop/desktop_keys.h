// The keys of the area desktops as one table (platform/key_table.h): each
// row's keys, how the key help and the manual name them, what they do in the
// key help's words, and the action the desktop's key hook runs. The hook,
// the key help box and the manual page's key list are all this table.
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_table.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "ui/toolkit.h"

namespace zantor::desktop {

class AreaDesktop;

// A row of the desktops' keys. A row without an action holds the list
// browser's own keys (moving the highlight, Space, Enter, Alt-T, F1 and the
// mouse), which the desktop's hook passes on.
using DesktopKey = platform::KeyRow<AreaDesktop>;

// Every key of the desktops, in the order of the key help and the manual.
// A key is in one row only.
std::span<const DesktopKey> DesktopKeys();
// The row of a key, or nullptr for a key the desktops do not use.
const DesktopKey* FindDesktopKey(platform::Key key);

}  // namespace zantor::desktop
