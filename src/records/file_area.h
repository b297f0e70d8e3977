// FILECFG.PRO: the host's list of file areas, 266-byte records, one per
// area, the record's position (from 1) being the area's number.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/layout.h"

namespace zantor::records {

// The field table fills it exactly: reserved starts at 258 and takes 8 bytes, 258 + 8 = 266.
constexpr size_t FileAreaRecordSize = 266;

namespace file {
// Each offset is the one before it plus that field's size, so resizing a field moves all that
// follow. 80 bytes hold at most 79 characters and the zero byte.
inline constexpr Field name{"name", 0, 80, FieldKind::Text};
inline constexpr Field listFile{"listFile", 80, 80, FieldKind::Text};
inline constexpr Field fileLocation{"fileLocation", 160, 80, FieldKind::Text};
inline constexpr Field level{"level", 240, 2, FieldKind::U16};
// Stored low byte first, so flag A, bit 31, is the top bit of byte 245.
inline constexpr Field flags{"flags", 242, 4, FieldKind::Flags};
inline constexpr Field cdromFlags{"cdromFlags", 246, 1, FieldKind::U8};
// The fields are packed without padding, so this number starts at an odd offset; a plain struct
// laid over the bytes would not match.
inline constexpr Field maxFiles{"maxFiles", 247, 2, FieldKind::I16};
inline constexpr Field maxKb{"maxKb", 249, 2, FieldKind::I16};
inline constexpr Field notInTopFiles{"notInTopFiles", 251, 1, FieldKind::U8};
inline constexpr Field freeArea{"freeArea", 252, 1, FieldKind::U8};
inline constexpr Field groups{"groups", 253, 4, FieldKind::Bytes};
// Non-zero: the area belongs to all groups (the host reads it so).
inline constexpr Field allGroups{"allGroups", 257, 1, FieldKind::U8};
// Has no accessor below; its bytes travel with the record unchanged when other fields are set.
inline constexpr Field reserved{"reserved", 258, 8, FieldKind::Bytes};
}  // namespace file

extern const RecordLayout FileAreaLayout;

// One record as its bytes, with typed access through the field table.
struct FileAreaRecord {
  // Zeroed at the start, so a new record has empty texts and zero numbers.
  std::array<uint8_t, FileAreaRecordSize> bytes{};

  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }

  std::string name() const { return GetText(data(), file::name); }
  // Cuts v to 79 characters. Bytes after the new zero byte keep their old contents, so two records
  // with equal names can still differ byte for byte.
  void setName(std::string_view v) { SetText(data(), file::name, v); }
  std::string listFile() const { return GetText(data(), file::listFile); }
  void setListFile(std::string_view v) { SetText(data(), file::listFile, v); }
  std::string fileLocation() const { return GetText(data(), file::fileLocation); }
  void setFileLocation(std::string_view v) { SetText(data(), file::fileLocation, v); }
  uint16_t level() const { return GetU16(data(), file::level); }
  void setLevel(uint16_t v) { SetU16(data(), file::level, v); }
  uint32_t flags() const { return GetU32(data(), file::flags); }
  void setFlags(uint32_t v) { SetU32(data(), file::flags, v); }
  uint8_t cdromFlags() const { return GetU8(data(), file::cdromFlags); }
  void setCdromFlags(uint8_t v) { SetU8(data(), file::cdromFlags, v); }
  int16_t maxFiles() const { return GetI16(data(), file::maxFiles); }
  void setMaxFiles(int16_t v) { SetI16(data(), file::maxFiles, v); }
  int16_t maxKb() const { return GetI16(data(), file::maxKb); }
  void setMaxKb(int16_t v) { SetI16(data(), file::maxKb, v); }
  uint8_t notInTopFiles() const { return GetU8(data(), file::notInTopFiles); }
  void setNotInTopFiles(uint8_t v) { SetU8(data(), file::notInTopFiles, v); }
  uint8_t freeArea() const { return GetU8(data(), file::freeArea); }
  void setFreeArea(uint8_t v) { SetU8(data(), file::freeArea, v); }
  // Group numbers 1 to 4.
  uint8_t group(int n) const { return GetByteAt(data(), file::groups, n - 1); }
  // n must be 1 to 4: group 4 is index 3, byte 253 + 3 = 256, while 5 would name byte 257, which
  // is allGroups.
  void setGroup(int n, uint8_t v) { SetByteAt(data(), file::groups, n - 1, v); }
  uint8_t allGroups() const { return GetU8(data(), file::allGroups); }
  void setAllGroups(uint8_t v) { SetU8(data(), file::allGroups, v); }
};

}  // namespace zantor::records
