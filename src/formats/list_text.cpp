/*
 * Turns the raw bytes of a list into numbered lines in code page 437 and offers the small helpers
 * that take such lines apart. PrepareText first rejects what is no text, then settles one encoding
 * for the whole input, and only then splits it, converting each line where the input is UTF-8. The
 * word helpers return views into the caller's line, so that line must outlive them; descriptions
 * are copied.
 */
#include "formats/list_text.h"

#include <cstring>

#include "platform/cp437.h"

namespace zantor::formats {

namespace {

// Decodes one UTF-8 character at Pos (strictly: no overlong forms, no
// surrogates, nothing past U+10FFFF); false where the bytes are no UTF-8.
bool DecodeUtf8(std::string_view s, size_t& pos, char32_t& out) {
  const auto b = static_cast<unsigned char>(s[pos]);
  int n;
  char32_t c, min;
  if (b < 0x80) {
    out = b;
    ++pos;
    return true;
  } else if ((b & 0xE0) == 0xC0) {
    n = 1, c = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    n = 2, c = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    n = 3, c = b & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // N counts the bytes after the first, so the last one needed is at Pos + N. On any failure Pos
  // stays where it was, and the caller decides how to go on.
  if (pos + n >= s.size()) return false;
  for (int k = 1; k <= n; ++k) {
    const auto t = static_cast<unsigned char>(s[pos + k]);
    if ((t & 0xC0) != 0x80) return false;
    c = (c << 6) | (t & 0x3F);
  }
  // Min is the smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is
  // refused as overlong.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  out = c;
  pos += n + 1;
  return true;
}

// Whether the text is UTF-8 with at least one character beyond ASCII.
bool LooksUtf8(std::string_view s) {
  // One invalid byte settles it as not UTF-8, and plain ASCII gives false too, since it reads the
  // same in code page 437.
  bool beyond = false;
  for (size_t pos = 0; pos < s.size();) {
    char32_t c;
    if (!DecodeUtf8(s, pos, c)) return false;
    beyond = beyond || c >= 0x80;
  }
  return beyond;
}

// A UTF-8 line in code page 437; a character with no form there (or whose
// form is a control byte) is '?'. Invalid bytes count as such characters.
std::string Utf8ToCp437(std::string_view s, bool& replaced) {
  std::string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    char32_t c;
    if (!DecodeUtf8(s, pos, c)) {
      // Only one byte is skipped, so a sequence cut short gives a '?' for each of its bytes and
      // decoding resumes at the next character.
      ++pos;
      out += '?';
      replaced = true;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (auto b = platform::UnicodeToCp437(c); b && *b >= 0x80) {
      out += static_cast<char>(*b);
    } else {
      out += '?';
      replaced = true;
    }
  }
  return out;
}

}  // namespace

ListText PrepareText(std::string_view bytes, TextEncoding wanted) {
  ListText t;
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'))) {
    t.notText = Finding{FindingKind::NotText, 1, NoArea, "UTF-16", "UTF-16 text, not read: save the list as plain text"};
    return t;
  }
  bool bom = false;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    bytes.remove_prefix(3);
    bom = true;
  }
  // The cut at ^Z comes before the search for NUL, so padding after the end mark does not make the
  // list unreadable.
  if (const size_t eof = bytes.find('\x1A'); eof != std::string_view::npos) bytes = bytes.substr(0, eof);
  if (const size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
    uint32_t line = 1;
    // Counts line ends as the splitting below does: a CR before LF is passed over and its LF
    // counted, so CR LF is one line end.
    for (size_t i = 0; i < nul; ++i)
      if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
    t.notText = Finding{FindingKind::NotText, line, NoArea, "NUL",
                        "not a text file: a NUL byte on line " + std::to_string(line)};
    return t;
  }
  // A byte order mark decides for UTF-8 even where the text is pure ASCII or has invalid bytes; an
  // encoding the caller names overrides both.
  if (wanted == TextEncoding::Auto) wanted = bom || LooksUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Cp437;
  t.encoding = wanted;
  uint32_t number = 0;
  for (size_t pos = 0; pos < bytes.size();) {
    size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    const std::string_view raw = bytes.substr(pos, end - pos);
    TextLine line{++number, {}, false};
    if (wanted == TextEncoding::Utf8)
      line.text = Utf8ToCp437(raw, line.replaced);
    else
      line.text = std::string(raw);
    t.lines.push_back(std::move(line));
    // Steps onto the LF of a CR LF so that the pair ends one line. A line end at the very end of
    // the text adds no empty line after it.
    if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
    pos = end + 1;
  }
  return t;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (size_t pos = 0;;) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    if (pos == line.size()) return words;
    size_t end = pos;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
}

// With fewer than Count words in the line the result is empty.
std::string_view AfterWords(std::string_view line, size_t count) {
  size_t pos = 0;
  for (size_t i = 0; i < count; ++i) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    while (pos < line.size() && !IsBlank(line[pos])) ++pos;
  }
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return line.substr(pos);
}

bool IsComment(std::string_view line) {
  line = TrimBlanks(line);
  return line.empty() || line[0] == ';' || line[0] == '%' || line[0] == '#';
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool HasControl(std::string_view text) {
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
  return false;
}

std::string Description(std::string_view rest) {
  rest = TrimBlanks(rest);
  // The dash goes only with a blank after it, and only once: "- Games" gives "Games", "-Games"
  // stays, "- - Games" gives "- Games".
  if (rest.size() >= 2 && rest[0] == '-' && IsBlank(rest[1])) rest = TrimBlanks(rest.substr(1));
  std::string out(rest);
  for (char& c : out)
    if (c == '\t') c = ' ';
  return out;
}

// Runs the reader's own clean-up and compares, so a change to Description carries over to this
// test. An empty name passes.
bool DescriptionReadsBack(std::string_view name) {
  return !HasControl(name) && name.find('\t') == std::string_view::npos && Description(name) == name;
}

}  // namespace zantor::formats
