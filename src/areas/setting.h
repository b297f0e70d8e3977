// One setting of an area file, as everything that shows or changes it sees
// it: where it is stored, what it holds and within which limits, its name on
// the command line, its label and place on the field menu and in the area
// editor, the pop-up and editor it is asked with, and the keys of the global
// change (F7) that change it. The area editor, the global change, the field
// menus' labels, --list, --check and --apply are all made from these rows;
// a value is shown, read back and stored through the functions below.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.h"

namespace zantor::records {
struct AkaAddresses;
}

namespace zantor::areas {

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

// The editor a setting is edited with, in the area editor and the global
// change alike, with the same limits.
enum class Editor : uint8_t {
  None,       // not edited on its own (the address: through its index)
  Text,       // the text field, length characters
  Integer,    // the number field up to 32767, length characters
  Word,       // the number field up to 65535, length characters
  Byte,       // the number field up to 255, length characters (each group number)
  YesNo,      // "     Select Y or N  "
  Choice,     // the choice list `list`, its first `offered` texts
  Flags,      // the flag-set editor
  AkaPicker,  // the AKA picker
};

// The corners of a pop-up window on the screen; all 0 where a setting is
// asked without one (a pick list, the flag-set editor).
struct Window {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool none() const { return x1 == 0; }
};

// How a value stands in its blanks: from the first (Left); against the
// last (Right: a number before its unit, "60 days"); or from the second
// (OneIn), where the first follows a label's colon and the last comes
// before the next text ("Read Level   : 321 P"): a value that needs every
// blank after the first touches the next text, and only a longer one takes
// the first blank too ("Sysop Level  :32000R").
enum class Align : uint8_t { Left, Right, OneIn };

// Where one value of a setting is on the screens (the groups have four, any
// other setting one), and the pop-up it is asked in.
struct Shown {
  // The label, without the blanks around it ("Access Level :"); where the
  // value stands between two texts, the one before it ("Kill after").
  // Empty where the setting is on no screen.
  std::string_view label = {};
  int row = 0, labelColumn = 0;  // where the label starts
  // The field menus lack the label; the area editor draws it.
  bool editorOnly = false;
  // The blanks the value stands in on the area editor's screen, on the
  // label's row, and the first column of that row a click takes for it
  // (its letter or label).
  int column = 0, width = 0;
  Align align = Align::Left;
  int from = 0;
  // A text, a number or a yes-or-no answer is asked in this pop-up, under
  // this prompt, in the area editor and the global change alike.
  Window window{};
  std::string_view prompt = {};
};

// What a text setting names on the host's drives, which says what must be
// there for it (--check, --make-dirs, the area editor's value row).
enum class PathKind : uint8_t {
  None,         // no path
  Directory,    // a directory: a file area's location
  File,         // a file in a directory: a file area's listing file
  MessageBase,  // a message area's base, of the kind its msgBase says
};

// How a key of the global change changes its setting in every tagged record.
enum class Change : uint8_t {
  Set,          // to the value asked with the setting's own editor and pop-up
  Drive,        // the first text, then the old text without its first character; an empty text stays empty
  ReplacePart,  // the first occurrence of the first text, in any letter case, becomes the second
};

// One key of the global change's field menu.
struct GlobalKey {
  char key = 0;     // upper case; 0 ends a setting's keys
  int element = 0;  // Set of the groups: which group, from 0
  Change change = Change::Set;
  // The first line of the Yes/No question (the flag-set editor confirms
  // itself).
  std::string_view confirm = {};
  // Drive and ReplacePart ask in a pop-up of their own, for a text in
  // capitals of `length` characters; the second question (ReplacePart's
  // new text) starts with the text given to it last time.
  Window window{};
  std::string_view prompt = {}, secondPrompt = {};
  int length = 0;
  // The changed text is also written as a console line after the record's
  // "Reading in " line.
  bool showNewText = false;
};

// One setting of an area file.
struct Setting {
  std::string_view name = {};  // as --list names it
  records::Field field = {};   // where it is stored
  ValueKind kind = ValueKind::Text;
  Editor editor = Editor::None;
  int length = 0;            // the characters its editor takes
  int32_t min = 0, max = 0;  // Number, Groups, AkaIndex: what its editor gives
  // YesNo: the label asks the opposite of the stored byte ("In TOPFILES :
  // Yes" is a notInTopFiles of 0).
  bool inverted = false;
  uint8_t list = 0;     // Choice: the list, 1 to 4 as records::ChoiceFields numbers them
  uint8_t offered = 0;  // Choice: how many of its texts its editor offers
  PathKind path = PathKind::None;  // Text: the place on the host's drives it names
  // Its places on the screens: one per element.
  std::array<Shown, 4> shown{};
  // The keys of the global change that change it, in menu order.
  std::array<GlobalKey, 4> keys{};

  // Groups: 4; any other: 1.
  int elements() const { return kind == ValueKind::Groups ? field.size : 1; }
  std::string_view label(int element = 0) const;
  // The texts of a Choice setting's list, trailing blanks included.
  std::span<const std::string_view> choices() const;
  // The key of the global change of that letter (upper case); nullptr when
  // none of its keys is that letter.
  const GlobalKey* Key(char key) const;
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
FieldValue Show(const uint8_t* rec, const Setting& f, const records::AkaAddresses* akas = nullptr,
                int element = AllElements);

// The value as a screen shows it, in code page 437: texts as stored, numbers
// in decimal, "Yes" or "No" as the label asks, a choice by its list text
// without trailing blanks or "code 187", flags as 32 letters and dashes,
// the groups as "1,0,0,255" (one element: its number), akaIndex and the
// address as the address or "#19, not in AKA.PRO".
std::string ShowText(const uint8_t* rec, const Setting& f, const records::AkaAddresses* akas = nullptr,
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
std::optional<std::string> Read(uint8_t* rec, const Setting& f, const FieldValue& v,
                                const records::AkaAddresses* akas = nullptr, int element = AllElements);

// The setting's own store, which Read ends in once the value is within the
// limits: a text (Text, Flags) as SetText keeps it, cut to its field and
// given its zero byte, or as the flag set of its letters; a number (Number,
// AkaIndex, Groups element, and a Choice or Address by its code or index)
// in the field's width, so that -1 in a 16-bit unsigned field is 65535; a
// yes as 1 and a no as 0; the four groups from Numbers. It stores even
// what the record holds already (a yes over a byte of 5 is 1 afterwards).
// False, and the record as it was, for a value of another kind.
bool Store(uint8_t* rec, const Setting& f, const FieldValue& v, int element = AllElements);

}  // namespace zantor::areas
