// Code page 437, the character set of the screen and of the host's files.
#pragma once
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
// CP437 text as UTF-8; with keepControls, bytes 7, 8, 10 and 13 stay
// as they are (for text printed on the normal screen).
std::string Cp437ToUtf8(std::string_view text, bool keepControls = false);
// Decodes UTF-8 into code points (invalid bytes become U+FFFD).
std::u32string Utf8Decode(std::string_view text);

}  // namespace zantor::platform
