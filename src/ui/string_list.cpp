// The string list: lines in one vector, so line n is found at once and a
// rebuild of the whole list takes one pass.
#include <algorithm>
#include <cstring>

#include "ui/toolkit.h"

namespace zantor::ui {

bool StringList::StatusBit(int n, int bit) const {
  const Line* line = LineAt(n);
  return line && (line->status >> bit) & 1;
}

void StringList::SetStatusBit(int n, int bit, bool on) {
  Line* line = LineAt(n);
  if (!line) return;
  const auto mask = static_cast<uint8_t>(1u << bit);
  line->status = on ? static_cast<uint8_t>(line->status | mask) : static_cast<uint8_t>(line->status & ~mask);
}

void StringList::SetCurrent(int n) { SetCurrentAfterRebuild(n); }

void StringList::AddAfterCurrent(std::string text, uint8_t status, int32_t data) {
  lines_.insert(lines_.begin() + current_, Line{std::move(text), status, data});
  ++current_;
}

void StringList::Append(std::string text, uint8_t status, int32_t data) {
  lines_.push_back(Line{std::move(text), status, data});
  current_ = Count();
}

void StringList::InsertBefore(int n, std::string text, uint8_t status, int32_t data) {
  n = std::clamp(n, 1, Count() + 1);
  lines_.insert(lines_.begin() + (n - 1), Line{std::move(text), status, data});
  current_ = 1;
}

void StringList::Exchange(int a, int b) {
  Line* la = LineAt(a);
  Line* lb = LineAt(b);
  if (la && lb) std::swap(*la, *lb);
}

void StringList::RemoveWhere(int bit, bool value) {
  // The current line stays current if it is kept; otherwise the first kept
  // line after it, or the last line when none follows.
  size_t kept = 0;
  int newCurrent = 0;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (static_cast<bool>((lines_[i].status >> bit) & 1) == value) continue;
    if (newCurrent == 0 && static_cast<int>(i) + 1 >= current_) newCurrent = static_cast<int>(kept) + 1;
    if (kept != i) lines_[kept] = std::move(lines_[i]);
    ++kept;
  }
  lines_.resize(kept);
  SetCurrentAfterRebuild(newCurrent == 0 ? Count() : newCurrent);
}

void StringList::Sort() {
  // Byte by byte as unsigned codes, a prefix first.
  std::stable_sort(lines_.begin(), lines_.end(), [](const Line& a, const Line& b) {
    const size_t n = std::min(a.text.size(), b.text.size());
    const int c = n ? std::memcmp(a.text.data(), b.text.data(), n) : 0;
    return c != 0 ? c < 0 : a.text.size() < b.text.size();
  });
  SetCurrentAfterRebuild(current_);
}

void StringList::Clear() {
  lines_.clear();
  current_ = 0;
}

}  // namespace zantor::ui
