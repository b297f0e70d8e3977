// The settings of an area, one table per layout. Each setting knows where
// it is stored, how it is shown (as a value the command line prints, and as
// the text a screen shows), how a value is read back into the record within
// the limits of the editor that edits it, and which editor that is. The F7
// dialogues, --list and --check, and an area editor or an import all go
// through these tables.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.h"

namespace zantor::records {

struct AkaAddresses;

// What a setting holds, as the sysop thinks of it.
enum class ValueKind : uint8_t {
  Text,      // characters in code page 437 and a zero byte
  Number,    // a number in its field's width
  YesNo,     // a byte: 0 for no, any other for yes
  Choice,    // a byte: the position of its text in a list
  Flags,     // an access flag set: 32 letters and dashes
  Groups,    // the four group numbers, a byte each
  AkaIndex,  // a record of AKA.PRO, from 0, as a number
  Address,   // the same bytes as the address of that record
};

// The editor that edits a setting: the one its global change uses, with
// the same limits.
enum class Editor : uint8_t {
  None,       // not edited on its own (the address: through its index)
  Text,       // EnterString, length characters
  Integer,    // EnterInteger, length characters
  Word,       // EnterWord, length characters
  Byte,       // EnterByte, length characters (each group number)
  YesNo,      // "     Select Y or N  "
  Choice,     // the choice list `list`, its first `offered` texts
  Flags,      // the flag-set editor
  AkaPicker,  // the AKA picker
};

// One setting of a layout.
struct FieldSetting {
  std::string_view name;  // as --list names it
  Field field;            // where it is stored
  ValueKind kind;
  Editor editor = Editor::None;
  int length = 0;            // the characters its editor takes
  int32_t min = 0, max = 0;  // Number, Groups, AkaIndex: what its editor gives
  // The field menu's label, without the blanks around it ("Access Level
  // :"); where the value stands between two texts, the one before it
  // ("Kill after"). Groups: the four labels, separated by "|". Empty where
  // the menu has none.
  std::string_view labels = {};
  // The keys of the F7 field menu that select it (listFile: "23"); Groups:
  // one key per group ("FGHI"). Empty where it has none.
  std::string_view keys = {};
  // YesNo: the label asks the opposite of the stored byte ("In TOPFILES :
  // Yes" is a notInTopFiles of 0).
  bool inverted = false;
  uint8_t list = 0;     // Choice: the list, 1 to 4 as ChoiceFields numbers them
  uint8_t offered = 0;  // Choice: how many of its texts its editor offers

  // Groups: 4; any other: 1.
  int elements() const { return kind == ValueKind::Groups ? field.size : 1; }
  std::string_view label(int element = 0) const;
  // The texts of a Choice setting's list, trailing blanks included.
  std::span<const std::string_view> choices() const;
};

// A setting's value as the command line gives it: numbers as numbers,
// yes-or-no as a Bool, texts in code page 437 (choice fields by their list
// text, flags as 32 letters and dashes), the groups as four numbers. None:
// no value (an akaIndex that names no address).
struct FieldValue {
  enum class Kind : uint8_t { None, Number, Bool, Text, Numbers };
  Kind kind = Kind::None;
  int64_t number = 0;  // Number; Bool: 1 for true, 0 for false
  std::string text;
  std::vector<int64_t> numbers;

  static FieldValue Nothing() { return {}; }
  static FieldValue Of(int64_t n) { return {Kind::Number, n, {}, {}}; }
  static FieldValue Yes(bool b) { return {Kind::Bool, b ? 1 : 0, {}, {}}; }
  static FieldValue OfText(std::string t) { return {Kind::Text, 0, std::move(t), {}}; }
  static FieldValue OfNumbers(std::vector<int64_t> n) { return {Kind::Numbers, 0, {}, std::move(n)}; }
  bool operator==(const FieldValue&) const = default;
};

// Element AllElements of a setting is the whole of it.
inline constexpr int AllElements = -1;

// The value of a setting in a record: a choice code outside its list as its
// number, an address as the text AKA.PRO gives it (nothing when akas is
// null or has no such record). A text without its zero byte is the whole
// field. Element i of the groups is group i + 1 alone.
FieldValue Show(const uint8_t* rec, const FieldSetting& f, const AkaAddresses* akas = nullptr,
                int element = AllElements);

// The value as a screen shows it, in code page 437: texts as stored, numbers
// in decimal, "Yes" or "No" as the label asks, a choice by its list text
// without trailing blanks or "code 187", flags as 32 letters and dashes,
// the groups as "1,0,0,255" (one element: its number), akaIndex and the
// address as the address or "#19, not in AKA.PRO".
std::string ShowText(const uint8_t* rec, const FieldSetting& f, const AkaAddresses* akas = nullptr,
                     int element = AllElements);

// Stores a value into the setting's bytes, nothing else of the record: a
// text with one zero byte (the bytes after it stay), a number in the
// field's width, true as 1 and false as 0, a choice text (in any letter
// case) as its code, flags from 32 letters and dashes, an address as the
// first record of AKA.PRO that has it. Nothing when the value was taken;
// otherwise why not, and the record is as it was. A value is refused when
// its kind is not the setting's, or it is one the setting's editor cannot
// give: a text longer than the editor takes or holding a zero byte, a
// number outside min to max, a text not among the offered choices, an
// akaIndex beyond AKA.PRO, an address it lacks. The value the record
// already holds (as Show gives it) is always taken and changes nothing, so
// that what was shown reads back unchanged, a bad record included.
std::optional<std::string> Read(uint8_t* rec, const FieldSetting& f, const FieldValue& v,
                                const AkaAddresses* akas = nullptr, int element = AllElements);

// The settings of one layout.
struct FieldTable {
  std::string_view fileName;  // as the host spells it
  size_t recordSize;
  std::span<const FieldSetting> fields;  // in the order --list gives them
  // The setting of that name; nullptr when the layout has none.
  const FieldSetting* Find(std::string_view name) const;
  // The setting an F7 key selects (upper case), and which of its elements;
  // nullptr when the key selects none.
  const FieldSetting* FindKey(char key, int* element = nullptr) const;
};

}  // namespace zantor::records
