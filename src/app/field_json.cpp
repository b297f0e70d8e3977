#include "app/field_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/cp437.h"

namespace zantor::app {

namespace {

using areas::FieldValue;

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A number NumberFromText keeps as its text is held as bytes of one of these
// subtypes (JSON text gives no bytes of its own, so nothing else is taken
// for one).
enum NumberText : std::uint8_t { NotWhole = 1, TooLarge = 2 };

// The text of a number kept as its text, as a refusal shows it: a number
// of a thousand digits is cut short.
std::string ShownNumber(const Json::binary_t& text) {
  constexpr size_t Shown = 40;
  if (text.size() <= Shown) return std::string(text.begin(), text.end());
  return std::string(text.begin(), text.begin() + Shown) + "...";
}

}  // namespace

Json NumberFromText(std::string_view text) {
  auto kept = [&](NumberText why) { return Json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), why); };
  // -?digits[.digits][(e|E)[+-]digits], as the parser has read it: the
  // digits before and after the point, times ten to the exponent.
  size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  const size_t intFrom = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const size_t intTo = i;
  size_t fracFrom = i, fracTo = i;
  if (i < text.size() && text[i] == '.') {
    fracFrom = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    fracTo = i;
  }
  // The exponent, held within a bound far beyond any digits there can be.
  constexpr int64_t Bound = int64_t{1} << 52;
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool down = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) exponent = std::min(Bound, exponent * 10 + (text[i] - '0'));
    if (down) exponent = -exponent;
  }
  // The significant digits: from the first that is not 0 to the last that
  // is not 0, over the point; each 0 cut off the end raises the scale.
  std::string digits;
  digits.reserve(intTo - intFrom + fracTo - fracFrom);
  digits.append(text.substr(intFrom, intTo - intFrom)).append(text.substr(fracFrom, fracTo - fracFrom));
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;  // 0, -0.0, 0e-400: zero, however written
  const size_t last = digits.find_last_not_of('0');
  int64_t scale = exponent - static_cast<int64_t>(fracTo - fracFrom) + static_cast<int64_t>(digits.size() - 1 - last);
  const std::string_view significant = std::string_view(digits).substr(first, last + 1 - first);
  if (scale < 0) return kept(NotWhole);
  // A whole number: within 64 bits only with at most 19 digits, which an
  // unsigned 64-bit number holds whatever they are.
  if (static_cast<int64_t>(significant.size()) + scale > 19) return kept(TooLarge);
  uint64_t value = 0;
  for (char c : significant) value = value * 10 + static_cast<uint64_t>(c - '0');
  for (; scale > 0; --scale) value *= 10;
  const uint64_t limit = static_cast<uint64_t>(INT64_MAX) + (negative ? 1 : 0);
  if (value > limit) return kept(TooLarge);
  if (negative) return value == limit ? INT64_MIN : -static_cast<int64_t>(value);
  return static_cast<int64_t>(value);
}

Json ToJson(const FieldValue& v) {
  switch (v.kind) {
    case FieldValue::Kind::Number: return v.number;
    case FieldValue::Kind::Bool: return v.number != 0;
    case FieldValue::Kind::Text: return Cp437AsUtf8(v.text);
    case FieldValue::Kind::Numbers: return v.numbers;
    case FieldValue::Kind::None: break;
  }
  return nullptr;
}

ValueFromJson FromJson(const Json& j) {
  ValueFromJson r;
  if (j.is_null()) return r;
  if (j.is_boolean()) {
    r.value = FieldValue::Yes(j.get<bool>());
  } else if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
    r.refusal = Dump(j) + " is far too large";
  } else if (j.is_number_integer()) {
    r.value = FieldValue::Of(j.get<int64_t>());
  } else if (j.is_number()) {
    // A whole number written as a fraction or with an exponent (5.0, 1e2,
    // as many JSON writers give a computed number) is that number.
    const double d = j.get<double>();
    if (d != std::trunc(d) || !std::isfinite(d))
      r.refusal = Dump(j) + " is not a whole number";
    else if (std::fabs(d) >= 0x1p63)
      r.refusal = Dump(j) + " is far too large";
    else
      r.value = FieldValue::Of(static_cast<int64_t>(d));
  } else if (j.is_binary()) {
    const Json::binary_t& text = j.get_binary();
    r.refusal = ShownNumber(text) + (text.subtype() == TooLarge ? " is far too large" : " is not a whole number");
  } else if (j.is_string()) {
    Cp437Text t = Utf8ToCp437(j.get<std::string>());
    if (!t.refusal.empty())
      r.refusal = std::move(t.refusal);
    else
      r.value = FieldValue::OfText(std::move(t.text));
  } else if (j.is_array()) {
    std::vector<int64_t> numbers;
    for (const Json& e : j) {
      if (!e.is_number() && !e.is_binary()) {
        // An array or object is named, not shown: showing one nested
        // deep enough would take more stack than there is.
        r.refusal = "an array may hold only whole numbers, not " +
                    std::string(e.is_array() ? "an array" : e.is_object() ? "an object" : Dump(e));
        return r;
      }
      // Each taken as a number on its own is (5.0 as 5; 1.5 or a number
      // beyond any field refused as such).
      ValueFromJson n = FromJson(e);
      if (!n.refusal.empty()) return n;
      numbers.push_back(n.value.number);
    }
    r.value = FieldValue::OfNumbers(std::move(numbers));
  } else {
    r.refusal = "an object is not a value";
  }
  return r;
}

std::string Cp437AsUtf8(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c >= 0x7F) return platform::Cp437ToUtf8(text);
  return std::string(text);
}

Cp437Text Utf8ToCp437(std::string_view utf8) {
  Cp437Text r;
  // Printable ASCII is the same in both, and is what most texts are.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
    r.text = utf8;
    return r;
  }
  for (char32_t c : platform::Utf8Decode(utf8)) {
    if (auto b = platform::UnicodeToCp437(c)) {
      r.text += static_cast<char>(*b);
      continue;
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    r.refusal = std::string("holds ") + code;
    if (c == 0xFFFD)
      r.refusal += " (or bytes that are not UTF-8)";
    else if (c >= 0xA0)  // a control character (C0, DEL, C1) is not shown, so none reaches a terminal
      r.refusal += " \"" + platform::Utf8Encode(c) + "\"";
    r.refusal += ", which code page 437 lacks";
    r.text.clear();
    return r;
  }
  return r;
}

void DumpOneLine(const Json& object, std::string& out) {
  // The library writes the object without blanks; a blank goes after each
  // colon and comma of the object itself, outside its strings and arrays.
  const std::string compact = Dump(object);
  out.reserve(out.size() + compact.size() + 2 * object.size());
  int depth = 0;
  size_t from = 0;
  for (size_t i = 0; i < compact.size(); ++i) {
    const char c = compact[i];
    if (c == '"') {
      // To the end of the string, over its escapes.
      for (++i; i < compact.size() && compact[i] != '"'; ++i)
        if (compact[i] == '\\') ++i;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if ((c == ':' || c == ',') && depth == 1) {
      out.append(compact, from, i + 1 - from);
      out += ' ';
      from = i + 1;
    }
  }
  out.append(compact, from);
}

std::string DumpOneLine(const Json& object) {
  std::string s;
  DumpOneLine(object, s);
  return s;
}

}  // namespace zantor::app
