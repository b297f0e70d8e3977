// The window toolkit: screen fill and centred writes, framed windows, the
// string list with a status byte per line, the list browser with its key
// hook and tagging, and the message box with buttons.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_table.h"
#include "platform/machine.h"
#include "platform/screen_scope.h"

namespace zantor::ui {

using platform::Machine;
using platform::Screen;

// ---- Screen

// The whole screen in one character and attribute.
void FillScreen(Screen& screen, uint8_t ch, uint8_t attr);
// Text on a row, centred: column (80 - length) div 2 + 1.
void WriteCentred(Screen& screen, int row, uint8_t attr, std::string_view text);
// A frame between two corners: style 1 single line, 2 double line; the
// inside is not touched.
void DrawFrame(Screen& screen, int x1, int y1, int x2, int y2, int style, uint8_t attr);

// ---- String list

// Lines of text, each with a tag and a number the owner may keep with it.
// Line numbers count from 1; access by number takes constant time.
class StringList {
 public:
  struct Line {
    std::string text;
    bool tagged = false;
    int32_t data = 0;
  };

  int Count() const { return static_cast<int>(lines_.size()); }
  bool Empty() const { return lines_.empty(); }
  // Line n, or nullptr when there is none.
  Line* LineAt(int n) { return n >= 1 && n <= Count() ? &lines_[n - 1] : nullptr; }
  const Line* LineAt(int n) const { return n >= 1 && n <= Count() ? &lines_[n - 1] : nullptr; }
  const std::string& Text(int n) const { return lines_.at(n - 1).text; }

  bool Tagged(int n) const { return LineAt(n) && LineAt(n)->tagged; }
  void SetTag(int n, bool on) {
    if (Line* line = LineAt(n)) line->tagged = on;
  }

  // Adds a line at the end.
  void Append(std::string text, bool tagged = false, int32_t data = 0) {
    lines_.push_back(Line{std::move(text), tagged, data});
  }
  void Clear() { lines_.clear(); }

  // The lines themselves, for operations that rebuild the list in one pass.
  std::vector<Line>& lines() { return lines_; }
  const std::vector<Line>& lines() const { return lines_; }

 private:
  std::vector<Line> lines_;
};

// ---- Window

class Window {
 public:
  Window() = default;
  Window(Window&&) = default;
  Window& operator=(Window&&) = default;
  // A window that was not removed stays on the screen.
  ~Window() { under_.Keep(); }

  void SetArea(int x1, int y1, int x2, int y2) { x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2; }
  void SetFrameStyle(int style) { style_ = style; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  // 0 keeps the colour as it is.
  void SetColours(uint8_t border, uint8_t body, uint8_t title, uint8_t icons);

  // Saves the screen under the window (on the first draw), then draws the
  // frame with its title and clears the inside in the body colour.
  void Draw(Screen& screen);
  // Draws the frame and title again, leaving the inside alone.
  void DrawFrameOnly(Screen& screen);
  // Puts back the screen that was under the window.
  void Remove();
  bool Shown() const { return shown_; }

  int x1() const { return x1_; }
  int y1() const { return y1_; }
  int x2() const { return x2_; }
  int y2() const { return y2_; }
  uint8_t iconAttr() const { return icons_; }

 private:
  int x1_ = 1, y1_ = 1, x2_ = 80, y2_ = 25;
  int style_ = 1;
  std::string title_;
  uint8_t border_ = 0x0B, body_ = 0x0B, titleAttr_ = 0x0F, icons_ = 0x0E;
  bool shown_ = false;
  platform::ScreenScope under_;  // what the window covers
};

// ---- List browser

// The browser reads keys (platform/keys.h): a click is key::MouseLeft, the
// wheel key::WheelUp and key::WheelDown, and lastMouse() tells the cell.
using platform::Reaction;

// The colours of the browser.
struct BrowserLook {
  uint8_t normal = 0x0B, highlight = 0x4F;
  uint8_t tagMark = 251;
};

// Shows a string list in a window, one line per row behind a two-column tag
// mark, with a highlight the sysop moves. The highlighted line is the one the
// keys act on; drawing does not move it.
//
// A line is named by its position in the list (from 1), a place in the
// window by its row (from 1, the window's top row): HighlightItem and
// HighlightedItem take and give positions.
class ListBrowser {
 public:
  ListBrowser(Machine& machine, StringList& list);

  // Takes the list and its count (again after the count changed).
  void AssignList(StringList& list);
  // Called with each key before the browser's own keys (OwnKeys): a key the
  // hook handles goes no further, Redraw draws every row again, and Close
  // ends the browser.
  void SetHook(std::function<Reaction(platform::Key)> hook) { hook_ = std::move(hook); }
  // Told of each change of tags the browser's own keys make (the toggle
  // key, Enter, a click on a line, tag all, untag all), once per key, with
  // the positions (ascending) whose tag flipped; not told when none did.
  void SetTagWatch(std::function<void(std::span<const int32_t>)> watch) { tagWatch_ = std::move(watch); }
  // With tagging on each row starts with the two-character tag column;
  // with it off there is none, and Enter ends the browser.
  void SetTagging(bool on) { tagging_ = on; }
  // A row's text, tag column included, is cut to this width (0: no limit)
  // and always to the window's inner width.
  void SetColumnWidth(int width) { columnWidth_ = width; }
  BrowserLook& look() { return look_; }
  Window& window() { return window_; }

  // Puts the highlight on line n of the list (the nearest line when there is
  // no line n), scrolling the window as little as shows it; drawn at the
  // next redraw (a hook that calls it returns Redraw).
  void HighlightItem(int n);
  // The highlighted line's position in the list; 0 in an empty list.
  int HighlightedItem() const { return list_->Empty() ? 0 : top_ + row_ - 1; }
  // The position of the line on the window's top row.
  int TopItem() const { return top_; }
  // The mouse event behind the last mouse code read (for a hook that wants
  // the cell of a click).
  const platform::MouseEvent& lastMouse() const { return lastMouse_; }


  // The browser's own keys: moving the highlight, tagging (with tagging
  // on; with it off Enter ends the browser) and the end keys.
  static std::span<const platform::KeyRow<ListBrowser>> OwnKeys();

  // Draws the window and runs the key loop until an end key or the hook's
  // Close; returns the key that ended it. The window stays on the screen
  // (window().Remove() puts back what was under it); the hardware cursor is
  // hidden while the browser waits and shown again as it was at the end.
  platform::Key Run();
  // Redraws every row of the window, top to bottom.
  void DrawAll();

  int VisibleRows() const { return window_.y2() - window_.y1() - 1; }
  int InnerWidth() const { return window_.x2() - window_.x1() - 1; }

 private:
  // The actions of the own keys.
  static Reaction LineUp(ListBrowser& b, platform::Key);
  static Reaction LineDown(ListBrowser& b, platform::Key);
  static Reaction PageUp(ListBrowser& b, platform::Key);
  static Reaction PageDown(ListBrowser& b, platform::Key);
  static Reaction FirstLine(ListBrowser& b, platform::Key);
  static Reaction LastLine(ListBrowser& b, platform::Key);
  static Reaction ClickLine(ListBrowser& b, platform::Key);
  static Reaction ToggleTag(ListBrowser& b, platform::Key k);
  static Reaction TagAll(ListBrowser& b, platform::Key k);
  static Reaction End(ListBrowser& b, platform::Key);
  void SetAllTags(bool on);
  void DrawRow(int row);
  void Clamp();
  void MoveTo(int item);
  void Toggle(int item);
  void Page(int direction);
  void Click(const platform::MouseEvent& m);
  void DrawScrollBar();

  Machine& machine_;
  StringList* list_;
  Window window_;
  BrowserLook look_;
  std::function<Reaction(platform::Key)> hook_;
  std::function<void(std::span<const int32_t>)> tagWatch_;
  bool tagging_ = true;
  int columnWidth_ = 0;
  int top_ = 1, row_ = 1;
  platform::MouseEvent lastMouse_;
};

// ---- Message box

// What a box was answered with: the button pressed, or what Esc, F10, the
// time limit or any key answer (Closed unless the box says otherwise).
enum class Answer : uint8_t { Closed, Ok, Yes, No, Back, Reload, Stay };

// A framed box of text lines and a row of buttons. A button's label marks
// its hot key between tildes ("~Y~es"); the box returns the chosen button's
// answer.
class MessageBox {
 public:
  MessageBox(Machine& machine, int frameStyle, std::string title);
  void AddLine(std::string line) { lines_.push_back(std::move(line)); }
  // The next button, left to right.
  void AddButton(std::string label, Answer answer);
  // What Esc and F10 answer without a button.
  void SetEscAnswer(Answer answer) { escAnswer_ = answer; }
  void SetF10Answer(Answer answer) { f10Answer_ = answer; }
  // With a time limit the box closes by itself after that many
  // milliseconds, and any key or button press closes it; both answer as Esc.
  void SetTimeLimit(int ms) { timeLimitMs_ = ms; }
  // Any key or button press closes the box, answering as Esc (a box to
  // read, without buttons).
  void SetAnyKeyCloses(bool on) { anyKeyCloses_ = on; }
  Answer Show();
  // The box's keys, in the order of the manual: a button's letter (either
  // case), Enter, Tab, Shift-Tab, Left and Right, and a click press or move
  // to a button; Esc and F10 answer as SetEscAnswer and SetF10Answer say.
  static std::span<const platform::KeyRow<MessageBox>> OwnKeys();
  // Draws the box where Show would, without waiting for anything (a box
  // that stays while work goes on); the caller keeps what lay beneath.
  void DrawOnly();

 private:
  struct Button {
    std::string label;
    Answer answer;
  };
  // Sizes and centres the box on the screen.
  void Layout();
  void Draw(Screen& screen, int focus);
  // The button at a cell, or -1.
  int ButtonAt(int x, int y) const;
  static Reaction Escape(MessageBox& box, platform::Key k);
  static Reaction Press(MessageBox& box, platform::Key k);
  static Reaction Focus(MessageBox& box, platform::Key k);
  static Reaction HotKey(MessageBox& box, platform::Key k);
  static Reaction Click(MessageBox& box, platform::Key k);

  Machine& machine_;
  int style_;
  std::string title_;
  std::vector<std::string> lines_;
  std::vector<Button> buttons_;
  Answer escAnswer_ = Answer::Closed, f10Answer_ = Answer::Closed;
  int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  int buttonRow_ = 0;
  std::vector<int> buttonX_;  // the first column of each button
  int timeLimitMs_ = 0;       // 0: none
  bool anyKeyCloses_ = false;
  // While the box is shown: the button with the focus, the cell of the last
  // click, and the answer once a key has given it.
  int focus_ = 0;
  platform::MouseEvent click_;
  std::optional<Answer> answer_;
};

// The key help of a screen: a box titled Title with the keys' names and
// what they do in two columns, the rows read down the first and then the
// second, then After's lines below a blank one; any key or click closes it.
struct KeyHelpRow {
  std::string_view name, help;
};
void ShowKeyHelp(Machine& machine, std::string_view title, std::span<const KeyHelpRow> rows,
                 const std::vector<std::string>& after);
// The key help rows of a key table, in its order.
template <class Screen>
std::vector<KeyHelpRow> KeyHelpRows(std::span<const platform::KeyRow<Screen>> table) {
  std::vector<KeyHelpRow> rows;
  for (const platform::KeyRow<Screen>& row : table) rows.push_back({row.name, row.help});
  return rows;
}

// A box with one line of text (or several) and an OK button, for telling the
// sysop that something could not be done.
void ShowMessage(Machine& machine, const std::vector<std::string>& lines);
// The same box for telling why something was not done on the way back to a
// menu: it stays timeLimitMs milliseconds, or until any key or button press.
void ShowNotice(Machine& machine, const std::vector<std::string>& lines, int timeLimitMs);

}  // namespace zantor::ui
