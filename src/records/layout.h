// Fixed-size host records handled as bytes through a table of fields:
// little-endian numbers, and text fields that hold the text and one zero
// byte, read up to the first zero byte (or the end of the field) and written
// without ever touching the bytes after the terminator or past the field.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zantor::records {

enum class FieldKind : uint8_t {
  Text,    // characters and a zero byte
  U8,      // a byte
  U16,     // unsigned 16-bit
  I16,     // signed 16-bit
  Flags,   // an access flag set, 32 bits
  Bytes,   // bytes read and written as a whole (groups, reserved ranges)
};

struct Field {
  std::string_view name;
  uint16_t offset;
  uint16_t size;
  FieldKind kind;
};

struct RecordLayout {
  std::string_view name;
  size_t size;
  std::span<const Field> fields;
  // The field of that name; a name not in the table is a programming error.
  const Field& Find(std::string_view fieldName) const;
};

// Text up to the first zero byte, or the whole field when it holds none.
std::string GetText(const uint8_t* rec, const Field& f);
// The same text, seen in place in the record.
std::string_view TextView(const uint8_t* rec, const Field& f);
// Stores the text and one zero byte; a text longer than size - 1 is cut so
// that nothing is written past the field. Bytes after the zero stay.
void SetText(uint8_t* rec, const Field& f, std::string_view text);

uint8_t GetU8(const uint8_t* rec, const Field& f);
void SetU8(uint8_t* rec, const Field& f, uint8_t v);
uint16_t GetU16(const uint8_t* rec, const Field& f);
void SetU16(uint8_t* rec, const Field& f, uint16_t v);
int16_t GetI16(const uint8_t* rec, const Field& f);
void SetI16(uint8_t* rec, const Field& f, int16_t v);
uint32_t GetU32(const uint8_t* rec, const Field& f);
void SetU32(uint8_t* rec, const Field& f, uint32_t v);
// Byte i of a Bytes field (groups: 0 to 3).
uint8_t GetByteAt(const uint8_t* rec, const Field& f, int i);
void SetByteAt(uint8_t* rec, const Field& f, int i, uint8_t v);

}  // namespace zantor::records
