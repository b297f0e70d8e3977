/*
 * Turns a stored address record into text, reads such text back into four numbers, and searches
 * the records for them. ParseAka's result is what IndexOf compares, so an address leads to a
 * record index and Address leads back from it.
 */
#include "records/aka.h"

#include <charconv>

namespace zantor::records {

namespace {
constexpr Field Fields[] = {aka::zone, aka::net, aka::node, aka::point};
}  // namespace

const RecordLayout AkaLayout{"AkaRecord", AkaRecordSize, Fields};

std::string FormatAka(const uint8_t* rec) {
  return std::to_string(GetI16(rec, aka::zone)) + ":" + std::to_string(GetI16(rec, aka::net)) + "/" +
         std::to_string(GetI16(rec, aka::node)) + "." + std::to_string(GetI16(rec, aka::point));
}

std::optional<AkaNumbers> ParseAka(std::string_view text) {
  AkaNumbers n{};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  static constexpr char After[] = {':', '/', '.'};
  for (int i = 0; i < 4; ++i) {
    auto [next, ec] = std::from_chars(p, end, n[static_cast<size_t>(i)]);
    if (ec != std::errc() || next == p) return std::nullopt;
    p = next;
    // A text may end after the node or after the point: "2:280/5" stops at i = 2 with the point
    // still 0 from the initialiser, while "2:280" ends at i = 1 and is refused, as is anything
    // left after the point.
    if (i == 3 || p == end) {
      if (p != end || i < 2) return std::nullopt;
      break;  // after the node: point 0
    }
    if (*p != After[i]) return std::nullopt;
    ++p;
  }
  return n;
}

std::optional<std::string> AkaAddresses::Address(size_t index) const {
  if (index >= count()) return std::nullopt;
  return FormatAka(bytes.data() + index * AkaRecordSize);
}

std::optional<size_t> AkaAddresses::IndexOf(const AkaNumbers& a) const {
  for (size_t i = 0; i < count(); ++i) {
    const uint8_t* rec = bytes.data() + i * AkaRecordSize;
    if (GetI16(rec, aka::zone) == a[0] && GetI16(rec, aka::net) == a[1] && GetI16(rec, aka::node) == a[2] &&
        GetI16(rec, aka::point) == a[3])
      return i;
  }
  return std::nullopt;
}

}  // namespace zantor::records
