#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/errors.h"
#include "platform/input_decoder.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace zantor::platform {

// ---------------------------------------------------------------- colours

ColourDepth ChooseColourDepth(int colours, int colourPairs) {
  if (colours >= 16 && colourPairs >= 128) return ColourDepth::Sixteen;
  if (colours >= 8 && colourPairs >= 64) return ColourDepth::Eight;
  return ColourDepth::Mono;
}

namespace {
// DOS numbers blue 1, green 2, red 4; ANSI red 1, green 2, blue 4.
short Ansi(int dos) { return static_cast<short>(((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2)); }
}  // namespace

TermAttr MapAttr(uint8_t attr, ColourDepth depth) {
  int fg = attr & 15, bg = (attr >> 4) & 7;
  TermAttr t;
  if (depth == ColourDepth::Mono) {
    t.bold = (fg & 8) != 0;
    t.reverse = bg != 0;
    t.invisible = fg == 0 && bg == 0;
    return t;
  }
  int colours = depth == ColourDepth::Sixteen ? 16 : 8;
  t.bg = Ansi(bg);
  if (depth == ColourDepth::Sixteen) {
    t.fg = static_cast<short>(Ansi(fg & 7) + (fg & 8));
  } else {
    t.fg = Ansi(fg & 7);
    t.bold = (fg & 8) != 0;
    if (t.bold && t.fg == t.bg) {
      // A bright colour on its own dark form (dark grey on black, light blue
      // on blue) would vanish where bold does not brighten: take white.
      if (bg == 0) {
        t.fg = 7;
        t.bold = false;
        t.dim = true;
      } else {
        t.fg = bg == 7 ? 0 : 7;
      }
    }
  }
  // Pair n holds colours (n / colours, n % colours), except that white on
  // black is pair 0 (set by assume_default_colors) and black on black takes
  // the place white on black leaves free.
  int n = t.bg * colours + t.fg;
  t.pair = static_cast<short>(n == 7 ? 0 : n == 0 ? 7 : n);
  return t;
}

// ---------------------------------------------------------------- glyphs

namespace {

// The line directions of the box-drawing bytes 0xB3-0xDA: up 1, down 2,
// left 4, right 8.
constexpr uint8_t BoxLines[0xDA - 0xB3 + 1] = {
    3,  7, 7, 7, 6,  6,  7,  3,  6,  5,  5,  5,  6, 9,  13, 14, 11, 12, 15, 11,
    11, 9, 10, 13, 14, 11, 12, 15, 13, 13, 14, 14, 9, 9, 10, 10, 15, 15, 5, 10,
};

// ASCII stand-ins, for a locale that can show neither the glyph nor a
// line-drawing character.
constexpr char AsciiLow[] = " OOvd+ao#o#mfdd*><|!PS_|^v><L-^v";
constexpr char AsciiHigh[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>"  // 0x80-0xAF
    "###"                                               // 0xB0-0xB2
    "aBGpSsutFTOd8fen=+><()/~o..Vn2# ";                 // 0xE0-0xFF
static_assert(sizeof AsciiLow == 0x20 + 1 && sizeof AsciiHigh == 0x30 + 3 + 0x20 + 1);

char AsciiFallback(uint8_t b) {
  if (b < 0x20) return AsciiLow[b];
  if (b < 0x7F) return static_cast<char>(b);
  if (b == 0x7F) return '^';
  if (b <= 0xB2) return AsciiHigh[b - 0x80];
  if (b <= 0xDA) {
    uint8_t d = BoxLines[b - 0xB3];
    if (d == 3) return '|';
    if (d == 12) return b == 0xCD ? '=' : '-';
    return '+';
  }
  if (b < 0xE0) return '#';
  return AsciiHigh[b - 0xE0 + 51];
}

// The line-drawing character for a byte, if the set has one.
std::optional<chtype> AcsFor(uint8_t b) {
  if (b >= 0xB3 && b <= 0xDA) {
    switch (BoxLines[b - 0xB3]) {
      case 3: return ACS_VLINE;
      case 12: return ACS_HLINE;
      case 10: return ACS_ULCORNER;
      case 6: return ACS_URCORNER;
      case 9: return ACS_LLCORNER;
      case 5: return ACS_LRCORNER;
      case 11: return ACS_LTEE;
      case 7: return ACS_RTEE;
      case 14: return ACS_TTEE;
      case 13: return ACS_BTEE;
      case 15: return ACS_PLUS;
    }
  }
  switch (b) {
    case 0xB0: return ACS_BOARD;
    case 0xB1: case 0xB2: return ACS_CKBOARD;
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: case 0xFE: return ACS_BLOCK;
    case 0x18: case 0x1E: return ACS_UARROW;
    case 0x19: case 0x1F: return ACS_DARROW;
    case 0x1A: case 0x10: return ACS_RARROW;
    case 0x1B: case 0x11: return ACS_LARROW;
    case 0x04: return ACS_DIAMOND;
    case 0x07: case 0xF9: case 0xFA: return ACS_BULLET;
    case 0xF8: return ACS_DEGREE;
    case 0xF1: return ACS_PLMINUS;
    case 0xF2: return ACS_GEQUAL;
    case 0xF3: return ACS_LEQUAL;
    case 0xE3: return ACS_PI;
    case 0x9C: return ACS_STERLING;
    default: return std::nullopt;
  }
}

struct Glyph {
  wchar_t wc = L' ';
  attr_t extra = A_NORMAL;  // A_ALTCHARSET for a line-drawing character
};

// What each CP437 byte is written as. Every entry is a printable character
// of width one, so no byte of the screen can reach the terminal as a control.
std::array<Glyph, 256> BuildGlyphs(bool utf8) {
  std::array<Glyph, 256> g;
  for (int i = 0; i < 256; ++i) {
    auto b = static_cast<uint8_t>(i);
    wchar_t u = static_cast<wchar_t>(Cp437ToUnicode(b));
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) u = L' ';
    if (utf8 && wcwidth(u) == 1) {
      g[i].wc = u;
      continue;
    }
    if (!utf8) {
      if (auto acs = AcsFor(b)) {
        g[i].wc = static_cast<wchar_t>(*acs & A_CHARTEXT);
        g[i].extra = *acs & A_ATTRIBUTES;
        if (g[i].wc >= 0x20 && g[i].wc < 0x7F) continue;
      } else if (u < 0x7F) {
        g[i].wc = u;
        continue;
      } else {
        // A character the locale's own character set has (Latin-1 and the like).
        char mb[MB_LEN_MAX];
        std::mbstate_t st{};
        if (wcrtomb(mb, u, &st) != static_cast<size_t>(-1) && wcwidth(u) == 1) {
          g[i].wc = u;
          continue;
        }
      }
    }
    g[i].wc = static_cast<wchar_t>(static_cast<unsigned char>(AsciiFallback(b)));
    g[i].extra = A_NORMAL;
  }
  return g;
}

// ---------------------------------------------------------------- signals

constexpr const char* MouseOn = "\033[?1000h\033[?1003h\033[?1006h";
constexpr const char* MouseOff = "\033[?1006l\033[?1003l\033[?1000l";

constexpr int EndSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};

// Shared with the signal handlers: only plain data, set up before the
// handlers are installed.
volatile sig_atomic_t gEndSignal = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gArmed = 0;      // the emergency restore is wanted
volatile sig_atomic_t gSuspended = 0;  // a child program has the terminal
int gWakeRead = -1, gWakeWrite = -1;
int gTtyIn = STDIN_FILENO, gTtyOut = STDOUT_FILENO;
struct termios gShellTermios;
bool gHaveTermios = false;
char gEmergency[512];
size_t gEmergencyLen = 0;

void Wake() {
  int saved = errno;
  char c = 0;
  if (gWakeWrite >= 0 && write(gWakeWrite, &c, 1) < 0) {
  }
  errno = saved;
}

void OnEndSignal(int sig) {
  // Ctrl-C typed while a child program runs is the child's business.
  if (sig == SIGINT && gSuspended) return;
  gEndSignal = sig;
  Wake();
}

void OnWinch(int) {
  gResized = 1;
  Wake();
}

void OnFatal(int sig) {
  if (gArmed) {
    gArmed = 0;
    if (write(gTtyOut, gEmergency, gEmergencyLen) < 0) {
    }
    if (gHaveTermios) tcsetattr(gTtyIn, TCSANOW, &gShellTermios);
  }
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);
}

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

// Writes straight to the terminal, past ncurses (whose own output is flushed
// at the end of every update).
void WriteTty(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t n = write(gTtyOut, text, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

uint64_t MonotonicMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

class TerminalImpl;
TerminalImpl* gActive = nullptr;

// ---------------------------------------------------------------- backend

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
  void InstallHandlers();
  void RemoveHandlers();
  void SetUpColours();
  void HandleResize(bool force = false);
  void ShowTooSmall();
  void Draw();
  void PutCell(int x, int y, Cell c);
  std::optional<InputEvent> TakeEvent();
  void ReadInput();

  SCREEN* scr_ = nullptr;
  bool utf8_ = true;
  ColourDepth depth_ = ColourDepth::Mono;
  std::array<bool, 128> pairOk_{};
  std::array<Glyph, 256> glyphs_;
  InputDecoder decoder_;

  Screen wanted_;  // the picture as last presented
  std::array<Cell, ScreenCols * ScreenRows> shown_{};
  bool shownValid_ = false;  // shown_ is what the terminal has
  int cursorOn_ = -1;        // -1: not known
  bool tooSmall_ = false;
  int rows_ = 0, cols_ = 0;

  bool suspended_ = false;
  bool restored_ = false;
  struct sigaction oldEnd_[std::size(EndSignals)];
  struct sigaction oldFatal_[std::size(FatalSignals)];
  struct sigaction oldWinch_;
};

TerminalImpl::TerminalImpl() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;

  if (!isatty(gTtyIn) || !isatty(gTtyOut)) EndProgram(1, {"ZANTOR must be run on a terminal."});
  gHaveTermios = tcgetattr(gTtyIn, &gShellTermios) == 0;

  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    gWakeRead = wake[0];
    gWakeWrite = wake[1];
  }
  // Our handlers go in before ncurses starts, so that ncurses leaves
  // SIGINT, SIGTERM and SIGWINCH to us.
  InstallHandlers();

  scr_ = newterm(nullptr, stdout, stdin);
  if (scr_ == nullptr) {
    RemoveHandlers();
    close(gWakeRead);
    close(gWakeWrite);
    gWakeRead = gWakeWrite = -1;
    const char* term = std::getenv("TERM");
    EndProgram(1, {std::string("Cannot use the terminal type \"") + (term ? term : "") + "\"."});
  }
  set_term(scr_);
  set_escdelay(25);  // ncurses's own wait; the decoder has the 50 ms rule
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // the keys are decoded by our own table
  typeahead(-1);  // an update is never cut short by waiting input
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);

  // Raw bytes exactly as typed: Enter as CR, Ctrl-S and Ctrl-Q as keys.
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
  glyphs_ = BuildGlyphs(utf8_);
  decoder_ = InputDecoder(TerminfoKeySequences(), utf8_ ? TextEncoding::Utf8 : TextEncoding::Latin1);

  // What the emergency restore writes, made now: no allocation in a handler.
  std::string e = std::string(MouseOff) + Unpadded(tigetstr("sgr0")) + Unpadded(tigetstr("cnorm")) +
                  Unpadded(tigetstr("rmcup"));
  gEmergencyLen = std::min(e.size(), sizeof gEmergency);
  std::memcpy(gEmergency, e.data(), gEmergencyLen);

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

void TerminalImpl::InstallHandlers() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // the self-pipe wakes Poll; other reads go on
  sa.sa_handler = OnEndSignal;
  for (size_t i = 0; i < std::size(EndSignals); ++i) sigaction(EndSignals[i], &sa, &oldEnd_[i]);
  sa.sa_handler = OnWinch;
  sigaction(SIGWINCH, &sa, &oldWinch_);
  sa.sa_handler = OnFatal;
  sa.sa_flags = SA_RESETHAND;
  for (size_t i = 0; i < std::size(FatalSignals); ++i) sigaction(FatalSignals[i], &sa, &oldFatal_[i]);
}

void TerminalImpl::RemoveHandlers() {
  for (size_t i = 0; i < std::size(EndSignals); ++i) sigaction(EndSignals[i], &oldEnd_[i], nullptr);
  for (size_t i = 0; i < std::size(FatalSignals); ++i) sigaction(FatalSignals[i], &oldFatal_[i], nullptr);
  sigaction(SIGWINCH, &oldWinch_, nullptr);
}

void TerminalImpl::SetUpColours() {
  pairOk_[0] = true;
  if (!has_colors() || start_color() != OK) {
    depth_ = ColourDepth::Mono;
    return;
  }
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  depth_ = ChooseColourDepth(COLORS, COLOR_PAIRS);
  if (depth_ == ColourDepth::Mono) return;
  std::array<bool, 128> tried{};
  for (int a = 0; a < 128; ++a) {
    TermAttr t = MapAttr(static_cast<uint8_t>(a), depth_);
    if (t.pair == 0 || tried[t.pair]) continue;
    tried[t.pair] = true;
    pairOk_[t.pair] = init_pair(t.pair, t.fg, t.bg) == OK;
  }
}

// ---------------------------------------------------------------- output

void TerminalImpl::PutCell(int x, int y, Cell c) {
  TermAttr t = MapAttr(c.attr, depth_);
  // A pair the terminal refused falls back to video attributes on white on
  // black, never to whatever the pair happens to hold.
  if (!pairOk_[t.pair]) t = MapAttr(c.attr, ColourDepth::Mono);
  attr_t a = glyphs_[c.ch].extra;
  if (t.bold) a |= A_BOLD;
  if (t.dim) a |= A_DIM;
  if (t.reverse) a |= A_REVERSE;
  if (t.invisible) a |= A_INVIS;
  wchar_t w[2] = {glyphs_[c.ch].wc, L'\0'};
  cchar_t cc;
  setcchar(&cc, w, a, t.pair, nullptr);
  mvadd_wch(y - 1, x - 1, &cc);
}

void TerminalImpl::Draw() {
  bool changed = !shownValid_;
  for (int y = 1; y <= ScreenRows; ++y)
    for (int x = 1; x <= ScreenCols; ++x) {
      Cell c = wanted_.At(x, y);
      Cell& s = shown_[(y - 1) * ScreenCols + (x - 1)];
      if (shownValid_ && s == c) continue;
      PutCell(x, y, c);
      s = c;
      changed = true;
    }
  shownValid_ = true;
  int cx = wanted_.cursorX, cy = wanted_.cursorY;
  int on = wanted_.cursorVisible && Screen::OnScreen(cx, cy) ? 1 : 0;
  if (on != cursorOn_) {
    curs_set(on);
    cursorOn_ = on;
    changed = true;
  }
  if (on) {
    int oy, ox;
    getyx(stdscr, oy, ox);
    if (oy != cy - 1 || ox != cx - 1) changed = true;
    wmove(stdscr, cy - 1, cx - 1);
  }
  if (changed) wrefresh(stdscr);
}

void TerminalImpl::ShowTooSmall() {
  werase(stdscr);
  std::vector<std::string> lines = {"Please make the terminal at least 80 x 25",
                                    "(it is " + std::to_string(cols_) + " x " + std::to_string(rows_) + " now)"};
  // Broken into pieces that fit the width, centred.
  std::vector<std::string> rowsText;
  for (const std::string& l : lines)
    for (size_t i = 0; i < l.size(); i += static_cast<size_t>(std::max(cols_, 1)))
      rowsText.push_back(l.substr(i, static_cast<size_t>(std::max(cols_, 1))));
  int top = std::max(0, (rows_ - static_cast<int>(rowsText.size())) / 2);
  for (size_t i = 0; i < rowsText.size() && top + static_cast<int>(i) < rows_; ++i) {
    int left = std::max(0, (cols_ - static_cast<int>(rowsText[i].size())) / 2);
    mvwaddnstr(stdscr, top + static_cast<int>(i), left, rowsText[i].c_str(), static_cast<int>(rowsText[i].size()));
  }
  curs_set(0);
  cursorOn_ = 0;
  shownValid_ = false;
  wrefresh(stdscr);
}

void TerminalImpl::HandleResize(bool force) {
  if (restored_ || suspended_) return;
  if (!force && !gResized) return;
  gResized = 0;
  struct winsize ws;
  if (ioctl(gTtyOut, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS))
    resize_term(ws.ws_row, ws.ws_col);  // not resizeterm: that repaints every cell, a flash each time
  bool sizeChanged = rows_ != LINES || cols_ != COLS;
  rows_ = LINES;
  cols_ = COLS;
  if (rows_ < ScreenRows || cols_ < ScreenCols) {
    if (!tooSmall_ || sizeChanged) ShowTooSmall();
    tooSmall_ = true;
    decoder_.DropMouseEvents();
    return;
  }
  if (tooSmall_ || sizeChanged) {
    // Blank what lies beside the picture and write the picture anew; ncurses
    // sends only the cells that differ from what it knows is there. After
    // the request to enlarge, the whole terminal is cleared once, as its
    // content may have been cut and moved about meanwhile.
    if (tooSmall_) clearok(curscr, TRUE);
    werase(stdscr);
    shownValid_ = false;
    tooSmall_ = false;
    if (!force) Draw();
  }
}

void TerminalImpl::Present(const Screen& screen) {
  wanted_ = screen;
  if (restored_ || suspended_) return;
  HandleResize();
  if (!tooSmall_) Draw();
}

// ---------------------------------------------------------------- input

std::optional<InputEvent> TerminalImpl::TakeEvent() {
  if (tooSmall_) {
    decoder_.DropMouseEvents();  // keys wait until the picture is back
    return std::nullopt;
  }
  while (auto e = decoder_.Next()) {
    if (e->type == InputEvent::Type::Mouse) {
      MouseEvent& m = e->mouse;
      if (!Screen::OnScreen(m.x, m.y)) {
        // Beside the picture: a press means nothing there, but a drag or a
        // release belongs to what began on it.
        bool keep = m.action == MouseAction::Move || m.action == MouseAction::LeftUp ||
                    m.action == MouseAction::RightUp || m.action == MouseAction::MiddleUp;
        if (!keep) continue;
        m.x = std::clamp(m.x, 1, ScreenCols);
        m.y = std::clamp(m.y, 1, ScreenRows);
      }
    }
    return e;
  }
  return std::nullopt;
}

void TerminalImpl::ReadInput() {
  char buf[512];
  ssize_t n = read(gTtyIn, buf, sizeof buf);
  if (n > 0) {
    decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), MonotonicMs());
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    gEndSignal = SIGHUP;  // the terminal has gone away
  }
}

std::optional<InputEvent> TerminalImpl::Poll(int timeoutMs) {
  const uint64_t end = MonotonicMs() + static_cast<uint64_t>(std::max(timeoutMs, 0));
  bool waited = false;
  for (;;) {
    if (int sig = gEndSignal) {
      gEndSignal = 0;
      throw PlannedEnd{128 + sig, {}};
    }
    HandleResize();
    uint64_t now = MonotonicMs();
    decoder_.Timeout(now);
    if (auto e = TakeEvent()) return e;

    int wait = -1;
    if (timeoutMs >= 0) {
      if (now >= end && waited) return std::nullopt;
      wait = now >= end ? 0 : static_cast<int>(end - now);
    }
    if (auto due = decoder_.Deadline()) {
      int d = *due > now ? static_cast<int>(*due - now) : 0;
      wait = wait < 0 ? d : std::min(wait, d);
    }
    struct pollfd fds[2] = {{gTtyIn, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
    int r = poll(fds, gWakeRead >= 0 ? 2 : 1, wait);
    waited = true;
    if (r <= 0) continue;
    if (gWakeRead >= 0 && (fds[1].revents & POLLIN)) {
      char drain[64];
      while (read(gWakeRead, drain, sizeof drain) > 0) {
      }
    }
    if (fds[0].revents & POLLIN)
      ReadInput();
    else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
      gEndSignal = SIGHUP;
  }
}

void TerminalImpl::Sleep(int ms) {
  if (ms <= 0) return;
  struct timespec req{ms / 1000, (ms % 1000) * 1000000L}, rem{};
  while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

// ---------------------------------------------------------------- hand-over

void TerminalImpl::Suspend() {
  if (suspended_ || restored_) return;
  WriteTty(MouseOff);
  curs_set(1);
  def_prog_mode();
  endwin();
  gArmed = 0;
  gSuspended = 1;
  suspended_ = true;
}

void TerminalImpl::Resume() {
  if (!suspended_ || restored_) return;
  suspended_ = false;
  gSuspended = 0;
  reset_prog_mode();
  gArmed = 1;
  // The child may have drawn anything anywhere: the whole picture goes out
  // again, and the size is looked at afresh.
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

void TerminalImpl::Restore() {
  if (restored_) return;
  restored_ = true;
  gArmed = 0;
  if (!suspended_) {
    WriteTty(MouseOff);
    curs_set(1);
    endwin();
  }
  delscreen(scr_);
  scr_ = nullptr;
  if (gHaveTermios) tcsetattr(gTtyIn, TCSADRAIN, &gShellTermios);
  RemoveHandlers();
  gSuspended = 0;
  if (gWakeRead >= 0) close(gWakeRead);
  if (gWakeWrite >= 0) close(gWakeWrite);
  gWakeRead = gWakeWrite = -1;
  if (gActive == this) gActive = nullptr;
}

}  // namespace

TerminalBackend::~TerminalBackend() = default;

std::unique_ptr<TerminalBackend> TerminalBackend::Start() {
  RestoreTerminal();  // one terminal backend at a time
  return std::make_unique<TerminalImpl>();
}

void RestoreTerminal() {
  if (gActive) gActive->Restore();
}

}  // namespace zantor::platform
