/*
 * Carries one field of a raw record to a value or a text and back, steered by the kind in its
 * Setting row. Show gives the value as stored, and ShowText words it for a person. Read takes a
 * value the other way: it checks it against the row, hands it to Store to write the bytes, and
 * returns nothing on success or the reason for refusal. Its checks come before Store, so a refused
 * value leaves the record as it was. The AKA addresses may be null, and index fields then show as
 * bare numbers.
 */
#include "areas/setting.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "records/aka.h"
#include "records/choices.h"
#include "records/flags.h"

namespace zantor::areas {

namespace {

using records::AkaAddresses;
using records::Field;
using records::FieldKind;

// A text without the blanks around it.
std::string_view Trimmed(std::string_view t) {
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return t;
}

// The 64-bit result holds an unsigned 32-bit flag set and a negative 16-bit number alike. A field
// of another kind reads as 0.
int64_t GetNumber(const uint8_t* rec, const Field& f) {
  switch (f.kind) {
    case FieldKind::U8: return records::GetU8(rec, f);
    case FieldKind::U16: return records::GetU16(rec, f);
    case FieldKind::I16: return records::GetI16(rec, f);
    case FieldKind::Flags: return records::GetU32(rec, f);
    default: return 0;
  }
}

// The casts cut the value to the field's width, so its range must be settled before: 65536 put
// into a U16 field would be stored as 0.
void SetNumber(uint8_t* rec, const Field& f, int64_t v) {
  switch (f.kind) {
    case FieldKind::U8: records::SetU8(rec, f, static_cast<uint8_t>(v)); break;
    case FieldKind::U16: records::SetU16(rec, f, static_cast<uint16_t>(v)); break;
    case FieldKind::I16: records::SetI16(rec, f, static_cast<int16_t>(v)); break;
    case FieldKind::Flags: records::SetU32(rec, f, static_cast<uint32_t>(v)); break;
    default: break;
  }
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string Range(int64_t v, const Setting& f) {
  return std::to_string(v) + " is outside " + std::to_string(f.min) + " to " + std::to_string(f.max);
}

// "not in AKA.PRO" for an index that names no record.
std::string IndexText(uint16_t index, const AkaAddresses* akas) {
  // A missing address list and an index the list lacks end in the same text: 7 becomes "#7, not in
  // AKA.PRO".
  if (akas)
    if (auto a = akas->Address(index)) return *a;
  return "#" + std::to_string(index) + ", not in AKA.PRO";
}

// The wrong kind of value for a setting.
std::string Wanted(const Setting& f) {
  switch (f.kind) {
    case ValueKind::Number:
    case ValueKind::AkaIndex: return "must be a number";
    case ValueKind::YesNo: return "must be true or false";
    // A group takes one byte, so the field's size is also the number of groups.
    case ValueKind::Groups: return "must be " + std::to_string(f.field.size) + " group numbers";
    case ValueKind::Text:
    case ValueKind::Choice:
    case ValueKind::Flags:
    case ValueKind::Address: break;
  }
  return "must be a text";
}

std::optional<std::string> ReadText(uint8_t* rec, const Setting& f, std::string_view t) {
  if (t.find('\0') != std::string_view::npos) return "holds a zero byte";
  // The limit is the setting's own length, and a longer text is refused rather than cut.
  if (t.size() > static_cast<size_t>(f.length))
    return std::to_string(t.size()) + " characters where " + std::to_string(f.length) + " fit";
  Store(rec, f, FieldValue::OfText(std::string(t)));
  return std::nullopt;
}

// Only the first offered texts are accepted, and offered must not exceed the length of the list. A
// text's place, counted from 0, is the code stored, so the order of the texts is part of the file
// format.
std::optional<std::string> ReadChoice(uint8_t* rec, const Setting& f, std::string_view t) {
  const auto texts = f.choices().first(f.offered);
  for (size_t code = 0; code < texts.size(); ++code)
    if (platform::SameIgnoringCase(Trimmed(t), Trimmed(texts[code]))) {
      Store(rec, f, FieldValue::Of(static_cast<int64_t>(code)));
      return std::nullopt;
    }
  // Joins the offered texts for the message: three of them read "A, B or C".
  std::string all;
  for (size_t i = 0; i < texts.size(); ++i)
    all += std::string(i == 0 ? "" : i + 1 == texts.size() ? " or " : ", ") + std::string(Trimmed(texts[i]));
  return Quoted(t) + " is not " + all;
}

std::optional<std::string> ReadFlags(uint8_t* rec, const Setting& f, std::string_view t) {
  using records::FlagLetters;
  if (t.size() != FlagLetters.size())
    return Quoted(t) + " is not 32 flags: each letter of " + std::string(FlagLetters) + " in its place, or -";
  // A flag is known by its place, so a letter counts only at its own position, in either case. The
  // whole text is checked before anything is stored.
  for (size_t k = 0; k < t.size(); ++k) {
    const char c = t[k], letter = FlagLetters[k];
    if (c != '-' && !platform::SameIgnoringCase(std::string_view(&c, 1), std::string_view(&letter, 1)))
      return "character " + std::to_string(k + 1) + " of " + Quoted(t) + " is " + Quoted(std::string_view(&c, 1)) +
             ": flag " + std::to_string(k + 1) + " is " + letter + " or -";
  }
  Store(rec, f, FieldValue::OfText(std::string(t)));
  return std::nullopt;
}

// The record keeps the address's position in AKA.PRO, not the address. Without the list there is
// nothing to store, and a position above 65535 does not fit the 16-bit field.
std::optional<std::string> ReadAddress(uint8_t* rec, const Setting& f, std::string_view t,
                                       const AkaAddresses* akas) {
  const std::optional<records::AkaNumbers> a = records::ParseAka(t);
  if (!a) return Quoted(t) + " is not an address (zone:net/node.point)";
  if (!akas) return "there is no AKA.PRO to find " + std::string(t) + " in";
  const std::optional<size_t> index = akas->IndexOf(*a);
  if (!index || *index > UINT16_MAX) return std::string(t) + " is not in AKA.PRO";
  Store(rec, f, FieldValue::Of(static_cast<int64_t>(*index)));
  return std::nullopt;
}

std::optional<std::string> ReadNumber(uint8_t* rec, const Setting& f, int64_t n, const AkaAddresses* akas,
                                      int element) {
  if (n < f.min || n > f.max) return Range(n, f);
  // Positions count from 0, so with 10 records the highest index taken is 9. Without a list only
  // the setting's range applies.
  if (f.kind == ValueKind::AkaIndex && akas && static_cast<size_t>(n) >= akas->count())
    return std::to_string(n) + " is beyond the " + std::to_string(akas->count()) + " records of AKA.PRO";
  Store(rec, f, FieldValue::Of(n), element);
  return std::nullopt;
}

}  // namespace

// An element without a place in shown gives an empty label.
std::string_view Setting::label(int element) const {
  if (element < 0 || element >= static_cast<int>(shown.size())) return {};
  return shown[static_cast<size_t>(element)].label;
}

// Lists are numbered from 1, so list 1 is entry 0 of ChoiceFields and 0 means none. All texts of
// the list are returned, also those beyond offered.
std::span<const std::string_view> Setting::choices() const {
  if (list < 1 || list > records::ChoiceFields.size()) return {};
  return records::ChoiceFields[list - 1u].texts;
}

// Key zero selects nothing, so it cannot match a place in keys that holds no key. The result
// points into this setting and lives no longer than it.
const GlobalKey* Setting::Key(char key) const {
  if (key == 0) return nullptr;
  for (const GlobalKey& k : keys)
    if (k.key == key) return &k;
  return nullptr;
}

FieldValue Show(const uint8_t* rec, const Setting& f, const AkaAddresses* akas, int element) {
  switch (f.kind) {
    case ValueKind::Text: return FieldValue::OfText(std::string(records::TextView(rec, f.field)));
    case ValueKind::Number:
    case ValueKind::AkaIndex: return FieldValue::Of(GetNumber(rec, f.field));
    // This is the stored flag, without regard to inverted: a byte of 0 in notInTopFiles is false
    // here, while ShowText says "Yes".
    case ValueKind::YesNo: return FieldValue::Yes(records::GetU8(rec, f.field) != 0);
    case ValueKind::Choice: {
      const uint8_t code = records::GetU8(rec, f.field);
      if (f.list >= 1 && f.list <= records::ChoiceFields.size())
        if (auto text = records::ChoiceText(records::ChoiceFields[f.list - 1u], code))
          return FieldValue::OfText(std::string(*text));
      // A code without a text comes back as a number, which lets ShowText and Read tell it from a
      // known choice.
      return FieldValue::Of(code);
    }
    case ValueKind::Flags: return FieldValue::OfText(records::FlagsToText(records::GetU32(rec, f.field)));
    case ValueKind::Groups: {
      // One element gives a single number, AllElements the whole list; Read accepts the same two
      // forms.
      if (element != AllElements) return FieldValue::Of(records::GetByteAt(rec, f.field, element));
      std::vector<int64_t> groups;
      for (int i = 0; i < f.field.size; ++i) groups.push_back(records::GetByteAt(rec, f.field, i));
      return FieldValue::OfNumbers(std::move(groups));
    }
    case ValueKind::Address: {
      if (akas)
        if (auto a = akas->Address(records::GetU16(rec, f.field))) return FieldValue::OfText(*a);
      return FieldValue::Nothing();
    }
  }
  return FieldValue::Nothing();
}

std::string ShowText(const uint8_t* rec, const Setting& f, const AkaAddresses* akas, int element) {
  switch (f.kind) {
    case ValueKind::YesNo: return (records::GetU8(rec, f.field) != 0) != f.inverted ? "Yes" : "No";
    case ValueKind::Choice: {
      const FieldValue v = Show(rec, f);
      // A code of 9 without a text reads "code 9".
      return v.kind == FieldValue::Kind::Text ? v.text : "code " + std::to_string(v.number);
    }
    case ValueKind::Groups: {
      const FieldValue v = Show(rec, f, akas, element);
      if (v.kind == FieldValue::Kind::Number) return std::to_string(v.number);
      std::string s;
      for (size_t i = 0; i < v.numbers.size(); ++i) s += (i ? "," : "") + std::to_string(v.numbers[i]);
      return s;
    }
    // Both kinds read the same 16-bit index, so either shows the address, or the index where none
    // is found.
    case ValueKind::AkaIndex:
    case ValueKind::Address: return IndexText(records::GetU16(rec, f.field), akas);
    case ValueKind::Number: return std::to_string(GetNumber(rec, f.field));
    case ValueKind::Text:
    case ValueKind::Flags: break;
  }
  return Show(rec, f).text;
}

std::optional<std::string> Read(uint8_t* rec, const Setting& f, const FieldValue& v, const AkaAddresses* akas,
                                int element) {
  using K = FieldValue::Kind;
  // Only groups have elements; for other kinds the argument is dropped so that it cannot affect
  // the comparison or the write.
  if (f.kind != ValueKind::Groups) element = AllElements;
  // What the record holds reads back as it is, whatever it is.
  if (v == Show(rec, f, akas, element)) return std::nullopt;
  // From here on the value is a change and must pass the checks. A stored -20000 in a field with a
  // minimum of -9999 was accepted above when given back, but is refused as a new value. A kind of
  // value that does not fit leaves the switch and ends in Wanted.
  switch (f.kind) {
    case ValueKind::Text:
      if (v.kind == K::Text) return ReadText(rec, f, v.text);
      break;
    case ValueKind::Number:
    case ValueKind::AkaIndex:
      if (v.kind == K::Number) return ReadNumber(rec, f, v.number, akas, AllElements);
      break;
    case ValueKind::YesNo:
      // True and false mean the stored flag, as Show gives it, so inverted plays no part here
      // either.
      if (v.kind == K::Bool) {
        Store(rec, f, v);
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
      if (element != AllElements) {
        if (v.kind != K::Number) return "must be a number";
        return ReadNumber(rec, f, v.number, akas, element);
      }
      if (v.kind == K::Numbers && v.numbers.size() == static_cast<size_t>(f.field.size)) {
        // Every number is checked before the first is written: 1, 2, 300, 4 fails with "group 3:
        // 300 is outside 0 to 255" and changes no group.
        for (size_t i = 0; i < v.numbers.size(); ++i)
          if (v.numbers[i] < f.min || v.numbers[i] > f.max) return "group " + std::to_string(i + 1) + ": " + Range(v.numbers[i], f);
        Store(rec, f, v);
        return std::nullopt;
      }
      break;
  }
  return Wanted(f);
}

// Checks the kind of value, and for groups the element or count, but not ranges or lengths; those
// are the caller's to settle, as Read does. On false the record is unchanged.
bool Store(uint8_t* rec, const Setting& f, const FieldValue& v, int element) {
  using K = FieldValue::Kind;
  switch (f.kind) {
    case ValueKind::Text:
      if (v.kind != K::Text) return false;
      records::SetText(rec, f.field, v.text);
      return true;
    case ValueKind::Flags:
      if (v.kind != K::Text) return false;
      records::SetU32(rec, f.field, records::TextToFlags(v.text));
      return true;
    case ValueKind::YesNo:
      if (v.kind != K::Bool) return false;
      records::SetU8(rec, f.field, v.number ? 1 : 0);
      return true;
    case ValueKind::Number:
    case ValueKind::AkaIndex:
    case ValueKind::Choice:
    case ValueKind::Address:
      // A choice is stored by its code and an address by its index, though Show gives both as
      // texts. Such a text has to go through Read, which finds the number for it.
      if (v.kind != K::Number) return false;
      SetNumber(rec, f.field, v.number);
      return true;
    case ValueKind::Groups:
      if (element != AllElements) {
        // An element counts from 0, so a field of four groups takes 0 to 3.
        if (v.kind != K::Number || element < 0 || element >= f.field.size) return false;
        records::SetByteAt(rec, f.field, element, static_cast<uint8_t>(v.number));
        return true;
      }
      // The list must name every group, since a shorter one would leave old numbers behind the new
      // ones.
      if (v.kind != K::Numbers || v.numbers.size() != static_cast<size_t>(f.field.size)) return false;
      for (size_t i = 0; i < v.numbers.size(); ++i)
        records::SetByteAt(rec, f.field, static_cast<int>(i), static_cast<uint8_t>(v.numbers[i]));
      return true;
  }
  return false;
}

}  // namespace zantor::areas
