/*
 * Checks the reordering of a tagged list: swapping and moving tagged lines at a reference
 * position, sorting, and packing. The table cases build a list of one-letter lines, run one
 * operation, then compare its result, the order of the lines and the tags left. The sort and pack
 * tests build their lists directly, as those operations also drop lines.
 */
#include "desktop/reorder.h"

#include <gtest/gtest.h>

#include <string>


namespace zantor::desktop {
namespace {

// A list of one-letter lines, the given letters tagged.
ui::StringList Make(const std::string& letters, const std::string& tagged) {
  // Tags are given by letter, so the letters of a list must differ: a repeated letter would tag
  // each of its lines.
  ui::StringList l;
  for (char c : letters) l.Append(std::string(1, c), tagged.find(c) != std::string::npos ? 1 : 0);
  return l;
}

std::string Texts(const ui::StringList& l) {
  std::string s;
  for (auto& line : l.lines()) s += line.text;
  return s;
}

// The letters come in list order, not in the order they were tagged.
std::string Tags(const ui::StringList& l) {
  std::string s;
  for (auto& line : l.lines())
    if (line.tagged) s += line.text;
  return s;
}

struct Case {
  const char* what;
  std::string letters, tagged;
  char reference;  // the letter at the reference position; '?' for a position past the end
  int key;  // 10 swap, 11 block move, 12 block move sorted
  std::string after, tagsAfter;
  // True does not mean that the order differs: a swap of the tagged reference alone leaves ABCDEFG
  // as it was but clears the tag, and counts as a change.
  bool changed;
};

class Reordering : public ::testing::TestWithParam<Case> {};

TEST_P(Reordering, Examples) {
  const Case& c = GetParam();
  ui::StringList l = Make(c.letters, c.tagged);
  // The list's current line plays no part: it is left on the last line.
  const int reference = c.reference == '?' ? l.Count() + 1 : static_cast<int>(c.letters.find(c.reference)) + 1;
  // Positions count from 1, so '?' on ABC gives 4, and both operations must then return false and
  // keep the tag on B.
  bool changed = c.key == 10 ? SwapWithReference(l, reference) : BlockMove(l, reference, c.key == 12);
  EXPECT_EQ(changed, c.changed) << c.what;
  EXPECT_EQ(Texts(l), c.after) << c.what;
  EXPECT_EQ(Tags(l), c.tagsAfter) << c.what;
}

// In the first case D and F trade places in turn with position 3: ABCDEFG becomes ABDCEFG, then
// ABFCEDG. F ends at the reference and keeps its tag.
INSTANTIATE_TEST_SUITE_P(
    Table, Reordering,
    ::testing::Values(
        Case{"swap rotates through the reference", "ABCDEFG", "DF", 'C', 10, "ABFCEDG", "F", true},
        Case{"swap from the first line", "ABCDEFG", "CEG", 'A', 10, "GBADCFE", "G", true},
        Case{"swap with the reference above", "ABCDEFG", "B", 'A', 10, "BACDEFG", "B", true},
        Case{"swap with the reference below", "ABCDEFG", "B", 'C', 10, "ACBDEFG", "", true},
        Case{"swap of the reference alone untags it", "ABCDEFG", "C", 'C', 10, "ABCDEFG", "", true},
        Case{"swap with nothing tagged", "ABCDEFG", "", 'C', 10, "ABCDEFG", "", false},
        Case{"block move keeps order", "ABCDEFG", "EF", 'A', 11, "AEFBCDG", "", true},
        Case{"block move after a later reference", "XZYW", "ZY", 'W', 11, "XWZY", "", true},
        Case{"block move sorted", "XZYW", "ZY", 'W', 12, "XWYZ", "", true},
        Case{"block move with the reference tagged", "ABCDEFG", "CD", 'C', 11, "ABCDEFG", "", true},
        Case{"block move with nothing tagged", "ABCDEFG", "", 'C', 12, "ABCDEFG", "", false},
        Case{"block move after the first line", "ABCDEFG", "E", 'A', 11, "AEBCDFG", "", true},
        Case{"swap with no line at the reference", "ABC", "B", '?', 10, "ABC", "B", false},
        Case{"block move with no line at the reference", "ABC", "B", '?', 11, "ABC", "B", false}));

TEST(Reordering, SortOrdersByTextAndPacks) {
  ui::StringList l;
  l.Append("BETA                              G1-  1 G2-  0 G3-  0 G4-  0     1");
  l.Append("ALPHA                             G1-  1 G2-  0 G3-  0 G4-  0     2");
  l.Append("---------");
  l.Append("ALPHA                             G1-  1 G2-  0 G3-  0 G4-  0     3");
  l.Append("GAMMA                             G1-  1 G2-  0 G3-  0 G4-  0     4", true);  // tagged: goes too
  // Five lines become three: the dashes and the tagged GAMMA go, and the rest are put in order.
  SortLines(l);
  ASSERT_EQ(l.Count(), 3);
  // The name, and the record number that ends the line.
  EXPECT_EQ(l.Text(1).substr(0, 6) + l.Text(1).substr(l.Text(1).rfind(' ') + 1), "ALPHA 2");
  EXPECT_EQ(l.Text(2).substr(0, 6) + l.Text(2).substr(l.Text(2).rfind(' ') + 1), "ALPHA 3");
  EXPECT_EQ(l.Text(3).substr(0, 4), "BETA");
}

TEST(Reordering, PackRemovesBlankAndTaggedLines) {
  ui::StringList l;
  l.Append("KEEP");
  l.Append("---------   G1-  0");
  // Lines opening with nine or more dashes go, whatever follows them; the next line has eight and
  // stays.
  l.Append("----------MORE DASHES");
  l.Append("--------X");
  l.Append("TAGGED", true);
  PackLines(l);
  EXPECT_EQ(Texts(l), "KEEP--------X");
  ui::StringList none;
  none.Append("A");
  PackLines(none);
  EXPECT_EQ(none.Count(), 1);
}

}  // namespace
}  // namespace zantor::desktop
