// Text utilities. A text is at most 255 characters of code page 437;
// every routine returns a new text and a longer result is cut at 255.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::ui {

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

// Whether S holds Part, a small letter and its capital taken alike (a to z,
// and the code page's accented pairs such as u and U with diaeresis:
// Cp437FoldCase); an empty part is in every text.
bool ContainsIgnoringCase(std::string_view s, std::string_view part);
// Whether the whole of S matches Pattern as a DOS wildcard does: * any run
// of characters (none too), ? exactly one, every other character itself,
// a small letter and its capital taken alike as above.
bool MatchesWildcards(std::string_view s, std::string_view pattern);

// Text broken into lines of at most Width characters between words (a word
// longer than a line is cut); one line when it fits.
std::vector<std::string> WrapWords(std::string_view text, size_t width);

}  // namespace zantor::ui
