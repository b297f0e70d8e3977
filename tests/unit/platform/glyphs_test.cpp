// What reaches the terminal for each CP437 byte, in a UTF-8, a Latin-1 and
// the C locale: a printable character of width one in the locale's own
// encoding, never a control.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/glyphs.h"
#include "unit/support/built_locale.h"

namespace zantor::platform {
namespace {

constexpr const char* Utf8Locale = "C.UTF-8";
constexpr const char* Latin1Locale = "en_US.ISO-8859-1";

// Systems seldom install a Latin-1 locale: one is built for the tests.
bool MakeLatin1Locale() { return zantor::testing::BuiltLocales::Have(Latin1Locale); }

class InLocale : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == Latin1Locale && !MakeLatin1Locale())
      GTEST_SKIP() << "no Latin-1 locale, and localedef could not build one";
    ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << GetParam();
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
  bool Utf8() const { return std::string(GetParam()) == Utf8Locale; }
};

// The bytes of one character in the locale's encoding.
std::string Encoded(char32_t c) {
  char mb[MB_LEN_MAX];
  std::mbstate_t st{};
  size_t n = std::wcrtomb(mb, static_cast<wchar_t>(c), &st);
  return n == static_cast<size_t>(-1) ? std::string() : std::string(mb, n);
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

TEST_P(InLocale, EveryByteIsAPrintableGlyphOfWidthOne) {
  ASSERT_EQ(LocaleIsUtf8(), Utf8());
  const std::string lineDrawingSet = "`afghjklmnopqrstuvwxyz{|}~0+,-.";
  auto glyphs = BuildGlyphs();
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE("byte " + std::to_string(b));
    const Glyph& g = glyphs[b];
    auto wc = static_cast<wchar_t>(g.ch);
    EXPECT_FALSE(IsControl(g.ch));
    EXPECT_TRUE(std::iswprint(static_cast<wint_t>(wc)));
    EXPECT_EQ(wcwidth(wc), 1);
    std::string bytes = Encoded(g.ch);
    ASSERT_FALSE(bytes.empty()) << "not in the locale's character set";
    if (!Utf8()) {
      // On an 8-bit terminal 0x80-0x9F are the C1 controls.
      for (unsigned char c : bytes) EXPECT_FALSE(IsControl(c)) << "encoded as " << int(c);
    }
    if (g.lineDrawing) {
      EXPECT_FALSE(Utf8());
      EXPECT_NE(lineDrawingSet.find(g.lineDrawing), std::string::npos) << g.lineDrawing;
    }
  }
}

// The closing text on the normal screen: every byte but the four controls
// becomes printable text in the locale's encoding.
TEST_P(InLocale, NormalScreenTextIsInTheLocalesEncoding) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != 7 && b != 8 && b != 10 && b != 13) all += static_cast<char>(b);
  std::string out = NormalScreenText(all);
  std::mbstate_t st{};
  size_t chars = 0;
  for (size_t i = 0; i < out.size();) {
    wchar_t wc;
    size_t n = std::mbrtowc(&wc, out.data() + i, out.size() - i, &st);
    ASSERT_TRUE(n != 0 && n != static_cast<size_t>(-1) && n != static_cast<size_t>(-2)) << "at byte " << i;
    EXPECT_FALSE(IsControl(static_cast<char32_t>(wc))) << "character " << chars;
    EXPECT_TRUE(std::iswprint(static_cast<wint_t>(wc))) << "character " << chars;
    if (!Utf8()) {
      for (size_t k = 0; k < n; ++k) EXPECT_FALSE(IsControl(static_cast<unsigned char>(out[i + k])));
    }
    i += n;
    ++chars;
  }
  EXPECT_EQ(chars, all.size());
  EXPECT_EQ(NormalScreenText("\a\b\r\n"), "\a\b\r\n");
}

INSTANTIATE_TEST_SUITE_P(Locales, InLocale, ::testing::Values(Utf8Locale, Latin1Locale, "C"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

struct GlyphCase {
  const char* locale;
  uint8_t byte;
  char32_t ch;
  char lineDrawing;
  const char* normalText;  // NormalScreenText of the byte
};

TEST(Glyphs, EachLocaleShowsWhatItHas) {
  const GlyphCase cases[] = {
      {Utf8Locale, 0xC9, U'\u2554', 0, "\xE2\x95\x94"},  // double-line corner
      {Utf8Locale, 0xB1, U'\u2592', 0, "\xE2\x96\x92"},  // medium shade
      {Utf8Locale, 0x82, U'\u00E9', 0, "\xC3\xA9"},      // e acute
      {Utf8Locale, 0x01, U'\u263A', 0, "\xE2\x98\xBA"},  // smiling face
      {Utf8Locale, 0x00, U' ', 0, " "},
      {Latin1Locale, 0x82, U'\u00E9', 0, "\xE9"},        // Latin-1 has it
      {Latin1Locale, 0xF1, U'\u00B1', 0, "\xB1"},        // plus-minus
      {Latin1Locale, 0xC9, U'+', 'l', "+"},              // a frame corner from the line-drawing set
      {Latin1Locale, 0xB1, U'#', 'a', "#"},
      {Latin1Locale, 0xCD, U'=', 'q', "="},
      {"C", 0x82, U'e', 0, "e"},
      {"C", 0xC4, U'-', 'q', "-"},
      {"C", 0x41, U'A', 0, "A"},
      {"C", 0x7F, U'^', 0, "^"},
  };
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " byte " + std::to_string(c.byte));
    if (std::string(c.locale) == Latin1Locale && !MakeLatin1Locale()) continue;
    ASSERT_NE(std::setlocale(LC_ALL, c.locale), nullptr);
    Glyph g = BuildGlyphs()[c.byte];
    EXPECT_EQ(static_cast<uint32_t>(g.ch), static_cast<uint32_t>(c.ch));
    EXPECT_EQ(g.lineDrawing, c.lineDrawing);
    EXPECT_EQ(NormalScreenText(std::string(1, static_cast<char>(c.byte))), c.normalText);
  }
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace zantor::platform
