// Pop-up windows over the current screen, the four field editors that take
// one value in them, the error beep and the Yes/No question. Their state (the
// window stack, the function-key texts) lives in a PopupState that the
// application owns; a Popups handle joins it to the machine for the code
// that asks the sysop something. An answer is returned to the one who asked.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "kept/fatal_box.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/screen_scope.h"
#include "kept/text.h"
#include "ui/toolkit.h"

namespace zantor::ui {

enum class DisplayKind : uint8_t { Colour, Monochrome };

// The open windows, the newest last: what each covers (frame included) and
// the output window, cursor and text attribute of the moment it opened, put
// back when it closes. The screen they must fit on is the output window's
// extent when the first one opened.
struct WindowStack {
  std::array<platform::ScreenScope, kept::MaxWindows> under;
  int depth = 0;
  int screenCols = platform::ScreenCols, screenRows = platform::ScreenRows;
};

// How a field editor's entry ended: the key that ended it, by what it is.
// A function key (F1 to F10) ends a text field only.
enum class FieldExit : uint8_t { Enter, Esc, Up, Down, PgUp, PgDn, CtrlC, CtrlE, CtrlR, CtrlX, FunctionKey };

// What a field editor gives: the value the field holds at the end,
// whichever key ended the entry, and how it ended.
template <class T>
struct Entered {
  T value{};
  FieldExit exit = FieldExit::Enter;
  // The value, or nothing when the sysop left the field without taking it:
  // with Esc, or with a function key, which puts the text it stands for in
  // place of what was there (nothing sets those texts).
  std::optional<T> Taken() const {
    if (exit == FieldExit::Esc || exit == FieldExit::FunctionKey) return std::nullopt;
    return value;
  }
};

// What the pop-ups keep for the whole run.
struct PopupState {
  DisplayKind display = DisplayKind::Colour;
  WindowStack windows;
  // What F1 to F10 put into a text field; nothing in the system sets them.
  std::array<kept::Text, 10> FunctionKeyTexts;
};


// The number editors by the largest number each takes, and the width it
// keeps a number in: 32767 (16 bits, signed), 65535 (16 bits), 255 (8 bits).
enum class NumberEditor : uint8_t { Integer, Word, Byte };
// Where a number field asks: a question of the global change, or a form's
// field (the area editor's).
enum class NumberField : uint8_t { Question, Form };

class Popups {
 public:
  Popups(platform::Machine& machine, PopupState& state, platform::KeyReader& reader)
      : machine(machine), state(state), reader(reader) {}

  platform::Machine& machine;
  PopupState& state;
  // The reader the flag-set editor reads with: the menu's key and mouse
  // reader.
  platform::KeyReader& reader;

  // Saves the cells under the frame, pushes the window, draws a double-line
  // frame with the title in the colours of its level, and makes the inside
  // the output window, cleared in fore on back. An eleventh window, no
  // memory for the saved cells, or corners off the screen end the program
  // through the fatal box (kept/fatal_box.h: exit codes 1, 2, 3).
  void OpenWindow(std::string_view title, int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back);
  // Puts back what was under the newest window, and the output window,
  // cursor and attribute of before it. Nothing when no window is open.
  void CloseWindow();
  // Writes at (x, y) of the output window in the current attribute.
  void WriteAt(std::string_view text, int x, int y);
  // The box of a window that cannot be opened (kept::ShowFatalBox), then
  // every open window closed.
  void FatalBox(std::string_view message);
  void Beep() { machine.Beep(); }

  // The field editors, at (x, y) of the output window, maxLen characters
  // wide, starting from Start. Each gives the value the field holds when a
  // key that ends the entry is pressed, and which key it was. The text field
  // takes every typed character code page 437 has (a character it lacks
  // gives the beep); the numeric fields take digits and the minus sign.
  // A text field given fewer columns than its length shows that many and
  // scrolls them along the text with the cursor.
  Entered<kept::Text> EnterString(kept::Text start, int maxLen, int x, int y, int columns = 0);
  // The number field: Editor says the largest number it takes and the width
  // it is kept in. A number of as many digits as the limit cannot be typed
  // above it. As a question (the global change's), a starting value of 0
  // gives an empty field, and the number typed is kept in the editor's
  // width (a minus sign before the number of an unsigned field counts back
  // from the top of its range: -1 is 65535 or 255). In a form (the area
  // editor's) it shows Start (0 included) selected, in SelectedAttr: the
  // first digit or minus sign typed takes the selected value's place; Left,
  // Right, Home, End and the other editing keys take the selection away and
  // edit the value shown (Home and End move to its start and end, here and
  // afterwards); and the value is the number the field shows, not cut to
  // any width: the caller holds it against its own limits.
  Entered<int32_t> EnterNumber(int32_t start, int maxLen, int x, int y, NumberEditor editor, NumberField field);

  // The Yes/No box (No first, Yes second; Esc answers No, F10 Yes): Yes or
  // No.
  [[nodiscard]] Answer AskYesNo(std::string_view line1, std::string_view line2);

 private:
  [[noreturn]] void FatalEnd(std::string_view message, int exitCode);
  void DrawFrame(std::string_view title, int x1, int y1, int x2, int y2);
  // The numeric editor: the number typed, at most limit.size() digits
  // compared against limit, and how the entry ended. A form's field starts
  // with the value selected.
  Entered<int32_t> EnterDigits(int32_t start, int maxLen, int x, int y, std::string_view limit, bool formField);
};

// The pop-up every question of a global change is asked in: a window with an
// empty title in foreground 6 on background 7, cleared in light cyan on blue,
// the prompt written as console lines, then entry (the key loop of an
// editor); the window closes again and the screen under it comes back.
struct PromptWindow {
  int x1, y1, x2, y2;
};
inline constexpr uint8_t PromptAttr = 0x1B;
// A form's selected value in its pop-up: black on light grey, which either
// display shows.
inline constexpr uint8_t SelectedAttr = 0x70;
void AskInWindow(Popups& popups, const PromptWindow& corners, std::span<const std::string_view> prompt,
                 const std::function<void()>& entry);

// A pop-up window for the length of a scope: opened by the constructor
// (OpenWindow), closed by the destructor, on every way out, with the screen
// under it put back.
class ScopedWindow {
 public:
  ScopedWindow(Popups& popups, std::string_view title, int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back)
      : popups_(popups) {
    popups.OpenWindow(title, x1, y1, x2, y2, fore, back);
  }
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;
  ~ScopedWindow() { popups_.CloseWindow(); }

 private:
  Popups& popups_;
};

}  // namespace zantor::ui
