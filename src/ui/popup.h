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

#include "platform/keys.h"
#include "platform/machine.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace zantor::ui {

enum class DisplayKind : uint8_t { Colour, Monochrome };

// One open window: the corners of its frame, the cells it covers (frame
// included), put back when it closes, and the cursor (relative to the output
// window) and text attribute of the moment it opened.
struct SavedWindow {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  platform::SaveUnder saved;
  int16_t cursorX = 1, cursorY = 1;
  uint8_t attr = 7;
};

constexpr int MaxWindows = 10;

// Entry 0 stands for the whole screen (its inner area is the screen); 1 to
// depth are the open windows, the newest last.
struct WindowStack {
  std::array<SavedWindow, MaxWindows + 1> entries;
  int depth = 0;
  bool windowOpen = false;
  int screenCols = platform::ScreenCols, screenRows = platform::ScreenRows;
};

// The one-byte key codes of the field editors: the character of an ordinary
// key, 128 + scan code of an extended one. FieldKeyCode makes them from keys,
// in one place.
namespace fieldkey {
constexpr uint8_t CtrlC = 3, CtrlD = 4, CtrlE = 5, CtrlG = 7, Backspace = 8, Enter = 13, CtrlR = 18, CtrlS = 19,
                  CtrlX = 24, CtrlY = 25, Esc = 27;
constexpr uint8_t F1 = 187, F10 = 196, Home = 199, Up = 200, PgUp = 201, Left = 203, Right = 205, End = 207,
                  Down = 208, PgDn = 209, Del = 211;
}  // namespace fieldkey

// The keys that end a field editor, and those that edit inside a field.
inline constexpr std::array<uint8_t, 10> ExitKeys = {fieldkey::CtrlC, fieldkey::CtrlE, fieldkey::Enter,
                                                     fieldkey::CtrlR, fieldkey::CtrlX, fieldkey::Esc,
                                                     fieldkey::Up,    fieldkey::PgUp,  fieldkey::Down,
                                                     fieldkey::PgDn};
inline constexpr std::array<uint8_t, 8> EditKeys = {fieldkey::CtrlD,     fieldkey::CtrlG, fieldkey::Backspace,
                                                    fieldkey::CtrlS,     fieldkey::CtrlY, fieldkey::Left,
                                                    fieldkey::Right,     fieldkey::Del};

// The code of a key for the field editors; 0 for a key that has none (typed
// characters above 127, extended keys past scan code 127, the mouse).
uint8_t FieldKeyCode(platform::Key key);
// Whether a text field that ended with Ended is left with nothing taken
// from it: Esc, or a function key, which puts the text it stands for in
// place of what was there (nothing sets those texts).
inline bool LeftWithoutText(uint8_t ended) {
  return ended == fieldkey::Esc || (ended >= fieldkey::F1 && ended <= fieldkey::F10);
}
// The code page 437 byte of a typed character that a text field takes: 32
// to 126, and 128 to 255 (\x82 for the e acute); nothing for any other key.
std::optional<uint8_t> TypedCharacter(platform::Key key);

// What the pop-ups keep for the whole run.
struct PopupState {
  DisplayKind display = DisplayKind::Colour;
  WindowStack windows;
  // What F1 to F10 put into a text field; nothing in the system sets them.
  std::array<Text, 10> FunctionKeyTexts;
};

// The fatal box's texts and the exit codes of the three ends of OpenWindow.
inline constexpr std::string_view TooManyWindows = "Sorry, too may windows requested.";
inline constexpr std::string_view NoHeapForWindow = "Sorry, No more Heap storage available.";
inline constexpr std::string_view InvalidWindow = "Sorry, Invalid window dimensions.";
constexpr int TooManyWindowsExit = 1, NoHeapExit = 2, InvalidWindowExit = 3;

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
  // through the fatal box (exit codes 1, 2, 3).
  void OpenWindow(std::string_view title, int x1, int y1, int x2, int y2, uint8_t fore, uint8_t back);
  // Puts back what was under the newest window, and the output window,
  // cursor and attribute of before it. Nothing when no window is open.
  void CloseWindow();
  // Writes at (x, y) of the output window in the current attribute.
  void WriteAt(std::string_view text, int x, int y);
  // The box of a window that cannot be opened: beeps, shows the message,
  // waits for a key and closes every open window.
  void FatalBox(std::string_view message);
  void Beep() { machine.Beep(); }

  // The field editors, at (x, y) of the output window, maxLen characters
  // wide. The variable holds the starting value and receives the result,
  // whichever exit key ended the entry; each returns the code (FieldKeyCode)
  // of the key that ended it. The text field takes every typed character
  // code page 437 has (a character it lacks gives the beep); the numeric
  // fields take digits and the minus sign.
  // A text field given fewer columns than its length shows that many and
  // scrolls them along the text with the cursor.
  uint8_t EnterString(Text& text, int maxLen, int x, int y, int columns = 0);
  // The number fields of the global change: a starting value of 0 gives an
  // empty field, and the number typed is stored in the value's width (a
  // minus sign before the number of an unsigned field counts back from the
  // top of its range: -1 is 65535 or 255).
  uint8_t EnterInteger(int16_t& value, int maxLen, int x, int y);  // at most 32767
  uint8_t EnterWord(uint16_t& value, int maxLen, int x, int y);    // at most 65535
  uint8_t EnterByte(uint8_t& value, int maxLen, int x, int y);     // at most 255
  // The limit texts of the three: a number of as many characters cannot be
  // typed above its limit.
  static constexpr std::string_view IntegerLimit = "32767", WordLimit = "65535", ByteLimit = "255";
  // A number field of a form, as the area editor edits a setting: it shows
  // Value (0 included) selected, in SelectedAttr. The first digit or minus
  // sign typed takes the selected value's place; Left, Right, Home, End and
  // the other editing keys take the selection away and edit the value
  // shown (Home and End move to its start and end, here and afterwards).
  // Value receives the number the field shows, not cut to any width: the
  // caller holds it against its own limits. Limit is one of the limit texts.
  uint8_t EnterNumber(int32_t& value, int maxLen, int x, int y, std::string_view limit);

  // The Yes/No box (No first, Yes second; Esc answers No, F10 Yes): Yes or
  // No.
  [[nodiscard]] Answer AskYesNo(std::string_view line1, std::string_view line2);

 private:
  [[noreturn]] void FatalEnd(std::string_view message, int exitCode);
  void DrawFrame(std::string_view title, int x1, int y1, int x2, int y2);
  // The numeric editor: returns the text typed, at most limit.size() digits
  // compared against limit, and the code of the key that ended it in Ended.
  // A form's field (EnterNumber) starts with the value selected.
  Text EnterDigits(int32_t start, int maxLen, int x, int y, std::string_view limit, bool formField,
                   uint8_t& ended);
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
