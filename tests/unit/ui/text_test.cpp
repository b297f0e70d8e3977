#include "ui/text.h"

#include <gtest/gtest.h>

namespace zantor::ui {
namespace {

// Matching names: a part anywhere, and DOS wildcards over the whole name;
// a to z alike in either case, and so the code page's accented letters
// that have their capital there (\x81 \x9A is u and U with diaeresis, \x82
// \x90 e and E acute, \x91 \x92 ae and AE, \xA4 \xA5 n and N tilde); an
// accented letter without a capital (\x88 e circumflex, \x85 a grave) and
// the Greek signs (\xE5 sigma, \xE4 Sigma) only as themselves.
TEST(TextMatching, PartsAndWildcards) {
  struct Case {
    std::string_view s, part;
    bool holds;
  };
  const Case parts[] = {
      {"Local Echo Mail", "ECHO", true}, {"Local Echo Mail", "echo  m", false}, {"abc", "", true},
      {"", "", true},                    {"ab", "abc", false},              {"aab", "ab", true},
      {"\x82t\x82", "\x90", true},        {"\x82t\x82", "T\x90", true},
      {"F\x81r Sysops", "F\x9aR", true}, {"F\x9aR SYSOPS", "f\x81r", true}, {"F\x81r", "FUR", false},
      {"Cr\x88me", "CREME", false},       {"Cr\x88me", "CR\x88ME", true},   {"\x85 la carte", "A LA", false},
      {"Se\xe5", "SE\xe4", false},
  };
  for (const Case& c : parts) EXPECT_EQ(ContainsIgnoringCase(c.s, c.part), c.holds) << c.s << " / " << c.part;

  const Case patterns[] = {
      {"FIDONET ECHO", "*ECHO*", true}, {"ECHO", "*ECHO*", true},   {"ECH", "*ECHO*", false},
      {"FIDO1", "FIDO?", true},         {"fido2", "FIDO?", true},   {"FIDO", "FIDO?", false},
      {"FIDO12", "FIDO?", false},       {"", "*", true},            {"", "?", false},
      {"abc", "a*c", true},             {"abcbc", "a*bc", true},    {"abcbd", "a*bc", false},
      {"a*b", "a*b", true},             {"axxb", "a**b", true},     {"abc", "abc*", true},
      {"abc", "ab", false},             {"mississippi", "*sip*", true}, {"x.y", "*.?", true},
      {"F\x81r Sysops", "F\x9aR*", true}, {"\x91" "ble", "\x92" "BLE", true}, {"Espa\xa4ol", "*\xa5OL", true},
      {"\x85 la carte", "A*", false},
  };
  for (const Case& c : patterns) EXPECT_EQ(MatchesWildcards(c.s, c.part), c.holds) << c.s << " / " << c.part;
}

}  // namespace
}  // namespace zantor::ui
