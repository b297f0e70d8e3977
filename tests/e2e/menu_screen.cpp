/*
 * Builds lists of the cells that the title screen and the main menu must show, and compares them
 * with a captured screen. Menu starts from the list of TitleScreen and appends the bar and the
 * closed or open drop-down. Later checks add to earlier ones and never replace them, so a cell
 * listed twice has to pass both. WaitForScreen polls until Differences finds nothing. Cells in no
 * list, such as the banner's, are not compared.
 */
#include "e2e/menu_screen.h"

#include <cstdio>

namespace zantor::e2e {

namespace {

constexpr uint8_t ShadeChar = 0xB0, ShadeAttr = 0x08;
constexpr uint8_t FrameAttr = 0x04, NormalAttr = 0x07, HotAttr = 0x0F, SelectedAttr = 0x4E, NoticeAttr = 0x06;
constexpr int BarRow = 3;

struct MainItem {
  int x;
  std::string_view text;
};
constexpr MainItem MainItems[] = {{14, "File Areas"}, {31, "Msg  Areas"}, {48, "External"}, {63, "Quit"}};
// Each text is padded to 30 characters, which fills columns 47 to 76 between the two marker cells
// of the drop-down.
constexpr std::string_view SubItems[] = {"Dos Shell  - Drop to dos      ", "ProCfg     - Call Procfg      ",
                                         "PButil FI  - Build Files Index"};
// The top row of the drop-down is also the bottom line of the bar, so its three sub-items stand in
// rows 5 to 7.
constexpr int DropLeft = 45, DropRight = 78, DropTop = 4, DropBottom = 8;
constexpr int NoticeLeft = 24, NoticeLength = 34;

// Appends the checks from left to right, an order Menu relies on when it counts back from the end
// to the first letter.
void AddText(Checks& c, int x, int y, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) c.push_back({x + static_cast<int>(i), y, static_cast<uint8_t>(text[i]), attr});
}
void AddRun(Checks& c, int x1, int x2, int y, uint8_t ch, uint8_t attr) {
  for (int x = x1; x <= x2; ++x) c.push_back({x, y, ch, attr});
}

}  // namespace

Checks TitleScreen() {
  Checks c;
  for (int y : {1, 9, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}) AddRun(c, 1, 80, y, ShadeChar, ShadeAttr);
  for (int y = 2; y <= 4; ++y) {
    AddRun(c, 1, 5, y, ShadeChar, ShadeAttr);
    AddRun(c, 79, 80, y, ShadeChar, ShadeAttr);
  }
  // Columns 45 to 80 are left to Menu here, because the drop-down may cover them.
  for (int y = 5; y <= 8; ++y) AddRun(c, 1, 44, y, ShadeChar, ShadeAttr);
  for (int y = 10; y <= 14; ++y) {  // the banner stands in columns 2 to 78
    c.push_back({1, y, ShadeChar, ShadeAttr});
    AddRun(c, 79, 80, y, ShadeChar, ShadeAttr);
  }
  AddRun(c, 1, NoticeLeft - 1, 25, ShadeChar, ShadeAttr);
  // The wording of the notice is left open: columns 24 to 57 take any character but the shade.
  for (int x = NoticeLeft; x < NoticeLeft + NoticeLength; ++x) c.push_back({x, 25, AnyButShade, NoticeAttr});
  AddRun(c, NoticeLeft + NoticeLength, 80, 25, ShadeChar, ShadeAttr);
  return c;
}

Checks Menu(int highlighted, int sub) {
  Checks c = TitleScreen();
  c.push_back({6, 2, 0xC9, FrameAttr});
  c.push_back({74, 2, 0xBB, FrameAttr});
  c.push_back({6, 4, 0xC8, FrameAttr});
  c.push_back({6, 3, 0xBA, FrameAttr});
  c.push_back({74, 3, 0xBA, FrameAttr});
  AddRun(c, 7, 73, 2, 0xCD, FrameAttr);
  AddRun(c, 7, DropLeft - 1, 4, 0xCD, FrameAttr);
  AddRun(c, 7, 13, BarRow, ' ', FrameAttr);
  for (int i = 1; i <= 4; ++i) {
    const MainItem& item = MainItems[i - 1];
    if (i == highlighted) {
      AddText(c, item.x, BarRow, item.text, SelectedAttr);
    } else {
      AddText(c, item.x, BarRow, item.text, NormalAttr);
      // AddText has just appended the whole item, so counting back its length gives the first
      // letter: for "Quit", the fourth check from the end.
      c[c.size() - item.text.size()].attr = HotAttr;  // the first capital is the hot letter
    }
    // The blanks run up to the next item: "File Areas" fills columns 14 to 23, so its gap is 24 to
    // 30. After "Quit" they end at 73, before the frame.
    int gapEnd = i < 4 ? MainItems[i].x - 1 : 73;
    AddRun(c, item.x + static_cast<int>(item.text.size()), gapEnd, BarRow, ' ', FrameAttr);
  }

  if (sub == 0) {
    AddRun(c, DropLeft, 73, 4, 0xCD, FrameAttr);
    c.push_back({74, 4, 0xBC, FrameAttr});
    AddRun(c, 75, 80, 4, ShadeChar, ShadeAttr);
    for (int y = 5; y <= 8; ++y) AddRun(c, DropLeft, 80, y, ShadeChar, ShadeAttr);
    return c;
  }
  // Joined to the bar: a T at its left, a T up where the bar ends, a corner.
  c.push_back({DropLeft, DropTop, 0xCB, FrameAttr});
  AddRun(c, DropLeft + 1, 73, DropTop, 0xCD, FrameAttr);
  c.push_back({74, DropTop, 0xCA, FrameAttr});
  AddRun(c, 75, DropRight - 1, DropTop, 0xCD, FrameAttr);
  c.push_back({DropRight, DropTop, 0xBB, FrameAttr});
  for (int y = DropTop + 1; y < DropBottom; ++y) {
    c.push_back({DropLeft, y, 0xBA, FrameAttr});
    c.push_back({DropRight, y, 0xBA, FrameAttr});
  }
  c.push_back({DropLeft, DropBottom, 0xC8, FrameAttr});
  AddRun(c, DropLeft + 1, DropRight - 1, DropBottom, 0xCD, FrameAttr);
  c.push_back({DropRight, DropBottom, 0xBC, FrameAttr});
  for (int y = DropTop; y <= DropBottom; ++y) AddRun(c, DropRight + 1, 80, y, ShadeChar, ShadeAttr);
  for (int j = 1; j <= 3; ++j) {
    int y = DropTop + j;
    std::string_view text = SubItems[j - 1];
    if (j == sub) {
      c.push_back({DropLeft + 1, y, 0x10, SelectedAttr});
      AddText(c, DropLeft + 2, y, text, SelectedAttr);
      c.push_back({DropRight - 1, y, 0x11, SelectedAttr});
    } else {
      c.push_back({DropLeft + 1, y, ' ', NormalAttr});
      AddText(c, DropLeft + 2, y, text, NormalAttr);
      // Has to come before the closing blank is appended, or the count back would land one cell
      // too far right.
      c[c.size() - text.size()].attr = HotAttr;
      c.push_back({DropRight - 1, y, ' ', NormalAttr});
    }
  }
  return c;
}

std::string Differences(const ScreenImage& s, const Checks& checks) {
  std::string out;
  int shown = 0;
  for (const CellCheck& c : checks) {
    const ScreenCell& cell = s.At(c.x, c.y);
    // A blank shows no foreground, so only its background bits are compared: a space in 07 passes
    // for a notice cell expected in 06.
    bool ok = c.ch == AnyButShade
                  ? cell.ch != ShadeChar && (cell.ch == ' ' ? (cell.attr & 0x70) == (c.attr & 0x70) : cell.attr == c.attr)
                  : s.Looks(c.x, c.y, static_cast<uint8_t>(c.ch), c.attr);
    if (ok) continue;
    if (++shown > 8) {
      out += "  ...\n";
      break;
    }
    char line[120];
    // The temporary string behind c_str() lives until the end of this statement, so the pointer
    // holds for the whole call.
    std::snprintf(line, sizeof line, "  column %d, row %d: expected %s in %02X, found %02X in %02X\n", c.x, c.y,
                  c.ch == AnyButShade ? "any character but the shade" : ("char " + std::to_string(c.ch)).c_str(),
                  c.attr, cell.ch, cell.attr);
    out += line;
  }
  return out;
}

testing::AssertionResult WaitForScreen(TmuxSession& s, const Checks& checks, std::string_view what) {
  testing::AssertionResult r =
      s.WaitUntil([&](const ScreenImage& sc) { return Differences(sc, checks).empty(); }, what);
  // The differences are worked out again from the last captured screen, so the message tells which
  // cells were still wrong at the timeout.
  if (!r) r << "differences:\n" << Differences(s.Last(), checks);
  return r;
}

// The item indexes MainItems directly and must be 1 to 4.
std::string StateName(int item, int sub) {
  return std::string(MainItems[item - 1].text) + (sub ? ", drop-down on sub-item " + std::to_string(sub) : "");
}

}  // namespace zantor::e2e
