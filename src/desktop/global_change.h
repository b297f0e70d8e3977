// The global change (F7): one engine for every area file, driven by a table
// of the fields a change can set. The dialogue shows the file's field menu
// over a saved screen, asks for the value of the chosen field in a pop-up,
// the flag-set editor or a pick list, and asks for confirmation; the apply
// step then changes that field in every tagged record and puts the whole
// file in place in one step.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "desktop/area_desktop.h"
#include "records/fields.h"
#include "records/layout.h"
#include "ui/flag_set.h"
#include "ui/popup.h"

namespace zantor::desktop {

// How a value is taken.
enum class Entry : uint8_t {
  Text,     // EnterString
  Integer,  // EnterInteger
  Word,     // EnterWord
  Byte,     // EnterByte
  YesNo,    // "     Select Y or N  ", then Y or N
  Flags,    // the flag-set editor from the empty set; it confirms itself
  Pick,     // a pick list of the row, over the field menu
};

// One value asked in the row's pop-up: the prompt lines (written after the
// window is cleared), then the editor.
struct Question {
  std::vector<std::string_view> prompt;
  Entry entry = Entry::Text;
  int length = 0;          // the characters the sysop can type
  bool upperCase = false;  // a text is taken in capitals
  bool keepLast = false;   // a text starts with the one entered last time
  uint8_t yes = 1, no = 0;  // YesNo: the values the answers stand for
};

// A question as its setting asks it: a text question without a length of
// its own takes the setting's editor (a number's, or text) and length; Y
// and N stand for the bytes the setting stores for them.
Question AsItsSettingAsks(Question q, const records::FieldSetting& f);

// How the apply step changes the row's field.
enum class Change : uint8_t {
  Number,       // the number, in the field's width (u8, u16, i16)
  ByteOf,       // byte `byteIndex` of a Bytes field (a group number)
  Flags,        // the flag set
  Text,         // the first text
  Drive,        // the first text, then the old text without its first character; an empty text stays empty
                // (the dialogue confirms no drive change without a letter)
  ReplacePart,  // the first occurrence of the first text, in any letter case, becomes the second
};

// One row of a global change's table.
struct ChangeRow {
  char key = 0;  // upper case
  ui::PromptWindow window{0, 0, 0, 0};
  std::vector<Question> questions;  // Flags and Pick: one, with no window
  // The Yes/No question's first line; the second layout of a file type
  // may word it differently (empty: the same text).
  std::string_view confirm;
  std::string_view confirmOtherLayout;
  records::Field field{};
  Change change = Change::Number;
  int byteIndex = 0;
  // Pick: the list that gives the number; nothing when there was nothing to
  // pick from (the list said why), and then no record is changed.
  std::function<std::optional<int32_t>(ui::Popups&)> pick;
  // The changed text is also written as a console line after the record's
  // "Reading in " line.
  bool showNewText = false;
};

// What one file type's global change is made of.
struct ChangeTable {
  std::span<const ChangeRow> rows;
  // Clears nothing: draws the field menu over the cleared, pushed screen.
  std::function<void(platform::Console&)> drawMenu;
  // After a confirmed change, what every written record also gets (the
  // file areas' path normalising).
  std::function<void(uint8_t* record)> normalise;
  // Each record is changed in the desktop's working record, which the save
  // shares (the file areas); false: in a record of the change's own, so that
  // the working record stays as the load or the save left it.
  bool inWorkingRecord = true;
};

// The value a row was given: texts, a number or a flag set.
struct Answer {
  std::array<ui::Text, 2> texts;
  int32_t number = 0;
  ui::FlagSet flags = 0;
};

// What a global change keeps from one F7 to the next.
struct DialogueState {
  std::array<Answer, 128> answers;  // by row key
  Answer& AnswerOf(char key) { return answers[static_cast<uint8_t>(key) & 0x7F]; }
};

// The text attribute the dialogue leaves behind.
inline constexpr uint8_t DialogueAttr = 0x0B;

// The row of a key, or nullptr when the key selects nothing.
const ChangeRow* FindRow(const ChangeTable& table, char key);

// What one dialogue came to: the key chosen (upper case; 0 for a function or
// cursor key), and whether the sysop confirmed a value in this dialogue (Yes
// in the box, F10 in the flag-set editor). A key that selects nothing, No,
// Esc, a pick list with nothing to pick, or a drive change given no letter
// (a box says so, and no confirmation is asked) confirm nothing.
struct DialogueAnswer {
  char choice = 0;
  bool confirmed = false;
};

// The dialogue: pushes the screen with the whole-screen output window,
// clears it in 0x0B and draws the menu, reads the choice (letters in either
// case), asks for the value and the confirmation and pops the screen.
// otherLayout picks the rows' second confirmation texts.
DialogueAnswer RunDialogue(ui::Popups& popups, const ChangeTable& table, DialogueState& state,
                           bool otherLayout = false);

// Changes the row's field of one record from the answer. False when a
// replacement finds no search text in the record, which then stays as it was.
bool ApplyRow(const ChangeRow& row, const Answer& answer, uint8_t* record);

// The box of an F7 with no tagged area, in place of the dialogue.
inline constexpr std::string_view NothingTagged = "No area is tagged: tag areas with Space or Alt-T first";
// The box of a drive change given no letter, in place of its confirmation.
inline constexpr std::string_view NoDriveTyped = "No drive letter was typed; nothing was changed";

// F7 of a desktop. With no tagged line that names a record, a box says so
// and nothing is asked. Otherwise the dialogue, then for every tagged line
// with a record the line "Reading in " and the area's name; when this
// dialogue was confirmed, the record is changed and normalised (a dialogue
// that confirms nothing writes nothing). A replacement whose search text is
// in no tagged record gets a box and writes nothing. The file is read whole
// when it is as the desktop loaded it, changed in memory and put in place
// in one step (no backup): it holds either every change or none. Only a
// file that has to be written in place (several names, or an owner a new
// file cannot get) is first copied to its backup, since a write in place
// cut short holds part of each. A file that changed since the load, cannot
// be read or written, or lacks a record of a tagged line, gets its box and
// stays as it was. The lines keep their order and tags; after a write each
// tagged area's line shows its name and groups as the file now holds them.
// The screen is the desktop's again afterwards.
void GlobalChange(AreaDesktop& desk, ui::Popups& popups, const ChangeTable& table, DialogueState& state,
                  bool otherLayout = false);

}  // namespace zantor::desktop
