#include "desktop/global_change.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/errors.h"
#include "platform/screen_scope.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace zantor::desktop {

namespace {

using platform::Console;

// The place of every field editor in its pop-up.
constexpr int EntryX = 4, EntryY = 2;

// One key at the field menu, in upper case, without echo; a function or
// cursor key selects nothing.
char ReadChoice(platform::Machine& m) {
  const platform::Key k = m.ReadKey();
  if (!k.typed()) return 0;
  return ui::UpperCase(std::string(1, static_cast<char>(k.ch())))[0];
}

// The answer of a yes-or-no question: keys are read until Y or N arrives, in
// either case; any other key is ignored without a sound.
uint8_t AskYOrN(ui::Popups& popups, const Question& q) {
  popups.machine.console.WriteLn("     Select Y or N  ");
  for (;;) {
    const uint8_t ch = popups.machine.ReadKey().ch();
    if (ch == 'Y' || ch == 'y') return q.yes;
    if (ch == 'N' || ch == 'n') return q.no;
  }
}

// Question i of a row, in the open pop-up; the value is first set to empty
// or 0, unless the question keeps the text entered last time.
void Take(ui::Popups& popups, const Question& q, Answer& answer, size_t i) {
  switch (q.entry) {
    case Entry::Text: {
      // The value whichever key ended the entry: Esc does not undo it.
      ui::Text& text = answer.texts[i];
      text = popups.EnterString(q.keepLast ? text : ui::Text(), q.length, EntryX, EntryY).value;
      if (q.upperCase) text = ui::UpperCase(text);
      break;
    }
    // The numbers start from 0, and are taken as the text is.
    case Entry::Integer: answer.number = popups.EnterInteger(0, q.length, EntryX, EntryY).value; break;
    case Entry::Word: answer.number = popups.EnterWord(0, q.length, EntryX, EntryY).value; break;
    case Entry::Byte: answer.number = popups.EnterByte(0, q.length, EntryX, EntryY).value; break;
    case Entry::YesNo:
      answer.number = AskYOrN(popups, q);
      break;
    case Entry::Flags:
    case Entry::Pick:
      break;  // asked without a pop-up
  }
}

// A drive as typed (in capitals): one letter A to Z.
bool IsDriveLetter(std::string_view text) { return text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z'; }

// The value and the confirmation of a row: true when the sysop confirmed.
bool Ask(ui::Popups& popups, const ChangeRow& row, Answer& answer, bool otherLayout) {
  Console& con = popups.machine.console;
  const std::string_view confirm =
      otherLayout && !row.confirmOtherLayout.empty() ? row.confirmOtherLayout : row.confirm;
  const Entry first = row.questions.empty() ? Entry::Text : row.questions.front().entry;
  if (first == Entry::Flags) {
    // The editor confirms itself: F10 saves, Esc declines.
    const std::optional<ui::FlagSet> saved = ui::EditFlags(popups, 0);
    if (saved) answer.flags = *saved;
    return saved.has_value();
  }
  if (first == Entry::Pick) {
    const std::optional<int32_t> picked = row.pick ? row.pick(popups) : std::optional<int32_t>(0);
    if (!picked) return false;  // nothing was picked, nothing is to change
    answer.number = *picked;
    return popups.AskYesNo(confirm, "") == ui::Answer::Yes;
  }
  ui::AskInWindow(popups, row.window, row.questions.front().prompt, [&] {
    for (size_t i = 0; i < row.questions.size(); ++i) {
      const Question& q = row.questions[i];
      if (i > 0) {
        con.ClrScr();
        for (std::string_view line : q.prompt) con.WriteLn(line);
      }
      Take(popups, q, answer, i);
    }
  });
  if (row.change == Change::Drive && !IsDriveLetter(answer.texts[0])) {
    // Nothing, or a blank or a digit, would take the drive off every
    // tagged path or make one no system has.
    ui::ShowMessage(popups.machine, {std::string(NoDriveTyped)});
    con.textAttr = DialogueAttr;
    return false;
  }
  const bool yes = popups.AskYesNo(confirm, "") == ui::Answer::Yes;
  con.textAttr = DialogueAttr;
  return yes;
}

// S with the first occurrence of Find, in any letter case (DOS paths ignore
// it), replaced by With; nothing when Find is empty or not in S.
std::optional<std::string> ReplaceFirstIgnoringCase(std::string_view s, std::string_view find,
                                                    std::string_view with) {
  if (find.empty()) return std::nullopt;
  const size_t at = ui::UpperCase(s).find(ui::UpperCase(find));
  if (at == std::string::npos) return std::nullopt;
  return std::string(s.substr(0, at)) + std::string(with) + std::string(s.substr(at + find.size()));
}

}  // namespace

const ChangeRow* FindRow(const ChangeTable& table, char key) {
  if (key == 0) return nullptr;
  auto it = std::find_if(table.rows.begin(), table.rows.end(), [&](const ChangeRow& r) { return r.key == key; });
  return it == table.rows.end() ? nullptr : &*it;
}

DialogueAnswer RunDialogue(ui::Popups& popups, const ChangeTable& table, DialogueState& state, bool otherLayout) {
  platform::Machine& m = popups.machine;
  Console& con = m.console;
  // The desktop and the output window come back on every way out.
  const platform::ScreenScope desktop(con, platform::Rect{}, platform::ScreenScope::OutputWindow);
  con.Window(1, 1, platform::ScreenCols, platform::ScreenRows);
  con.textAttr = DialogueAttr;
  con.ClrScr();
  if (table.drawMenu) table.drawMenu(con);
  DialogueAnswer said;
  said.choice = ReadChoice(m);
  if (const ChangeRow* row = FindRow(table, said.choice))
    said.confirmed = Ask(popups, *row, state.AnswerOf(row->key), otherLayout);
  return said;
}

bool ApplyRow(const ChangeRow& row, const Answer& a, uint8_t* rec) {
  const records::Field& f = row.field;
  switch (row.change) {
    case Change::Number:
      switch (f.kind) {
        case records::FieldKind::U8: records::SetU8(rec, f, static_cast<uint8_t>(a.number)); break;
        case records::FieldKind::U16: records::SetU16(rec, f, static_cast<uint16_t>(a.number)); break;
        case records::FieldKind::I16: records::SetI16(rec, f, static_cast<int16_t>(a.number)); break;
        case records::FieldKind::Flags: records::SetU32(rec, f, static_cast<uint32_t>(a.number)); break;
        default: break;
      }
      break;
    case Change::ByteOf:
      records::SetByteAt(rec, f, row.byteIndex, static_cast<uint8_t>(a.number));
      break;
    case Change::Flags:
      records::SetU32(rec, f, a.flags);
      break;
    case Change::Text:
      records::SetText(rec, f, a.texts[0]);
      break;
    case Change::Drive: {
      // A path that is not set has no drive to change.
      const std::string_view old = records::TextView(rec, f);
      if (!old.empty()) records::SetText(rec, f, a.texts[0] + std::string(old.substr(1)));
      break;
    }
    case Change::ReplacePart: {
      const std::optional<std::string> replaced =
          ReplaceFirstIgnoringCase(records::TextView(rec, f), a.texts[0], a.texts[1]);
      if (!replaced) return false;
      records::SetText(rec, f, *replaced);
      break;
    }
  }
  return true;
}

void GlobalChange(AreaDesktop& desk, ui::Popups& popups, const ChangeTable& table, DialogueState& state,
                  bool otherLayout) {
  platform::Machine& m = desk.machine();
  // Placeholders and "File not found" name no record, and F7 has nothing to
  // change in them.
  const std::vector<int32_t> tagged = desk.list().TaggedRecords();
  if (tagged.empty()) {
    ui::ShowMessage(m, {std::string(NothingTagged)});
    return;
  }
  // Only a confirmation given in this dialogue changes anything.
  const DialogueAnswer said = RunDialogue(popups, table, state, otherLayout);
  const ChangeRow* row = said.confirmed ? FindRow(table, said.choice) : nullptr;
  const Answer& answer = row ? state.AnswerOf(row->key) : Answer{};

  std::vector<uint8_t> bytes;
  if (!desk.ReadUnchanged(bytes)) return;  // its box said why

  Console& con = m.console;
  // The desktop comes back on the screen on every way out.
  const platform::ScreenScope desktopScreen(m.screen);
  const AreaFileProfile& profile = desk.profile();
  const size_t size = profile.recordSize;
  const size_t count = bytes.size() / size;
  std::vector<uint8_t> own;
  if (!table.inWorkingRecord) own.assign(size, 0);
  const std::span<uint8_t> working = table.inWorkingRecord ? desk.list().workingRecord() : std::span<uint8_t>(own);
  const std::vector<uint8_t> workingBefore(working.begin(), working.end());
  uint8_t* rec = working.data();

  std::optional<FileError> error;
  bool changed = false, found = false;
  for (const int32_t number : tagged) {
    const int32_t index = number - 1;
    if (static_cast<size_t>(index) >= count) {
      error = FileError{desk.list().areaFile().path,
                        "record " + ui::LongToStr(index + 1) + " of the list is not in the file",
                        platform::errc::DiskReadError};
      break;
    }
    uint8_t* stored = bytes.data() + static_cast<size_t>(index) * size;
    std::memcpy(rec, stored, size);
    con.WriteLn("Reading in " + records::GetText(rec, profile.nameField));
    if (row) {
      found |= ApplyRow(*row, answer, rec);
      if (table.normalise) table.normalise(rec);
      if (row->showNewText) con.WriteLn(records::GetText(rec, row->field));
      std::memcpy(stored, rec, size);
      changed = true;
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
  ReplaceResult written;
  if (!error && changed) {
    ReplaceOptions options;
    options.backup = BackupPolicy::BeforeInPlace;
    written = desk.Write(bytes, options);
  }
  if (error || (changed && !written.written())) {
    std::copy(workingBefore.begin(), workingBefore.end(), working.begin());
    if (error)
      desk.ShowWriteError(*error, "F7", false);
    else
      desk.ShowNotWritten(written, "F7");
    return;
  }
  // Each tagged line shows its record as written: a group change is seen
  // at once, as after the area editor.
  if (changed) {
    std::vector<bool> written(count + 1);
    for (const int32_t number : tagged) written[static_cast<size_t>(number)] = true;
    desk.list().UpdateLines([&](int32_t n) {
      return static_cast<size_t>(n) <= count && written[static_cast<size_t>(n)]
                 ? bytes.data() + static_cast<size_t>(n - 1) * size
                 : nullptr;
    });
  }
}

// The question of a row as its setting asks it: the editor and length of a
// prompt, the bytes that Y and N stand for.
Question AsItsSettingAsks(Question q, const records::FieldSetting& f) {
  switch (q.entry) {
    case Entry::YesNo:
      q.yes = f.inverted ? 0 : 1;
      q.no = f.inverted ? 1 : 0;
      break;
    case Entry::Text:
      if (q.length != 0) break;  // a path's own question
      q.length = f.length;
      q.entry = f.editor == records::Editor::Integer ? Entry::Integer
                : f.editor == records::Editor::Word  ? Entry::Word
                : f.editor == records::Editor::Byte  ? Entry::Byte
                                                      : Entry::Text;
      break;
    default:
      break;
  }
  return q;
}

}  // namespace zantor::desktop
