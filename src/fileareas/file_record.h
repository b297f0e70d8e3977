// FILECFG.PRO: the host's list of file areas, 266-byte records, one per
// area, the record's position (from 1) being the area's number.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/record_layout.h"

namespace zantor::fileareas {

// Equals the end of the last field, 258 + 8. With records back to back, area 3 starts at byte 2 *
// 266 = 532.
constexpr size_t FileAreaRecordSize = 266;

namespace field {
using ui::Field;
using ui::FieldKind;
// Each entry gives name, offset, size and kind. A field starts where the one before it ends, so
// resizing one moves all that follow and breaks existing files.
inline constexpr Field name{"name", 0, 80, FieldKind::Text};
inline constexpr Field listFile{"listFile", 80, 80, FieldKind::Text};
inline constexpr Field fileLocation{"fileLocation", 160, 80, FieldKind::Text};
inline constexpr Field level{"level", 240, 2, FieldKind::U16};
inline constexpr Field flags{"flags", 242, 4, FieldKind::Flags};
inline constexpr Field cdromFlags{"cdromFlags", 246, 1, FieldKind::U8};
// The odd offset is why the record is kept as bytes: a plain struct with usual alignment would put
// padding before this field.
inline constexpr Field maxFiles{"maxFiles", 247, 2, FieldKind::I16};
inline constexpr Field maxKb{"maxKb", 249, 2, FieldKind::I16};
inline constexpr Field notInTopFiles{"notInTopFiles", 251, 1, FieldKind::U8};
inline constexpr Field freeArea{"freeArea", 252, 1, FieldKind::U8};
// Four one-byte group numbers, at offsets 253 to 256.
inline constexpr Field groups{"groups", 253, 4, FieldKind::Bytes};
inline constexpr Field notInAllGroups{"notInAllGroups", 257, 1, FieldKind::U8};
// Has no accessor below, so the setters leave these bytes as they were read.
inline constexpr Field reserved{"reserved", 258, 8, FieldKind::Bytes};
}  // namespace field

extern const ui::RecordLayout FileAreaLayout;

// One record as its bytes, with typed access through the field table.
struct FileAreaRecord {
  // Starts as all zeros, so a new record has no stray bytes in it.
  std::array<uint8_t, FileAreaRecordSize> bytes{};

  uint8_t* data() { return bytes.data(); }
  const uint8_t* data() const { return bytes.data(); }

  std::string name() const { return ui::GetText(data(), field::name); }
  void setName(std::string_view v) { ui::SetText(data(), field::name, v); }
  std::string listFile() const { return ui::GetText(data(), field::listFile); }
  void setListFile(std::string_view v) { ui::SetText(data(), field::listFile, v); }
  std::string fileLocation() const { return ui::GetText(data(), field::fileLocation); }
  void setFileLocation(std::string_view v) { ui::SetText(data(), field::fileLocation, v); }
  uint16_t level() const { return ui::GetU16(data(), field::level); }
  void setLevel(uint16_t v) { ui::SetU16(data(), field::level, v); }
  // The four flag bytes are handled as one 32-bit value.
  uint32_t flags() const { return ui::GetU32(data(), field::flags); }
  void setFlags(uint32_t v) { ui::SetU32(data(), field::flags, v); }
  uint8_t cdromFlags() const { return ui::GetU8(data(), field::cdromFlags); }
  void setCdromFlags(uint8_t v) { ui::SetU8(data(), field::cdromFlags, v); }
  // Signed, unlike level: the largest value is 32767, and stored bytes above that read as
  // negative.
  int16_t maxFiles() const { return ui::GetI16(data(), field::maxFiles); }
  void setMaxFiles(int16_t v) { ui::SetI16(data(), field::maxFiles, v); }
  int16_t maxKb() const { return ui::GetI16(data(), field::maxKb); }
  void setMaxKb(int16_t v) { ui::SetI16(data(), field::maxKb, v); }
  uint8_t notInTopFiles() const { return ui::GetU8(data(), field::notInTopFiles); }
  void setNotInTopFiles(uint8_t v) { ui::SetU8(data(), field::notInTopFiles, v); }
  uint8_t freeArea() const { return ui::GetU8(data(), field::freeArea); }
  void setFreeArea(uint8_t v) { ui::SetU8(data(), field::freeArea, v); }
  // Group numbers 1 to 4.
  uint8_t group(int n) const { return ui::GetByteAt(data(), field::groups, n - 1); }
  // n must be 1 to 4. Group 4 is byte 253 + 3 = 256, and the byte after it already belongs to
  // notInAllGroups.
  void setGroup(int n, uint8_t v) { ui::SetByteAt(data(), field::groups, n - 1, v); }
  uint8_t notInAllGroups() const { return ui::GetU8(data(), field::notInAllGroups); }
  void setNotInAllGroups(uint8_t v) { ui::SetU8(data(), field::notInAllGroups, v); }
};

}  // namespace zantor::fileareas
