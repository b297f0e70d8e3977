// The global change (F7): one engine for every area file, driven by the keys
// its settings have (areas/setting.h). The dialogue shows the file's field
// menu over a saved screen, asks for the value of the chosen setting in a
// pop-up, the flag-set editor or a pick list, and asks for confirmation; the
// apply step then changes that setting in every tagged record and puts the
// whole file in place in one step.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "areas/area_types.h"
#include "desktop/area_desktop.h"
#include "kept/text.h"
#include "platform/key_table.h"
#include "ui/flag_set.h"
#include "ui/popup.h"

namespace zantor::desktop {

// A choice or an address picked from its list (the Choice and AkaPicker
// editors): the code or index picked, nothing when nothing was (the list
// said why, or the sysop left it). Without Current (the global change) the
// highlight starts on the first line and whichever key closes the list
// takes the highlighted line; from Current (the area editor) it starts on
// the area's own value, and Esc picks nothing.
using PickHook =
    std::function<std::optional<int64_t>(ui::Popups&, const areas::Setting&, std::optional<int64_t> current)>;

// What one file type's global change is made of: its keys and questions are
// its settings'.
struct ChangeTable {
  const areas::AreaFileType* type = nullptr;
  // Clears nothing: draws the field menu over the cleared, pushed screen.
  std::function<void(platform::Console&)> drawMenu;
  // After a confirmed change, what every written record also gets (the
  // file areas' path normalising).
  std::function<void(uint8_t* record)> normalise;
  // Each record is changed in the desktop's working record, which the save
  // shares (the file areas); false: in a record of the change's own, so that
  // the working record stays as the load or the save left it.
  bool inWorkingRecord = true;
  PickHook pick;
};

// The value a key was given: texts, a number (a yes-or-no as the byte it
// stores, a pick as its code or index) or a flag set.
struct Answer {
  std::array<kept::Text, 2> texts;
  int32_t number = 0;
  ui::FlagSet flags = 0;
};

// What a global change keeps from one F7 to the next.
struct DialogueState {
  std::array<Answer, 128> answers;  // by key
  Answer& AnswerOf(char key) { return answers[static_cast<uint8_t>(key) & 0x7F]; }
};

// The text attribute the dialogue leaves behind.
inline constexpr uint8_t DialogueAttr = 0x0B;

// The place of every field editor in its pop-up.
inline constexpr int EntryX = 4, EntryY = 2;

// The number field of a setting (the Integer, Word and Byte editors) in the
// open pop-up, with its editor and length, from Start: the number and how
// the entry ended.
ui::Entered<int32_t> EnterNumber(ui::Popups& popups, const areas::Setting& setting, int32_t start,
                                 ui::NumberField field);

// A setting's pop-up as the pop-ups open it.
inline ui::PromptWindow PromptWindowOf(const areas::Window& w) { return {w.x1, w.y1, w.x2, w.y2}; }

// The labels of a file's settings, each at its place on the field menu, in
// the menus' label colour: those of the field menu, or those only the area
// editor shows.
inline constexpr uint8_t LabelAttr = 0x1E;
enum class Labels : uint8_t { FieldMenu, EditorOnly };
void DrawLabels(platform::Screen& screen, const areas::AreaFileType& type, Labels which);

// What one dialogue came to: the key chosen (upper case; 0 for a function or
// cursor key), and whether the sysop confirmed a value in this dialogue (Yes
// in the box, F10 in the flag-set editor). A key that selects nothing, No,
// Esc, a pick list with nothing to pick, or a drive change given no letter
// (a box says so, and no confirmation is asked) confirm nothing.
struct DialogueAnswer {
  char choice = 0;
  bool confirmed = false;
};

// The field menu's keys as a key table: a row for each key of the file's
// settings (a digit, or a letter in either case), in the order 1, 2, ...,
// A, B, ..., whose action takes the setting and the key it selects. Any
// other key chooses nothing.
struct FieldMenuChoice {
  const areas::AreaFileType* type = nullptr;
  const areas::Setting* setting = nullptr;
  const areas::GlobalKey* key = nullptr;
};
std::vector<platform::KeyRow<FieldMenuChoice>> FieldMenuKeys(const areas::AreaFileType& type);

// The dialogue: pushes the screen with the whole-screen output window,
// clears it in 0x0B and draws the menu, reads the choice (letters in either
// case), asks for the value and the confirmation and pops the screen.
DialogueAnswer RunDialogue(ui::Popups& popups, const ChangeTable& table, DialogueState& state);

// Changes the key's setting in one record from the answer, through the
// setting's own store. False when a replacement finds no search text in the
// record, which then stays as it was.
bool ApplyKey(const areas::Setting& setting, const areas::GlobalKey& key, const Answer& answer, uint8_t* record);

// The box of an F7 with no tagged area, in place of the dialogue.
inline constexpr std::string_view NothingTagged = "No area is tagged: tag areas with Space or Alt-T first";
// The box of a drive change given no letter, in place of its confirmation.
inline constexpr std::string_view NoDriveTyped = "No drive letter was typed; nothing was changed";

// F7 of a desktop. With no tagged line that names a record (of the file,
// or one of its own), a box says so and nothing is asked. Otherwise the
// dialogue, then for every tagged line with a record the line "Reading in "
// and the area's name; when this dialogue was confirmed, the record is
// changed and normalised (a dialogue that confirms nothing writes nothing).
// A replacement whose search text is in no tagged record gets a box and
// changes nothing. A line's own record is changed in the list (the file
// gets it with the desktop's F2), once the records of the file are written.
// The file is read whole, where it has tagged records, when it is as the
// desktop loaded it, changed in memory and put in place
// in one step (no backup): it holds either every change or none. Only a
// file that has to be written in place (several names, or an owner a new
// file cannot get) is first copied to its backup, since a write in place
// cut short holds part of each. A file that changed since the load, cannot
// be read or written, or lacks a record of a tagged line, gets its box and
// stays as it was, and so do the lines' own records. The lines keep their
// order and tags; afterwards each tagged area's line shows its name and
// groups as the file or the list now holds them.
// The screen is the desktop's again afterwards.
void GlobalChange(AreaDesktop& desk, ui::Popups& popups, const ChangeTable& table, DialogueState& state);

}  // namespace zantor::desktop
