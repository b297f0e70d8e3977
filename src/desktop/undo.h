// The undo history of a desktop's list. Every key that changes the list (its
// order, its lines or its tags) is one step, undone with Alt-U and redone
// with Alt-R in turn, as far back as the desktop was opened or last loaded.
//
// A step keeps only what its key changed: where each line of the list after
// it came from (4 bytes a line, or 8 bytes for a run of lines that stayed
// together, whichever is less), the lines it removed, and the positions
// whose tag it flipped (4 bytes each, or one bit a line when most flipped).
// Undo and redo move the line objects themselves: a line's text as a later
// write left it (one that keeps the record numbers, such as F7) stays the
// text of that line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "desktop/reorder.h"
#include "ui/toolkit.h"

namespace zantor::desktop {

class UndoHistory {
 public:
  // Rearranges the list as a key's arrangement says (reorder.h) and records
  // it as a step. When it would leave the list as it is (the same texts,
  // records and tags in the same order), nothing moves and nothing is
  // recorded.
  void Rearrange(ui::StringList& list, Arrangement arrangement);
  // Records a change of tags already made to the list: Flipped are the
  // positions (from 1, each once) whose tag flipped. Nothing is recorded
  // for none.
  void TagsFlipped(const ui::StringList& list, std::span<const int32_t> flipped);

  // Undoes the last step done, or redoes the last step undone, on the list
  // the history has followed: the position (from 1) of the first line the
  // step changed, for the highlight. Nothing when there is no such step; a
  // list of another length than the step left is not touched and the
  // history is dropped.
  std::optional<int> Undo(ui::StringList& list);
  std::optional<int> Redo(ui::StringList& list);

  // Drops every step: the list was loaded again, and the lines are new.
  void Clear();

  size_t done() const { return done_; }
  size_t undone() const { return steps_.size() - done_; }
  // The memory the steps hold, in bytes.
  size_t Bytes() const;

 private:
  // Positions of a list (from 0), as a list of them or as one bit a line.
  class PositionSet {
   public:
    void Assign(std::vector<int32_t> ascending, int32_t lines);
    bool Empty() const { return count_ == 0; }
    int32_t First() const;
    template <class F>
    void ForEach(F f) const;
    size_t Bytes() const;

   private:
    std::vector<int32_t> list_;
    std::vector<uint64_t> bits_;
    int32_t count_ = 0;
  };

  // Where each line of the list after a step came from: its index before
  // the step, or Arrangement::Added; one a line, or runs of (the first index
  // or Added, the length).
  class Order {
   public:
    void Assign(const std::vector<int32_t>& from);
    void AssignSame(int32_t lines);  // every line stays where it is
    bool Unchanged(int32_t linesBefore) const;  // every line where it was
    template <class F>
    void ForEach(F f) const;  // f(index after, index before or Added)
    size_t Bytes() const;

   private:
    std::vector<int32_t> from_;
    std::vector<std::pair<int32_t, int32_t>> runs_;
  };

  struct Step {
    int32_t linesBefore = 0, linesAfter = 0;
    Order order;
    std::vector<int32_t> removedAt;  // indices before of the lines the step removed
    // Out of the list: the removed lines while the step is done, the added
    // lines (in their order) while it is undone.
    std::vector<ui::StringList::Line> held;
    PositionSet flipped;  // positions after whose tag the step flipped
    int32_t where = 0;    // the first position (from 0) that differs
  };

  void Record(Step step);
  static void Flip(ui::StringList& list, const PositionSet& positions);
  // False when the list is not as the step expects: the history is dropped.
  bool Fits(const ui::StringList& list, int32_t lines);

  std::vector<Step> steps_;
  size_t done_ = 0;  // steps_[0, done_) are done, the rest undone
};

}  // namespace zantor::desktop
