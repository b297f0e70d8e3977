/*
 * Moves settings between the raw bytes of a record and the values a command line or a screen uses,
 * each step steered by a FieldSetting. Show turns bytes into a FieldValue, and ShowText turns them
 * into display text, leaning on Show for several kinds. Read goes the other way: it first compares
 * the new value with what Show gives, then passes it by kind to a helper that checks it and stores
 * it. The helpers write only after their last check and return either nothing or the reason for
 * refusal, so a refused value leaves the record untouched. No state is kept between calls; the
 * record and the AKA.PRO bytes stay the caller's.
 */
#include "records/fields.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "records/aka.h"
#include "records/choices.h"
#include "records/flags.h"

namespace zantor::records {

namespace {

// A text without the blanks around it.
std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return t;
}


// Widened to int64_t so that signed and unsigned fields share one type: two bytes of FF give 65535
// as U16 and -1 as I16. A field kind that is not a number gives 0.
int64_t GetNumber(const uint8_t* rec, const Field& f) {
  switch (f.kind) {
    case FieldKind::U8: return GetU8(rec, f);
    case FieldKind::U16: return GetU16(rec, f);
    case FieldKind::I16: return GetI16(rec, f);
    case FieldKind::Flags: return GetU32(rec, f);
    default: return 0;
  }
}

// The casts keep only the low bits, so the range must be checked beforehand, as ReadNumber does:
// 300 put into a U8 field would be stored as 44. Other field kinds write nothing.
void SetNumber(uint8_t* rec, const Field& f, int64_t v) {
  switch (f.kind) {
    case FieldKind::U8: SetU8(rec, f, static_cast<uint8_t>(v)); break;
    case FieldKind::U16: SetU16(rec, f, static_cast<uint16_t>(v)); break;
    case FieldKind::I16: SetI16(rec, f, static_cast<int16_t>(v)); break;
    case FieldKind::Flags: SetU32(rec, f, static_cast<uint32_t>(v)); break;
    default: break;
  }
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string Range(int64_t v, const FieldSetting& f) {
  return std::to_string(v) + " is outside " + std::to_string(f.min) + " to " + std::to_string(f.max);
}

// "not in AKA.PRO" for an index that names no record.
std::string IndexText(uint16_t index, const AkaAddresses* akas) {
  if (akas)
    if (auto a = akas->Address(index)) return *a;
  return "#" + std::to_string(index) + ", not in AKA.PRO";
}

// The wrong kind of value for a setting.
std::string Wanted(const FieldSetting& f) {
  switch (f.kind) {
    case ValueKind::Number:
    case ValueKind::AkaIndex: return "must be a number";
    case ValueKind::YesNo: return "must be true or false";
    case ValueKind::Groups: return "must be " + std::to_string(f.field.size) + " group numbers";
    case ValueKind::Text:
    case ValueKind::Choice:
    case ValueKind::Flags:
    case ValueKind::Address: break;
  }
  return "must be a text";
}

std::optional<std::string> ReadText(uint8_t* rec, const FieldSetting& f, std::string_view t) {
  if (t.find('\0') != std::string_view::npos) return "holds a zero byte";
  // The limit is the editor's length, not the field's width, so a table entry must keep length
  // small enough for its field.
  if (t.size() > static_cast<size_t>(f.length))
    return std::to_string(t.size()) + " characters where " + std::to_string(f.length) + " fit";
  SetText(rec, f.field, t);
  return std::nullopt;
}

std::optional<std::string> ReadChoice(uint8_t* rec, const FieldSetting& f, std::string_view t) {
  // first() requires offered to be no more than the list's size. A code past the offered texts
  // cannot be chosen here, though Show still gives its text.
  const auto texts = f.choices().first(f.offered);
  // Blanks around both sides are dropped before comparing, so "squish" matches "Squish     " and
  // stores its position, 1.
  for (size_t code = 0; code < texts.size(); ++code)
    if (platform::SameIgnoringCase(Trimmed(t), Trimmed(texts[code]))) {
      SetU8(rec, f.field, static_cast<uint8_t>(code));
      return std::nullopt;
    }
  std::string all;
  // Joins the offered texts for the message, as in "Hudson, Squish, Fido *.MSG or JAM". Testing i
  // == 0 first keeps a list of one text free of a leading " or ".
  for (size_t i = 0; i < texts.size(); ++i)
    all += std::string(i == 0 ? "" : i + 1 == texts.size() ? " or " : ", ") + std::string(Trimmed(texts[i]));
  return Quoted(t) + " is not " + all;
}

std::optional<std::string> ReadFlags(uint8_t* rec, const FieldSetting& f, std::string_view t) {
  if (t.size() != FlagLetters.size())
    return Quoted(t) + " is not 32 flags: each letter of " + std::string(FlagLetters) + " in its place, or -";
  // Position matters: a letter is accepted only in its own place, in either case. All places are
  // checked before TextToFlags sees the text; the message counts them from 1.
  for (size_t k = 0; k < t.size(); ++k) {
    const char c = t[k], letter = FlagLetters[k];
    if (c != '-' && !platform::SameIgnoringCase(std::string_view(&c, 1), std::string_view(&letter, 1)))
      return "character " + std::to_string(k + 1) + " of " + Quoted(t) + " is " + Quoted(std::string_view(&c, 1)) +
             ": flag " + std::to_string(k + 1) + " is " + letter + " or -";
  }
  SetU32(rec, f.field, TextToFlags(t));
  return std::nullopt;
}

std::optional<std::string> ReadAddress(uint8_t* rec, const FieldSetting& f, std::string_view t,
                                       const AkaAddresses* akas) {
  // The form is checked before akas, so a malformed address is reported as such even when there is
  // no AKA.PRO.
  const std::optional<AkaNumbers> a = ParseAka(t);
  if (!a) return Quoted(t) + " is not an address (zone:net/node.point)";
  if (!akas) return "there is no AKA.PRO to find " + std::string(t) + " in";
  const std::optional<size_t> index = akas->IndexOf(*a);
  // The index is stored in 16 bits; a record past 65535 could not be named by it and counts as not
  // found.
  if (!index || *index > UINT16_MAX) return std::string(t) + " is not in AKA.PRO";
  SetU16(rec, f.field, static_cast<uint16_t>(*index));
  return std::nullopt;
}

std::optional<std::string> ReadNumber(uint8_t* rec, const FieldSetting& f, int64_t n, const AkaAddresses* akas) {
  if (n < f.min || n > f.max) return Range(n, f);
  // With 20 records, 19 is the last index taken. Without akas only min and max limit the number.
  if (f.kind == ValueKind::AkaIndex && akas && static_cast<size_t>(n) >= akas->count())
    return std::to_string(n) + " is beyond the " + std::to_string(akas->count()) + " records of AKA.PRO";
  SetNumber(rec, f.field, n);
  return std::nullopt;
}

}  // namespace

// Drops one piece up to and including its bar per step: element 2 of "A|B|C|D" leaves "C|D" and
// returns "C". The last piece has no bar and is returned whole; an element past the pieces gives
// an empty view.
std::string_view FieldSetting::label(int element) const {
  std::string_view rest = labels;
  for (int i = 0; i < element; ++i) {
    const size_t bar = rest.find('|');
    if (bar == std::string_view::npos) return {};
    rest.remove_prefix(bar + 1);
  }
  return rest.substr(0, rest.find('|'));
}

// Lists are numbered from 1, so 0 means the setting has none and gives an empty span.
std::span<const std::string_view> FieldSetting::choices() const {
  if (list < 1 || list > ChoiceFields.size()) return {};
  return ChoiceFields[list - 1u].texts;
}

FieldValue Show(const uint8_t* rec, const FieldSetting& f, const AkaAddresses* akas, int element) {
  switch (f.kind) {
    case ValueKind::Text: return FieldValue::OfText(std::string(TextView(rec, f.field)));
    case ValueKind::Number:
    case ValueKind::AkaIndex: return FieldValue::Of(GetNumber(rec, f.field));
    case ValueKind::YesNo: return FieldValue::Yes(GetU8(rec, f.field) != 0);
    case ValueKind::Choice: {
      const uint8_t code = GetU8(rec, f.field);
      if (f.list >= 1 && f.list <= ChoiceFields.size())
        if (auto text = ChoiceText(ChoiceFields[f.list - 1u], code)) return FieldValue::OfText(std::string(*text));
      // The number kind tells callers that the code has no text; ShowText relies on it to write
      // "code 187".
      return FieldValue::Of(code);
    }
    case ValueKind::Flags: return FieldValue::OfText(FlagsToText(GetU32(rec, f.field)));
    case ValueKind::Groups: {
      if (element != AllElements) return FieldValue::Of(GetByteAt(rec, f.field, element));
      std::vector<int64_t> groups;
      for (int i = 0; i < f.field.size; ++i) groups.push_back(GetByteAt(rec, f.field, i));
      return FieldValue::OfNumbers(std::move(groups));
    }
    case ValueKind::Address: {
      if (akas)
        if (auto a = akas->Address(GetU16(rec, f.field))) return FieldValue::OfText(*a);
      return FieldValue::Nothing();
    }
  }
  return FieldValue::Nothing();
}

std::string ShowText(const uint8_t* rec, const FieldSetting& f, const AkaAddresses* akas, int element) {
  switch (f.kind) {
    // The != flips the answer when inverted is set: a stored 0 gives false != true, hence "Yes".
    // Show does not flip, so its Bool keeps the stored sense.
    case ValueKind::YesNo: return (GetU8(rec, f.field) != 0) != f.inverted ? "Yes" : "No";
    case ValueKind::Choice: {
      const FieldValue v = Show(rec, f);
      return v.kind == FieldValue::Kind::Text ? v.text : "code " + std::to_string(v.number);
    }
    case ValueKind::Groups: {
      const FieldValue v = Show(rec, f, akas, element);
      if (v.kind == FieldValue::Kind::Number) return std::to_string(v.number);
      std::string s;
      for (size_t i = 0; i < v.numbers.size(); ++i) s += (i ? "," : "") + std::to_string(v.numbers[i]);
      return s;
    }
    case ValueKind::AkaIndex:
    // Here an akaIndex appears as the address it names, whereas Show gives its number.
    case ValueKind::Address: return IndexText(GetU16(rec, f.field), akas);
    case ValueKind::Number: return std::to_string(GetNumber(rec, f.field));
    case ValueKind::Text:
    case ValueKind::Flags: break;
  }
  return Show(rec, f).text;
}

// The comparison with Show comes before any check of kind or limits. A choice code of 187 is thus
// accepted back as the number 187, and a yes-or-no byte of 5 stays 5 when true is read into it,
// instead of becoming 1.
std::optional<std::string> Read(uint8_t* rec, const FieldSetting& f, const FieldValue& v, const AkaAddresses* akas,
                                int element) {
  using K = FieldValue::Kind;
  if (f.kind != ValueKind::Groups) element = AllElements;
  // What the record holds reads back as it is, whatever it is.
  if (v == Show(rec, f, akas, element)) return std::nullopt;
  switch (f.kind) {
    case ValueKind::Text:
      if (v.kind == K::Text) return ReadText(rec, f, v.text);
      break;
    case ValueKind::Number:
    case ValueKind::AkaIndex:
      if (v.kind == K::Number) return ReadNumber(rec, f, v.number, akas);
      break;
    case ValueKind::YesNo:
      if (v.kind == K::Bool) {
        SetU8(rec, f.field, v.number ? 1 : 0);
        return std::nullopt;
      }
      break;
    case ValueKind::Choice:
      if (v.kind == K::Text) return ReadChoice(rec, f, v.text);
      break;
    case ValueKind::Flags:
      if (v.kind == K::Text) return ReadFlags(rec, f, v.text);
      break;
    case ValueKind::Address:
      if (v.kind == K::Text) return ReadAddress(rec, f, v.text, akas);
      break;
    case ValueKind::Groups:
      // A single group needs its own message, since Wanted describes the whole set. The element
      // itself is not checked here, so it must lie within the field.
      if (element != AllElements) {
        if (v.kind != K::Number) return "must be a number";
        if (v.number < f.min || v.number > f.max) return Range(v.number, f);
        SetByteAt(rec, f.field, element, static_cast<uint8_t>(v.number));
        return std::nullopt;
      }
      if (v.kind == K::Numbers && v.numbers.size() == static_cast<size_t>(f.field.size)) {
        // Two passes, so that a bad third number cannot leave the first two already stored.
        for (size_t i = 0; i < v.numbers.size(); ++i)
          if (v.numbers[i] < f.min || v.numbers[i] > f.max) return "group " + std::to_string(i + 1) + ": " + Range(v.numbers[i], f);
        for (size_t i = 0; i < v.numbers.size(); ++i)
          SetByteAt(rec, f.field, static_cast<int>(i), static_cast<uint8_t>(v.numbers[i]));
        return std::nullopt;
      }
      break;
  }
  // Reached when the value's kind does not suit the setting, or when the groups are not the right
  // count.
  return Wanted(f);
}

// Names must match exactly, letter case included. The pointer leads into the table's own fields
// and lasts as long as they do.
const FieldSetting* FieldTable::Find(std::string_view name) const {
  for (const FieldSetting& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

const FieldSetting* FieldTable::FindKey(char key, int* element) const {
  if (key == 0) return nullptr;
  for (const FieldSetting& f : fields) {
    const size_t at = f.keys.find(key);
    if (at == std::string_view::npos) continue;
    // For groups the key's place is the element: 'H' in "FGHI" gives 2. Several keys on another
    // setting, such as "23", all give 0. When no setting has the key, *element is left as it was.
    if (element) *element = f.kind == ValueKind::Groups ? static_cast<int>(at) : 0;
    return &f;
  }
  return nullptr;
}

}  // namespace zantor::records
