/*
 * Reads and writes single fields in a record's raw bytes, at the offset each Field gives. Numbers
 * are put together byte by byte, so neither the machine's byte order nor the alignment of a field
 * matters. The caller must pass a field that lies within the record, as the offset is used as it
 * comes.
 */
#include "records/layout.h"

#include <cassert>
#include <cstring>
#include <stdexcept>

namespace zantor::records {

const Field& RecordLayout::Find(std::string_view fieldName) const {
  for (const Field& f : fields)
    if (f.name == fieldName) return f;
  throw std::logic_error("no such field");
}

std::string_view TextView(const uint8_t* rec, const Field& f) {
  const uint8_t* p = rec + f.offset;
  // The search stops at the field's end, so a text that fills its field is not read on into the
  // next one.
  const void* zero = std::memchr(p, 0, f.size);
  size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - p) : f.size;
  return std::string_view(reinterpret_cast<const char*>(p), n);
}

std::string GetText(const uint8_t* rec, const Field& f) { return std::string(TextView(rec, f)); }

void SetText(uint8_t* rec, const Field& f, std::string_view text) {
  // The field must have at least one byte, for the zero; of 80 bytes, 79 can be text.
  size_t n = std::min<size_t>(text.size(), f.size - 1u);
  std::memcpy(rec + f.offset, text.data(), n);
  rec[f.offset + n] = 0;
}

uint8_t GetU8(const uint8_t* rec, const Field& f) { return rec[f.offset]; }
void SetU8(uint8_t* rec, const Field& f, uint8_t v) { rec[f.offset] = v; }

uint16_t GetU16(const uint8_t* rec, const Field& f) {
  // The bytes 34 12 give 0x1234.
  return static_cast<uint16_t>(rec[f.offset] | (rec[f.offset + 1] << 8));
}
void SetU16(uint8_t* rec, const Field& f, uint16_t v) {
  rec[f.offset] = static_cast<uint8_t>(v);
  rec[f.offset + 1] = static_cast<uint8_t>(v >> 8);
}
int16_t GetI16(const uint8_t* rec, const Field& f) { return static_cast<int16_t>(GetU16(rec, f)); }
void SetI16(uint8_t* rec, const Field& f, int16_t v) { SetU16(rec, f, static_cast<uint16_t>(v)); }

uint32_t GetU32(const uint8_t* rec, const Field& f) {
  const uint8_t* p = rec + f.offset;
  // Each byte is widened before its shift, so that the top one can reach bit 31 without
  // overflowing an int.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void SetU32(uint8_t* rec, const Field& f, uint32_t v) {
  for (int i = 0; i < 4; ++i) rec[f.offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint8_t GetByteAt(const uint8_t* rec, const Field& f, int i) {
  assert(i >= 0 && i < f.size);
  return rec[f.offset + i];
}
void SetByteAt(uint8_t* rec, const Field& f, int i, uint8_t v) {
  assert(i >= 0 && i < f.size);
  rec[f.offset + i] = v;
}

}  // namespace zantor::records
