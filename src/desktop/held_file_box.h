// The question before a write of an area file that other programs hold
// open or locked: the nodes of a DOS emulator sharing the host directory,
// one of which may write its own copy of the file back when it closes it.
#pragma once
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "storage/holders.h"

namespace zantor::desktop {

// A box naming the holders of FileName (the first few, the others counted)
// and what writing past them risks, with "Cancel" (first: Enter, Esc and
// F10 answer it too) and "Save anyway". True for Save anyway. The screen
// beneath is as it was once the box has gone.
bool AskWritePastHolders(platform::Machine& machine, std::string_view fileName,
                         const std::vector<storage::FileHolder>& holders);

}  // namespace zantor::desktop
