#include "desktop/reorder.h"

#include <algorithm>
#include <vector>

namespace zantor::desktop {

using Line = ui::StringList::Line;

bool BlankForPacking(const std::string& line) {
  // The first character settles it for nearly every line of a long list.
  return !line.empty() && line[0] == '-' && line.compare(0, 9, "---------") == 0;
}

namespace {
bool ByText(const Line& a, const Line& b) {
  return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                      [](char x, char y) { return uint8_t(x) < uint8_t(y); });
}
}  // namespace

void SortLines(ui::StringList& list) {
  list.Sort();
  PackLines(list);
}

void PackLines(ui::StringList& list) {
  for (Line& l : list.lines())
    if (BlankForPacking(l.text)) l.status |= 1;
  list.RemoveWhere(0, true);
}

bool SwapWithReference(ui::StringList& list, int reference) {
  if (!list.LineAt(reference)) return false;
  bool any = false;
  for (int i = 1; i <= list.Count(); ++i) {
    if (!list.Tagged(i)) continue;
    list.Exchange(reference, i);
    any = true;
    list.SetTag(i, false);
  }
  return any;
}

bool BlockMove(ui::StringList& list, int reference, bool sorted) {
  if (!list.LineAt(reference)) return false;
  std::vector<Line> copies;
  for (const Line& l : list.lines())
    if (l.status & 1) copies.push_back(Line{l.text, static_cast<uint8_t>(l.status & ~1), l.data});
  if (copies.empty()) return false;
  if (sorted) std::stable_sort(copies.begin(), copies.end(), ByText);

  // The copies go directly after the reference line; then every tagged line
  // goes, the reference line too when it was tagged. Done in one pass.
  std::vector<Line> out;
  out.reserve(list.lines().size());
  int refAt = 0;
  for (int i = 1; i <= list.Count(); ++i) {
    Line& l = list.lines()[i - 1];
    if (!(l.status & 1)) out.push_back(std::move(l));
    if (i == reference) {
      refAt = static_cast<int>(out.size());
      for (Line& c : copies) out.push_back(std::move(c));
    }
  }
  list.lines() = std::move(out);
  list.SetCurrentAfterRebuild(refAt == 0 ? 1 : refAt);
  return true;
}

}  // namespace zantor::desktop
