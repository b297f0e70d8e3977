// Drives a real program in a detached tmux session of its own and reads its
// screen back as DOS text cells (CP437 character, attribute), so that the
// end-to-end tests can check the terminal output cell for cell.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::e2e {

using Ms = std::chrono::milliseconds;
inline constexpr Ms DefaultTimeout{5000};

// One cell of a captured screen. `reported` is false for cells that tmux did
// not describe: cells past the last written character of a row, which tmux
// leaves out of its capture even when they were cleared in a colour; they
// read as spaces in attribute 7.
struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool reported = false;
};

// A screen as DOS text: 1-based columns and rows.
class ScreenImage {
 public:
  ScreenImage(int columns = 80, int rows = 25);

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  const ScreenCell& At(int x, int y) const;
  ScreenCell& At(int x, int y);
  uint8_t Char(int x, int y) const { return At(x, y).ch; }
  uint8_t Attr(int x, int y) const { return At(x, y).attr; }

  // The CP437 characters of a row, or of `length` cells from (x, y).
  std::string Row(int y) const;
  std::string Text(int x, int y, int length) const;
  // Whether the row holds the CP437 text anywhere.
  bool RowContains(int y, std::string_view text) const;
  // Whether any row holds it.
  bool Shows(std::string_view text) const;
  // Whether (x, y) shows that character in that attribute. For a space only
  // the background counts, since its foreground cannot be seen (and terminals
  // and ncurses are free to clear with any foreground).
  bool Looks(int x, int y, uint8_t ch, uint8_t attr) const;
  // Every cell is a space.
  bool IsBlank() const;

  // The screen for a failure message: the rows as UTF-8 in a numbered frame,
  // then each row's attribute runs ("x-x:AT").
  std::string Dump() const;

 private:
  int columns_, rows_;
  std::vector<ScreenCell> cells_;
};

// Turns `tmux capture-pane -p -e -N` output into cells: UTF-8 glyphs become
// CP437 bytes (a glyph CP437 lacks becomes '?'), SGR colours become DOS
// attributes (ANSI red 1 / blue 4 swapped to DOS blue 1 / red 4; bright
// foregrounds as 90-97, 38;5;8-15 or bold on 30-37; dark grey also as dim
// white; default colours are 7 on 0; a bright background or blinking sets
// the attribute's top bit).
ScreenImage ParseCapture(std::string_view captured, int columns = 80, int rows = 25);

// The SGR parameters (without ESC [ and m) that ParseCapture turns into this
// attribute, starting from 7 on 0.
uint8_t AttrFromSgr(std::string_view params);

struct SessionOptions {
  std::string term = "xterm-256color";  // TERM for the program
  std::string lang = "C.UTF-8";          // LANG and LC_ALL for the program
  int columns = 80;
  int rows = 25;
  // With false, tmux ignores the program's switch to the alternate screen,
  // so that its last screen stays readable after it ended.
  bool alternateScreen = true;
};

enum class MouseButton { Left = 0, Middle = 1, Right = 2 };
enum class MouseReport { Sgr, X10 };

class TmuxSession {
 public:
  explicit TmuxSession(SessionOptions options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The session's own temporary directory, where the program starts.
  const std::string& Dir() const { return dir_; }
  std::string PathOf(std::string_view name) const;
  void WriteFile(std::string_view name, std::string_view bytes) const;
  std::string ReadFile(std::string_view name) const;
  bool HasFile(std::string_view name) const;
  // Runs the demo generator on Dir() with these options ("--file-areas",
  // "40", ...); no options write the whole demo host directory.
  void WriteDemo(const std::vector<std::string>& options = {}) const;

  // Starts argv[0] (looked up on PATH) with its arguments in Dir(); words
  // NAME=value before it are put in its environment. ZANTOR_DRIVES and
  // ZANTOR_DOSBOX_CONF are only there when given so.
  void Start(const std::vector<std::string>& argv);
  // Starts the zantor binary under test.
  void StartZantor();

  // Keys by their tmux names: "Enter", "Escape", "F2", "IC", "DC", "Up",
  // "PageUp", "M-t", "M-F10", "C-PageUp", "Space", "q", ...
  void SendKeys(std::initializer_list<std::string_view> keys);
  void SendKeys(const std::vector<std::string>& keys);
  // Text typed as it is.
  void SendText(std::string_view text);
  // A press and release of a button on cell (x, y), and a pointer movement
  // to it, as the reports a terminal sends to a program that asked for them
  // (SGR 1006 by default; X10 reports have no release of their own button).
  void Click(int x, int y, MouseButton button = MouseButton::Left, MouseReport report = MouseReport::Sgr);
  void MoveMouse(int x, int y, MouseReport report = MouseReport::Sgr);

  // The screen now; also kept as Last().
  const ScreenImage& Capture();
  const ScreenImage& Last() const { return last_; }

  // Polls the screen until the condition holds; on timeout the result
  // carries `what` and the last screen.
  testing::AssertionResult WaitUntil(const std::function<bool(const ScreenImage&)>& condition,
                                     std::string_view what, Ms timeout = DefaultTimeout);
  // Row y holds the CP437 text somewhere / at column x.
  testing::AssertionResult WaitForText(int y, std::string_view text, Ms timeout = DefaultTimeout);
  testing::AssertionResult WaitForTextAt(int x, int y, std::string_view text, Ms timeout = DefaultTimeout);

  // The process id of the program under test while it runs.
  std::optional<int> ProgramPid();
  // Sends a signal to the program under test; false when it does not run.
  bool Signal(int signal);
  // Whether the program is stopped by job control.
  bool ProgramStopped();
  // What tmux knows about the pane, as a format such as "#{alternate_on}".
  std::string PaneFormat(std::string_view format);
  // The pane's terminal size as the program sees it: returns once the
  // pane's terminal has that size (the program has been sent SIGWINCH).
  void Resize(int columns, int rows);
  // `stty -a` of the pane's terminal: its modes as the program left them.
  std::string TtyModes();
  // Waits until the program has read everything sent to it so far.
  testing::AssertionResult WaitForInputRead(Ms timeout = DefaultTimeout);

  // Whether the program has ended, and its exit code (128 + signal number
  // when a signal ended it).
  std::optional<int> ExitCode();
  // Waits for the end; on timeout records a test failure with the screen and
  // returns nothing.
  std::optional<int> WaitForExit(Ms timeout = DefaultTimeout);

 private:
  std::string Tmux(std::vector<std::string> args, bool mustSucceed = true);

  SessionOptions options_;
  std::string base_;    // the temporary directory of the session
  std::string dir_;     // the program's directory in it
  std::string socket_;  // the tmux server's socket in it
  bool started_ = false;
  ScreenImage last_;
};

}  // namespace zantor::e2e
