// The terminal backend's parts, shared by its files: taking and giving back
// the terminal (terminal.cpp), output with colours and glyphs
// (terminal_output.cpp), input (terminal_input.cpp), and the signals with
// the hand-over of the terminal to a child program or a job stop
// (terminal_signals.cpp).
#pragma once
#include <signal.h>
#include <termios.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/glyphs.h"
#include "platform/input_decoder.h"
#include "platform/terminal.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace zantor::platform::term {

inline constexpr const char* MouseOn = "\033[?1000h\033[?1003h\033[?1006h";
inline constexpr const char* MouseOff = "\033[?1006l\033[?1003l\033[?1000l";

// Shared with the signal handlers: only plain data, set up before the
// handlers are installed.
extern volatile sig_atomic_t gEndSignal;  // SIGINT, SIGTERM, SIGHUP or SIGQUIT came: end at the next wait
extern volatile sig_atomic_t gResized;    // SIGWINCH came
extern volatile sig_atomic_t gStopWanted; // SIGTSTP came: give the terminal back and stop
extern volatile sig_atomic_t gContinued;  // SIGCONT came: take the terminal again
extern volatile sig_atomic_t gArmed;      // the emergency restore is wanted
extern volatile sig_atomic_t gSuspended;  // a child program has the terminal
extern int gWakeRead;                     // the self-pipe that wakes a wait for input
extern int gTtyIn, gTtyOut;

// The wake pipe and the handlers of every signal the backend takes; the
// handlers go in before ncurses starts, so that ncurses leaves them to us.
void InstallHandlers();
void RemoveHandlers();
// What a fatal signal writes to the terminal before the program dies, and
// the terminal modes it puts back; made in advance, as a handler may not
// allocate.
void SetEmergencyRestore(std::string_view bytes, const struct termios* shellModes);
// Writes straight to the terminal, past ncurses (whose own output is flushed
// at the end of every update).
void WriteTty(std::string_view text);
uint64_t MonotonicMs();

// A glyph as ncurses writes it: a character, with A_ALTCHARSET for one of
// the line-drawing set.
struct CursesGlyph {
  wchar_t wc = L' ';
  attr_t extra = A_NORMAL;
};

class TerminalImpl final : public TerminalBackend {
 public:
  TerminalImpl();
  ~TerminalImpl() override { Restore(); }

  void Present(const Screen& screen) override;
  std::optional<InputEvent> Poll(int timeoutMs) override;
  uint64_t NowMs() override { return MonotonicMs(); }
  void Sleep(int ms) override;
  void Beep() override {
    if (!restored_ && !suspended_) beep();
  }
  void Suspend() override;
  void Resume() override;
  void Restore() override;

 private:
  // terminal_output.cpp
  void SetUpColours();
  void SetUpGlyphs();
  void HandleResize(bool force = false);
  void ShowTooSmall();
  void Draw();
  void PutCell(int x, int y, Cell c);
  // terminal_input.cpp
  std::optional<InputEvent> TakeEvent();
  void ReadInput();
  // terminal_signals.cpp
  void GiveBack();
  void TakeBack();
  void StopForJob();
  void HandleJobSignals();

  SCREEN* scr_ = nullptr;
  ColourDepth depth_ = ColourDepth::Mono;
  std::array<bool, 128> pairOk_{};
  std::array<CursesGlyph, 256> glyphs_;
  InputDecoder decoder_;

  Screen wanted_;  // the picture as last presented
  std::array<Cell, ScreenCols * ScreenRows> shown_{};
  bool shownValid_ = false;  // shown_ is what the terminal has
  int cursorOn_ = -1;        // -1: not known
  bool tooSmall_ = false;
  int rows_ = 0, cols_ = 0;

  bool suspended_ = false;  // a child program has the terminal
  bool foreground_ = false; // the program's process group had the terminal when the child got it
  bool restored_ = false;   // given back for good
};

}  // namespace zantor::platform::term
