// The desktop keys that change the order or the number of lines without
// touching the file: sort, pack, delete, insert, swap and the block moves.
//
// Each key first works out an Arrangement (where every line of the new list
// comes from) without moving anything; Rearrange then moves the lines
// there in one pass. The undo history (undo.h) keeps the arrangement in
// place of a copy of the list.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/toolkit.h"

namespace zantor::desktop {

// The line of a new, empty area; it carries no record number.
inline constexpr std::string_view PlaceholderLine = "---------";

// A new order of a list: for each line of the new list, the index (from 0)
// in the list now of the line that goes there, or Added for the next line
// of `added`. A line that no index names leaves the list; an index names
// one line at most. Every line of the new list is untagged but those at
// the indices of `tagged` (ascending).
struct Arrangement {
  static constexpr int32_t Added = -1;
  std::vector<int32_t> from;
  std::vector<ui::StringList::Line> added;
  std::vector<int32_t> tagged;
  // The position (from 1) the highlight goes to afterwards; 0 leaves it.
  int highlight = 0;
};

// Moves the lines of List to where Order puts them and sets the tags.
// Removed, when given, receives the lines that left the list, in the order
// they had in it, and Removed at their indices.
void Rearrange(ui::StringList& list, Arrangement& order, std::vector<ui::StringList::Line>* removed = nullptr,
               std::vector<int32_t>* removedAt = nullptr);

// A line is blank for packing when its first nine characters are hyphens.
bool BlankForPacking(const std::string& line);

// The arrangements of the keys. A reference is a position in the list
// (from 1; the desktop passes its highlighted line).

// F4: the lines by text (code page 437 codes, a prefix first, lines of the
// same text in their order), packed as F8 packs.
Arrangement PlanSort(const ui::StringList& list);
// F8: without the blank lines and the tagged lines.
Arrangement PlanPack(const ui::StringList& list);
// Del: without the tagged lines.
Arrangement PlanDelete(const ui::StringList& list);
// Ins: a placeholder line directly below each tagged line (above a tagged
// first line), every line untagged. The highlight goes to the position the
// last tagged line had when its placeholder came: the line itself, or the
// placeholder above a tagged first line. An empty list gets one placeholder,
// its first line, so that the first area of a new file can be made.
// Nothing when lines are there and none of them is tagged.
std::optional<Arrangement> PlanInsert(const ui::StringList& list);
// F10: every tagged line in turn changes places with the line at the
// reference position and is untagged. Nothing when no line is tagged or
// there is no line at the reference.
std::optional<Arrangement> PlanSwap(const ui::StringList& list, int reference);
// F11 (sorted false) and F12 (sorted true): the tagged lines go directly
// after the reference line (by text for F12), untagged; the reference line
// goes with them when it was tagged. Nothing when no line is tagged or there
// is no line at the reference.
std::optional<Arrangement> PlanBlockMove(const ui::StringList& list, int reference, bool sorted);

// The keys at once, without an undo history.
void SortLines(ui::StringList& list);
void PackLines(ui::StringList& list);
// True when any line was tagged (and there is a line at the reference).
bool SwapWithReference(ui::StringList& list, int reference);
bool BlockMove(ui::StringList& list, int reference, bool sorted);

}  // namespace zantor::desktop
