// Setting values as JSON, through the distribution's JSON library: texts
// are UTF-8 here and code page 437 in the records.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "areas/setting.h"

namespace zantor::app {

// A JSON value whose objects keep their keys in the order they were given.
using Json = nlohmann::ordered_json;

// A setting's value as --list --format=json gives it: numbers as numbers,
// yes-or-no as true or false, texts in UTF-8, the groups as an array, no
// value as null.
Json ToJson(const areas::FieldValue& v);

// What a JSON value comes to as a setting's value: the value, or why it
// cannot be one (refusal not empty).
struct ValueFromJson {
  areas::FieldValue value;
  std::string refusal;
};
// Numbers must be whole, texts are converted into code page 437, an array
// holds whole numbers; an object is no value of any setting.
ValueFromJson FromJson(const Json& j);

// A number of the input as its text says, where the parser's double cannot
// tell (1e-400 is 0 to it, 1.0000000000000001 is 1): a whole number within
// 64 bits is that number; any other number is kept as its text, which
// FromJson refuses, showing it as it was written.
Json NumberFromText(std::string_view text);

// A code-page-437 text in UTF-8, control bytes as their glyphs (printable
// ASCII is the same in both).
std::string Cp437AsUtf8(std::string_view text);

// A UTF-8 text in code page 437, or why it cannot be written in it.
struct Cp437Text {
  std::string text;
  std::string refusal;  // empty when converted
};
Cp437Text Utf8ToCp437(std::string_view utf8);

// An object on one line as --list writes it: {"key": value, "key": value},
// arrays without blanks ([1,0,0,255]), non-ASCII characters as they are.
std::string DumpOneLine(const Json& object);
// The same, appended to out.
void DumpOneLine(const Json& object, std::string& out);

}  // namespace zantor::app
