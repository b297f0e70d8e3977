/*
 * Builds new strings from the caller's text, with Cut holding results to MaxText where the input
 * sets the length, and the uint8_t widths doing so in the padding routines.
 */
#include "kept/text.h"

namespace zantor::kept {

namespace {
Text Cut(std::string s) {
  if (s.size() > MaxText) s.resize(MaxText);
  return s;
}
}  // namespace

Text UpperCase(std::string_view s) {
  Text r = Cut(std::string(s));
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

Text Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  // Empty or all spaces: b is npos here and can't serve as a start for substr.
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
  // The front is dropped, so "1234" at width 3 gives "234".
  if (s.size() >= width) return Text(s.substr(s.size() - width));
  return Text(width - s.size(), ' ') + Text(s);
}

Text AddBackslash(std::string_view path) {
  // "C:" stays as it is, because "C:\" would mean the root instead of the drive's current
  // directory.
  if (path.empty() || path.back() == ':' || path.back() == '\\') return Cut(std::string(path));
  return Cut(std::string(path) + '\\');
}

Text StripLeading(std::string_view s, char ch) {
  while (!s.empty() && s.front() == ch) s.remove_prefix(1);
  return Cut(std::string(s));
}

Text LongToStr(int32_t v) { return std::to_string(v); }

}  // namespace zantor::kept
