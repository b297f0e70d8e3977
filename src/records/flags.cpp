/*
 * Converts a 32-bit flag set to its 32-character text and back; "A" alone is 0x80000000 and "6"
 * alone is 1.
 */
#include "records/flags.h"

namespace zantor::records {

std::string FlagsToText(uint32_t flags) {
  std::string text(32, '-');
  for (int k = 1; k <= 32; ++k)
    if (flags & (1u << (32 - k))) text[k - 1] = FlagLetters[k - 1];
  return text;
}

uint32_t TextToFlags(std::string_view text) {
  uint32_t flags = 0;
  for (size_t k = 1; k <= 32 && k <= text.size(); ++k)
    if (text[k - 1] != '-') flags |= 1u << (32 - k);
  return flags;
}

}  // namespace zantor::records
