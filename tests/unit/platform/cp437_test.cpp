// Letter case in code page 437, checked against the Unicode letters of the
// code page's bytes.
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace zantor::platform {
namespace {

// Every byte folds as Unicode pairs its letter: a to z to A to Z, a small
// Latin letter to its capital when the code page has that capital too; any
// other byte (a capital, a letter whose capital the code page lacks, a Greek
// sign, a box piece) to itself.
TEST(Cp437, LetterCaseFoldsTheCodePagesOwnPairs) {
  int pairs = 0;
  for (int i = 0; i < 256; ++i) {
    const auto b = static_cast<uint8_t>(i);
    const char32_t u = Cp437ToUnicode(b);
    uint8_t want = b;
    if (u >= U'a' && u <= U'z') want = static_cast<uint8_t>(b - 32);
    // The small letters of Latin-1 are their capitals' code points plus 0x20
    // (U+00F7 is the division sign, U+00FF's capital is outside Latin-1).
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
      if (const auto capital = UnicodeToCp437(u - 0x20)) {
        want = *capital;
        ++pairs;
      }
    EXPECT_EQ(Cp437FoldCase(b), want) << "byte " << i;
    EXPECT_EQ(Cp437FoldCase(Cp437FoldCase(b)), Cp437FoldCase(b)) << "byte " << i;
  }
  EXPECT_EQ(pairs, 8);  // u, e acute, a diaeresis, a ring, c cedilla, ae, o diaeresis, n tilde
}

}  // namespace
}  // namespace zantor::platform
