#include "ui/text.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"

namespace zantor::ui {

namespace {
Text Cut(std::string s) {
  if (s.size() > MaxText) s.resize(MaxText);
  return s;
}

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
      i = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Text UpperCase(std::string_view s) {
  Text r = Cut(std::string(s));
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

Text Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return Cut(std::string(s.substr(b, e - b + 1)));
}

Text Spaces(uint8_t n) { return Text(n, ' '); }

Text PadRight(std::string_view s, uint8_t width) {
  if (width == 0) return Cut(std::string(s));
  Text r(s.substr(0, width));
  r.resize(width, ' ');
  return r;
}

Text PadLeft(std::string_view s, uint8_t width) {
  if (width == 0) return Cut(std::string(s));
  if (s.size() >= width) return Text(s.substr(s.size() - width));
  return Text(width - s.size(), ' ') + Text(s);
}

Text AddBackslash(std::string_view path) {
  if (path.empty() || path.back() == ':' || path.back() == '\\') return Cut(std::string(path));
  return Cut(std::string(path) + '\\');
}

Text StripLeading(std::string_view s, char ch) {
  while (!s.empty() && s.front() == ch) s.remove_prefix(1);
  return Cut(std::string(s));
}

Text LongToStr(int32_t v) { return std::to_string(v); }

std::vector<std::string> WrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  width = std::max<size_t>(width, 1);
  while (text.size() > width) {
    size_t cut = text.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  lines.emplace_back(text);
  return lines;
}

}  // namespace zantor::ui
