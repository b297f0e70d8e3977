/*
 * Keeps each change of the list as a compact step that can be played backwards and forwards.
 * Changes enter through Rearrange, which compares, moves the lines and records, or through
 * TagsFlipped, which records flips already made; both end in Record. Undo and Redo move the
 * boundary done_ through steps_ and shift line objects between the list and the step's held lines
 * instead of copying them.
 */
#include "desktop/undo.h"

#include <algorithm>
#include <bit>

namespace zantor::desktop {

using Line = ui::StringList::Line;

namespace {

bool Tagged(const Line& l) { return l.tagged; }

// The heap memory of a line beyond the object itself.
size_t HeapOf(const Line& l) { return l.text.capacity() > 15 ? l.text.capacity() + 1 : 0; }

}  // namespace

// ---------------------------------------------------------------- positions

void UndoHistory::PositionSet::Assign(std::vector<int32_t> ascending, int32_t lines) {
  // With 100 lines, 3 positions (96 <= 100) stay a list of 12 bytes, while 4 (128 > 100) become
  // two 64-bit words. One of the two vectors stays empty, which the readers rely on.
  count_ = static_cast<int32_t>(ascending.size());
  list_.clear();
  bits_.clear();
  // Four bytes a position, or one bit a line: whichever is less.
  if (static_cast<int64_t>(count_) * 32 > lines) {
    bits_.assign((static_cast<size_t>(lines) + 63) / 64, 0);
    for (int32_t p : ascending) bits_[static_cast<size_t>(p) / 64] |= uint64_t{1} << (p % 64);
  } else {
    list_ = std::move(ascending);
    list_.shrink_to_fit();
  }
}

int32_t UndoHistory::PositionSet::First() const {
  if (!list_.empty()) return list_.front();
  for (size_t w = 0; w < bits_.size(); ++w)
    if (bits_[w]) return static_cast<int32_t>(w * 64 + static_cast<size_t>(std::countr_zero(bits_[w])));
  return 0;
}

template <class F>
void UndoHistory::PositionSet::ForEach(F f) const {
  // At most one of the two loops has anything to do. The bit loop clears the lowest set bit each
  // round, so 0b1010 gives 1, then 3.
  for (int32_t p : list_) f(p);
  for (size_t w = 0; w < bits_.size(); ++w)
    for (uint64_t b = bits_[w]; b; b &= b - 1)
      f(static_cast<int32_t>(w * 64 + static_cast<size_t>(std::countr_zero(b))));
}

size_t UndoHistory::PositionSet::Bytes() const {
  return list_.capacity() * sizeof(int32_t) + bits_.capacity() * sizeof(uint64_t);
}

// ---------------------------------------------------------------- the order

void UndoHistory::Order::Assign(const std::vector<int32_t>& from) {
  from_.clear();
  runs_.clear();
  // A run goes on while each line came from the index after the last one's
  // (or every line of it is added).
  auto follows = [](int32_t last, int32_t next) {
    return last == Arrangement::Added ? next == Arrangement::Added : next == last + 1;
  };
  size_t runs = 0;
  // A run costs two numbers against one for a line, so runs are kept up to half the line count:
  // {0,1,2,5,6,3,4} has 3 runs, 6 <= 7, and becomes (0,3), (5,2), (3,2).
  for (size_t i = 0; i < from.size(); ++i) runs += i == 0 || !follows(from[i - 1], from[i]);
  if (runs * 2 > from.size()) {
    from_ = from;
    return;
  }
  runs_.reserve(runs);
  for (size_t i = 0; i < from.size(); ++i) {
    if (i == 0 || !follows(from[i - 1], from[i])) runs_.emplace_back(from[i], 0);
    ++runs_.back().second;
  }
}

void UndoHistory::Order::AssignSame(int32_t lines) {
  from_.clear();
  runs_.clear();
  if (lines > 0) runs_.emplace_back(0, lines);
}

bool UndoHistory::Order::Unchanged(int32_t linesBefore) const {
  if (!from_.empty()) return false;
  if (runs_.empty()) return linesBefore == 0;
  // The length must match too: the single run (0,3) for a list that had 5 lines means its last two
  // are gone.
  return runs_.size() == 1 && runs_[0].first == 0 && runs_[0].second == linesBefore;
}

template <class F>
void UndoHistory::Order::ForEach(F f) const {
  for (size_t i = 0; i < from_.size(); ++i) f(i, from_[i]);
  size_t i = 0;
  for (const auto& [first, length] : runs_)
    for (int32_t k = 0; k < length; ++k, ++i) f(i, first == Arrangement::Added ? first : first + k);
}

size_t UndoHistory::Order::Bytes() const {
  return from_.capacity() * sizeof(int32_t) + runs_.capacity() * sizeof(std::pair<int32_t, int32_t>);
}

// ---------------------------------------------------------------- recording

void UndoHistory::Record(Step step) {
  // A new change ends the chance to redo: the undone steps hold indices into a list that no longer
  // comes about.
  steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(done_), steps_.end());
  steps_.push_back(std::move(step));
  done_ = steps_.size();
}

void UndoHistory::Rearrange(ui::StringList& list, Arrangement a) {
  const std::vector<Line>& lines = list.lines();
  const size_t before = lines.size(), after = a.from.size();
  // The kept lines whose tag changes, and the first position at which the
  // list after differs from the list before.
  std::vector<int32_t> flipped;
  int64_t where = -1;
  // One pass is enough because a.tagged must ascend and a.added must follow the order of the Added
  // entries.
  auto tag = a.tagged.begin();
  size_t added = 0;
  for (size_t i = 0; i < after; ++i) {
    const bool on = tag != a.tagged.end() && *tag == static_cast<int32_t>(i);
    if (on) ++tag;
    const int32_t f = a.from[i];
    const Line& source = f == Arrangement::Added ? a.added[added++] : lines[static_cast<size_t>(f)];
    // Added lines are left out because they carry their own tag into held and back.
    if (f != Arrangement::Added && Tagged(source) != on) flipped.push_back(static_cast<int32_t>(i));
    if (where >= 0 || (f == static_cast<int32_t>(i) && Tagged(source) == on)) continue;
    // Contents decide, not origin: a line replaced by one of equal text, data and tag is no
    // difference.
    if (i >= before || Tagged(lines[i]) != on || source.data != lines[i].data || source.text != lines[i].text)
      where = static_cast<int64_t>(i);
  }
  // A list that grew was caught in the loop at i >= before, so this is one that lost its tail: 5
  // lines cut to the first 3 give 3.
  if (where < 0 && after != before) where = static_cast<int64_t>(std::min(after, before));
  if (where < 0) return;  // the same list: nothing to move or to undo

  Step step;
  step.linesBefore = static_cast<int32_t>(before);
  step.linesAfter = static_cast<int32_t>(after);
  step.where = static_cast<int32_t>(where);
  step.order.Assign(a.from);
  step.flipped.Assign(std::move(flipped), step.linesAfter);
  desktop::Rearrange(list, a, &step.held, &step.removedAt);
  step.held.shrink_to_fit();
  step.removedAt.shrink_to_fit();
  Record(std::move(step));
}

void UndoHistory::TagsFlipped(const ui::StringList& list, std::span<const int32_t> flipped) {
  const int32_t lines = list.Count();
  std::vector<int32_t> positions;
  positions.reserve(flipped.size());
  for (int32_t p : flipped)
    if (p >= 1 && p <= lines) positions.push_back(p - 1);
  if (positions.empty()) return;
  Step step;
  step.linesBefore = step.linesAfter = lines;
  step.order.AssignSame(lines);
  // The minimum is taken before positions is moved into the set, and needs no sorted input.
  step.where = *std::min_element(positions.begin(), positions.end());
  step.flipped.Assign(std::move(positions), lines);
  Record(std::move(step));
}

void UndoHistory::Clear() {
  steps_.clear();
  done_ = 0;
}

size_t UndoHistory::Bytes() const {
  size_t bytes = steps_.capacity() * sizeof(Step);
  for (const Step& s : steps_) {
    bytes += s.order.Bytes() + s.removedAt.capacity() * sizeof(int32_t) + s.flipped.Bytes() +
             s.held.capacity() * sizeof(Line);
    for (const Line& l : s.held) bytes += HeapOf(l);
  }
  return bytes;
}

// ---------------------------------------------------------------- undo and redo

void UndoHistory::Flip(ui::StringList& list, const PositionSet& positions) {
  std::vector<Line>& lines = list.lines();
  positions.ForEach([&](int32_t p) { lines[static_cast<size_t>(p)].tagged = !lines[static_cast<size_t>(p)].tagged; });
}

bool UndoHistory::Fits(const ui::StringList& list, int32_t lines) {
  if (list.Count() == lines) return true;
  // This destroys the steps, so a caller's reference to one is dead and the caller must return at
  // once.
  Clear();
  return false;
}

std::optional<int> UndoHistory::Undo(ui::StringList& list) {
  if (done_ == 0) return std::nullopt;
  Step& s = steps_[done_ - 1];
  if (!Fits(list, s.linesAfter)) return std::nullopt;
  // The flipped positions count in the list after the step, so the tags go back before the lines
  // move; Redo flips after moving for the same reason.
  Flip(list, s.flipped);
  if (!s.order.Unchanged(s.linesBefore)) {
    std::vector<Line>& now = list.lines();
    // Say A B C was rearranged by {2, Added} into C X, with A B held and removedAt 0 1. C returns
    // to index 2, X goes to added, A and B fill 0 and 1, and held becomes X for a redo.
    std::vector<Line> before(static_cast<size_t>(s.linesBefore));
    std::vector<Line> added;
    s.order.ForEach([&](size_t i, int32_t f) {
      if (f == Arrangement::Added) added.push_back(std::move(now[i]));
      else before[static_cast<size_t>(f)] = std::move(now[i]);
    });
    for (size_t k = 0; k < s.removedAt.size(); ++k) before[static_cast<size_t>(s.removedAt[k])] = std::move(s.held[k]);
    s.held = std::move(added);
    now = std::move(before);
  }
  --done_;
  return s.where + 1;
}

std::optional<int> UndoHistory::Redo(ui::StringList& list) {
  if (done_ == steps_.size()) return std::nullopt;
  Step& s = steps_[done_];
  if (!Fits(list, s.linesBefore)) return std::nullopt;
  if (!s.order.Unchanged(s.linesBefore)) {
    std::vector<Line>& now = list.lines();
    std::vector<Line> after(static_cast<size_t>(s.linesAfter));
    size_t next = 0;
    s.order.ForEach([&](size_t i, int32_t f) {
      after[i] = f == Arrangement::Added ? std::move(s.held[next++]) : std::move(now[static_cast<size_t>(f)]);
    });
    std::vector<Line> removed;
    removed.reserve(s.removedAt.size());
    // The order took no line from these indices, so the removed lines are still in place. Held can
    // be replaced here because its added lines have already moved out.
    for (int32_t at : s.removedAt) removed.push_back(std::move(now[static_cast<size_t>(at)]));
    s.held = std::move(removed);
    now = std::move(after);
  }
  Flip(list, s.flipped);
  ++done_;
  return s.where + 1;
}

}  // namespace zantor::desktop
