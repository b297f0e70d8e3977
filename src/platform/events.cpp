/*
 * Builds key events, pairs of character and scan code, from a plain character or from a letter
 * held with Alt. Both functions look letters up in one table, so upper and lower case share a scan
 * code. A character with no key here gets scan code 0.
 */
#include "platform/events.h"

namespace zantor::platform::key {

KeyEvent Char(uint8_t ch) {
  if (ch >= 'a' && ch <= 'z') return {ch, scan::Letter[ch - 'a']};
  if (ch >= 'A' && ch <= 'Z') return {ch, scan::Letter[ch - 'A']};
  if (ch >= '0' && ch <= '9') return {ch, scan::Digit[ch - '0']};
  // Ctrl with a letter: 3 is Ctrl-C and takes Letter[2]. Codes 8, 9 and 13 become the named keys
  // instead.
  if (ch >= 1 && ch <= 26) {
    switch (ch) {
      case 8: return Backspace;
      case 9: return Tab;
      case 13: return Enter;
      default: return {ch, scan::Letter[ch - 1]};
    }
  }
  switch (ch) {
    case 27: return Esc;
    case ' ': return Space;
    case '-': case '_': return {ch, 12};
    case '=': case '+': return {ch, 13};
    case '[': case '{': return {ch, 26};
    case ']': case '}': return {ch, 27};
    case ';': case ':': return {ch, 39};
    case '\'': case '"': return {ch, 40};
    case '`': case '~': return {ch, 41};
    case '\\': case '|': return {ch, 43};
    case ',': case '<': return {ch, 51};
    case '.': case '>': return {ch, 52};
    case '/': case '?': return {ch, 53};
    case '!': return {ch, 2};
    case '@': return {ch, 3};
    case '#': return {ch, 4};
    case '$': return {ch, 5};
    case '%': return {ch, 6};
    case '^': return {ch, 7};
    case '&': return {ch, 8};
    case '*': return {ch, 9};
    case '(': return {ch, 10};
    case ')': return {ch, 11};
    default: return {ch, 0};
  }
}

// The character is 0, so the scan code alone tells the key: 'b' becomes 'B' and takes Letter[1]. A
// non-letter gives {0, 0}.
KeyEvent Alt(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (letter < 'A' || letter > 'Z') return {0, 0};
  return {0, scan::Letter[letter - 'A']};
}

}  // namespace zantor::platform::key
