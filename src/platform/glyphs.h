// How the CP437 bytes of the screen are put on a real terminal: the glyph
// each byte is written as, chosen for the character set of the locale, and
// the text printed on the normal screen after the program has given the
// terminal back. Whatever the byte, what reaches the terminal is a printable
// character of width one, never a control.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zantor::platform {

struct Glyph {
  // A printable character of width one in the locale's character set.
  char32_t ch = U' ';
  // The letter of the terminal's line-drawing set (the VT100 alternate
  // characters) that shows the byte better than ch, or 0. Used only where
  // the locale is not UTF-8 and the terminal has that set.
  char lineDrawing = 0;
};

// The glyphs of the 256 bytes for the locale in force (LC_CTYPE): in a UTF-8
// locale the byte's own Unicode glyph; otherwise that glyph where the
// locale's character set has it (Latin-1 and the like), the line-drawing
// letter for frames and shades, and a plain ASCII look-alike for the rest.
std::array<Glyph, 256> BuildGlyphs();

// Whether the locale in force encodes text as UTF-8.
bool LocaleIsUtf8();

// CP437 text for the normal screen, encoded for the locale in force: bytes
// 7, 8, 10 and 13 stay controls (bell, backspace, line feed, carriage
// return); every other byte becomes its glyph (an ASCII look-alike where the
// locale lacks it, as no line-drawing set is switched on there).
std::string NormalScreenText(std::string_view cp437);

}  // namespace zantor::platform
