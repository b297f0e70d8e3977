// Pop-up windows, the field editors and the Yes/No question.
#include "ui/popup.h"

#include <algorithm>
#include <new>

#include "kept/key_codes.h"
#include "kept/text.h"
#include "platform/errors.h"
#include "ui/toolkit.h"

namespace zantor::ui {

namespace {

using platform::Cell;
using platform::Console;
using kept::EditKeys;
using kept::Text;
using kept::ExitKeys;
using kept::FieldKeyCode;
namespace fieldkey = kept::fieldkey;

template <size_t N>
bool In(const std::array<uint8_t, N>& keys, uint8_t code) {
  return std::find(keys.begin(), keys.end(), code) != keys.end();
}

// The frame and title attributes of the window at a level of the stack.
uint8_t FrameAttr(DisplayKind d, int level) { return d == DisplayKind::Colour ? static_cast<uint8_t>(level) : 7; }
uint8_t TitleAttr(DisplayKind d, int level) {
  return d == DisplayKind::Colour ? static_cast<uint8_t>(level + 1) : 15;
}

// Shows the hardware cursor while a field waits for keys, and puts its
// visibility back afterwards.
struct ShownCursor {
  explicit ShownCursor(platform::Screen& s) : screen(s), was(s.cursorVisible) { s.cursorVisible = true; }
  ~ShownCursor() { screen.cursorVisible = was; }
  platform::Screen& screen;
  bool was;
};

// A field on the screen being edited: its text, the cursor position Pos (the
// characters to the left of the cursor) and its place in the output window.
// A field wider than the columns it is given scrolls: it shows the part of
// the text (and of its dots) around the cursor, drawn whole after each key.
class FieldEdit {
 public:
  FieldEdit(platform::Machine& m, Text& text, int maxLen, int x, int y, int columns = 0)
      : machine_(m),
        con_(m.console),
        cursor_(m.screen),
        text_(text),
        maxLen_(std::max(0, maxLen)),
        x_(x),
        y_(y),
        columns_(columns > 0 && columns < std::max(maxLen_, Length()) ? columns : 0) {}

  // The text and dots over the rest of the field; the cursor after the text.
  void Show() {
    pos_ = Length();
    if (columns_) {
      Draw('.');
      return;
    }
    At(x_, text_);
    Dots(maxLen_ - Length());
  }
  // The next key, read with the cursor at Pos.
  platform::Key NextKey() {
    con_.GotoXY(x_ + pos_ - first_, y_);
    return machine_.ReadKey();
  }
  int Length() const { return static_cast<int>(text_.size()); }
  int Pos() const { return pos_; }
  Text& text() { return text_; }

  // Inserts at the cursor; false when the field is full.
  bool Insert(char c) {
    if (Length() >= maxLen_) return false;
    ++pos_;
    text_.insert(static_cast<size_t>(pos_ - 1), 1, c);
    if (columns_)
      Draw('.');
    else
      At(x_ + pos_ - 1, From(pos_));
    return true;
  }
  // The text drawn again in Attr (the dots after it as they are).
  void Paint(uint8_t attr) {
    const uint8_t kept = con_.textAttr;
    con_.textAttr = attr;
    At(x_, text_);
    con_.textAttr = kept;
  }
  // Takes out the character left of the cursor.
  void TakeBack() {
    text_.erase(static_cast<size_t>(pos_ - 1), 1);
    if (columns_) {
      --pos_;
      Draw('.');
      return;
    }
    con_.GotoXY(x_ + pos_ - 1, y_);
    Out(From(pos_) + ".");
    --pos_;
  }
  void Edit(uint8_t code) {
    switch (code) {
      case fieldkey::Left:
      case fieldkey::CtrlS:
        if (pos_ > 0) --pos_;
        break;
      case fieldkey::Right:
      case fieldkey::CtrlD:
        if (pos_ < Length()) ++pos_;
        break;
      case fieldkey::Backspace:
        if (pos_ > 0) TakeBack();
        break;
      case fieldkey::Del:
      case fieldkey::CtrlG:
        if (pos_ < Length()) {
          text_.erase(static_cast<size_t>(pos_), 1);
          if (!columns_) Out(From(pos_ + 1) + ".");
        }
        break;
      case fieldkey::CtrlY:
        text_.clear();
        pos_ = 0;
        if (columns_) break;
        con_.GotoXY(x_, y_);
        Dots(maxLen_);
        con_.GotoXY(x_, y_);  // where the next character typed goes
        break;
      case fieldkey::Home:
        pos_ = 0;
        break;
      case fieldkey::End:
        pos_ = Length();
        break;
      default:
        break;
    }
    if (columns_) Draw('.');
  }
  // The field without dots: the text and spaces over the rest.
  void Finish() {
    if (columns_) {
      pos_ = 0;
      Draw(' ');
      con_.GotoXY(x_ + std::min(Length(), columns_), y_);
      return;
    }
    con_.GotoXY(x_ + Length(), y_);
    At(x_, text_);
    Out(Text(static_cast<size_t>(std::max(0, maxLen_ - Length())), ' '));
  }

 private:
  // The text from position p (counted from 1) on, at most maxLen characters.
  Text From(int p) const {
    const size_t at = static_cast<size_t>(p - 1);
    return at >= text_.size() ? Text() : text_.substr(at, static_cast<size_t>(maxLen_));
  }
  void At(int x, std::string_view s) {
    con_.GotoXY(x, y_);
    Out(s);
  }
  // Writes at the cursor as the console does, except that the bytes the
  // console acts on (7, 8, 10, 13) are shown as their glyphs: a stored text
  // may hold them.
  void Out(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
      const size_t control = s.find_first_of(std::string_view("\a\b\n\r", 4), i);
      con_.Write(s.substr(i, control == std::string_view::npos ? std::string_view::npos : control - i));
      if (control == std::string_view::npos) return;
      platform::Screen& scr = con_.screen();
      scr.Put(scr.cursorX, scr.cursorY, static_cast<uint8_t>(s[control]), con_.textAttr);
      con_.GotoXY(con_.WhereX() + 1, con_.WhereY());
      i = control + 1;
    }
  }
  void Dots(int n) { Out(Text(static_cast<size_t>(std::max(0, n)), '.')); }
  // A scrolling field's columns: the text from the first one shown, then
  // Fill up to the field's length, then blanks; the cursor's column is
  // always among them.
  void Draw(char fill) {
    if (pos_ < first_) first_ = pos_;
    if (pos_ > first_ + columns_ - 1) first_ = pos_ - columns_ + 1;
    Text shown;
    for (int i = first_; i < first_ + columns_; ++i)
      shown += i < Length() ? text_[static_cast<size_t>(i)] : i < maxLen_ ? fill : ' ';
    At(x_, shown);
  }

  platform::Machine& machine_;
  Console& con_;
  ShownCursor cursor_;
  Text& text_;
  int maxLen_, x_, y_;
  int columns_;     // the columns a scrolling field shows; 0: the field is not scrolled
  int pos_ = 0;
  int first_ = 0;   // a scrolling field's first position shown
};

// A number typed into a numeric field, at most five characters: an empty
// field, and a field holding only a minus sign, are 0.
int32_t FieldNumber(std::string_view text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  int32_t v = 0;
  for (; i < text.size(); ++i) v = v * 10 + (text[i] - '0');
  return negative ? -v : v;
}

// The code page 437 byte of a typed character that a text field takes: 32
// to 126, and 128 to 255 (\x82 for the e acute); nothing for any other key.
std::optional<uint8_t> TypedCharacter(platform::Key key) {
  if (!key.typed() || key.ch() < 32 || key.ch() == 127) return std::nullopt;
  return key.ch();
}

// How an entry ended, from the code of the exit key (or a function key)
// that ended it.
FieldExit ExitOf(uint8_t code) {
  switch (code) {
    case fieldkey::Enter: return FieldExit::Enter;
    case fieldkey::Esc: return FieldExit::Esc;
    case fieldkey::Up: return FieldExit::Up;
    case fieldkey::Down: return FieldExit::Down;
    case fieldkey::PgUp: return FieldExit::PgUp;
    case fieldkey::PgDn: return FieldExit::PgDn;
    case fieldkey::CtrlC: return FieldExit::CtrlC;
    case fieldkey::CtrlE: return FieldExit::CtrlE;
    case fieldkey::CtrlR: return FieldExit::CtrlR;
    case fieldkey::CtrlX: return FieldExit::CtrlX;
    default: return FieldExit::FunctionKey;
  }
}

// Value in decimal right-aligned in width columns (never cut).
Text RightAligned(int32_t v, int width) {
  Text s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), ' ');
  return s;
}

}  // namespace

// ---- Windows
// ---- Windows

void Popups::FatalEnd(std::string_view message, int exitCode) {
  FatalBox(message);
  // The box went with the terminal's screen; the message stays readable.
  platform::EndProgram(exitCode, {std::string(message)});
}

void Popups::DrawFrame(std::string_view title, int x1, int y1, int x2, int y2) {
  platform::Screen& scr = machine.screen;
  const int level = state.windows.depth;
  const uint8_t frame = FrameAttr(state.display, level);
  for (int x = x1 + 1; x < x2; ++x) {
    scr.Put(x, y1, 0xCD, frame);
    scr.Put(x, y2, 0xCD, frame);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    scr.Put(x1, y, 0xBA, frame);
    scr.Put(x2, y, 0xBA, frame);
  }
  scr.Put(x1, y1, 0xC9, frame);
  scr.Put(x2, y1, 0xBB, frame);
  scr.Put(x1, y2, 0xC8, frame);
  scr.Put(x2, y2, 0xBC, frame);
  if (title.empty()) return;
  title = title.substr(0, static_cast<size_t>(std::max(0, x2 - x1 - 4)));
  const int len = static_cast<int>(title.size());
  const uint8_t attr = static_cast<uint8_t>((frame & 0xF0) | (TitleAttr(state.display, level) & 0x0F));
  scr.Write(x1 + (x2 - x1) / 2 - (len + 2) / 2, y1, " " + std::string(title) + " ", attr);
}

void Popups::OpenWindow(std::string_view title, int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back) {
  WindowStack& ws = state.windows;
  Console& con = machine.console;
  if (ws.depth == 0) {
    ws.screenCols = con.window().x2;
    ws.screenRows = con.window().y2;
  }
  if (ws.depth == kept::MaxWindows) FatalEnd(kept::TooManyWindows, kept::TooManyWindowsExit);
  // The memory for the cells under the window is asked for before the
  // corners are looked at, as the window's size alone may be too much.
  try {
    std::vector<platform::Cell> room;
    const long cells = long(y2 - y1 + 1) * long(x2 - x1 + 1);
    if (cells > 0) room.reserve(static_cast<size_t>(cells));
  } catch (const std::bad_alloc&) {
    FatalEnd(kept::NoHeapForWindow, kept::NoHeapExit);
  }
  const int cols = ws.screenCols, rows = ws.screenRows;
  const bool fits = x1 >= 1 && x1 <= cols - 2 && x2 >= 3 && x2 <= cols && x2 - x1 > 1 && y1 >= 1 &&
                    y1 <= rows - 2 && y2 >= 3 && y2 <= rows && y2 - y1 > 1;
  if (!fits) FatalEnd(kept::InvalidWindow, kept::InvalidWindowExit);
  using platform::ScreenScope;
  ScreenScope under;
  try {
    under = ScreenScope(con, {x1, y1, x2, y2}, ScreenScope::OutputWindow | ScreenScope::Cursor | ScreenScope::Attribute);
  } catch (const std::bad_alloc&) {
    FatalEnd(kept::NoHeapForWindow, kept::NoHeapExit);
  }
  ws.under[static_cast<size_t>(ws.depth++)] = std::move(under);
  con.Window(1, 1, cols, rows);
  DrawFrame(title, x1, y1, x2, y2);
  con.Window(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  con.TextColor(fore);
  con.TextBackground(back);
  con.ClrScr();
}

void Popups::CloseWindow() {
  WindowStack& ws = state.windows;
  if (ws.depth > 0) ws.under[static_cast<size_t>(--ws.depth)].Restore();
}

void Popups::WriteAt(std::string_view text, int x, int y) {
  machine.console.GotoXY(x, y);
  machine.console.Write(text);
}

void Popups::FatalBox(std::string_view message) {
  kept::ShowFatalBox(machine, message);
  while (state.windows.depth > 0) CloseWindow();
}

// ---- Field editors

Entered<Text> Popups::EnterString(Text start, int maxLen, int x, int y, int columns) {
  Entered<Text> entered{std::move(start)};
  Text& text = entered.value;
  FieldEdit field(machine, text, maxLen, x, y, columns);
  field.Show();
  for (;;) {
    const platform::Key key = field.NextKey();
    if (const auto typed = TypedCharacter(key)) {
      field.Insert(static_cast<char>(*typed));  // ignored when the field is full
      continue;
    }
    const uint8_t code = FieldKeyCode(key);
    if (In(EditKeys, code)) {
      field.Edit(code);
    } else if (In(ExitKeys, code)) {
      entered.exit = ExitOf(code);
      break;
    } else if (code >= fieldkey::F1 && code <= fieldkey::F10) {
      text = state.FunctionKeyTexts[code - fieldkey::F1].substr(0, static_cast<size_t>(std::max(0, maxLen)));
      entered.exit = FieldExit::FunctionKey;
      break;
    } else {
      Beep();
    }
  }
  field.Finish();
  return entered;
}

Entered<int32_t> Popups::EnterDigits(int32_t start, int maxLen, int x, int y, std::string_view limit,
                                     bool formField) {
  Text text = kept::StripLeading(kept::Trim(RightAligned(start, maxLen)), '0');
  if (formField && text.empty()) text = "0";
  Entered<int32_t> entered;
  {
    FieldEdit field(machine, text, maxLen, x, y);
    field.Show();
    bool selected = formField;
    if (selected) field.Paint(SelectedAttr);
    for (;;) {
      const uint8_t code = FieldKeyCode(field.NextKey());
      const bool moves = code == fieldkey::Home || code == fieldkey::End;
      if (selected) {
        // A digit or minus sign typed replaces the selected value; a key
        // that edits or ends the field takes the selection away; the keys
        // the field ignores leave it.
        if ((code >= '0' && code <= '9') || code == '-') {
          field.Edit(fieldkey::CtrlY);
          selected = false;
        } else if (In(EditKeys, code) || In(ExitKeys, code) || moves) {
          field.Paint(machine.console.textAttr);
          selected = false;
        }
      }
      if (code >= '0' && code <= '9') {
        // A digit that makes a full-length number greater than the limit is
        // taken out again, so no value above the limit can be typed.
        if (field.Insert(static_cast<char>(code)) && text.size() == limit.size() && std::string_view(text) > limit)
          field.TakeBack();
      } else if (code == '-') {
        if (field.Pos() == 0 && text.find('-') == Text::npos) field.Insert('-');
      } else if (In(EditKeys, code) || (formField && moves)) {
        field.Edit(code);
      } else if (In(ExitKeys, code)) {
        entered.exit = ExitOf(code);
        break;
      }
      // Every other key is ignored without a sound.
    }
  }
  entered.value = FieldNumber(text);
  return entered;
}

Entered<int32_t> Popups::EnterNumber(int32_t start, int maxLen, int x, int y, NumberEditor editor,
                                     NumberField field) {
  static constexpr std::string_view Limits[] = {"32767", "65535", "255"};
  const bool form = field == NumberField::Form;
  Entered<int32_t> entered = EnterDigits(start, maxLen, x, y, Limits[static_cast<size_t>(editor)], form);
  if (!form) {
    switch (editor) {
      case NumberEditor::Integer: entered.value = static_cast<int16_t>(entered.value); break;
      case NumberEditor::Word: entered.value = static_cast<uint16_t>(entered.value); break;
      case NumberEditor::Byte: entered.value = static_cast<uint8_t>(entered.value); break;
    }
  }
  WriteAt(RightAligned(entered.value, maxLen), x, y);
  return entered;
}

// ---- Confirmation

Answer Popups::AskYesNo(std::string_view line1, std::string_view line2) {
  MessageBox box(machine, 1, "");
  if (!line1.empty()) box.AddLine(std::string(line1));
  if (!line2.empty()) box.AddLine(std::string(line2));
  box.AddButton(" ~N~o   ", Answer::No);
  box.AddButton(" ~Y~es  ", Answer::Yes);
  box.SetEscAnswer(Answer::No);
  box.SetF10Answer(Answer::Yes);
  return box.Show();
}

void AskInWindow(Popups& popups, const PromptWindow& c, std::span<const std::string_view> prompt,
                 const std::function<void()>& entry) {
  Console& con = popups.machine.console;
  const ScopedWindow window(popups, "", c.x1, c.y1, c.x2, c.y2, 6, 7);
  con.textAttr = PromptAttr;
  con.ClrScr();
  for (std::string_view line : prompt) con.WriteLn(line);
  entry();
}

}  // namespace zantor::ui
