#include "desktop/global_change.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/screen_scope.h"
#include "records/flags.h"
#include "kept/text.h"
#include "ui/toolkit.h"

namespace zantor::desktop {

namespace {

using platform::Console;

// The key pressed at the field menu, in upper case; a function or cursor
// key is none.
char ReadChoice(platform::Key k) {
  if (!k.typed()) return 0;
  return kept::UpperCase(std::string(1, static_cast<char>(k.ch())))[0];
}

// A key of the field menu: the setting and the key of the global change it
// selects.
platform::Reaction ChooseField(FieldMenuChoice& chosen, platform::Key k) {
  chosen.setting = chosen.type->FindKey(ReadChoice(k), nullptr, &chosen.key);
  return platform::Reaction::Close;
}

// The answer of a yes-or-no question, as the byte the setting stores for
// it: keys are read until Y or N arrives, in either case; any other key is
// ignored without a sound.
uint8_t AskYOrN(ui::Popups& popups, const areas::Setting& setting) {
  popups.machine.console.WriteLn("     Select Y or N  ");
  for (;;) {
    const uint8_t ch = popups.machine.ReadKey().ch();
    if (ch == 'Y' || ch == 'y') return setting.inverted ? 0 : 1;
    if (ch == 'N' || ch == 'n') return setting.inverted ? 1 : 0;
  }
}

// The value of a setting, asked in the open pop-up with its own editor; a
// text starts empty.
void Take(ui::Popups& popups, const areas::Setting& setting, Answer& answer) {
  using areas::Editor;
  switch (setting.editor) {
    // The value whichever key ended the entry: Esc does not undo it.
    case Editor::Text: answer.texts[0] = popups.EnterString(kept::Text(), setting.length, EntryX, EntryY).value; break;
    case Editor::Integer:
    case Editor::Word:
    case Editor::Byte:
      answer.number = EnterNumber(popups, setting, 0, ui::NumberField::Question).value;
      break;
    case Editor::YesNo: answer.number = AskYOrN(popups, setting); break;
    case Editor::None:
    case Editor::Choice:
    case Editor::Flags:
    case Editor::AkaPicker:
      break;  // asked without a pop-up
  }
}

// A path's text for a drive or a replacement, in capitals: Keep starts it
// with the text given last time.
void TakePath(ui::Popups& popups, kept::Text& text, int length, bool keep) {
  text = kept::UpperCase(popups.EnterString(keep ? text : kept::Text(), length, EntryX, EntryY).value);
}

// A drive as typed (in capitals): one letter A to Z.
bool IsDriveLetter(std::string_view text) { return text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z'; }

// The value and the confirmation of a key: true when the sysop confirmed.
bool Ask(ui::Popups& popups, const ChangeTable& table, const areas::Setting& setting, const areas::GlobalKey& key,
         Answer& answer) {
  using areas::Change;
  using areas::Editor;
  Console& con = popups.machine.console;
  if (key.change == Change::Set && setting.editor == Editor::Flags) {
    // The editor confirms itself: F10 saves, Esc declines.
    const std::optional<ui::FlagSet> saved = ui::EditFlags(popups, 0);
    if (saved) answer.flags = *saved;
    return saved.has_value();
  }
  if (key.change == Change::Set && (setting.editor == Editor::Choice || setting.editor == Editor::AkaPicker)) {
    const std::optional<int64_t> picked = table.pick ? table.pick(popups, setting, std::nullopt) : 0;
    if (!picked) return false;  // nothing was picked, nothing is to change
    answer.number = static_cast<int32_t>(*picked);
    return popups.AskYesNo(key.confirm, "") == ui::Answer::Yes;
  }
  if (key.change == Change::Set) {
    const areas::Shown& at = setting.shown[static_cast<size_t>(key.element)];
    // A yes-or-no question leaves a blank line before "Select Y or N".
    const std::string_view prompt[] = {at.prompt, ""};
    const size_t lines = setting.editor == Editor::YesNo ? 2 : 1;
    ui::AskInWindow(popups, PromptWindowOf(at.window), std::span(prompt).first(lines),
                    [&] { Take(popups, setting, answer); });
  } else {
    const std::string_view prompt[] = {key.prompt};
    ui::AskInWindow(popups, PromptWindowOf(key.window), prompt, [&] {
      TakePath(popups, answer.texts[0], key.length, false);
      if (key.change == Change::ReplacePart) {
        // The new text starts with the one entered last time.
        con.ClrScr();
        con.WriteLn(key.secondPrompt);
        TakePath(popups, answer.texts[1], key.length, true);
      }
    });
  }
  if (key.change == Change::Drive && !IsDriveLetter(answer.texts[0])) {
    // Nothing, or a blank or a digit, would take the drive off every
    // tagged path or make one no system has.
    ui::ShowMessage(popups.machine, {std::string(NoDriveTyped)});
    con.textAttr = DialogueAttr;
    return false;
  }
  const bool yes = popups.AskYesNo(key.confirm, "") == ui::Answer::Yes;
  con.textAttr = DialogueAttr;
  return yes;
}

// The answer of a Set key as the setting's value.
areas::FieldValue ValueOf(const areas::Setting& setting, const Answer& a) {
  using areas::Editor;
  using areas::FieldValue;
  switch (setting.editor) {
    case Editor::Text: return FieldValue::OfText(a.texts[0]);
    case Editor::YesNo: return FieldValue::Yes(a.number != 0);
    case Editor::Flags: return FieldValue::OfText(records::FlagsToText(a.flags));
    case Editor::Integer:
    case Editor::Word:
    case Editor::Byte:
    case Editor::Choice:
    case Editor::AkaPicker:
    case Editor::None: break;
  }
  return FieldValue::Of(a.number);
}

// S with the first occurrence of Find, in any letter case (DOS paths ignore
// it), replaced by With; nothing when Find is empty or not in S.
std::optional<std::string> ReplaceFirstIgnoringCase(std::string_view s, std::string_view find,
                                                    std::string_view with) {
  if (find.empty()) return std::nullopt;
  const size_t at = kept::UpperCase(s).find(kept::UpperCase(find));
  if (at == std::string::npos) return std::nullopt;
  return std::string(s.substr(0, at)) + std::string(with) + std::string(s.substr(at + find.size()));
}

}  // namespace

ui::Entered<int32_t> EnterNumber(ui::Popups& popups, const areas::Setting& setting, int32_t start,
                                 ui::NumberField field) {
  const ui::NumberEditor editor = setting.editor == areas::Editor::Integer ? ui::NumberEditor::Integer
                                  : setting.editor == areas::Editor::Byte  ? ui::NumberEditor::Byte
                                                                           : ui::NumberEditor::Word;
  return popups.EnterNumber(start, setting.length, EntryX, EntryY, editor, field);
}

void DrawLabels(platform::Screen& s, const areas::AreaFileType& type, Labels which) {
  for (const areas::Setting& setting : type.settings)
    for (int e = 0; e < setting.elements(); ++e) {
      const areas::Shown& at = setting.shown[static_cast<size_t>(e)];
      if (!at.label.empty() && at.editorOnly == (which == Labels::EditorOnly))
        s.Write(at.labelColumn, at.row, at.label, LabelAttr);
    }
}

DialogueAnswer RunDialogue(ui::Popups& popups, const ChangeTable& table, DialogueState& state) {
  platform::Machine& m = popups.machine;
  Console& con = m.console;
  // The desktop and the output window come back on every way out.
  const platform::ScreenScope desktop(con, platform::Rect{}, platform::ScreenScope::OutputWindow);
  con.Window(1, 1, platform::ScreenCols, platform::ScreenRows);
  con.textAttr = DialogueAttr;
  con.ClrScr();
  if (table.drawMenu) table.drawMenu(con);
  DialogueAnswer said;
  const platform::Key k = m.ReadKey();
  said.choice = ReadChoice(k);
  FieldMenuChoice chosen{table.type};
  const std::vector<platform::KeyRow<FieldMenuChoice>> keys = FieldMenuKeys(*table.type);
  (void)platform::React(std::span<const platform::KeyRow<FieldMenuChoice>>(keys), chosen, k);
  if (chosen.setting) said.confirmed = Ask(popups, table, *chosen.setting, *chosen.key, state.AnswerOf(chosen.key->key));
  return said;
}

std::vector<platform::KeyRow<FieldMenuChoice>> FieldMenuKeys(const areas::AreaFileType& type) {
  static constexpr std::string_view Names = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::vector<platform::KeyRow<FieldMenuChoice>> rows;
  for (const areas::Setting& setting : type.settings)
    for (const areas::GlobalKey& k : setting.keys) {
      const size_t at = Names.find(k.key);
      if (k.key == 0 || at == std::string_view::npos) continue;
      platform::KeyRow<FieldMenuChoice> row{{platform::key::Char(static_cast<uint8_t>(k.key))},
                                            Names.substr(at, 1), setting.name, ChooseField};
      // A letter in either case.
      if (k.key >= 'A' && k.key <= 'Z') row.keys[1] = platform::key::Char(static_cast<uint8_t>(k.key - 'A' + 'a'));
      rows.push_back(row);
    }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return rows;
}

bool ApplyKey(const areas::Setting& setting, const areas::GlobalKey& key, const Answer& a, uint8_t* rec) {
  const int element = setting.kind == areas::ValueKind::Groups ? key.element : areas::AllElements;
  switch (key.change) {
    case areas::Change::Set:
      areas::Store(rec, setting, ValueOf(setting, a), element);
      break;
    case areas::Change::Drive: {
      // A path that is not set has no drive to change.
      const std::string_view old = records::TextView(rec, setting.field);
      if (!old.empty()) areas::Store(rec, setting, areas::FieldValue::OfText(a.texts[0] + std::string(old.substr(1))));
      break;
    }
    case areas::Change::ReplacePart: {
      const std::optional<std::string> replaced =
          ReplaceFirstIgnoringCase(records::TextView(rec, setting.field), a.texts[0], a.texts[1]);
      if (!replaced) return false;
      areas::Store(rec, setting, areas::FieldValue::OfText(*replaced));
      break;
    }
  }
  return true;
}

void GlobalChange(AreaDesktop& desk, ui::Popups& popups, const ChangeTable& table, DialogueState& state) {
  platform::Machine& m = desk.machine();
  using Kind = AreaList::LineRecord::Kind;
  AreaList& list = desk.list();
  // The tagged lines with a record, in list order: of the file, or of
  // their own. Placeholders and "File not found" name none, and F7 has
  // nothing to change in them.
  struct Target {
    AreaList::LineRecord record;
    int position;
  };
  std::vector<Target> targets;
  bool anyInFile = false;
  const std::vector<ui::StringList::Line>& lines = list.lines().lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].tagged) continue;
    const AreaList::LineRecord r = AreaList::RecordOf(lines[i]);
    if (r.kind != Kind::InFile && r.kind != Kind::Own) continue;
    anyInFile |= r.kind == Kind::InFile;
    targets.push_back({r, static_cast<int>(i) + 1});
  }
  if (targets.empty()) {
    ui::ShowMessage(m, {std::string(NothingTagged)});
    return;
  }
  // Only a confirmation given in this dialogue changes anything.
  const DialogueAnswer said = RunDialogue(popups, table, state);
  const areas::GlobalKey* key = nullptr;
  const areas::Setting* setting = said.confirmed ? table.type->FindKey(said.choice, nullptr, &key) : nullptr;
  const Answer& answer = setting ? state.AnswerOf(key->key) : Answer{};

  // The file is read only for records it holds; the lines' own records
  // are changed in copies, kept once the file holds its changes.
  std::vector<uint8_t> bytes;
  if (anyInFile && !desk.ReadUnchanged(bytes)) return;  // its box said why

  Console& con = m.console;
  // The desktop comes back on the screen on every way out.
  const platform::ScreenScope desktopScreen(m.screen);
  const AreaFileProfile& profile = desk.profile();
  const size_t size = profile.recordSize;
  const size_t count = bytes.size() / size;
  std::vector<uint8_t> own;
  if (!table.inWorkingRecord) own.assign(size, 0);
  const std::span<uint8_t> working = table.inWorkingRecord ? list.workingRecord() : std::span<uint8_t>(own);
  const std::vector<uint8_t> workingBefore(working.begin(), working.end());
  uint8_t* rec = working.data();
  // The lines' own records as changed: a record each, in the order of
  // their targets.
  std::vector<uint8_t> ownChanged;

  std::optional<storage::FileError> error;
  bool changed = false, fileChanged = false, found = false;
  for (const Target& t : targets) {
    uint8_t* stored = nullptr;
    if (t.record.kind == Kind::InFile) {
      const int32_t index = t.record.number - 1;
      if (static_cast<size_t>(index) >= count) {
        error = storage::FileError{list.areaFile().path, storage::FileStep::Read, 0, false,
                                   "record " + kept::LongToStr(index + 1) + " of the list is not in the file"};
        break;
      }
      stored = bytes.data() + static_cast<size_t>(index) * size;
    } else {
      const std::span<const uint8_t> mine = list.OwnRecord(t.record.number);
      ownChanged.insert(ownChanged.end(), mine.begin(), mine.end());
      stored = ownChanged.data() + ownChanged.size() - size;
    }
    std::memcpy(rec, stored, size);
    con.WriteLn("Reading in " + records::GetText(rec, profile.nameField));
    if (setting) {
      found |= ApplyKey(*setting, *key, answer, rec);
      if (table.normalise) table.normalise(rec);
      if (key->showNewText) con.WriteLn(records::GetText(rec, setting->field));
      std::memcpy(stored, rec, size);
      changed = true;
      fileChanged |= t.record.kind == Kind::InFile;
    }
    m.Tick();
  }
  if (!error && changed && !found) {
    // A search text that is in no tagged path: writing would only have put
    // the paths in capitals, which nobody asked for.
    std::copy(workingBefore.begin(), workingBefore.end(), working.begin());
    const std::string& search = answer.texts[0];
    ui::ShowMessage(m, {search.empty() ? std::string("No text to search for was entered.")
                                       : "No tagged area's path holds " + search + ".",
                        desk.profile().fileName + " was not changed."});
    return;
  }
  // Put in place in one step; only a file that has to be written in place
  // (several names, or an owner a new file cannot get) is backed up first,
  // since a write in place cut short would hold part old and part new.
  storage::ReplaceResult written;
  if (!error && fileChanged) {
    storage::ReplaceOptions options;
    options.backup = storage::BackupPolicy::BeforeInPlace;
    written = desk.Write(bytes, options);
  }
  if (error || (fileChanged && !written.written())) {
    std::copy(workingBefore.begin(), workingBefore.end(), working.begin());
    if (error)
      desk.ShowWriteError(*error, "F7", false);
    else
      desk.ShowNotWritten(written, "F7");
    return;
  }
  if (!changed) return;
  // Each tagged line shows its record as written or kept: a group change
  // is seen at once, as after the area editor.
  size_t next = 0;
  for (const Target& t : targets)
    if (t.record.kind == Kind::Own) list.KeepRecord(t.position, std::span(ownChanged).subspan(size * next++, size));
  if (fileChanged) {
    std::vector<bool> isTagged(count + 1);
    for (const Target& t : targets)
      if (t.record.kind == Kind::InFile) isTagged[static_cast<size_t>(t.record.number)] = true;
    list.UpdateLines([&](int32_t n) {
      return static_cast<size_t>(n) <= count && isTagged[static_cast<size_t>(n)]
                 ? bytes.data() + static_cast<size_t>(n - 1) * size
                 : nullptr;
    });
  }
}

}  // namespace zantor::desktop
