/*
 * Holds the helpers for naming, comparing and showing area text, each working on its arguments
 * alone. Letter case changes touch ASCII letters only, so the accented bytes of code page 437 pass
 * through unchanged.
 */
#include "formats/network_area.h"

#include "platform/cp437.h"

namespace zantor::formats {

std::string_view BaseKindName(BaseKind kind) {
  switch (kind) {
    case BaseKind::Squish: return "Squish";
    case BaseKind::Jam: return "JAM";
    case BaseKind::Msg: return "*.MSG";
    case BaseKind::Hudson: return "Hudson";
    case BaseKind::Passthrough: return "passthrough";
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case BaseKind::Unknown: break;
  }
  return "unknown";
}

std::string Sanitise(std::string_view text, size_t maxLength) {
  std::string out;
  const bool cut = text.size() > maxLength;
  // The cut is made before the bytes are replaced, one for one, so the result has at most
  // MaxLength + 3 bytes: 123 by default.
  if (cut) text = text.substr(0, maxLength);
  out.reserve(text.size() + 3);
  for (unsigned char c : text) {
    if (c == '\t')
      out += ' ';
    else if (c < 0x20 || c == 0x7F)
      out += '?';
    else
      out += static_cast<char>(c);
  }
  if (cut) out += "...";
  return out;
}

bool SameTag(std::string_view a, std::string_view b) { return platform::SameIgnoringCase(a, b); }

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace zantor::formats
