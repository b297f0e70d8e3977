// Code page 437, the character set of the screen and of the host's files.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zantor::platform {

// The standard Unicode glyph of a CP437 byte; 0x01-0x1F and 0x7F are their
// graphic forms, 0x00 a space.
char32_t Cp437ToUnicode(uint8_t b);
// The CP437 byte of a glyph, if it has one.
std::optional<uint8_t> UnicodeToCp437(char32_t c);
std::string Utf8Encode(char32_t c);

namespace detail {
inline constexpr std::array<uint8_t, 256> FoldedCase = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint8_t>(i >= 'a' && i <= 'z' ? i - 32 : i);
  // u, e acute, a diaeresis, a ring, c cedilla, ae, o diaeresis, n tilde.
  constexpr uint8_t Small[] = {0x81, 0x82, 0x84, 0x86, 0x87, 0x91, 0x94, 0xA4};
  constexpr uint8_t Capital[] = {0x9A, 0x90, 0x8E, 0x8F, 0x80, 0x92, 0x99, 0xA5};
  for (size_t i = 0; i < sizeof Small; ++i) t[Small[i]] = Capital[i];
  return t;
}();
}  // namespace detail

// The byte a CP437 letter is compared as when letter case does not count
// (finding and tagging areas by name): a to z as A to Z, and the accented
// small letters whose capital the code page also holds as that capital
// (u with diaeresis 0x81 as 0x9A, e acute 0x82 as 0x90, a diaeresis, a
// ring, c cedilla, ae, o diaeresis, n tilde). The accented small letters it
// holds no capital for (a grave, e circumflex, ...) and its Greek letters,
// which it holds as mathematical signs, stay as they are: an accent is never
// dropped, so a plain E does not find e grave. (DOS's upper-case tables,
// which differ from country to country, turn some of those into plain
// capitals; keeping to the pairs compares a name the same everywhere.)
// Every other byte is itself.
constexpr uint8_t Cp437FoldCase(uint8_t b) { return detail::FoldedCase[b]; }

// Whether two names are the same but for the letter case of A to Z, as the
// host's file system compares them.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// CP437 text as UTF-8; with keepControls, bytes 7, 8, 10 and 13 stay
// as they are (for text printed on the normal screen).
std::string Cp437ToUtf8(std::string_view text, bool keepControls = false);
// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
std::u32string Utf8Decode(std::string_view text);

}  // namespace zantor::platform
