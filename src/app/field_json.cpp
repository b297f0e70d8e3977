#include "app/field_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/cp437.h"

namespace zantor::app {

namespace {

using records::FieldValue;

std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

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
  } else if (j.is_string()) {
    Cp437Text t = Utf8ToCp437(j.get<std::string>());
    if (!t.refusal.empty())
      r.refusal = std::move(t.refusal);
    else
      r.value = FieldValue::OfText(std::move(t.text));
  } else if (j.is_array()) {
    std::vector<int64_t> numbers;
    for (const Json& e : j) {
      if (!e.is_number()) {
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
