#include "app/field_json.h"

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
    case FieldValue::Kind::Text: return platform::Cp437ToUtf8(v.text);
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
    r.refusal = Dump(j) + " is not a whole number";
  } else if (j.is_string()) {
    Cp437Text t = Utf8ToCp437(j.get<std::string>());
    if (!t.refusal.empty())
      r.refusal = std::move(t.refusal);
    else
      r.value = FieldValue::OfText(std::move(t.text));
  } else if (j.is_array()) {
    std::vector<int64_t> numbers;
    for (const Json& e : j) {
      if (!e.is_number_integer()) {
        r.refusal = "an array may hold only whole numbers, not " + Dump(e);
        return r;
      }
      numbers.push_back(e.get<int64_t>());
    }
    r.value = FieldValue::OfNumbers(std::move(numbers));
  } else {
    r.refusal = "an object is not a value";
  }
  return r;
}

Cp437Text Utf8ToCp437(std::string_view utf8) {
  Cp437Text r;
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
    else if (c >= 0x20)
      r.refusal += " \"" + platform::Utf8Encode(c) + "\"";
    r.refusal += ", which code page 437 lacks";
    r.text.clear();
    return r;
  }
  return r;
}

std::string DumpOneLine(const Json& object) {
  std::string s = "{";
  bool first = true;
  for (const auto& [key, value] : object.items()) {
    if (!first) s += ", ";
    first = false;
    s += Dump(Json(key));
    s += ": ";
    s += Dump(value);
  }
  return s + "}";
}

}  // namespace zantor::app
