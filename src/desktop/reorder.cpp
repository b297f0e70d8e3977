#include "desktop/reorder.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zantor::desktop {

using Line = ui::StringList::Line;

bool BlankForPacking(const std::string& line) {
  // The first character settles it for nearly every line of a long list.
  return !line.empty() && line[0] == '-' && line.compare(0, 9, "---------") == 0;
}

void Rearrange(ui::StringList& list, Arrangement& order, std::vector<Line>* removed, std::vector<int32_t>* removedAt) {
  std::vector<Line>& lines = list.lines();
  std::vector<Line> out(order.from.size());
  std::vector<bool> kept(lines.size());
  size_t next = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const int32_t f = order.from[i];
    if (f == Arrangement::Added) {
      out[i] = std::move(order.added[next++]);
    } else {
      out[i] = std::move(lines[static_cast<size_t>(f)]);
      kept[static_cast<size_t>(f)] = true;
    }
  }
  if (removed)
    for (size_t i = 0; i < lines.size(); ++i)
      if (!kept[i]) {
        removed->push_back(std::move(lines[i]));
        if (removedAt) removedAt->push_back(static_cast<int32_t>(i));
      }
  auto tag = order.tagged.begin();
  for (size_t i = 0; i < out.size(); ++i) {
    const bool on = tag != order.tagged.end() && *tag == static_cast<int32_t>(i);
    if (on) ++tag;
    out[i].tagged = on;
  }
  lines = std::move(out);
}

namespace {

bool Tagged(const Line& l) { return l.tagged; }

// The indices of the lines Keep says yes to, in their order.
template <class Keep>
std::vector<int32_t> Kept(const ui::StringList& list, Keep keep) {
  std::vector<int32_t> from;
  from.reserve(list.lines().size());
  for (size_t i = 0; i < list.lines().size(); ++i)
    if (keep(list.lines()[i])) from.push_back(static_cast<int32_t>(i));
  return from;
}

// Line A sorts before line B: byte by byte as unsigned codes, a prefix first.
bool Before(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  return c != 0 ? c < 0 : a.size() < b.size();
}

// Sorts indices by the texts of their lines. Each is sorted with its
// text's first eight bytes as one number, which settles most comparisons
// without reading the text.
void SortByText(const ui::StringList& list, std::vector<int32_t>& indices) {
  struct Key {
    uint64_t head;
    const std::string* text;
    int32_t index;
  };
  const std::vector<Line>& lines = list.lines();
  std::vector<Key> keys(indices.size());
  for (size_t i = 0; i < indices.size(); ++i) {
    const std::string& t = lines[static_cast<size_t>(indices[i])].text;
    uint64_t head = 0;
    for (size_t b = 0; b < 8; ++b) head = head << 8 | (b < t.size() ? static_cast<uint8_t>(t[b]) : 0);
    keys[i] = {head, &t, indices[i]};
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.head != b.head ? a.head < b.head : Before(*a.text, *b.text);
  });
  for (size_t i = 0; i < keys.size(); ++i) indices[i] = keys[i].index;
}

}  // namespace

Arrangement PlanPack(const ui::StringList& list) {
  return {Kept(list, [](const Line& l) { return !Tagged(l) && !BlankForPacking(l.text); }), {}, {}, 0};
}

Arrangement PlanSort(const ui::StringList& list) {
  // Packing first leaves fewer lines to sort; a stable sort keeps the lines
  // of one text in the order they had, as packing after sorting would.
  Arrangement a = PlanPack(list);
  SortByText(list, a.from);
  return a;
}

Arrangement PlanDelete(const ui::StringList& list) {
  return {Kept(list, [](const Line& l) { return !Tagged(l); }), {}, {}, 0};
}

std::optional<Arrangement> PlanInsert(const ui::StringList& list) {
  const std::vector<Line>& lines = list.lines();
  if (lines.empty()) return Arrangement{{Arrangement::Added}, {{std::string(PlaceholderLine), 0, 0}}, {}, 1};
  if (std::none_of(lines.begin(), lines.end(), Tagged)) return std::nullopt;
  Arrangement a;
  a.from.reserve(lines.size() * 2);
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto index = static_cast<int32_t>(i);
    if (!Tagged(lines[i])) {
      a.from.push_back(index);
      continue;
    }
    a.highlight = static_cast<int>(a.from.size()) + 1;
    if (a.from.empty()) {
      a.from.push_back(Arrangement::Added);
      a.from.push_back(index);
    } else {
      a.from.push_back(index);
      a.from.push_back(Arrangement::Added);
    }
    a.added.push_back({std::string(PlaceholderLine), 0, 0});
  }
  return a;
}

std::optional<Arrangement> PlanSwap(const ui::StringList& list, int reference) {
  if (!list.LineAt(reference)) return std::nullopt;
  // The exchanges one after the other, on the indices and the tags: a line
  // exchanged onto a later position is met again there.
  const std::vector<Line>& lines = list.lines();
  const size_t ref = static_cast<size_t>(reference - 1);
  Arrangement a;
  a.from.resize(lines.size());
  std::vector<uint8_t> tag(lines.size());
  bool any = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    a.from[i] = static_cast<int32_t>(i);
    tag[i] = Tagged(lines[i]);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!tag[i]) continue;
    std::swap(a.from[ref], a.from[i]);
    std::swap(tag[ref], tag[i]);
    tag[i] = 0;
    any = true;
  }
  if (!any) return std::nullopt;
  for (size_t i = 0; i < lines.size(); ++i)
    if (tag[i]) a.tagged.push_back(static_cast<int32_t>(i));
  return a;
}

std::optional<Arrangement> PlanBlockMove(const ui::StringList& list, int reference, bool sorted) {
  if (!list.LineAt(reference)) return std::nullopt;
  std::vector<int32_t> block = Kept(list, Tagged);
  if (block.empty()) return std::nullopt;
  if (sorted) SortByText(list, block);
  // The block goes directly after the reference line, which stays only
  // when it was not tagged; every other tagged line leaves its place.
  const std::vector<Line>& lines = list.lines();
  Arrangement a;
  a.from.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!Tagged(lines[i])) a.from.push_back(static_cast<int32_t>(i));
    if (static_cast<int>(i) + 1 == reference) a.from.insert(a.from.end(), block.begin(), block.end());
  }
  return a;
}

void SortLines(ui::StringList& list) {
  Arrangement a = PlanSort(list);
  Rearrange(list, a);
}

void PackLines(ui::StringList& list) {
  Arrangement a = PlanPack(list);
  Rearrange(list, a);
}

bool SwapWithReference(ui::StringList& list, int reference) {
  std::optional<Arrangement> a = PlanSwap(list, reference);
  if (a) Rearrange(list, *a);
  return a.has_value();
}

bool BlockMove(ui::StringList& list, int reference, bool sorted) {
  std::optional<Arrangement> a = PlanBlockMove(list, reference, sorted);
  if (a) Rearrange(list, *a);
  return a.has_value();
}

}  // namespace zantor::desktop
