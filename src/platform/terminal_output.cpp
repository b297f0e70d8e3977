// The terminal backend's output: DOS colours as colour pairs, CP437 glyphs,
// the cells that changed, and the request to enlarge a terminal that is
// smaller than the screen.
#include <sys/ioctl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/terminal_impl.h"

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

namespace term {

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

// ---------------------------------------------------------------- glyphs

// The glyph table for the locale, with the line-drawing letters turned into
// the terminal's own line-drawing characters where it has them (ncurses
// reads that set from terminfo once the terminal is set up).
void TerminalImpl::SetUpGlyphs() {
  const std::array<Glyph, 256> table = BuildGlyphs();
  for (int i = 0; i < 256; ++i) {
    glyphs_[i] = CursesGlyph{static_cast<wchar_t>(table[i].ch), A_NORMAL};
    if (char letter = table[i].lineDrawing) {
      chtype acs = NCURSES_ACS(static_cast<unsigned char>(letter));
      auto c = static_cast<wchar_t>(acs & A_CHARTEXT);
      if (c > 0x20 && c < 0x7F) glyphs_[i] = CursesGlyph{c, static_cast<attr_t>(acs & A_ATTRIBUTES)};
    }
  }
}

// ---------------------------------------------------------------- cells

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

// ---------------------------------------------------------------- size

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
    resize_term(ws.ws_row, ws.ws_col);  // the picture is written anew below, once
  rows_ = LINES;
  cols_ = COLS;
  // A terminal that changes its size moves what it shows as it sees fit: one
  // that loses rows pushes the top ones out to keep the cursor's row, one
  // that gains rows leaves them blank, and a change and its undoing may come
  // as one signal with the size as it was. So after any change of size, and
  // at the start, what the terminal shows is not known: it is cleared and
  // the whole picture written, in one update.
  clearok(curscr, TRUE);
  if (rows_ < ScreenRows || cols_ < ScreenCols) {
    ShowTooSmall();
    tooSmall_ = true;
    return;
  }
  werase(stdscr);
  shownValid_ = false;
  tooSmall_ = false;
  if (!force) Draw();
}

void TerminalImpl::Present(const Screen& screen) {
  wanted_ = screen;
  if (restored_ || suspended_) return;
  HandleJobSignals();
  HandleResize();
  if (!tooSmall_) Draw();
}

}  // namespace term
}  // namespace zantor::platform
