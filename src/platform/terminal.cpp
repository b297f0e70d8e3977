// Taking the terminal at start and giving it back at the end.
#include "platform/terminal.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/terminal_impl.h"

namespace zantor::platform {

namespace term {

namespace {

TerminalImpl* gActive = nullptr;

// A terminfo string without its padding marks ($<5> and the like).
std::string Unpadded(const char* cap) {
  std::string out;
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return out;
  for (const char* p = cap; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close) {
        p = close;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// Ends the program before anything is drawn: the reason on standard error
// and exit code 1.
[[noreturn]] void Refuse(const std::string& why) {
  std::string text = "zantor: " + why + "\n";
  if (write(STDERR_FILENO, text.data(), text.size()) < 0) {
  }
  EndProgram(1);
}

}  // namespace

TerminalImpl::TerminalImpl() {
  std::setlocale(LC_ALL, "");
  if (!isatty(gTtyIn) || !isatty(gTtyOut)) EndProgram(1, {"ZANTOR must be run on a terminal."});
  const char* type = std::getenv("TERM");
  if (auto problem = TerminalTypeProblem(type))
    Refuse(*problem + "\nSet TERM to the type of this terminal, for example TERM=xterm-256color.");

  struct termios shellModes;
  bool haveModes = tcgetattr(gTtyIn, &shellModes) == 0;
  InstallHandlers();
  scr_ = newterm(nullptr, stdout, stdin);
  if (scr_ == nullptr) {
    RemoveHandlers();
    Refuse(std::string("the terminal type \"") + type + "\" cannot be used.");
  }
  set_term(scr_);
  set_escdelay(25);  // ncurses's own wait; the decoder has the 50 ms rule
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // the keys are decoded by our own table
  typeahead(-1);          // an update is never cut short by waiting input
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);

  // Raw bytes exactly as typed: Enter as CR, Ctrl-S and Ctrl-Q, Ctrl-C and
  // Ctrl-Z as keys.
  struct termios t;
  if (tcgetattr(gTtyIn, &t) == 0) {
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(gTtyIn, TCSANOW, &t);
    def_prog_mode();
  }

  SetUpColours();
  SetUpGlyphs();
  decoder_ = InputDecoder(TerminfoKeySequences(), TextEncoding::OfLocale());

  SetEmergencyRestore(std::string(MouseOff) + Unpadded(tigetstr("sgr0")) + Unpadded(tigetstr("cnorm")) +
                          Unpadded(tigetstr("rmcup")),
                      haveModes ? &shellModes : nullptr);

  curs_set(0);
  cursorOn_ = 0;
  gActive = this;
  gArmed = 1;
  static bool atExitSet = false;
  if (!atExitSet) {
    std::atexit(RestoreTerminal);
    atExitSet = true;
  }
  HandleResize(true);
  wrefresh(stdscr);
  WriteTty(MouseOn);
}

void TerminalImpl::Restore() {
  if (restored_) return;
  restored_ = true;
  if (!suspended_) GiveBack();
  gArmed = 0;
  gSuspended = 0;
  delscreen(scr_);
  scr_ = nullptr;
  RemoveHandlers();
  if (gActive == this) gActive = nullptr;
}

}  // namespace term

TerminalBackend::~TerminalBackend() = default;

std::unique_ptr<TerminalBackend> TerminalBackend::Start() {
  RestoreTerminal();  // one terminal backend at a time
  return std::make_unique<term::TerminalImpl>();
}

void RestoreTerminal() {
  if (term::gActive) term::gActive->Restore();
}

}  // namespace zantor::platform
