// The text of a list as this layer's readers take it: lines, words,
// comments and descriptions, and the code page of the bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/area_list.h"

namespace zantor::formats {

struct TextLine {
  uint32_t number;        // from 1
  std::string text;       // code page 437, without its line end
  bool replaced = false;  // a UTF-8 character had no code page 437 form
};

struct ListText {
  TextEncoding encoding = TextEncoding::Cp437;
  std::optional<Finding> notText;  // set when the bytes are no text
  std::vector<TextLine> lines;
};

// Splits Bytes into lines (CR LF, LF or a lone CR; a ^Z ends the text) and
// takes them in the code page Wanted gives, or finds it (see area_list.h).
ListText PrepareText(std::string_view bytes, TextEncoding wanted);

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
std::string_view TrimBlanks(std::string_view text);
// The words of a line, split at blanks.
std::vector<std::string_view> Words(std::string_view line);
// The line after its first Count words and the blanks after them.
std::string_view AfterWords(std::string_view line, size_t count);
// Blank, or ';', '%' or '#' first.
bool IsComment(std::string_view line);
// One or more of 0 to 9, nothing else.
bool AllDigits(std::string_view text);
// A control character other than a tab, or DEL.
bool HasControl(std::string_view text);
// A description as the lists give it: trimmed at both ends, a tab a
// space, a lone '-' in front (a separator) dropped.
std::string Description(std::string_view rest);
// How well a line fits AREAS.BBS, for telling the format: Strong where no
// echo list line would look so (a marked path, a path with a directory, a
// board number or P with links), Board for a board number or P without
// links (an echo list of number tags looks the same), Plain for any other
// fit (a plain word and a tag, perhaps with addresses: an echo list whose
// description is an address looks the same).
enum class AreasFit { None, Plain, Board, Strong };

// What one line (no comment) fits, for telling the formats apart.
struct LineShape {
  bool echo = false;           // TAG [DESCRIPTION]
  bool fileEcho = false;       // Area TAG LEVEL FLAGS [DESCRIPTION]
  bool configArea = false;     // EchoArea or FileArea first
  bool configKeyword = false;  // another keyword of a tosser configuration first
  AreasFit areas = AreasFit::None;
  // A line that only an echo list reads.
  bool EchoOnly() const { return echo && !fileEcho && !configArea && areas != AreasFit::Strong; }
};
LineShape ShapeOf(std::string_view line);

// Whether Description would give back Name as it is: no control
// character, no blank at either end, no separator dash in front.
bool DescriptionReadsBack(std::string_view name);

}  // namespace zantor::formats
