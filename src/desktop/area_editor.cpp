#include "desktop/area_editor.h"

#include <algorithm>
#include <string>

#include "desktop/area_paths.h"
#include "desktop/global_change.h"
#include "platform/screen_scope.h"
#include "storage/read.h"
#include "records/aka.h"
#include "records/flags.h"
#include "ui/flag_set.h"
#include "kept/text.h"
#include "ui/toolkit.h"

namespace zantor::desktop {

namespace {

using areas::Editor;
using areas::FieldValue;
using areas::Setting;
namespace key = platform::key;

// A field of the screen: one place of a setting the file has.
struct Shown {
  const areas::Shown* at;
  const Setting* setting;
  int element;  // the group, or AllElements
};

// A label as a message names the field: without its colon.
std::string Named(std::string_view label) {
  while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.remove_suffix(1);
  return std::string(label);
}

}  // namespace

class AreaEditor {
 public:
  // The editor on record Record of the file, or (Record 0) on the record
  // of the new line at Position, kept in the list.
  AreaEditor(AreaDesktop& desk, ui::Popups& popups, const EditorScreen& screen, int32_t record, int position = 0)
      : desk_(desk), popups_(popups), m_(desk.machine()), screen_(screen), record_(record), position_(position),
        size_(desk.profile().recordSize) {
    for (const Setting& setting : screen.type->settings)
      for (int e = 0; e < setting.elements(); ++e)
        if (const areas::Shown& at = setting.shown[static_cast<size_t>(e)]; at.row > 0)
          fields_.push_back({&at, &setting, setting.kind == areas::ValueKind::Groups ? e : areas::AllElements});
    std::stable_sort(fields_.begin(), fields_.end(), [](const Shown& a, const Shown& b) {
      return a.at->row != b.at->row ? a.at->row < b.at->row : a.at->column < b.at->column;
    });
  }

  // Reads the record as the file holds it, or as the new line holds it
  // (a placeholder: the record the save would give it); false, after a
  // box, when it cannot be read or the file is not the one the desktop
  // loaded.
  bool Open() {
    static constexpr std::string_view NotOpened = "The area editor was not opened.";
    if (isNew()) {
      std::optional<std::vector<uint8_t>> record = desk_.RecordOfLine(position_, NotOpened);
      if (!record) return false;
      original_ = std::move(*record);
      if (screen_.readAkas) akas_ = screen_.readAkas();
      working_ = original_;
      return true;
    }
    if (!desk_.CheckUnchanged()) return false;
    std::optional<storage::FileError> error;
    const AreaList::Reading read = ReadRecord(error);
    if (read == AreaList::Reading::Read) working_ = original_;
    desk_.ShowUnread(read, error, NotOpened, NotOpened);
    return read == AreaList::Reading::Read;
  }

  void Run() {
    platform::Console& con = m_.console;
    platform::Screen& scr = m_.screen;
    // The desktop, its output window, attribute and cursor come back on
    // every way out.
    using platform::ScreenScope;
    const ScreenScope desktop(con, platform::Rect{}, ScreenScope::OutputWindow | ScreenScope::Attribute |
                                                         ScreenScope::CursorShown);
    con.Window(1, 1, platform::ScreenCols, platform::ScreenRows);
    Draw();
    while (!gone_) {
      scr.cursorVisible = false;
      if (platform::React(EditorKeys(), *this, NextKey()) & platform::Reaction::Close) return;
    }
  }

  // The actions of the editor's keys (EditorKeys).
  static platform::Reaction Move(AreaEditor& e, platform::Key k) {
    e.Highlight(k == key::Up     ? e.current_ - 1
                : k == key::Down ? e.current_ + 1
                : k == key::Home ? 0
                                 : static_cast<int>(e.fields_.size()) - 1);
    return platform::Reaction::Handled;
  }
  // The wheel moves the highlight; a click highlights a field, and a click
  // on the highlighted field edits it.
  static platform::Reaction Mouse(AreaEditor& e, platform::Key k) {
    if (k == key::WheelUp || k == key::WheelDown) {
      e.Highlight(e.current_ + (k == key::WheelUp ? -1 : 1));
    } else if (const int at = e.FieldAt(e.click_.x, e.click_.y); at == e.current_) {
      e.Edit(at);
    } else if (at >= 0) {
      e.Highlight(at);
    }
    return platform::Reaction::Handled;
  }
  static platform::Reaction EditHighlighted(AreaEditor& e, platform::Key) {
    e.Edit(e.current_);
    return platform::Reaction::Handled;
  }
  static platform::Reaction EditLettered(AreaEditor& e, platform::Key k) {
    e.EditByKey(static_cast<char>(kept::UpperCase(std::string(1, static_cast<char>(k.ch())))[0]));
    return platform::Reaction::Handled;
  }
  static platform::Reaction WriteChanges(AreaEditor& e, platform::Key) {
    e.WriteNow();
    return platform::Reaction::Handled;
  }
  static platform::Reaction Help(AreaEditor& e, platform::Key) {
    e.ShowKeys();
    return platform::Reaction::Handled;
  }
  static platform::Reaction LeaveEditor(AreaEditor& e, platform::Key) {
    return e.Leave() ? platform::Reaction::Close : platform::Reaction::Handled;
  }

 private:
  // The next key; a press of a mouse button or a turn of the wheel as its
  // key, the cell kept.
  platform::Key NextKey() {
    for (;;) {
      const platform::InputEvent e = m_.ReadEvent();
      if (e.type == platform::InputEvent::Type::Key) return e.key;
      if (const auto button = platform::ButtonKey(e.mouse.action)) {
        click_ = e.mouse;
        return *button;
      }
    }
  }

  const records::AkaAddresses* Akas() {
    akaView_.bytes = akas_;
    return screen_.readAkas ? &akaView_ : nullptr;
  }

  // A line not in the file yet: its changes are kept in the list.
  bool isNew() const { return record_ == 0; }

  // Reads the record from the area file into the original, under the lock
  // (the record is what the write puts back: not one half written): Read,
  // or (the original as it was) Failed, Changed, when the file is not the
  // one the desktop loaded, or Stopped, when the sysop stopped waiting for
  // another program's lock; Error says why it could not be read.
  AreaList::Reading ReadRecord(std::optional<storage::FileError>& error) {
    std::vector<uint8_t> record(size_);
    const AreaList::Reading read = desk_.ReadRecord(record_, record, error);
    if (read != AreaList::Reading::Read) return read;
    original_ = std::move(record);
    loads_ = desk_.list().loads();
    if (screen_.readAkas) akas_ = screen_.readAkas();
    return read;
  }

  FieldValue Value(const std::vector<uint8_t>& rec, const Shown& f) {
    return areas::Show(rec.data(), *f.setting, Akas(), f.element);
  }
  bool Changed(const Shown& f) { return Value(working_, f) != Value(original_, f); }
  bool AnyChange() {
    return std::any_of(fields_.begin(), fields_.end(), [&](const Shown& f) { return Changed(f); });
  }

  // ---- The screen

  void Draw() {
    platform::Console& con = m_.console;
    platform::Screen& scr = m_.screen;
    con.Window(1, 1, platform::ScreenCols, platform::ScreenRows);
    con.textAttr = DialogueAttr;
    con.ClrScr();
    DrawEditorMenu(con, screen_);
    if (screen_.drawTitle) screen_.drawTitle(scr, record_);
    // The row the menu says how to choose a field on says what the keys do.
    const uint8_t below = scr.At(1, screen_.keysRow).attr;
    scr.Fill(1, screen_.keysRow, platform::ScreenCols, screen_.keysRow, ' ', below);
    const std::string keys = EditorKeyLine(*screen_.type, isNew());
    scr.Write((platform::ScreenCols - static_cast<int>(keys.size())) / 2 + 1, screen_.keysRow, keys,
              KeysAttr);
    for (size_t i = 0; i < fields_.size(); ++i) DrawField(static_cast<int>(i));
    belowWhole_ = scr.At(1, screen_.wholeRow + 1).attr;
    DrawWhole();
  }

  void DrawField(int i) {
    const Shown& f = fields_[static_cast<size_t>(i)];
    const std::string text =
        FitValue(areas::ShowText(working_.data(), *f.setting, Akas(), f.element), f.at->width, f.at->align);
    const uint8_t attr = i == current_ ? HighlightAttr : Changed(f) ? ChangedAttr : ValueAttr;
    m_.screen.Write(f.at->column, f.at->row, text, attr);
  }

  // The highlighted field's value in whole, below the box, and a path's
  // place on Linux after it (on the row below where it does not fit).
  void DrawWhole() {
    if (fields_.empty()) return;
    const Shown& f = fields_[static_cast<size_t>(current_)];
    const int row = screen_.wholeRow;
    platform::Screen& scr = m_.screen;
    const std::string value = areas::ShowText(working_.data(), *f.setting, Akas(), f.element);
    scr.Fill(1, row + 1, platform::ScreenCols, row + 1, ' ', belowWhole_);
    scr.Write(1, row, FitValue(value, platform::ScreenCols, Align::Left), Changed(f) ? WholeChangedAttr : WholeAttr);
    const PathNote note = NoteOf(f);
    if (note.linux.empty() && note.word.empty()) return;
    const int width = static_cast<int>(note.linux.size() + note.word.size()) + (note.linux.empty() || note.word.empty() ? 0 : 1);
    const bool beside = static_cast<int>(value.size()) + 2 + width <= platform::ScreenCols;
    int x = beside ? static_cast<int>(value.size()) + 3 : 1;
    const int y = beside ? row : row + 1;
    if (!note.linux.empty()) {
      // A path too long for the row is cut before the word that follows it.
      const int room = platform::ScreenCols - x + 1 - (note.word.empty() ? 0 : static_cast<int>(note.word.size()) + 1);
      const std::string shown = static_cast<int>(note.linux.size()) > room ? FitValue(note.linux, room, Align::Left) : note.linux;
      scr.Write(x, y, shown, LinuxPathAttr);
      x += static_cast<int>(shown.size()) + 1;
    }
    if (!note.word.empty()) scr.Write(x, y, note.word, note.fault ? PathFaultAttr : LinuxPathAttr);
  }

  // What the value row says after a path: its place on Linux as the screen
  // shows it, and a word where that is not all.
  struct PathNote {
    std::string linux, word;
    bool fault = false;  // the word is red
  };
  PathNote NoteOf(const Shown& f) {
    const auto use = PathUseOf(*screen_.type, *f.setting, working_.data());
    const std::string_view value = use ? records::TextView(working_.data(), f.setting->field) : std::string_view();
    if (value.empty()) return {};
    static const formats::DriveMap none;
    const formats::AreaPath path = formats::MapAreaPath(screen_.drives ? *screen_.drives : none, value, *use);
    switch (StandingOf(path, screen_.drives != nullptr)) {
      case PathStanding::There: return {LinuxNameOnScreen(path.path.linuxPath), {}, false};
      case PathStanding::Missing: return {LinuxNameOnScreen(path.path.linuxPath), "missing", true};
      case PathStanding::NotDirectory: return {LinuxNameOnScreen(path.directory.linuxPath), "not a directory", true};
      case PathStanding::NotMapped: return {{}, "not mapped", false};
      case PathStanding::NotDosPath: return {{}, "not a DOS path", true};
      case PathStanding::NotLookedFor: return {};
    }
    return {};
  }

  void Highlight(int i) {
    if (fields_.empty()) return;
    i = std::clamp(i, 0, static_cast<int>(fields_.size()) - 1);
    const int was = current_;
    current_ = i;
    DrawField(was);
    DrawField(current_);
    DrawWhole();
  }

  // The field whose row and columns (from its letter or label to the end of
  // its value) hold a cell; -1 for none.
  int FieldAt(int x, int y) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
      const areas::Shown& f = *fields_[i].at;
      if (y == f.row && x >= std::min(f.from, f.column) && x < f.column + f.width) return static_cast<int>(i);
    }
    return -1;
  }

  // ---- Editing

  void EditByKey(char c) {
    int element = 0;
    const Setting* setting = screen_.type->FindKey(c, &element);
    if (!setting) return;
    for (size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i].setting == setting &&
          (fields_[i].element == areas::AllElements || fields_[i].element == element)) {
        Edit(static_cast<int>(i));
        return;
      }
  }

  void Edit(int i) {
    if (i < 0 || i >= static_cast<int>(fields_.size())) return;
    Highlight(i);
    const Shown& f = fields_[static_cast<size_t>(i)];
    if (const std::optional<FieldValue> value = Ask(f)) {
      std::vector<uint8_t> edited = working_;
      if (auto why = areas::Read(edited.data(), *f.setting, *value, Akas(), f.element))
        ui::ShowMessage(m_, {Named(f.setting->label(f.element == areas::AllElements ? 0 : f.element)) + ": " + *why,
                             "The value was not changed."});
      else
        Rebase(original_, edited);
    }
    Draw();
  }

  // The working copy made again from the record as read, with each field
  // whose value Edited has and Before had not set once to Edited's value:
  // a text typed twice, or back to what it was, leaves the bytes after its
  // zero byte as the file holds them, not the rest of a longer text typed
  // before.
  void Rebase(const std::vector<uint8_t>& before, const std::vector<uint8_t>& edited) {
    working_ = original_;
    for (const Shown& f : fields_)
      if (Value(edited, f) != Value(before, f))
        (void)areas::Read(working_.data(), *f.setting, Value(edited, f), nullptr, f.element);
  }

  int64_t Number(const Shown& f) { return Value(working_, f).number; }

  // The columns a text field shows in its pop-up: the inside of the window
  // after the field's place, one left for the cursor after the last one.
  static int Columns(const areas::Shown& f) { return f.window.x2 - f.window.x1 - 1 - EntryX; }

  // A number in a form's field with its editor's limit, starting from the
  // area's, selected; nothing after Esc. The number is the one typed, which
  // Read holds against the setting's limits: a minus sign in a field that
  // takes none gets the box, not a number counted back from 65535.
  std::optional<FieldValue> AskNumber(const Shown& f, std::span<const std::string_view> prompt) {
    ui::Entered<int32_t> typed;
    ui::AskInWindow(popups_, PromptWindowOf(f.at->window), prompt, [&] {
      typed = EnterNumber(popups_, *f.setting, static_cast<int32_t>(Number(f)), ui::NumberField::Form);
    });
    if (typed.exit == ui::FieldExit::Esc) return std::nullopt;
    return FieldValue::Of(typed.value);
  }

  // The new value of a field as its editor gives it; nothing when the
  // sysop kept the value (Esc, or a list left without a pick).
  std::optional<FieldValue> Ask(const Shown& f) {
    const Setting& setting = *f.setting;
    const std::string_view prompt[] = {f.at->prompt};
    switch (setting.editor) {
      case Editor::Text: {
        ui::Entered<kept::Text> typed;
        ui::AskInWindow(popups_, PromptWindowOf(f.at->window), prompt, [&] {
          typed = popups_.EnterString(kept::Text(records::TextView(working_.data(), setting.field)), setting.length,
                                      EntryX, EntryY, Columns(*f.at));
        });
        // The field held the area's own value, which a function key (F2 to
        // write, say) must not throw away: it keeps the value, as Esc does.
        const std::optional<kept::Text> text = typed.Taken();
        if (!text) return std::nullopt;
        return FieldValue::OfText(*text);
      }
      case Editor::Integer:
      case Editor::Word:
      case Editor::Byte: return AskNumber(f, prompt);
      case Editor::YesNo: return AskYesOrNo(f);
      case Editor::Flags: {
        const std::optional<ui::FlagSet> flags =
            ui::EditFlags(popups_, static_cast<ui::FlagSet>(records::GetU32(working_.data(), setting.field)));
        if (!flags) return std::nullopt;
        return FieldValue::OfText(records::FlagsToText(*flags));
      }
      case Editor::Choice:
      case Editor::AkaPicker: {
        if (!screen_.pick) return std::nullopt;
        // The code or index as stored, even one outside its list.
        const int64_t current = setting.editor == Editor::Choice ? records::GetU8(working_.data(), setting.field)
                                                              : records::GetU16(working_.data(), setting.field);
        const std::optional<int64_t> picked = screen_.pick(popups_, setting, current);
        // The picker read AKA.PRO again: the addresses as it showed them.
        if (setting.editor == Editor::AkaPicker && screen_.readAkas) akas_ = screen_.readAkas();
        if (!picked) return std::nullopt;
        if (setting.editor == Editor::AkaPicker) return FieldValue::Of(*picked);
        const auto texts = setting.choices();
        if (*picked < 0 || static_cast<size_t>(*picked) >= texts.size()) return std::nullopt;
        return FieldValue::OfText(std::string(texts[static_cast<size_t>(*picked)]));
      }
      case Editor::None: break;
    }
    return std::nullopt;
  }

  // "Select Y or N" in the field's pop-up, and which answer Esc keeps.
  std::optional<FieldValue> AskYesOrNo(const Shown& f) {
    platform::Console& con = m_.console;
    const Setting& setting = *f.setting;
    const bool shownYes = (Number(f) != 0) != setting.inverted;
    const std::string_view prompt[] = {f.at->prompt, ""};
    std::optional<bool> yes;
    ui::AskInWindow(popups_, PromptWindowOf(f.at->window), prompt, [&] {
      con.WriteLn("     Select Y or N  ");
      con.WriteLn(std::string("     Esc keeps ") + (shownYes ? "Yes" : "No"));
      for (;;) {
        const platform::Key k = m_.ReadKey();
        if (k == key::Esc) return;
        const uint8_t ch = k.ch();
        if (ch == 'Y' || ch == 'y') yes = true;
        if (ch == 'N' || ch == 'n') yes = false;
        if (yes) return;
      }
    });
    if (!yes) return std::nullopt;
    return FieldValue::Yes(*yes != setting.inverted);
  }

  // ---- Writing

  // F2: the changes written at once (a new line's kept in the list), and
  // the editor stays.
  void WriteNow() {
    if (!AnyChange()) {
      ui::ShowNotice(m_, {isNew() ? "No setting of this area was changed; nothing was kept."
                                  : "No setting of this area was changed; nothing was written."},
                     TaggedNoticeMs);
      Draw();
      return;
    }
    Write();
    Draw();
  }

  // A new line's record as edited, kept in its line: a placeholder becomes
  // a line of its own record. Nothing is written until the desktop's F2.
  void Keep() {
    desk_.list().KeepRecord(position_, working_);
    original_ = working_;
  }

  // Puts the record, as read with the edited fields changed, into the file
  // in place of the one read, through the desktop's Replace with the global
  // change's backup policy; the rest of the file is copied as it is (the
  // record read is the file's as long as the file has the stamp of the
  // load, which Replace checks under the lock). False after the box of a
  // write that did not happen, the changes kept.
  bool Write() {
    static constexpr std::string_view Kept = "The changes to this area are kept";
    if (isNew()) {
      Keep();
      return true;
    }
    if (!desk_.CheckUnchanged(AreaDesktop::BackTo::Editor)) {
      AfterRefused();
      return false;
    }
    storage::ReplaceOptions options;
    options.backup = storage::BackupPolicy::BeforeInPlace;
    const storage::Patch record{static_cast<uint64_t>(record_ - 1) * size_, working_};
    const storage::ReplaceResult written = desk_.Write(record, options);
    if (!written.written()) {
      desk_.ShowNotWritten(written, "F2", Kept, AreaDesktop::BackTo::Editor);
      AfterRefused();
      return false;
    }
    original_ = working_;
    UpdateLine();
    return true;
  }

  // After a write that did not happen: when the sysop reloaded the list
  // from the file another program changed, the edits go onto the record as
  // the file holds it now. When it holds no such record any more, or the
  // record has another name there (an area put in or taken out before it
  // moves the others along), or it cannot be read, the edits are dropped
  // with a box saying why, and the editor closes: they were made for an
  // area the record may no longer be.
  void AfterRefused() {
    if (desk_.list().loads() == loads_) return;
    const AreaFileProfile& p = desk_.profile();
    const std::string area = "Area " + std::to_string(record_);
    auto drop = [&](std::string why, std::string more = {}) {
      std::vector<std::string> lines = {std::move(why)};
      if (!more.empty()) lines.push_back(std::move(more));
      lines.emplace_back("The changes to this area were dropped.");
      ui::ShowMessage(m_, lines);
      gone_ = true;
    };
    if (record_ > desk_.list().RecordCount()) {
      drop(area + " is no longer in " + p.fileName + ".");
      return;
    }
    const std::vector<uint8_t> before = original_, edited = working_;
    std::optional<storage::FileError> error;
    switch (ReadRecord(error)) {
      case AreaList::Reading::Read: break;
      case AreaList::Reading::Failed: drop(p.fileName + " could not be read.", error ? error->Text() : ""); return;
      case AreaList::Reading::Changed: drop(p.fileName + " was changed again by another program."); return;
      case AreaList::Reading::Stopped:
        desk_.ShowStopped("The changes to this area were dropped.");
        gone_ = true;
        return;
    }
    if (records::TextView(original_.data(), p.nameField) != records::TextView(before.data(), p.nameField)) {
      drop(area + " has another name in " + p.fileName + " now.");
      return;
    }
    Rebase(before, edited);
  }

  // The line of the record shows its name and groups as written, and the
  // list has the name.
  void UpdateLine() {
    desk_.list().UpdateLines([&](int32_t n) { return n == record_ ? working_.data() : nullptr; });
  }

  // ? and Alt-H: the editor's keys, and how the fields without a letter
  // are reached.
  void ShowKeys() {
    const std::vector<ui::KeyHelpRow> rows = ui::KeyHelpRows(EditorKeys());
    std::string unlettered;
    for (const Shown& f : fields_)
      if (!f.setting->keys[0].key) unlettered += (unlettered.empty() ? "" : ", ") + Named(f.setting->label());
    std::vector<std::string> after;
    if (!unlettered.empty()) {
      after.emplace_back("Up or Down to a field without a letter, then Enter:");
      after.push_back(unlettered + ".");
      after.emplace_back("");
    }
    after.emplace_back("Any key goes back to the editor.");
    ui::ShowKeyHelp(m_, " Keys of the area editor ", rows, after);
  }

  // Esc or Alt-F10: true when the editor may close. With changes, asks
  // whether to write them (a new line's: to keep them in the list; Yes
  // first, as the desktop's question: Enter keeps the work): Yes writes
  // and closes once they are written, No drops them, Esc stays.
  bool Leave() {
    if (!AnyChange()) return true;
    ui::MessageBox box(m_, 1, "");
    box.AddLine(isNew() ? std::string("Keep the changes to this new area in the list?")
                        : "Update " + desk_.profile().fileName + " with the changes to this area?");
    box.AddButton(" ~Y~es  ", ui::Answer::Yes);
    box.AddButton(" ~N~o   ", ui::Answer::No);
    box.SetEscAnswer(ui::Answer::Stay);
    box.SetF10Answer(ui::Answer::Yes);
    switch (box.Show()) {
      case ui::Answer::Yes: {
        const bool written = Write();
        if (!written && !gone_) Draw();
        return written || gone_;
      }
      case ui::Answer::No: return true;
      default: return false;  // Stay
    }
  }

  AreaDesktop& desk_;
  ui::Popups& popups_;
  platform::Machine& m_;
  const EditorScreen& screen_;
  const int32_t record_;  // 0: a new line's
  const int position_;    // a new line's place in the list
  const size_t size_;
  std::vector<Shown> fields_;
  std::vector<uint8_t> original_, working_, akas_;
  records::AkaAddresses akaView_;
  int current_ = 0;
  uint8_t belowWhole_ = 0;  // the row below the whole value, as the screen is without a path on it
  uint32_t loads_ = 0;
  bool gone_ = false;  // the record is no longer in the file
  platform::MouseEvent click_;
};

std::span<const EditorKey> EditorKeys() {
  static const EditorKey Rows[] = {
      {{key::Up, key::Down}, "Up, Down", "the field above or below", AreaEditor::Move},
      {{key::Home, key::End}, "Home, End", "the first or last field", AreaEditor::Move},
      {{key::MouseLeft, key::WheelUp, key::WheelDown}, "Mouse", "click: field, again: edit", AreaEditor::Mouse},
      {{key::Enter}, "Enter", "edit the highlighted field", AreaEditor::EditHighlighted},
      {{}, "Letter, digit", "edit its field at once", AreaEditor::EditLettered, true},
      {{key::F(2)}, "F2", "write the changes now", AreaEditor::WriteChanges},
      {{key::Char('?'), key::AltH}, "?, Alt-H", "this list of keys", AreaEditor::Help},
      {{key::Esc, key::AltF10}, "Esc, Alt-F10", "leave the editor", AreaEditor::LeaveEditor},
  };
  return Rows;
}

std::string EditorKeyLine(const areas::AreaFileType& type, bool keep) {
  char letter = 'A', digit = '1';
  for (const Setting& setting : type.settings)
    for (const areas::GlobalKey& k : setting.keys) {
      if (k.key >= 'A' && k.key <= 'Z') letter = std::max(letter, k.key);
      if (k.key >= '1' && k.key <= '9') digit = std::max(digit, k.key);
    }
  return std::string("Up, Down, Enter: any field  A-") + letter + ", 1-" + digit +
         ": at once  F2: " + (keep ? "keep" : "write") + "  ?: keys  Esc: leave";
}

std::string FitValue(std::string_view text, int width, Align align) {
  const auto w = static_cast<size_t>(std::max(0, width));
  if (text.size() > w) return w == 0 ? std::string() : std::string(text.substr(0, w - 1)) + static_cast<char>(CutMarker);
  std::string fitted(w - text.size(), ' ');
  switch (align) {
    case Align::Left: return std::string(text) + fitted;
    case Align::Right: return fitted + std::string(text);
    case Align::OneIn: fitted.insert(fitted.empty() ? 0 : 1, text); return fitted;
  }
  return fitted;
}

void DrawEditorMenu(platform::Console& con, const EditorScreen& screen) {
  if (screen.drawMenu) screen.drawMenu(con);
  DrawLabels(con.screen(), *screen.type, Labels::EditorOnly);
}

void EditArea(AreaDesktop& desk, ui::Popups& popups, const EditorScreen& screen) {
  using Kind = AreaList::LineRecord::Kind;
  const int position = desk.Highlighted();
  const AreaList::LineRecord line = desk.list().RecordOf(position);
  if (line.kind == Kind::None) return;
  AreaEditor editor(desk, popups, screen, line.kind == Kind::InFile ? line.number : 0, position);
  if (editor.Open()) editor.Run();
}

}  // namespace zantor::desktop
