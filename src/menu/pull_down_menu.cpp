// The pull-down menu: parsing the definition, drawing the bar and the
// drop-downs straight into the screen cells, and the key loop.
#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "menu/menu.h"
#include "platform/errors.h"
#include "platform/screen_scope.h"

namespace zantor::menu {

using platform::Key;
using platform::Machine;
using platform::Reaction;
using platform::Screen;
namespace key = platform::key;

namespace {

using platform::ScreenCols;
using platform::ScreenRows;

constexpr int MainSlots = 8;  // the end marker takes the slot after the last main item
constexpr int MaxSubItems = 10;
// Counts the leading backslash, so a main item keeps at most 29 characters of its name;
// ParseDefinition cuts the rest without an error.
constexpr size_t EntryLength = 30;

// MenuError counts from 1, so the order is tied to the numbers in its calls: MenuError(3) shows
// the third text.
constexpr const char* ErrorText[] = {
    "Menu definiton must start with a Main (\"\\\") description",
    "Main menu definition must be at least 1 character",
    "Too many main menu picks.",
    "Too many sub-menu picks.",
    "No end of menu indicator found",
    "Must be at least two main menu picks",
    "Main menu will not fit in 80 characters",
    "No memory to save screen",
};

[[noreturn]] void MenuError(int number) { platform::EndProgram(12, {"", ErrorText[number - 1]}); }

struct FrameChars {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical, teeDown, teeUp, teeLeft;
};

// Style 0 gives blanks and 2 the double lines of code page 437; any other number gets the single
// lines.
FrameChars FrameFor(int style) {
  switch (style) {
    case 0: return {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    case 2: return {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA, 0xCB, 0xCA, 0xB9};
    default: return {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3, 0xC2, 0xC1, 0xB4};
  }
}

// The first capital letter of an item's text and its position; -1 for none.
struct HotLetter {
  // Zero lies outside A to Z, so an item without a capital never answers a letter key.
  char letter = 0;
  int pos = -1;
};

HotLetter FindHotLetter(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') return {text[i], static_cast<int>(i)};
  return {};
}

struct MainItem {
  std::string name;
  std::vector<std::string> subs;
  int widest = 0;      // the length of the widest sub-item
  int remembered = 1;  // the sub-item highlighted when its drop-down last closed
  int count() const { return static_cast<int>(subs.size()); }
};

// Turns the flat list into main items, each owning the sub-items that follow it. Entries after the
// end marker are ignored. An error ends the program, so a returned list holds two to seven items.
std::vector<MainItem> ParseDefinition(const MenuDefinition& definition) {
  std::vector<MainItem> items;
  bool ended = false;
  for (size_t i = 0; i < definition.size() && !ended; ++i) {
    const std::string entry = definition[i].substr(0, EntryLength);
    if (i == 0 && (entry.empty() || entry[0] != '\\')) MenuError(1);
    if (entry.empty()) continue;
    // Has to come before the test for a single backslash, which would take the marker for a main
    // item named "\".
    if (entry == "\\\\") {
      if (items.empty()) MenuError(5);  // an end marker before any main item ends nothing
      // An eighth main item still passes the same test below, but its end marker then fails here
      // with 8 + 1 > 8.
      if (static_cast<int>(items.size()) + 1 > MainSlots) MenuError(3);
      ended = true;
    } else if (entry[0] == '\\') {
      if (entry.size() < 2) MenuError(2);
      if (static_cast<int>(items.size()) + 1 > MainSlots) MenuError(3);
      items.push_back(MainItem{entry.substr(1), {}, 0, 1});
    } else {
      // An owner exists by now: either the first entry was a main item or the program has already
      // ended.
      MainItem& owner = items.back();
      if (owner.count() == MaxSubItems) MenuError(4);
      owner.subs.push_back(entry);
      owner.widest = std::max(owner.widest, static_cast<int>(entry.size()));
    }
  }
  if (!ended) MenuError(5);
  if (items.size() < 2) MenuError(6);
  return items;
}

// A text-mode attribute has the foreground in the low four bits and the background above: 15 on 1
// gives 15 + 16 = 31.
uint8_t Attr(uint8_t fore, uint8_t back) { return static_cast<uint8_t>(fore + 16 * back); }

}  // namespace

class Menu {
 public:
  Menu(Machine& machine, const MenuSettings& settings, MenuKeyReader& reader, std::vector<MainItem> items)
      : screen_(machine.screen),
        machine_(machine),
        s_(settings),
        reader_(reader),
        items_(std::move(items)),
        frame_(FrameFor(settings.BorderStyle)),
        framed_(settings.BorderStyle == 1 || settings.BorderStyle == 2) {}

  MenuPick Run(MenuPick start);

  // The actions of the keys (MenuKeys).
  static Reaction Letter(Menu& m, Key k);
  static Reaction Sideways(Menu& m, Key k);
  static Reaction FirstOrLast(Menu& m, Key k);
  static Reaction UpOrDown(Menu& m, Key k);
  static Reaction Pick(Menu& m, Key k);
  static Reaction Leave(Menu& m, Key k);
  static Reaction Mouse(Menu& m, Key k);

 private:
  int ItemCount() const { return static_cast<int>(items_.size()); }
  MainItem& Item(int a) { return items_[a - 1]; }
  bool HasSubs() { return Item(main_).count() > 0; }
  int ItemX(int a) const { return x_[a - 1]; }

  void Layout();
  void DrawFrame(int x1, int y1, int x2, int y2);
  void DrawBar();
  void DrawMain(int a, bool highlighted);
  void DrawSub(int j, bool highlighted);
  void OpenDropDown();
  void CloseDropDown();
  void MoveTo(int a);
  void SetSub(int j);
  void Drop();  // dropped mode, the item highlighted and its drop-down opened
  MenuPick Finish(int main, int sub);
  // A click on a main item or on a sub-item; true when it was one.
  bool Click(std::optional<MenuPick>& result);

  Screen& screen_;
  Machine& machine_;
  const MenuSettings& s_;
  MenuKeyReader& reader_;
  std::vector<MainItem> items_;
  FrameChars frame_;
  bool framed_;
  // The screen found at entry: the drop-downs close over it, and it comes
  // back on return when the settings ask for that.
  platform::ScreenScope saved_;

  std::vector<int> x_;  // the column of each main item
  int right_ = 0;       // the bar's right column
  int itemRow_ = 0;

  int main_ = 1, sub_ = 0;
  bool dropped_ = false;
  bool open_ = false;  // a drop-down is drawn
  int left_ = 0, top_ = 0, dropRight_ = 0, bottom_ = 0;
  std::optional<MenuPick> result_;  // the pick, once a key has made it
};

// With BarLeft 1, ItemGap 2 and two names of four letters, the names start at columns 4 and 10 and
// right_ becomes 16.
void Menu::Layout() {
  int w = 1 + s_.ItemGap;
  for (const MainItem& item : items_) {
    x_.push_back(s_.BarLeft + w);
    w += static_cast<int>(item.name.size()) + s_.ItemGap;
  }
  // A frame needs its right border on the screen too. Without one right_ may reach 81, which
  // DrawBar clips.
  if (s_.BarLeft + w - 1 + (framed_ ? 1 : 0) > ScreenCols) MenuError(7);
  right_ = s_.BarLeft + w;
  itemRow_ = s_.BarTop + (framed_ ? 1 : 0);
}

// Each step overwrites part of the one before: blanks over the whole box, then the sides, then the
// corners.
void Menu::DrawFrame(int x1, int y1, int x2, int y2) {
  const uint8_t a = Attr(s_.FrameFore, s_.NormalBack);
  screen_.Fill(x1, y1, x2, y2, ' ', a);
  screen_.Fill(x1 + 1, y1, x2 - 1, y1, frame_.horizontal, a);
  screen_.Fill(x1 + 1, y2, x2 - 1, y2, frame_.horizontal, a);
  screen_.Fill(x1, y1 + 1, x1, y2 - 1, frame_.vertical, a);
  screen_.Fill(x2, y1 + 1, x2, y2 - 1, frame_.vertical, a);
  screen_.Put(x1, y1, frame_.topLeft, a);
  screen_.Put(x2, y1, frame_.topRight, a);
  screen_.Put(x1, y2, frame_.bottomLeft, a);
  screen_.Put(x2, y2, frame_.bottomRight, a);
}

void Menu::DrawBar() {
  if (framed_)
    DrawFrame(s_.BarLeft, s_.BarTop, right_, s_.BarTop + 2);
  else
    screen_.Fill(s_.BarLeft, s_.BarTop, std::min(right_, ScreenCols), s_.BarTop, ' ',
                 Attr(s_.FrameFore, s_.NormalBack));
  for (int a = 1; a <= ItemCount(); ++a) DrawMain(a, false);
  DrawMain(main_, true);
}

// The cursor follows the last item drawn, so callers draw the highlighted one last.
void Menu::DrawMain(int a, bool highlighted) {
  const MainItem& item = Item(a);
  const int x = ItemX(a);
  if (highlighted) {
    screen_.Write(x, itemRow_, item.name, Attr(s_.SelectedFore, s_.SelectedBack));
  } else {
    screen_.Write(x, itemRow_, item.name, Attr(s_.NormalFore, s_.NormalBack));
    if (HotLetter h = FindHotLetter(item.name); h.pos >= 0)
      screen_.Put(x + h.pos, itemRow_, static_cast<uint8_t>(h.letter), Attr(s_.HotFore, s_.NormalBack));
  }
  screen_.cursorX = x;
  screen_.cursorY = itemRow_;
}

// Both forms cover the text and one column on either side, so drawing one wipes the marks or the
// letter colour of the other.
void Menu::DrawSub(int j, bool highlighted) {
  const std::string& text = Item(main_).subs[j - 1];
  const int row = top_ + j;
  if (highlighted) {
    std::string line;
    line += static_cast<char>(s_.SubMarkLeft);
    line += text;
    line += static_cast<char>(s_.SubMarkRight);
    screen_.Write(left_ + 1, row, line, Attr(s_.SelectedFore, s_.SubSelectedBack));
  } else {
    screen_.Write(left_ + 1, row, " " + text + " ", Attr(s_.NormalFore, s_.NormalBack));
    if (HotLetter h = FindHotLetter(text); h.pos >= 0)
      screen_.Put(left_ + 2 + h.pos, row, static_cast<uint8_t>(h.letter), Attr(s_.HotFore, s_.NormalBack));
  }
  screen_.cursorX = left_ + 1;
  screen_.cursorY = row;
}

void Menu::OpenDropDown() {
  // Set before the test for sub-items, so an item without any still enters the dropped mode.
  dropped_ = true;
  MainItem& item = Item(main_);
  if (item.count() == 0) return;
  left_ = main_ == 1 ? s_.BarLeft + 1 : ItemX(main_) - 3;
  // Two borders and two mark columns surround the text: with left_ 10 and widest 6 the right
  // border is at 19 and the text at 12 to 17.
  dropRight_ = left_ + item.widest + 3;
  // Slides the box left at its full width: 70 to 85 becomes 65 to 80.
  if (dropRight_ > ScreenCols) {
    left_ -= dropRight_ - ScreenCols;
    dropRight_ = ScreenCols;
  }
  // Under a framed bar the drop-down's top line lies on the bar's bottom line, hence the joining
  // characters below.
  top_ = s_.BarTop + (framed_ ? 2 : 1);
  bottom_ = top_ + item.count() + 1;
  DrawFrame(left_, top_, dropRight_, bottom_);

  // Join the drop-down's top line to the bar.
  const uint8_t a = Attr(s_.FrameFore, s_.NormalBack);
  screen_.Put(left_, top_, frame_.teeDown, a);
  if (dropRight_ < right_) {
    screen_.Put(dropRight_, top_, frame_.teeDown, a);
  } else if (dropRight_ == right_) {
    screen_.Put(dropRight_, top_, frame_.teeLeft, a);
  } else {
    screen_.Put(dropRight_, s_.BarTop + 2, frame_.topRight, a);
    screen_.Put(right_, top_, frame_.teeUp, a);
  }

  for (int j = 1; j <= item.count(); ++j) DrawSub(j, false);
  // The remembered number may be the caller's unchecked start value; 0, or 12 among five
  // sub-items, becomes 1.
  sub_ = item.remembered >= 1 && item.remembered <= item.count() ? item.remembered : 1;
  DrawSub(sub_, true);
  open_ = true;
}

// Must run while main_ still names the item whose drop-down is drawn, because the highlighted
// sub-item is remembered there.
void Menu::CloseDropDown() {
  if (!open_) return;
  const uint8_t a = Attr(s_.FrameFore, s_.NormalBack);
  const int barBottom = s_.BarTop + 2;
  screen_.Put(left_, barBottom, frame_.horizontal, a);
  screen_.Put(dropRight_, barBottom, frame_.horizontal, a);
  // Only the rows under the bar come back, never the whole screen.
  saved_.RestorePart(s_.BarLeft, s_.BarTop + (framed_ ? 3 : 1), ScreenCols, ScreenRows);
  // A drop-down reaching the bar's right border has overwritten its corner, and a wider one also
  // the cells beyond. Those cells come from the saved screen, but the corner is redrawn, as the
  // screen was saved before the bar existed.
  if (framed_ && dropRight_ >= right_) {
    if (right_ < ScreenCols) saved_.RestorePart(right_ + 1, barBottom, ScreenCols, barBottom);
    screen_.Put(right_, barBottom, frame_.bottomRight, a);
  }
  Item(main_).remembered = sub_;
  open_ = false;
}

// The old item is redrawn and its drop-down closed before main_ changes, since both steps work on
// main_.
void Menu::MoveTo(int a) {
  DrawMain(main_, false);
  CloseDropDown();
  main_ = a;
  DrawMain(main_, true);
  if (dropped_) OpenDropDown();
}

void Menu::SetSub(int j) {
  DrawSub(sub_, false);
  sub_ = j;
  DrawSub(sub_, true);
}

// Draws the highlight itself because the letter branch of Run changes main_ without drawing it. A
// drop-down already open is left alone, with its sub-item.
void Menu::Drop() {
  dropped_ = true;
  DrawMain(main_, true);
  if (!open_) OpenDropDown();
}

MenuPick Menu::Finish(int main, int sub) {
  // A main of 0 is the answer for Esc and names no item, so it is tested before Item is called.
  if (main != 0 && Item(main).count() == 0) sub = 0;
  if (s_.RestoreScreen)
    saved_.Restore();
  else
    saved_.Keep();
  return MenuPick{static_cast<uint8_t>(main), static_cast<uint8_t>(sub)};
}

// The result is filled only when the click makes a choice; a click that merely opens a drop-down
// returns true and leaves it empty.
bool Menu::Click(std::optional<MenuPick>& result) {
  if (!reader_.clickKnown) return false;
  const int cx = reader_.clickX, cy = reader_.clickY;
  if (cy == itemRow_) {
    for (int a = 1; a <= ItemCount(); ++a) {
      // Only the name's own columns count: four letters at column 10 take 10 to 13, and the gap
      // belongs to no item.
      if (cx < ItemX(a) || cx >= ItemX(a) + static_cast<int>(Item(a).name.size())) continue;
      if (Item(a).count() == 0) {
        MoveTo(a);
        result = Finish(a, 0);
      } else if (a != main_) {
        dropped_ = true;
        MoveTo(a);
      } else {
        Drop();
      }
      return true;
    }
  }
  // The borders are left out, so the row gives the sub-item directly: top_ 3 and a click on row 5
  // mean sub-item 2.
  if (open_ && cy > top_ && cy < bottom_ && cx > left_ && cx < dropRight_) {
    SetSub(cy - top_);
    result = Finish(main_, sub_);
    return true;
  }
  return false;
}

MenuPick Menu::Run(MenuPick start) {
  try {
    saved_ = platform::ScreenScope(screen_);
  } catch (const std::bad_alloc&) {
    MenuError(8);
  }
  Layout();

  main_ = start.main >= 1 && start.main <= ItemCount() ? start.main : 1;
  sub_ = start.sub;
  for (MainItem& item : items_) item.remembered = 1;
  Item(main_).remembered = start.sub;
  DrawBar();
  if (start.sub != 0) OpenDropDown();

  for (;;) {
    const Reaction r = platform::React(MenuKeys(), *this, reader_.ReadKey(machine_));
    if (r & Reaction::Close) return *result_;
    if (Item(main_).count() == 0) sub_ = 0;
  }
}

// A letter, in either case: an open drop-down's own letters come first; any
// other letter picks its main item as it does from the bar (the dropped
// mode without a drop-down is where the menu starts and comes back to).
// Other typed characters do nothing.
Reaction Menu::Letter(Menu& m, Key k) {
  char c = static_cast<char>(k.ch());
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c < 'A' || c > 'Z') return Reaction::Handled;
  if (m.open_) {
    for (int j = 1; j <= m.Item(m.main_).count(); ++j) {
      if (FindHotLetter(m.Item(m.main_).subs[j - 1]).letter != c) continue;
      m.SetSub(j);
      m.result_ = m.Finish(m.main_, m.sub_);
      return Reaction::Close;
    }
  }
  for (int a = 1; a <= m.ItemCount(); ++a) {
    if (FindHotLetter(m.Item(a).name).letter != c) continue;
    m.DrawMain(m.main_, false);
    m.CloseDropDown();
    m.main_ = a;
    m.Drop();
    break;
  }
  return Reaction::Handled;
}

// Left and Right: the item before or after, round from the ends.
Reaction Menu::Sideways(Menu& m, Key k) {
  const int n = m.ItemCount();
  if (k == key::Left) m.MoveTo(m.main_ == 1 ? n : m.main_ - 1);
  else m.MoveTo(m.main_ == n ? 1 : m.main_ + 1);
  return Reaction::Handled;
}

// Home and End: in an open drop-down its first or last sub-item, else the
// first or last item.
Reaction Menu::FirstOrLast(Menu& m, Key k) {
  const bool first = k == key::Home;
  if (m.dropped_ && m.open_) m.SetSub(first ? 1 : m.Item(m.main_).count());
  else m.MoveTo(first ? 1 : m.ItemCount());
  return Reaction::Handled;
}

// Down opens the drop-down; in it Up and Down go round its sub-items.
Reaction Menu::UpOrDown(Menu& m, Key k) {
  const int count = m.Item(m.main_).count();
  if (k == key::Up) {
    if (m.dropped_ && m.open_) m.SetSub(m.sub_ == 1 ? count : m.sub_ - 1);
  } else if (!m.dropped_) {
    if (count > 0) m.Drop();
  } else if (m.open_) {
    m.SetSub(m.sub_ == count ? 1 : m.sub_ + 1);
  }
  return Reaction::Handled;
}

// Enter: the highlighted item is picked, or its drop-down opened.
Reaction Menu::Pick(Menu& m, Key) {
  if (m.dropped_) {
    m.result_ = m.Finish(m.main_, m.sub_);
    return Reaction::Close;
  }
  if (m.Item(m.main_).count() == 0) {
    m.result_ = m.Finish(m.main_, 0);
    return Reaction::Close;
  }
  m.Drop();
  return Reaction::Handled;
}

// Esc: the menu ends with main 0 where it may; where an open drop-down may
// not be left with it, the drop-down closes first.
Reaction Menu::Leave(Menu& m, Key) {
  if (m.dropped_ && !m.s_.EscLeavesDropDown) {
    m.CloseDropDown();
    m.dropped_ = false;
    m.DrawBar();
  } else if (m.s_.EscAllowed) {
    m.result_ = m.Finish(0, m.sub_);
    return Reaction::Close;
  }
  return Reaction::Handled;
}

// The mouse: a click on an item or a sub-item takes it, anywhere else it is
// Enter; the right button is Esc; the wheel and the pointer moved up or
// down step through the drop-down, left or right through the items.
Reaction Menu::Mouse(Menu& m, Key k) {
  const int count = m.Item(m.main_).count();
  if (k == key::MouseLeft) {
    std::optional<MenuPick> picked;
    if (!m.Click(picked)) return Pick(m, k);
    if (!picked) return Reaction::Handled;
    m.result_ = picked;
    return Reaction::Close;
  }
  if (k == key::MouseRight) return Leave(m, k);
  if (k == key::WheelUp || k == key::PointerUp) {
    if (m.dropped_ && m.open_ && m.sub_ > 1) m.SetSub(m.sub_ - 1);
  } else if (k == key::WheelDown || k == key::PointerDown) {
    if (!m.dropped_) {
      if (count > 0) m.Drop();
    } else if (m.open_ && m.sub_ < count) {
      m.SetSub(m.sub_ + 1);
    }
  } else if (k == key::PointerLeft) {
    if (m.main_ > 1) m.MoveTo(m.main_ - 1);
  } else if (k == key::PointerRight) {
    if (m.main_ < m.ItemCount()) m.MoveTo(m.main_ + 1);
  }
  return Reaction::Handled;
}

std::span<const platform::KeyRow<Menu>> MenuKeys() {
  static const platform::KeyRow<Menu> Rows[] = {
      {{}, "letter", "the item of that capital letter", Menu::Letter, true},
      {{key::Left, key::Right}, "Left, Right", "the item before or after", Menu::Sideways},
      {{key::Home, key::End}, "Home, End", "the first or last item", Menu::FirstOrLast},
      {{key::Down, key::Up}, "Down, Up", "open the drop-down, go through it", Menu::UpOrDown},
      {{key::Enter}, "Enter", "pick the highlighted item", Menu::Pick},
      {{key::Esc}, "Esc", "leave the menu", Menu::Leave},
      {{key::MouseLeft, key::MouseRight, key::WheelUp, key::WheelDown, key::PointerUp, key::PointerDown,
        key::PointerLeft, key::PointerRight},
       "Mouse",
       "click picks, the right button is Esc",
       Menu::Mouse},
  };
  return Rows;
}

// The pick goes in as the starting position and comes out as the choice.
void PullDownMenu(Machine& machine, MenuState& state, const MenuDefinition& definition, MenuPick& pick) {
  Menu menu(machine, state.settings, state.reader, ParseDefinition(definition));
  pick = menu.Run(pick);
}

}  // namespace zantor::menu
