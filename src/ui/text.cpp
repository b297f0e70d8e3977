/*
 * Compares text byte by byte through one shared code page 437 folding, so the substring search and
 * the wildcard matcher agree on which letters are alike, and separately breaks text into lines.
 */
#include "ui/text.h"

#include <algorithm>

#include "platform/cp437.h"

namespace zantor::ui {

namespace {
char Folded(char c) { return static_cast<char>(platform::Cp437FoldCase(static_cast<uint8_t>(c))); }
bool SameLetter(char a, char b) { return Folded(a) == Folded(b); }
}  // namespace

bool ContainsIgnoringCase(std::string_view s, std::string_view part) {
  if (part.empty()) return true;
  if (part.size() > s.size()) return false;
  const char first = Folded(part[0]);
  for (size_t at = 0; at + part.size() <= s.size(); ++at) {
    if (Folded(s[at]) != first) continue;
    size_t i = 1;
    while (i < part.size() && SameLetter(s[at + i], part[i])) ++i;
    if (i == part.size()) return true;
  }
  return false;
}

bool MatchesWildcards(std::string_view s, std::string_view pattern) {
  // One pass with a way back to the last star: a star first matches no
  // character and takes one more each time what follows it fails.
  size_t i = 0, p = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (i < s.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && SameLetter(pattern[p], s[i])))) {
      ++i;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = i;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      // With "aab" against "*ab", b fails at i = 1; the star then takes the first a, and matching
      // restarts at i = 1, p = 1.
      i = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> WrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  // A width of 0 would make the cut 0, and the loop could run forever.
  width = std::max<size_t>(width, 1);
  while (text.size() > width) {
    // Index width is searched too, so "ab cd ef" at width 5 keeps "ab cd" whole.
    size_t cut = text.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  // Empty text still gives one empty line.
  lines.emplace_back(text);
  return lines;
}

}  // namespace zantor::ui
