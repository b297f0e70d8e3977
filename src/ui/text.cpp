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

Text LastWord(std::string_view s) {
  Text t = Trim(s);
  size_t sp = t.rfind(' ');
  return sp == Text::npos ? t : t.substr(sp + 1);
}

Text LeftStr(std::string_view s, uint8_t n) { return Cut(std::string(s.substr(0, n))); }

Text RightStr(std::string_view s, uint8_t n) {
  return Cut(std::string(n >= s.size() ? s : s.substr(s.size() - n)));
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

Text ReplaceFirst(std::string_view s, std::string_view find, std::string_view with) {
  if (find.empty()) return Cut(std::string(s));
  size_t at = s.find(find);
  if (at == std::string_view::npos) return Cut(std::string(s));
  return Cut(std::string(s.substr(0, at)) + std::string(with) + std::string(s.substr(at + find.size())));
}

Text AddBackslash(std::string_view path) {
  if (path.empty() || path.back() == ':' || path.back() == '\\') return Cut(std::string(path));
  return Cut(std::string(path) + '\\');
}

Text StripChar(char mode, char ch, std::string_view s) {
  if (mode >= 'a' && mode <= 'z') mode = static_cast<char>(mode - 32);
  std::string_view r = s;
  switch (mode) {
    case 'L':
    case 'R':
    case 'B':
      if (mode != 'R')
        while (!r.empty() && r.front() == ch) r.remove_prefix(1);
      if (mode != 'L')
        while (!r.empty() && r.back() == ch) r.remove_suffix(1);
      return Cut(std::string(r));
    case 'A': {
      Text out;
      for (char c : s)
        if (c != ch) out += c;
      return Cut(out);
    }
    default:
      return Cut(std::string(s));
  }
}

Text StripLeading(std::string_view s, char ch) { return StripChar('L', ch, s); }

Text LongToStr(int32_t v) { return std::to_string(v); }

int32_t StrToLong(std::string_view s) {
  Text t = Trim(s);
  size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  if (i == t.size()) return 0;
  uint32_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return 0;
    v = v * 10u + static_cast<uint32_t>(t[i] - '0');  // only the low 16 bits are kept
  }
  if (neg) v = 0u - v;
  return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
}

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
