/*
 * Checks the text routines on inputs at their limits, such as empty text, zero width and text that
 * is too long, and checks that results stop at 255 characters.
 */
#include "kept/text.h"

#include <gtest/gtest.h>

namespace zantor::kept {
namespace {

TEST(TextRoutines, EdgeCases) {
  struct Case {
    Text got, want;
  };
  // A text too long for its width loses its start in PadLeft ("12345" to 3 gives "345") but its
  // end in PadRight; width 0 leaves it whole.
  const Case cases[] = {
      {PadLeft("7", 3), "  7"},
      {PadLeft("12345", 3), "345"},
      {PadLeft("abc", 0), "abc"},
      {PadRight("AB", 5), "AB   "},
      {PadRight("ABCDEF", 3), "ABC"},
      {PadRight("xy", 0), "xy"},
      {AddBackslash("C:"), "C:"},
      {AddBackslash("C:\\FILES"), "C:\\FILES\\"},
      {AddBackslash("C:\\FILES\\"), "C:\\FILES\\"},
      {AddBackslash(""), ""},
      {StripLeading("007", '0'), "7"},
      {StripLeading("000", '0'), ""},
      {Trim("     "), ""},
      {Trim(" \tA B\t "), "\tA B\t"},
      {UpperCase("c:\\caf\x82\\files"), "C:\\CAF\x82\\FILES"},
      {Spaces(0), ""},
      {Spaces(3), "   "},
      {LongToStr(0), "0"},
      {LongToStr(-120), "-120"},
      {LongToStr(2147483647), "2147483647"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(TextRoutines, ResultsAreCutAt255) {
  EXPECT_EQ(PadRight("x", 255).size(), 255u);
  // Length 255 passes whole above; here 300 loses 45.
  EXPECT_EQ(UpperCase(std::string(300, 'a')).size(), 255u);
}

}  // namespace
}  // namespace zantor::kept
