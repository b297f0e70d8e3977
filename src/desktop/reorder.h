// The desktop keys that change the order or the number of lines without
// touching the file: sort, pack, swap and the block moves. Each returns
// whether the list must be redrawn.
#pragma once
#include "ui/toolkit.h"

namespace zantor::desktop {

// A line is blank for packing when its first nine characters are hyphens.
bool BlankForPacking(const std::string& line);

// F4: sorts the lines by text, then packs.
void SortLines(ui::StringList& list);
// F8: tags the blank lines and removes every tagged line.
void PackLines(ui::StringList& list);
// The reference of the swap and the block moves is a position in the list
// (from 1; the desktop passes its highlighted line). A position with no line
// changes nothing and gives false.

// F10: every tagged line in turn changes places with the line at the
// reference position and is untagged. True when any line was tagged.
bool SwapWithReference(ui::StringList& list, int reference);
// F11 (sorted false) and F12 (sorted true): copies of the tagged lines are
// put directly after the reference line, then the tagged lines are removed.
// True when any line was tagged.
bool BlockMove(ui::StringList& list, int reference, bool sorted);

}  // namespace zantor::desktop
