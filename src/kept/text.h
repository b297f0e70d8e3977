// The DOS program's text routines, kept because the screens and the files
// show what they give: a text is at most 255 characters of code page 437;
// every routine returns a new text and a longer result is cut at 255.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zantor::kept {

using Text = std::string;
constexpr size_t MaxText = 255;

Text UpperCase(std::string_view s);  // a-z only
Text Trim(std::string_view s);       // spaces (32) at both ends
Text Spaces(uint8_t n);
Text PadRight(std::string_view s, uint8_t width);  // width 0: unchanged
Text PadLeft(std::string_view s, uint8_t width);   // width 0: unchanged; keeps the last digits
Text AddBackslash(std::string_view path);
Text StripLeading(std::string_view s, char ch);  // the run of ch at the start
Text LongToStr(int32_t v);

}  // namespace zantor::kept
