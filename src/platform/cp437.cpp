/*
 * Converts text between code page 437, Unicode code points and UTF-8. One table of 256 glyphs,
 * indexed by byte, serves both directions: the CP437 to UTF-8 path reads it directly, and the
 * lookup from glyph to byte uses a map built from it on the first call. The UTF-8 encoder and
 * decoder work on code points alone and know nothing of the code page.
 */
#include "platform/cp437.h"

#include <unordered_map>

namespace zantor::platform {

namespace {
constexpr char32_t Table[256] = {
#include "platform/cp437_table.inc"
};
}  // namespace

char32_t Cp437ToUnicode(uint8_t b) { return Table[b]; }

std::optional<uint8_t> UnicodeToCp437(char32_t c) {
  static const std::unordered_map<char32_t, uint8_t> reverse = [] {
    std::unordered_map<char32_t, uint8_t> m;
    // Counting down lets the lowest byte win where two bytes share a glyph. Byte 0 is left out,
    // and the space is set last so that it gives 0x20.
    for (int i = 255; i >= 1; --i) m[Table[i]] = static_cast<uint8_t>(i);
    m[U' '] = ' ';
    return m;
  }();
  auto it = reverse.find(c);
  if (it == reverse.end()) return std::nullopt;
  return it->second;
}

// The lead byte holds the top bits and each later byte six more: U+00E9 gives C3 A9.
std::string Utf8Encode(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

std::string Cp437ToUtf8(std::string_view text, bool keepControls) {
  std::string out;
  for (unsigned char b : text) {
    if (keepControls && (b == 7 || b == 8 || b == 10 || b == 13))
      out += static_cast<char>(b);
    else
      out += Utf8Encode(Table[b]);
  }
  return out;
}

std::u32string Utf8Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = s[i];
    // How many bytes follow the lead byte, told by its top bits; -1 for a byte that cannot lead,
    // such as 0x96.
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (n < 0) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t c = n == 0 ? b : (b & (0x3F >> n));
    bool ok = true;
    for (int k = 1; k <= n; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) {
      out += U'\uFFFD';
      // Only the lead byte is skipped: E2 96 41 gives U+FFFD twice, then A.
      ++i;
      continue;
    }
    out += c;
    i += n + 1;
  }
  return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace zantor::platform
