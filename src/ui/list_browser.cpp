// The list browser: a string list shown one line per row in a framed
// window, with a highlight, tag marks, a scroll indicator on the right
// border and a key hook that sees every key first.
//
// What the window shows is top_ (the position of the line on its top row)
// and row_ (the highlighted row); drawing only reads them.
#include <algorithm>
#include <optional>
#include <vector>

#include "ui/toolkit.h"

namespace zantor::ui {

using platform::InputEvent;
using platform::MouseAction;
using platform::MouseEvent;
namespace key = platform::key;

namespace {

constexpr uint8_t ArrowUp = 0x18, ArrowDown = 0x19, Track = 0xB0, Thumb = 0xFE;

// The screen row of the thumb: the highlighted line's place in the list
// spread over the track between the two arrows.
int ThumbRow(int trackTop, int trackRows, int item, int count) {
  const int pos = count <= 1 || item <= 1 ? 0 : (item - 1) * (trackRows - 1) / (count - 1);
  return trackTop + pos;
}

}  // namespace

ListBrowser::ListBrowser(Machine& machine, StringList& list) : machine_(machine), list_(&list) {}

void ListBrowser::AssignList(StringList& list) { list_ = &list; }

void ListBrowser::HighlightItem(int n) {
  const int count = list_->Count();
  if (count == 0) {
    top_ = row_ = 1;
    return;
  }
  n = std::clamp(n, 1, count);
  const int rows = std::max(1, VisibleRows());
  if (n < top_) top_ = n;
  if (n > top_ + rows - 1) top_ = n - rows + 1;
  row_ = n - top_ + 1;
}

// Keeps the highlight on an existing line and the window as full as the
// list allows; a highlight row outside the window goes to row 1.
void ListBrowser::Clamp() {
  const int rows = std::max(1, VisibleRows());
  const int n = list_->Count();
  if (row_ < 1 || row_ > rows) row_ = 1;
  if (n == 0) {
    top_ = row_ = 1;
    return;
  }
  const int item = std::clamp(top_ + row_ - 1, 1, n);
  top_ = std::clamp(top_, 1, std::max(1, n - rows + 1));
  if (item < top_) top_ = item;
  if (item > top_ + rows - 1) top_ = item - rows + 1;
  row_ = item - top_ + 1;
}

void ListBrowser::DrawRow(int row) {
  const int width = InnerWidth();
  if (width <= 0 || row < 1 || row > VisibleRows()) return;
  const int item = top_ + row - 1;
  std::string text;
  uint8_t attr = look_.normal;
  if (const StringList::Line* line = list_->LineAt(item)) {
    if (tagging_) {
      text += static_cast<char>(line->tagged ? look_.tagMark : ' ');
      text += ' ';
    }
    text += line->text;
    if (columnWidth_ > 0 && static_cast<int>(text.size()) > columnWidth_) text.resize(static_cast<size_t>(columnWidth_));
    if (row == row_) attr = look_.highlight;
  }
  text.resize(static_cast<size_t>(width), ' ');
  machine_.screen.Write(window_.x1() + 1, window_.y1() + row, text, attr);
}

void ListBrowser::DrawAll() {
  Clamp();
  for (int row = 1; row <= VisibleRows(); ++row) DrawRow(row);
  DrawScrollBar();
}

void ListBrowser::DrawScrollBar() {
  const int rows = VisibleRows();
  if (rows < 2) return;
  Screen& screen = machine_.screen;
  const int x = window_.x2(), top = window_.y1() + 1, bottom = window_.y2() - 1;
  const uint8_t attr = window_.iconAttr();
  screen.Put(x, top, ArrowUp, attr);
  screen.Put(x, bottom, ArrowDown, attr);
  if (rows < 3) return;
  for (int y = top + 1; y < bottom; ++y) screen.Put(x, y, Track, attr);
  screen.Put(x, ThumbRow(top + 1, rows - 2, HighlightedItem(), list_->Count()), Thumb, attr);
}

// Moves the highlight to a line: within the window only the old and the new
// row are drawn; otherwise the window scrolls and is drawn whole.
void ListBrowser::MoveTo(int item) {
  const int n = list_->Count();
  if (n == 0) return;
  item = std::clamp(item, 1, n);
  const int rows = std::max(1, VisibleRows());
  if (item >= top_ && item <= top_ + rows - 1) {
    const int oldRow = row_;
    row_ = item - top_ + 1;
    DrawRow(oldRow);
    DrawRow(row_);
    DrawScrollBar();
    return;
  }
  top_ = item < top_ ? item : item - rows + 1;
  row_ = item - top_ + 1;
  DrawAll();
}

// Flips the tag of the highlighted line and moves the highlight down.
void ListBrowser::Toggle(int item) {
  if (!list_->LineAt(item)) return;
  list_->SetTag(item, !list_->Tagged(item));
  if (tagWatch_) {
    const int32_t flipped = item;
    tagWatch_(std::span(&flipped, 1));
  }
  if (item < list_->Count()) {
    MoveTo(item + 1);
  } else {
    DrawRow(row_);
    DrawScrollBar();
  }
}

// A window's height up or down; the highlight keeps its row where it can.
void ListBrowser::Page(int direction) {
  const int n = list_->Count();
  if (n == 0) return;
  const int rows = std::max(1, VisibleRows());
  int item = HighlightedItem();
  if (direction > 0) {
    top_ = std::min(top_ + rows, std::max(1, n - rows + 1));
    item = std::min(n, item + rows);
  } else {
    top_ = std::max(1, top_ - rows);
    item = std::max(1, item - rows);
  }
  row_ = item - top_ + 1;
  DrawAll();
}

void ListBrowser::Click(const MouseEvent& m) {
  const int rows = VisibleRows();
  if (m.y <= window_.y1() || m.y >= window_.y2()) return;
  const int row = m.y - window_.y1();
  if (m.x == window_.x2()) {  // the scroll indicator
    const int item = HighlightedItem();
    if (row == 1) {
      MoveTo(item - 1);
    } else if (row == rows) {
      MoveTo(item + 1);
    } else {
      const int thumb = ThumbRow(window_.y1() + 2, rows - 2, item, list_->Count());
      if (m.y != thumb) Page(m.y < thumb ? -1 : 1);
    }
    return;
  }
  if (m.x <= window_.x1() || m.x >= window_.x2()) return;
  const int item = top_ + row - 1;
  if (!list_->LineAt(item)) return;
  MoveTo(item);
  if (tagging_) Toggle(item);
}

Reaction ListBrowser::LineUp(ListBrowser& b, platform::Key) {
  if (const int item = b.HighlightedItem(); item > 1) b.MoveTo(item - 1);
  return Reaction::Handled;
}

Reaction ListBrowser::LineDown(ListBrowser& b, platform::Key) {
  if (const int item = b.HighlightedItem(); item >= 1 && item < b.list_->Count()) b.MoveTo(item + 1);
  return Reaction::Handled;
}

Reaction ListBrowser::PageUp(ListBrowser& b, platform::Key) {
  b.Page(-1);
  return Reaction::Handled;
}

Reaction ListBrowser::PageDown(ListBrowser& b, platform::Key) {
  b.Page(1);
  return Reaction::Handled;
}

Reaction ListBrowser::FirstLine(ListBrowser& b, platform::Key) {
  b.top_ = b.row_ = 1;
  b.DrawAll();
  return Reaction::Handled;
}

Reaction ListBrowser::LastLine(ListBrowser& b, platform::Key) {
  const int n = b.list_->Count();
  b.top_ = std::max(1, n - b.VisibleRows() + 1);
  b.row_ = n - b.top_ + 1;
  b.DrawAll();
  return Reaction::Handled;
}

Reaction ListBrowser::ClickLine(ListBrowser& b, platform::Key) {
  b.Click(b.lastMouse_);
  return Reaction::Handled;
}

// Space and Enter: without tagging Enter ends the browser, Space does
// nothing.
Reaction ListBrowser::ToggleTag(ListBrowser& b, platform::Key k) {
  if (!b.tagging_) return k == key::Enter ? Reaction::Close : Reaction::Handled;
  b.Toggle(b.HighlightedItem());
  return Reaction::Handled;
}

Reaction ListBrowser::TagAll(ListBrowser& b, platform::Key k) {
  if (b.tagging_) b.SetAllTags(k == key::AltT);
  return Reaction::Handled;
}

Reaction ListBrowser::End(ListBrowser&, platform::Key) { return Reaction::Close; }

void ListBrowser::SetAllTags(bool on) {
  std::vector<int32_t> flipped;
  std::vector<StringList::Line>& lines = list_->lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    StringList::Line& line = lines[i];
    if (line.tagged == on) continue;
    line.tagged = on;
    if (tagWatch_) flipped.push_back(static_cast<int32_t>(i) + 1);
  }
  if (!flipped.empty()) tagWatch_(flipped);
  DrawAll();
}

std::span<const platform::KeyRow<ListBrowser>> ListBrowser::OwnKeys() {
  static const platform::KeyRow<ListBrowser> Rows[] = {
      {{key::Up, key::WheelUp}, "Up", "a line up", LineUp},
      {{key::Down, key::WheelDown}, "Down", "a line down", LineDown},
      {{key::PgUp}, "PgUp", "a page up", PageUp},
      {{key::PgDn}, "PgDn", "a page down", PageDown},
      {{key::Home, key::CtrlPgUp}, "Home", "the first line", FirstLine},
      {{key::End, key::CtrlPgDn}, "End", "the last line", LastLine},
      {{key::MouseLeft}, "Mouse", "click a line", ClickLine},
      {{key::Space, key::Enter}, "Space, Enter", "tag or untag, go down", ToggleTag},
      {{key::AltT}, "Alt-T", "tag every line", TagAll},
      {{key::F(1)}, "F1", "untag every line", TagAll},
      {{key::Esc, key::AltF10}, "Esc, Alt-F10", "leave", End},
  };
  return Rows;
}

platform::Key ListBrowser::Run() {
  Screen& screen = machine_.screen;
  const bool cursorWasVisible = screen.cursorVisible;
  window_.Draw(screen);
  DrawAll();
  for (;;) {
    screen.cursorVisible = false;
    const InputEvent e = machine_.ReadEvent();
    platform::Key k = e.key;
    if (e.type == InputEvent::Type::Mouse) {
      const auto button = platform::ButtonKey(e.mouse.action);
      if (!button) continue;
      lastMouse_ = e.mouse;
      k = *button;
    }
    Reaction result = hook_ ? hook_(k) : Reaction::PassOn;
    if (!(result & Reaction::Close)) {
      Clamp();  // the hook may have changed the list
      if (result & Reaction::Redraw) {
        if (window_.Shown()) window_.DrawFrameOnly(screen);
        DrawAll();
        continue;
      }
      if (!platform::Handled(result)) result = platform::React(OwnKeys(), *this, k);
      if (!(result & Reaction::Close)) continue;
    }
    screen.cursorVisible = cursorWasVisible;
    return k;
  }
}

}  // namespace zantor::ui
