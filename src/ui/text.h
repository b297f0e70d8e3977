// Text utilities of the program's own: finding a part or a wildcard
// pattern in a name, letter case ignored, and breaking a text into lines.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zantor::ui {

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
