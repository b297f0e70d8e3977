// The terminal backend's signals and the hand-over of the terminal: the
// orderly end on SIGINT, SIGTERM, SIGHUP and SIGQUIT, the change of size, a
// job stop (SIGTSTP) that gives the terminal back and a continue (SIGCONT)
// that takes it again, the emergency restore on a fatal signal, and lending
// the terminal to a child program.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/terminal_impl.h"

namespace zantor::platform::term {

volatile sig_atomic_t gEndSignal = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gStopWanted = 0;
volatile sig_atomic_t gContinued = 0;
volatile sig_atomic_t gArmed = 0;
volatile sig_atomic_t gSuspended = 0;
int gWakeRead = -1;
int gTtyIn = STDIN_FILENO, gTtyOut = STDOUT_FILENO;

namespace {

int gWakeWrite = -1;
struct termios gShellModes;
bool gHaveShellModes = false;
char gEmergency[512];
size_t gEmergencyLen = 0;

constexpr int EndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction gOldEnd[std::size(EndSignals)];
struct sigaction gOldFatal[std::size(FatalSignals)];
struct sigaction gOldWinch, gOldStop, gOldCont;
bool gInstalled = false;

void Wake() {
  int saved = errno;
  char c = 0;
  if (gWakeWrite >= 0 && write(gWakeWrite, &c, 1) < 0) {
  }
  errno = saved;
}

void OnEndSignal(int sig) {
  // Ctrl-C or Ctrl-\ typed while a child program runs is the child's business.
  if ((sig == SIGINT || sig == SIGQUIT) && gSuspended) return;
  gEndSignal = sig;
  Wake();
}

void OnWinch(int) {
  gResized = 1;
  Wake();
}

void OnStop(int) {
  if (gSuspended) {
    // The terminal is the child's already: nothing to give back.
    int saved = errno;
    kill(getpid(), SIGSTOP);
    errno = saved;
    return;
  }
  gStopWanted = 1;
  Wake();
}

void OnContinue(int) {
  gContinued = 1;
  Wake();
}

void OnFatal(int sig) {
  if (gArmed) {
    gArmed = 0;
    if (write(gTtyOut, gEmergency, gEmergencyLen) < 0) {
    }
    if (gHaveShellModes) tcsetattr(gTtyIn, TCSANOW, &gShellModes);
  }
  // What was there before us (the default, or a checker's report) takes
  // the signal again.
  for (size_t i = 0; i < std::size(FatalSignals); ++i)
    if (FatalSignals[i] == sig) sigaction(sig, &gOldFatal[i], nullptr);
  raise(sig);
}

}  // namespace

void InstallHandlers() {
  if (gInstalled) return;
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    gWakeRead = wake[0];
    gWakeWrite = wake[1];
  }
  gEndSignal = 0;
  gResized = 0;
  gStopWanted = 0;
  gContinued = 0;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // the self-pipe wakes Poll; other reads go on
  sa.sa_handler = OnEndSignal;
  for (size_t i = 0; i < std::size(EndSignals); ++i) sigaction(EndSignals[i], &sa, &gOldEnd[i]);
  sa.sa_handler = OnWinch;
  sigaction(SIGWINCH, &sa, &gOldWinch);
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, &gOldStop);
  sa.sa_handler = OnContinue;
  sigaction(SIGCONT, &sa, &gOldCont);
  sa.sa_handler = OnFatal;
  sa.sa_flags = 0;
  for (size_t i = 0; i < std::size(FatalSignals); ++i) sigaction(FatalSignals[i], &sa, &gOldFatal[i]);
  gInstalled = true;
}

void RemoveHandlers() {
  if (!gInstalled) return;
  gInstalled = false;
  for (size_t i = 0; i < std::size(EndSignals); ++i) sigaction(EndSignals[i], &gOldEnd[i], nullptr);
  for (size_t i = 0; i < std::size(FatalSignals); ++i) sigaction(FatalSignals[i], &gOldFatal[i], nullptr);
  sigaction(SIGWINCH, &gOldWinch, nullptr);
  sigaction(SIGTSTP, &gOldStop, nullptr);
  sigaction(SIGCONT, &gOldCont, nullptr);
  if (gWakeRead >= 0) close(gWakeRead);
  if (gWakeWrite >= 0) close(gWakeWrite);
  gWakeRead = gWakeWrite = -1;
}

void SetEmergencyRestore(std::string_view bytes, const struct termios* shellModes) {
  gEmergencyLen = std::min(bytes.size(), sizeof gEmergency);
  std::memcpy(gEmergency, bytes.data(), gEmergencyLen);
  gHaveShellModes = shellModes != nullptr;
  if (shellModes) gShellModes = *shellModes;
}

void WriteTty(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = write(gTtyOut, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// ---------------------------------------------------------------- hand-over

// The normal screen, the shell's terminal modes, no mouse reports and a
// visible cursor, as the terminal was found.
void TerminalImpl::GiveBack() {
  gArmed = 0;
  WriteTty(MouseOff);
  curs_set(1);
  def_prog_mode();
  endwin();
  if (gHaveShellModes) tcsetattr(gTtyIn, TCSADRAIN, &gShellModes);
}

// The alternate screen and our modes again, and the whole picture anew at
// the size the terminal has now: whoever had the terminal may have drawn
// anything anywhere.
void TerminalImpl::TakeBack() {
  reset_prog_mode();
  gArmed = 1;
  clearok(curscr, TRUE);
  shownValid_ = false;
  cursorOn_ = -1;
  tooSmall_ = false;
  rows_ = cols_ = 0;
  HandleResize(true);
  if (!tooSmall_) Draw();
  wrefresh(stdscr);
  WriteTty(MouseOn);
}

// A job stop: the terminal goes back to the shell, the program stops as the
// stop signal would have stopped it, and on continuing takes the terminal
// again where it was.
void TerminalImpl::StopForJob() {
  gStopWanted = 0;
  GiveBack();
  struct sigaction dfl, mine;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  gContinued = 0;
  raise(SIGTSTP);  // returns once the job is continued
  // In a process group no shell controls (the program run straight by a
  // terminal multiplexer or a supervisor) the system drops the stop signal;
  // the stop was asked for all the same.
  if (!gContinued) kill(getpid(), SIGSTOP);
  sigaction(SIGTSTP, &mine, nullptr);
  gContinued = 0;
  TakeBack();
}

void TerminalImpl::HandleJobSignals() {
  if (restored_ || suspended_) return;
  if (gStopWanted) StopForJob();
  if (gContinued) {
    // Continued after a stop we could not see (SIGSTOP): the terminal may
    // have been used meanwhile.
    gContinued = 0;
    TakeBack();
  }
}

// The terminal's foreground for the program's process group again, as it
// was before a child had the terminal. A shell with job control gives the
// terminal to a group of its own and hands it back when it exits; one
// killed by a signal cannot, and the program, left in the background, would
// be stopped by its first change of terminal modes, or end at its first
// read as if the terminal had gone away.
namespace {
void TakeForeground() {
  const pid_t own = getpgrp();
  if (tcgetpgrp(gTtyIn) == own) return;
  // Asked from the background, the change itself would stop the program.
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(gTtyIn, own);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}
}  // namespace

void TerminalImpl::Suspend() {
  if (suspended_ || restored_) return;
  GiveBack();
  foreground_ = tcgetpgrp(gTtyIn) == getpgrp();
  gSuspended = 1;
  suspended_ = true;
}

void TerminalImpl::Resume() {
  if (!suspended_ || restored_) return;
  suspended_ = false;
  gSuspended = 0;
  gStopWanted = 0;
  gContinued = 0;
  if (foreground_) TakeForeground();
  TakeBack();
}

}  // namespace zantor::platform::term
