// AKA.PRO: the host's network addresses, 8-byte records of four signed
// 16-bit numbers. A message area's akaIndex is a record's position from 0.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/layout.h"

namespace zantor::records {

// As the host spells it; looked up without regard to case.
inline constexpr std::string_view AkaFileName = "AKA.PRO";

constexpr size_t AkaRecordSize = 8;

namespace aka {
inline constexpr Field zone{"zone", 0, 2, FieldKind::I16};
inline constexpr Field net{"net", 2, 2, FieldKind::I16};
inline constexpr Field node{"node", 4, 2, FieldKind::I16};
inline constexpr Field point{"point", 6, 2, FieldKind::I16};
}  // namespace aka

extern const RecordLayout AkaLayout;

// "zone:net/node.point" in plain decimal, a negative number with its sign.
std::string FormatAka(const uint8_t* rec);

// Zone, net, node and point.
using AkaNumbers = std::array<int16_t, 4>;
// An address written as FormatAka writes it; ".point" may be left out for
// point 0. Nothing for any other text.
std::optional<AkaNumbers> ParseAka(std::string_view text);

// AKA.PRO as a message area's akaIndex names it: the file's whole records,
// as stored, from the first.
struct AkaAddresses {
  std::span<const uint8_t> bytes;

  size_t count() const { return bytes.size() / AkaRecordSize; }
  // The address of record Index; nothing beyond the records.
  std::optional<std::string> Address(size_t index) const;
  // The first record with that address; nothing when none has it.
  std::optional<size_t> IndexOf(const AkaNumbers& address) const;
};

}  // namespace zantor::records
