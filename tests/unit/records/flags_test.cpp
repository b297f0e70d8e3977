/*
 * Pins how a set of 32 flags reads as text and how it lies in a record. The two text conversions
 * are checked against fixed pairs in both directions, then against each other over many values,
 * and last through SetU32 into raw bytes.
 */
#include "records/flags.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "records/layout.h"

namespace zantor::records {
namespace {

TEST(FlagText, BitOrderAndText) {
  struct Case {
    uint32_t flags;
    const char* text;
  };
  // The leftmost character is bit 31 and the last is bit 0: 0x4000000 is bit 26, so its letter
  // stands at index 31 - 26 = 5, the F.
  for (const Case& c : {Case{0, "--------------------------------"},
                        Case{0x80000000u, "A-------------------------------"},
                        Case{1, "-------------------------------6"},
                        Case{0x4000000u, "-----F--------------------------"},
                        Case{0xFFFFFFFFu, "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456"},
                        Case{0x88000021u, "A---E---------------------1----6"}}) {
    EXPECT_EQ(FlagsToText(c.flags), c.text);
    EXPECT_EQ(TextToFlags(c.text), c.flags);
  }
}

TEST(FlagText, RoundTripAndStoredBytes) {
  // The product wraps modulo 2^32, so f runs through mixed bit patterns.
  for (uint32_t f = 1, i = 0; i < 1000; ++i, f = f * 2654435761u + 12345) EXPECT_EQ(TextToFlags(FlagsToText(f)), f);
  // Any character but "-" sets its flag.
  EXPECT_EQ(TextToFlags("x-------------------------------"), 0x80000000u);
  // The set holding only A is stored as 0, 0, 0, 128; only 6 as 1, 0, 0, 0.
  uint8_t rec[4];
  const Field f{"flags", 0, 4, FieldKind::Flags};
  SetU32(rec, f, TextToFlags("A-------------------------------"));
  EXPECT_EQ((std::array<uint8_t, 4>{rec[0], rec[1], rec[2], rec[3]}), (std::array<uint8_t, 4>{0, 0, 0, 128}));
  SetU32(rec, f, TextToFlags("-------------------------------6"));
  EXPECT_EQ((std::array<uint8_t, 4>{rec[0], rec[1], rec[2], rec[3]}), (std::array<uint8_t, 4>{1, 0, 0, 0}));
}

}  // namespace
}  // namespace zantor::records
