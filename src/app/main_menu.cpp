/*
 * Holds the title picture, the main menu and the state both run on. Building an App takes the
 * colours over from the screen, decodes the notice, fills in the menu and hands the drive map to
 * both area desktops. RunMainMenu then loops: it paints the title, lets the menu write the choice
 * into the App's pick, and opens a desktop or an external program by its numbers. The loop has no
 * exit of its own; leaving goes through the wipe and then platform::EndProgram.
 */
#include "app/main_menu.h"

#include "platform/errors.h"
#include "ui/text.h"
#include "ui/toolkit.h"

namespace zantor::app {

// Z A N T O R in double-line strokes, each letter 9 wide with 2 between,
// in 77 columns.
const std::array<std::string, 5> TitleBanner = {
    "      \xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB  \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB  \xC9\xCD\xBB     \xBA  \xCD\xCD\xCD\xCD\xD1\xCD\xCD\xCD\xCD  \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB  \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB       ",
    "           \xC9\xCD\xCD\xBC  \xBA       \xBA  \xBA \xC8\xBB    \xBA      \xB3      \xBA       \xBA  \xBA       \xBA       ",
    "         \xC9\xCD\xBC     \xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xB9  \xBA  \xC8\xCD\xBB  \xBA      \xB3      \xBA       \xBA  \xCC\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xBC       ",
    "      \xC9\xCD\xCD\xBC       \xBA       \xBA  \xBA    \xC8\xBB \xBA      \xB3      \xBA       \xBA  \xBA     \xC8\xBB        ",
    "      \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD  \xD0       \xD0  \xBA     \xC8\xCD\xBC      \xC1      \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC  \xD0      \xC8\xCD       ",
};

namespace {

// The notice is kept scrambled: byte i is the character plus 3i + 17 (mod 256).
constexpr int NoticeLength = 34;
// The array reference takes a literal of exactly NoticeLength characters plus its terminator, so a
// notice of another length does not compile until NoticeLength is changed too.
constexpr std::array<uint8_t, NoticeLength> Scramble(const char (&text)[NoticeLength + 1]) {
  std::array<uint8_t, NoticeLength> out{};
  for (int i = 0; i < NoticeLength; ++i) out[i] = static_cast<uint8_t>(text[i] + 3 * i + 17);
  return out;
}
constexpr auto StoredNotice = Scramble("ZANTOR v1.0 - BBS Area Maintenance");

// The order of these entries fixes the numbers RunMainMenu switches on: the backslash entries are
// main 1 to 4, and the three lines after External are its sub 1 to 3. Moving an entry means
// changing the switch as well.
void SetUpMenu(App& s) {
  s.definition.fill("");
  s.definition[0] = "\\File Areas";
  s.definition[1] = "\\Msg  Areas";
  s.definition[2] = "\\External";
  s.definition[3] = "Dos Shell  - Drop to dos      ";
  s.definition[4] = "ProCfg     - Call Procfg      ";
  s.definition[5] = "PButil FI  - Build Files Index";
  s.definition[6] = "\\Quit";
  s.definition[7] = "\\\\";
  menu::MenuSettings& set = s.menu.settings;
  set.BorderStyle = 2;
  set.BarLeft = 6;
  set.BarTop = 2;
  set.ItemGap = 7;
  set.RestoreScreen = false;
  set.EscLeavesDropDown = true;
}

}  // namespace

// Undoes Scramble byte by byte: at i = 1, 'A' (65) is stored as 85, and 85 - 3 - 17 gives 65
// again.
std::string BuildStatusNotice() {
  std::string text;
  for (int i = 0; i < NoticeLength; ++i) text += static_cast<char>(StoredNotice[i] - 3 * i - 17);
  return text;
}

// Start-up, in order. Raising the file-handle limit and checking the system
// version have nothing to do here; the run-time error report is the one
// place in main that every end passes through; the text screen is the
// machine's, 80 x 25 in colour, and its text attribute is taken from the
// cell under the cursor.
App::App(platform::Machine& m, formats::HostDrives hostDrives) : machine(m), drives(std::move(hostDrives)) {
  platform::Screen& scr = m.screen;
  // Bit 7 of a text attribute is the blink bit, so a cell of 0x87 gives 0x07.
  m.console.textAttr = scr.At(scr.cursorX, scr.cursorY).attr & 0x7F;
  statusNotice = BuildStatusNotice();
  scr.cursorVisible = true;
  SetUpMenu(*this);
  external.wipe = ExitWipe;
  // The pointer leads into this App's own drives member, so it holds just as long as this App
  // does; null stands for no known drive map.
  const formats::DriveMap* map = drives.known() ? &drives.map : nullptr;
  fileAreas.drives = map;
  msgAreas.drives = map;
}

void PaintTitle(App& s) {
  platform::Machine& m = s.machine;
  ui::FillScreen(m.screen, 0xB0, 8);
  // The banner lands on rows 10 to 14, columns 2 to 78.
  for (int k = 1; k <= 5; ++k) {
    m.console.GotoXY(2, 9 + k);
    m.console.Write(TitleBanner[k - 1]);
  }
  ui::WriteCentred(m.screen, 25, 6, s.statusNotice);
}

void TellDriveMapProblems(App& s) {
  if (s.drives.problems.empty()) return;
  // The lines the box has room for; --check names every one.
  constexpr size_t Width = 74, MostLines = 12;
  std::vector<std::string> lines = {"The drive map could not take every line:", ""};
  size_t told = 0;
  for (const std::string& problem : s.drives.problems) {
    const std::vector<std::string> wrapped = ui::WrapWords(problem, Width);
    // A problem is shown whole or not at all, and the first that does not fit ends the list. The
    // two heading lines count too: with five problems of 3 lines each, the list grows to 5, 8 and
    // 11, the fourth would make 14, and the box says 2 more.
    if (lines.size() + wrapped.size() > MostLines) break;
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    ++told;
  }
  if (told < s.drives.problems.size())
    lines.push_back("... and " + std::to_string(s.drives.problems.size() - told) + " more: zantor --check names them.");
  lines.emplace_back("");
  lines.emplace_back("The area editor shows a drive it could not take as \"not mapped\".");
  ui::ShowMessage(s.machine, lines);
}

void RunMainMenu(App& s) {
  // Painted here as well as in the loop, so that the box of drive map problems has the title
  // behind it; the loop's painting then clears away the box, and later whatever a desktop left.
  PaintTitle(s);
  TellDriveMapProblems(s);
  for (;;) {
    PaintTitle(s);
    menu::PullDownMenu(s.machine, s.menu, s.definition, s.pick);
    switch (s.pick.main) {
      case 0:
      case 4:
        // Main 0, which is Esc, ends the program whatever sub holds; Quit needs sub 0.
        if (s.pick.main == 0 || s.pick.sub == 0) {
          ExitWipe(s.machine, ExitWipeDelay);
          // Leaves by an exception, PlannedEnd, so the App is destroyed on the way out and the
          // case does not run on.
          platform::EndProgram(0);
        }
        break;
      case 1:
        if (s.pick.sub == 0) {
          ui::Popups popups(s.machine, s.popups, s.menu.reader);
          fileareas::OpenFileAreaDesktop(popups, s.fileAreas, s.statusNotice);
        }
        break;
      case 2:
        if (s.pick.sub == 0) {
          ui::Popups popups(s.machine, s.popups, s.menu.reader);
          msgareas::OpenMsgAreaDesktops(popups, s.msgAreas, s.statusNotice);
        }
        break;
      case 3:
        if (s.pick.sub == 1) exec::DosShell(s.machine, s.external);
        else if (s.pick.sub == 2) exec::RunProcfg(s.machine, s.external);
        else if (s.pick.sub == 3) exec::RunFileIndex(s.machine, s.external);
        break;
      default:
        break;
    }
  }
}

// Each step moves the upper half up a row and the lower half down a row, then blanks the row each
// half left at the middle. On rows 1 to 25, k runs from 12 to 0: the first step blanks row 13, the
// last rows 1 and 25, with 26 delays in all.
void ExitWipe(platform::Machine& m, uint16_t delayMs) {
  platform::Screen& scr = m.screen;
  const platform::Rect w = m.console.window();
  const int top = w.y1, bottom = w.y2, left = w.x1, right = w.x2;
  const uint8_t blank = m.console.textAttr;
  const int K = (bottom - top) / 2;
  for (int k = K; k >= 0; --k) {
    for (int r = top; r <= top + k; ++r) scr.CopyRow(r + 1, r, left, right);
    scr.Fill(left, top + k, right, top + k, ' ', blank);
    m.Delay(delayMs);
    // Runs from the bottom up, as the upper half runs from the top down, so that each row is
    // copied before it is overwritten.
    for (int r = bottom; r >= bottom - k; --r) scr.CopyRow(r - 1, r, left, right);
    scr.Fill(left, bottom - k, right, bottom - k, ' ', blank);
    m.Delay(delayMs);
  }
  scr.cursorX = left;
  scr.cursorY = top;
}

}  // namespace zantor::app
