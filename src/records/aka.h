// AKA.PRO: the host's network addresses, 8-byte records of four signed
// 16-bit numbers. A message area's akaIndex is a record's position from 0.
#pragma once
#include <cstdint>
#include <string>

#include "records/layout.h"

namespace zantor::records {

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

}  // namespace zantor::records
