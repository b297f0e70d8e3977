// The message box: text lines and a row of buttons in a centred frame; the
// sysop picks a button by its hot key, by Enter on the focused one or with
// the mouse. Esc and F10 answer without a button.
#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/screen_scope.h"
#include "ui/toolkit.h"

namespace zantor::ui {

using platform::InputEvent;
using platform::MouseAction;
namespace key = platform::key;

namespace {

constexpr uint8_t BoxAttr = 0x1F;         // white on blue: frame, text
constexpr uint8_t TitleAttr = 0x1E;       // yellow on blue
constexpr uint8_t ButtonAttr = 0x70;      // black on light grey
constexpr uint8_t ButtonHotAttr = 0x74;   // red on light grey
constexpr uint8_t FocusAttr = 0x2F;       // white on green
constexpr uint8_t FocusHotAttr = 0x2E;    // yellow on green
constexpr int Margin = 2;                 // blanks left and right inside the frame
constexpr int ButtonGap = 2;

// A label as shown: without the tildes around its hot key.
std::string Shown(const std::string& label) {
  std::string s;
  for (char c : label)
    if (c != '~') s += c;
  return s;
}

// The letter between the tildes, or 0.
char MarkedKey(const std::string& label) {
  // " ~O~K " gives 'O'; a label without a tilde, or with its first one at the very end, gives 0.
  const size_t at = label.find('~');
  return at != std::string::npos && at + 1 < label.size() ? label[at + 1] : 0;
}

// The cast keeps bytes above 127 from reaching toupper as negative values, for which it is
// undefined.
int Upper(int c) { return std::toupper(static_cast<unsigned char>(c)); }

}  // namespace

MessageBox::MessageBox(Machine& machine, int frameStyle, std::string title)
    : machine_(machine), style_(frameStyle), title_(std::move(title)) {}

void MessageBox::AddButton(std::string label, Answer answer) { buttons_.push_back(Button{std::move(label), answer}); }

// Sets the corners, the button row and each button's first column. Draw and ButtonAt read these,
// so it has to run before them and again after lines or buttons change.
void MessageBox::Layout() {
  int textWidth = static_cast<int>(title_.size());
  for (const auto& line : lines_) textWidth = std::max(textWidth, static_cast<int>(line.size()));
  int buttonsWidth = 0;
  for (const auto& b : buttons_) buttonsWidth += static_cast<int>(Shown(b.label).size()) + ButtonGap;
  // The loop counted a gap after the last button as well.
  if (!buttons_.empty()) buttonsWidth -= ButtonGap;
  // The widest content plus both margins and the two frame columns: a 5-character line over " OK "
  // (4) gives 5 + 4 + 2 = 11.
  const int width = std::min(platform::ScreenCols, std::max(textWidth, buttonsWidth) + 2 * Margin + 2);
  // Frame, blank, the lines, blank, the buttons, blank, frame; a box
  // without buttons has no row for them.
  const int around = buttons_.empty() ? 4 : 6;
  const int height = std::min(platform::ScreenRows, static_cast<int>(lines_.size()) + around);
  // Columns and rows count from 1, hence the + 1: a box 11 wide on 80 columns would span 35 to 45.
  x1_ = (platform::ScreenCols - width) / 2 + 1;
  y1_ = (platform::ScreenRows - height) / 2 + 1;
  x2_ = x1_ + width - 1;
  y2_ = y1_ + height - 1;
  // Without buttons this is the blank row above the bottom frame; Draw still uses it as the limit
  // for the text lines.
  buttonRow_ = buttons_.empty() ? y2_ - 1 : y2_ - 2;
  buttonX_.clear();
  int x = x1_ + (width - buttonsWidth) / 2;
  for (const auto& b : buttons_) {
    buttonX_.push_back(x);
    x += static_cast<int>(Shown(b.label).size()) + ButtonGap;
  }
}

// A focus of -1 matches no button, so none is drawn as focused.
void MessageBox::Draw(Screen& screen, int focus) {
  screen.Fill(x1_, y1_, x2_, y2_, ' ', BoxAttr);
  DrawFrame(screen, x1_, y1_, x2_, y2_, style_, BoxAttr);
  const int width = x2_ - x1_ + 1;
  const int inner = width - 2;
  auto centred = [&](int y, std::string_view text, uint8_t attr) {
    // Layout limits the box to the screen width, so a line can be longer than the inside; cutting
    // it keeps the frame whole.
    text = text.substr(0, static_cast<size_t>(std::max(0, inner)));
    screen.Write(x1_ + 1 + (inner - static_cast<int>(text.size())) / 2, y, text, attr);
  };
  // The title lies on the top frame line, so it has to follow DrawFrame.
  if (!title_.empty()) centred(y1_, title_, TitleAttr);
  // When the height was limited to the screen, the last lines are dropped rather than written over
  // the buttons.
  for (size_t i = 0; i < lines_.size() && y1_ + 2 + static_cast<int>(i) < buttonRow_; ++i)
    centred(y1_ + 2 + static_cast<int>(i), lines_[i], BoxAttr);
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const bool focused = static_cast<int>(i) == focus;
    int x = buttonX_[i];
    bool hot = false;
    for (char c : buttons_[i].label) {
      if (c == '~') {
        // A tilde switches the hot colour and takes no column, which keeps the drawn width equal
        // to the Shown() width that Layout and ButtonAt count.
        hot = !hot;
        continue;
      }
      screen.Put(x++, buttonRow_, static_cast<uint8_t>(c),
                 hot ? (focused ? FocusHotAttr : ButtonHotAttr) : (focused ? FocusAttr : ButtonAttr));
    }
  }
}

// The index of the button under a screen position, or -1, also for the gaps between buttons.
int MessageBox::ButtonAt(int x, int y) const {
  if (y != buttonRow_) return -1;
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (x >= buttonX_[i] && x < buttonX_[i] + static_cast<int>(Shown(buttons_[i].label).size()))
      return static_cast<int>(i);
  return -1;
}

// Neither saves the screen underneath nor waits for input.
void MessageBox::DrawOnly() {
  Layout();
  Draw(machine_.screen, -1);
}

// Draws and waits in turn until there is an answer. Key handlers leave theirs in answer_; a timed
// box and one that any key closes give escAnswer_ without consulting the key table.
Answer MessageBox::Show() {
  Screen& screen = machine_.screen;
  Layout();
  // The screen under the box and the cursor's visibility come back.
  const platform::ScreenScope under(machine_.console, {x1_, y1_, x2_, y2_}, platform::ScreenScope::CursorShown);
  focus_ = 0;
  // An answer left from an earlier Show would otherwise end this one at its first key.
  answer_.reset();
  std::optional<Answer> result;
  // Fixed once before the loop, so mouse movement cannot prolong the wait.
  const uint64_t deadline = machine_.NowMs() + static_cast<uint64_t>(std::max(0, timeLimitMs_));
  while (!result) {
    Draw(screen, focus_);
    screen.cursorVisible = false;
    if (timeLimitMs_ > 0) {
      machine_.Present();
      const uint64_t now = machine_.NowMs();
      std::optional<InputEvent> e;
      // Waits only for the time left: with a limit of 3000 ms and 1200 gone, 1800. The check also
      // keeps the unsigned difference from wrapping.
      if (now < deadline) e = machine_.backend.Poll(static_cast<int>(deadline - now));
      if (now >= deadline || (e && (e->type == InputEvent::Type::Key || e->mouse.action == MouseAction::LeftDown ||
                                    e->mouse.action == MouseAction::RightDown)))
        result = escAnswer_;
      continue;
    }
    const InputEvent e = machine_.ReadEvent();
    if (anyKeyCloses_ && (e.type == InputEvent::Type::Key || e.mouse.action == MouseAction::LeftDown ||
                          e.mouse.action == MouseAction::RightDown)) {
      result = escAnswer_;
      continue;
    }
    if (e.type == InputEvent::Type::Mouse) {
      if (e.mouse.action != MouseAction::LeftDown) continue;
      // The handler is passed only a key, so Click takes the position from here.
      click_ = e.mouse;
    }
    (void)platform::React(OwnKeys(), *this, e.type == InputEvent::Type::Mouse ? key::MouseLeft : e.key);
    // Still empty when the key only moved the focus or did nothing; the next pass then redraws the
    // box.
    result = answer_;
  }
  return *result;
}

Reaction MessageBox::Escape(MessageBox& box, platform::Key k) {
  box.answer_ = k == key::Esc ? box.escAnswer_ : box.f10Answer_;
  return Reaction::Close;
}

Reaction MessageBox::Press(MessageBox& box, platform::Key) {
  // Enter in a box without buttons leaves it open; there is no answer to take.
  if (box.buttons_.empty()) return Reaction::Handled;
  box.answer_ = box.buttons_[static_cast<size_t>(box.focus_)].answer;
  return Reaction::Close;
}

Reaction MessageBox::Focus(MessageBox& box, platform::Key k) {
  const int count = static_cast<int>(box.buttons_.size());
  if (count == 0) return Reaction::Handled;
  const bool next = k == key::Tab || k == key::Right;
  // Adding count - 1 steps back without going negative: with 3 buttons, Left from 0 gives (0 + 2)
  // % 3 = 2.
  box.focus_ = (box.focus_ + (next ? 1 : count - 1)) % count;
  return Reaction::Redraw;
}

// Ignores case and takes the first match, so of two buttons marked with the same letter the later
// one cannot be reached by it.
Reaction MessageBox::HotKey(MessageBox& box, platform::Key k) {
  for (const auto& b : box.buttons_) {
    const char hot = MarkedKey(b.label);
    if (hot && Upper(hot) == Upper(k.ch())) {
      box.answer_ = b.answer;
      return Reaction::Close;
    }
  }
  return Reaction::Handled;
}

Reaction MessageBox::Click(MessageBox& box, platform::Key) {
  const int b = box.ButtonAt(box.click_.x, box.click_.y);
  if (b < 0) return Reaction::Handled;
  box.answer_ = box.buttons_[static_cast<size_t>(b)].answer;
  return Reaction::Close;
}

// The table is static because the returned span only refers to it.
std::span<const platform::KeyRow<MessageBox>> MessageBox::OwnKeys() {
  static const platform::KeyRow<MessageBox> Rows[] = {
      {{}, "letter", "press the button of that letter", HotKey, true},
      {{key::Enter}, "Enter", "press the button with the focus", Press},
      {{key::Tab, key::Right, key::ShiftTab, key::Left}, "Tab, Left, Right", "move the focus", Focus},
      {{key::MouseLeft}, "Mouse", "a click presses a button", Click},
      {{key::Esc, key::F(10)}, "Esc, F10", "answer without a button", Escape},
  };
  return Rows;
}

void ShowKeyHelp(Machine& machine, std::string_view title, std::span<const KeyHelpRow> keys,
                 const std::vector<std::string>& after) {
  // Rounded up, so the left column takes the odd key: 7 keys make 4 rows, with 0 to 3 on the left
  // and 4 to 6 on the right. i / rows is then the column number.
  const size_t rows = (keys.size() + 1) / 2;
  size_t nameWidth[2] = {0, 0}, helpWidth[2] = {0, 0};
  for (size_t i = 0; i < keys.size(); ++i) {
    nameWidth[i / rows] = std::max(nameWidth[i / rows], keys[i].name.size());
    helpWidth[i / rows] = std::max(helpWidth[i / rows], keys[i].help.size());
  }
  // An index past the last key gives a blank cell, as the right half of the last row needs for an
  // odd count.
  auto cell = [&](size_t i, size_t column) {
    std::string s;
    if (i < keys.size()) s = std::string(keys[i].name) + std::string(nameWidth[column] - keys[i].name.size() + 2, ' ') +
                             std::string(keys[i].help);
    // Equal cell widths make the key rows equally long, so centring each one keeps the columns
    // aligned.
    s.resize(nameWidth[column] + 2 + helpWidth[column], ' ');
    return s;
  };
  MessageBox box(machine, 1, std::string(title));
  for (size_t r = 0; r < rows; ++r) box.AddLine(cell(r, 0) + "  " + cell(r + rows, 1));
  box.AddLine("");
  for (const std::string& line : after) box.AddLine(line);
  // The box has no buttons, so Enter, letters and clicks would otherwise not end it.
  box.SetAnyKeyCloses(true);
  box.Show();
}

void ShowMessage(Machine& machine, const std::vector<std::string>& lines) {
  MessageBox box(machine, 1, "");
  for (const auto& line : lines) box.AddLine(line);
  box.AddButton(" ~O~K ", Answer::Ok);
  box.Show();
}

// With a limit above 0, any key or a left or right click ends the box early, not just the OK
// button; with 0 or less it waits as ShowMessage does.
void ShowNotice(Machine& machine, const std::vector<std::string>& lines, int timeLimitMs) {
  MessageBox box(machine, 1, "");
  for (const auto& line : lines) box.AddLine(line);
  box.AddButton(" ~O~K ", Answer::Ok);
  box.SetTimeLimit(timeLimitMs);
  box.Show();
}

}  // namespace zantor::ui
