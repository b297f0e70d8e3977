// Access flag sets: 32 flags A to Z and 1 to 6 in a 32-bit value stored
// least significant byte first. Flag k (A = 1 ... 6 = 32) is bit 32 - k, so
// A is the top bit and 6 the lowest.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zantor::records {

// The flag names in display order.
inline constexpr std::string_view FlagLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456";

// 32 characters: character k is the k-th flag letter when flag k is set and
// "-" when it is clear.
std::string FlagsToText(uint32_t flags);
// The set in which flag k is set exactly when character k is not "-"; a
// text shorter than 32 characters leaves the missing flags clear.
uint32_t TextToFlags(std::string_view text);

}  // namespace zantor::records
