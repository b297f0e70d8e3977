#include "platform/glyphs.h"

#include <langinfo.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "platform/cp437.h"

namespace zantor::platform {

namespace {

// The line directions of the box-drawing bytes 0xB3-0xDA: up 1, down 2,
// left 4, right 8.
constexpr uint8_t BoxLines[0xDA - 0xB3 + 1] = {
    3,  7, 7, 7, 6,  6,  7,  3,  6,  5,  5,  5,  6, 9,  13, 14, 11, 12, 15, 11,
    11, 9, 10, 13, 14, 11, 12, 15, 13, 13, 14, 14, 9, 9, 10, 10, 15, 15, 5, 10,
};

// ASCII stand-ins, for a locale that can show neither the glyph nor a
// line-drawing character.
constexpr char AsciiLow[] = " OOvd+ao#o#mfdd*><|!PS_|^v><L-^v";
constexpr char AsciiHigh[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"  // 0x80-0xAF
    "###"                                               // 0xB0-0xB2
    "aBGpSsutFTOd8fen=+><()/~o..Vn2# ";                 // 0xE0-0xFF
static_assert(sizeof AsciiLow == 0x20 + 1 && sizeof AsciiHigh == 0x30 + 3 + 0x20 + 1);

char AsciiFallback(uint8_t b) {
  if (b < 0x20) return AsciiLow[b];
  if (b < 0x7F) return static_cast<char>(b);
  if (b == 0x7F) return '^';
  if (b <= 0xB2) return AsciiHigh[b - 0x80];
  if (b <= 0xDA) {
    uint8_t d = BoxLines[b - 0xB3];
    if (d == 3) return '|';
    if (d == 12) return b == 0xCD ? '=' : '-';
    return '+';
  }
  if (b < 0xE0) return '#';
  return AsciiHigh[b - 0xE0 + 51];
}

// The letter of the VT100 line-drawing set for a byte, or 0.
char LineDrawingLetter(uint8_t b) {
  if (b >= 0xB3 && b <= 0xDA) {
    switch (BoxLines[b - 0xB3]) {
      case 3: return 'x';   // vertical line
      case 12: return 'q';  // horizontal line
      case 10: return 'l';  // upper left corner
      case 6: return 'k';   // upper right corner
      case 9: return 'm';   // lower left corner
      case 5: return 'j';   // lower right corner
      case 11: return 't';  // tee pointing right
      case 7: return 'u';   // tee pointing left
      case 14: return 'w';  // tee pointing down
      case 13: return 'v';  // tee pointing up
      case 15: return 'n';  // crossing
    }
  }
  switch (b) {
    case 0xB0: return 'h';  // board of squares
    case 0xB1: case 0xB2: return 'a';  // checker board
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: case 0xFE: return '0';  // solid block
    case 0x18: case 0x1E: return '-';  // arrows up, down, right, left
    case 0x19: case 0x1F: return '.';
    case 0x1A: case 0x10: return '+';
    case 0x1B: case 0x11: return ',';
    case 0x04: return '`';  // diamond
    case 0x07: case 0xF9: case 0xFA: return '~';  // bullet
    case 0xF8: return 'f';  // degree
    case 0xF1: return 'g';  // plus-minus
    case 0xF2: return 'z';  // greater or equal
    case 0xF3: return 'y';  // less or equal
    case 0xE3: return '{';  // pi
    case 0x9C: return '}';  // pound sterling
    default: return 0;
  }
}

// The character in the locale's encoding, when it is printable, one column
// wide, and encoded without a byte that a terminal takes for a control (in
// an 8-bit character set, 0x80-0x9F are the C1 controls).
bool Showable(char32_t c, bool utf8) {
  auto w = static_cast<wchar_t>(c);
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  if (!std::iswprint(static_cast<wint_t>(w)) || wcwidth(w) != 1) return false;
  char mb[MB_LEN_MAX];
  std::mbstate_t st{};
  size_t n = std::wcrtomb(mb, w, &st);
  if (n == static_cast<size_t>(-1)) return false;
  if (utf8) return true;
  for (size_t i = 0; i < n; ++i) {
    auto u = static_cast<unsigned char>(mb[i]);
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) return false;
  }
  return true;
}

}  // namespace

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

std::array<Glyph, 256> BuildGlyphs() {
  const bool utf8 = LocaleIsUtf8();
  std::array<Glyph, 256> g;
  for (int i = 0; i < 256; ++i) {
    auto b = static_cast<uint8_t>(i);
    char32_t u = Cp437ToUnicode(b);
    if (Showable(u, utf8)) {
      g[i].ch = u;
      continue;
    }
    g[i].ch = static_cast<unsigned char>(AsciiFallback(b));
    if (!utf8) g[i].lineDrawing = LineDrawingLetter(b);
  }
  return g;
}

std::string NormalScreenText(std::string_view cp437) {
  const std::array<Glyph, 256> glyphs = BuildGlyphs();
  std::string out;
  out.reserve(cp437.size());
  for (unsigned char b : cp437) {
    if (b == 7 || b == 8 || b == 10 || b == 13) {
      out += static_cast<char>(b);
      continue;
    }
    char mb[MB_LEN_MAX];
    std::mbstate_t st{};
    size_t n = std::wcrtomb(mb, static_cast<wchar_t>(glyphs[b].ch), &st);
    if (n == static_cast<size_t>(-1)) {
      out += '?';
      continue;
    }
    out.append(mb, n);
  }
  return out;
}

}  // namespace zantor::platform
