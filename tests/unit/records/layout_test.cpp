#include "records/layout.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace zantor::records {
namespace {

constexpr Field Name{"name", 2, 6, FieldKind::Text};
constexpr Field Word{"word", 8, 2, FieldKind::U16};
constexpr Field Flags{"flags", 10, 4, FieldKind::Flags};

TEST(RecordLayout, TextFieldsNeverSpillAndKeepTheBytesAfterTheTerminator) {
  std::array<uint8_t, 16> rec;
  rec.fill(0xEE);
  SetText(rec.data(), Name, "AB");
  EXPECT_EQ(GetText(rec.data(), Name), "AB");
  EXPECT_EQ(rec[4], 0);
  EXPECT_EQ(rec[5], 0xEE);  // after the terminator: as it was
  EXPECT_EQ(rec[1], 0xEE);  // before the field
  SetText(rec.data(), Name, "TOOLONGTEXT");
  EXPECT_EQ(GetText(rec.data(), Name), "TOOLO");  // size - 1 characters and the zero
  EXPECT_EQ(rec[7], 0);
  EXPECT_EQ(rec[8], 0xEE);  // the next field is untouched
  // A field without a zero byte is read as all of its bytes.
  for (int i = 2; i < 8; ++i) rec[i] = 'x';
  EXPECT_EQ(GetText(rec.data(), Name), "xxxxxx");
}

TEST(RecordLayout, NumbersAreLittleEndian) {
  std::array<uint8_t, 16> rec{};
  SetU16(rec.data(), Word, 0x1234);
  EXPECT_EQ(rec[8], 0x34);
  EXPECT_EQ(rec[9], 0x12);
  SetI16(rec.data(), Word, -2);
  EXPECT_EQ(GetU16(rec.data(), Word), 0xFFFE);
  EXPECT_EQ(GetI16(rec.data(), Word), -2);
  SetU32(rec.data(), Flags, 0x80000001u);
  EXPECT_EQ(rec[10], 0x01);
  EXPECT_EQ(rec[13], 0x80);
  EXPECT_EQ(GetU32(rec.data(), Flags), 0x80000001u);
}

}  // namespace
}  // namespace zantor::records
