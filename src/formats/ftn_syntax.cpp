/*
 * Sorts the words of a network's lists by scanning them from left to right. The number and domain
 * scanners advance through a word for Form, which names the link form it has, and the address,
 * short link and sequence tests only ask about that result. No state is kept between calls.
 */
#include "formats/ftn_syntax.h"

#include <cstring>

namespace zantor::formats {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Reads a decimal number 0 to 65535 at Pos; false when there is none.
bool Number(std::string_view s, size_t& pos) {
  // Pos ends on the first character that is no digit, where Form looks for the next separator.
  // Five digits at most are taken: 00006 reads, 000006 does not. After a failure Pos may have
  // moved, so the callers give up on the word.
  const size_t start = pos;
  unsigned long value = 0;
  while (pos < s.size() && IsDigit(s[pos])) {
    value = value * 10 + static_cast<unsigned long>(s[pos] - '0');
    if (value > 65535 || pos - start >= 5) return false;
    ++pos;
  }
  return pos > start;
}

// No domain at all is accepted, a bare '@' is not, and a domain once begun must reach the end of
// the word.
bool Domain(std::string_view s, size_t pos) {
  if (pos == s.size()) return true;
  if (s[pos] != '@' || pos + 1 == s.size()) return false;
  for (++pos; pos < s.size(); ++pos)
    if (!IsAlnum(s[pos]) && s[pos] != '.' && s[pos] != '-' && s[pos] != '_') return false;
  return true;
}

// The forms of a link: a whole address (with net/node), a node of the net
// before ("6"), or a point of the node before (".1", "6.1").
enum class LinkForm { None, Whole, Node, Point };

LinkForm Form(std::string_view s) {
  size_t pos = 0;
  if (!s.empty() && s[0] == '.') {
    ++pos;
    return Number(s, pos) && pos == s.size() ? LinkForm::Point : LinkForm::None;
  }
  if (!Number(s, pos)) return LinkForm::None;
  if (pos < s.size() && s[pos] == ':') {
    ++pos;
    if (!Number(s, pos)) return LinkForm::None;
  }
  // The '/' makes an address whole: 1:234/5 comes here with zone and net read, 234/5 with the net
  // alone.
  if (pos < s.size() && s[pos] == '/') {
    ++pos;
    if (!Number(s, pos)) return LinkForm::None;
    if (pos < s.size() && s[pos] == '.') {
      ++pos;
      if (!Number(s, pos)) return LinkForm::None;
    }
    return Domain(s, pos) ? LinkForm::Whole : LinkForm::None;
  }
  // No net/node: a zone alone is no address; a node alone (with a point).
  if (s.find(':') != std::string_view::npos) return LinkForm::None;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    if (!Number(s, pos)) return LinkForm::None;
  }
  return pos == s.size() ? LinkForm::Node : LinkForm::None;
}

}  // namespace

// Control characters are refused before strchr is asked, because strchr would also match the NUL
// that ends its list.
bool IsTag(std::string_view text) {
  if (text.empty() || !(IsAlnum(text[0]) || text[0] == '_')) return false;
  for (unsigned char c : text)
    if (c <= 0x20 || c >= 0x7F || std::strchr("\",/:;\\*?<>|=", c)) return false;
  return true;
}

bool IsAddress(std::string_view text) { return Form(text) == LinkForm::Whole; }

bool IsShortLink(std::string_view text) {
  const LinkForm f = Form(text);
  return f == LinkForm::Node || f == LinkForm::Point;
}

bool IsLinkSequence(const std::vector<std::string_view>& words) {
  for (size_t i = 0; i < words.size(); ++i) {
    const LinkForm f = Form(words[i]);
    if (f == LinkForm::None || (i == 0 && f != LinkForm::Whole)) return false;
  }
  return true;
}

std::optional<std::string> TrailingAddress(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (line.empty() || line.back() != ')') return std::nullopt;
  const size_t open = line.rfind('(');
  if (open == std::string_view::npos) return std::nullopt;
  // The line ends in ')', so the '(' lies before it and the length cannot wrap; for "()" it is 0,
  // which IsAddress refuses.
  std::string_view inside = line.substr(open + 1, line.size() - open - 2);
  while (!inside.empty() && inside.front() == ' ') inside.remove_prefix(1);
  while (!inside.empty() && inside.back() == ' ') inside.remove_suffix(1);
  if (!IsAddress(inside)) return std::nullopt;
  return std::string(inside);
}

}  // namespace zantor::formats
