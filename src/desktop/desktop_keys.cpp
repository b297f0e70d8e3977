#include "desktop/desktop_keys.h"

#include <algorithm>

#include "desktop/area_desktop.h"
#include "desktop/reorder.h"

namespace zantor::desktop {

namespace {

namespace key = platform::key;
using platform::Key;
using ui::HookResult;

HookResult RefreshIf(bool changed) { return changed ? HookResult::Refresh : HookResult::None; }

// The actions of the hook. A key that changes the lines hands its
// arrangement to Rearrange, one step of the undo history; one that changes
// tags goes through RetagLines (or the browser tells the history). F10, F11
// and F12 take the highlighted line for their reference line.
HookResult Swap(AreaDesktop& d, Key) {
  return RefreshIf(d.Rearrange(PlanSwap(d.lines(), d.browser().HighlightedItem())));
}
HookResult Move(AreaDesktop& d, Key) {
  return RefreshIf(d.Rearrange(PlanBlockMove(d.lines(), d.browser().HighlightedItem(), false)));
}
HookResult MoveSorted(AreaDesktop& d, Key) {
  return RefreshIf(d.Rearrange(PlanBlockMove(d.lines(), d.browser().HighlightedItem(), true)));
}
HookResult Insert(AreaDesktop& d, Key) { return RefreshIf(d.Insert()); }
HookResult Delete(AreaDesktop& d, Key) {
  d.Delete();
  return HookResult::Refresh;
}
HookResult Pack(AreaDesktop& d, Key) {
  d.Rearrange(PlanPack(d.lines()));
  return HookResult::Refresh;
}
HookResult Sort(AreaDesktop& d, Key) {
  d.Rearrange(PlanSort(d.lines()));
  return HookResult::Refresh;
}
HookResult Undo(AreaDesktop& d, Key) { return d.Undo(); }
HookResult Redo(AreaDesktop& d, Key) { return d.Redo(); }
HookResult GlobalChange(AreaDesktop& d, Key) {
  if (d.profile().globalChange) {
    d.profile().globalChange(d);
    d.DrawChrome();
  }
  return HookResult::Refresh;
}
HookResult EditArea(AreaDesktop& d, Key) {
  if (d.profile().editArea) {
    d.profile().editArea(d);
    d.DrawChrome();
  }
  return HookResult::Refresh;
}
HookResult Save(AreaDesktop& d, Key) {
  d.Save();
  return HookResult::Refresh;
}
HookResult Find(AreaDesktop& d, Key k) {
  d.Find(k == key::F(3));
  return HookResult::Refresh;
}
HookResult Tag(AreaDesktop& d, Key k) {
  d.TagMatching(k == key::Char('+'));
  return HookResult::Refresh;
}
HookResult Invert(AreaDesktop& d, Key) {
  d.InvertTags();
  return HookResult::Refresh;
}
HookResult Help(AreaDesktop& d, Key) {
  d.ShowKeyHelp();
  return HookResult::Refresh;
}
// Esc and Alt-F10: the browser ends on them unless the sysop stays.
HookResult Leave(AreaDesktop& d, Key k) {
  if (!d.ConfirmLeave()) return HookResult::Refresh;
  if (k == key::Esc) {
    d.browser().window().Remove(d.machine().screen);
    d.lines().Clear();
    d.history().Clear();
    d.browser().AssignList(d.lines());
  }
  return HookResult::None;
}

using enum ListChange;

const DesktopKey Rows[] = {
    {{key::Up, key::Down}, "Up, Down", "a line up or down"},
    {{key::PgUp, key::PgDn}, "PgUp, PgDn", "a page up or down"},
    {{key::Home, key::End, key::CtrlPgUp, key::CtrlPgDn}, "Home, End", "the first or last line"},
    {{key::Space, key::Enter}, "Space, Enter", "tag or untag, go down", Tags},
    {{key::MouseLeft, key::WheelUp, key::WheelDown}, "Mouse", "click tags the line", Tags},
    {{key::AltT}, "Alt-T", "tag every line", Tags},
    {{key::F(1)}, "F1", "untag every line", Tags},
    {{key::Char('+')}, "+", "tag by name, * and ?", Tags, Tag},
    {{key::Char('-')}, "-", "untag by name, * and ?", Tags, Tag},
    {{key::Char('*')}, "*", "invert every tag", Tags, Invert},
    {{key::F(3)}, "F3", "find text in the names", Nothing, Find},
    {{key::ShiftF3}, "Shift-F3", "find the next one", Nothing, Find},
    {{key::Ins}, "Ins", "insert empty lines", Lines, Insert},
    {{key::Del}, "Del", "delete the tagged", Lines, Delete},
    {{key::F(4)}, "F4", "sort, then pack", Lines, Sort},
    {{key::F(8)}, "F8", "drop empty and tagged", Lines, Pack},
    {{key::F(10)}, "F10", "swap with highlighted", Lines, Swap},
    {{key::F(11)}, "F11", "move tagged after it", Lines, Move},
    {{key::F(12)}, "F12", "the same, sorted", Lines, MoveSorted},
    {{key::AltU}, "Alt-U", "undo the last change", History, Undo},
    {{key::AltBackspace}, "Alt-Backspace", "undo, as Alt-U does", History, Undo},
    {{key::AltR}, "Alt-R", "redo what was undone", History, Redo},
    {{key::F(2)}, "F2", "save the list", Reloads, Save},
    {{key::F(5)}, "F5", "open the area editor", LineText, EditArea},
    {{key::F(7)}, "F7", "change tagged areas", LineText, GlobalChange},
    {{key::Char('?'), key::AltH}, "?, Alt-H", "this list of keys", Nothing, Help},
    {{key::Esc, key::AltF10}, "Esc, Alt-F10", "leave the desktop", Nothing, Leave},
};

const EditorKey EditorRows[] = {
    {{key::Up, key::Down}, "Up, Down", "the field above or below", EditorAction::Move},
    {{key::Home, key::End}, "Home, End", "the first or last field", EditorAction::Move},
    {{key::MouseLeft, key::WheelUp, key::WheelDown}, "Mouse", "click: field, again: edit", EditorAction::Mouse},
    {{key::Enter}, "Enter", "edit the highlighted field", EditorAction::Edit},
    {{}, "Letter, digit", "edit its field at once", EditorAction::ByLetter},
    {{key::F(2)}, "F2", "write the changes now", EditorAction::Write},
    {{key::Char('?'), key::AltH}, "?, Alt-H", "this list of keys", EditorAction::Help},
    {{key::Esc, key::AltF10}, "Esc, Alt-F10", "leave the editor", EditorAction::Leave},
};

}  // namespace

bool EditorKey::Has(Key k) const {
  return !k.none() && std::find(keys.begin(), keys.end(), k) != keys.end();
}

std::span<const EditorKey> EditorKeys() { return EditorRows; }

const EditorKey* FindEditorKey(Key k) {
  const EditorKey* letters = nullptr;
  for (const EditorKey& row : EditorRows) {
    if (row.Has(k)) return &row;
    if (row.action == EditorAction::ByLetter) letters = &row;
  }
  return k.typed() ? letters : nullptr;
}

void ShowKeyHelpBox(platform::Machine& machine, std::string_view title, std::span<const KeyHelpRow> keys,
                    const std::vector<std::string>& after) {
  const size_t rows = (keys.size() + 1) / 2;
  size_t nameWidth[2] = {0, 0}, helpWidth[2] = {0, 0};
  for (size_t i = 0; i < keys.size(); ++i) {
    nameWidth[i / rows] = std::max(nameWidth[i / rows], keys[i].name.size());
    helpWidth[i / rows] = std::max(helpWidth[i / rows], keys[i].help.size());
  }
  auto cell = [&](size_t i, size_t column) {
    std::string s;
    if (i < keys.size()) s = std::string(keys[i].name) + std::string(nameWidth[column] - keys[i].name.size() + 2, ' ') +
                             std::string(keys[i].help);
    s.resize(nameWidth[column] + 2 + helpWidth[column], ' ');
    return s;
  };
  ui::MessageBox box(machine, 1, std::string(title));
  for (size_t r = 0; r < rows; ++r) box.AddLine(cell(r, 0) + "  " + cell(r + rows, 1));
  box.AddLine("");
  for (const std::string& line : after) box.AddLine(line);
  box.SetAnyKeyCloses(true);
  box.Show();
}

bool DesktopKey::Has(Key k) const {
  return !k.none() && std::find(keys.begin(), keys.end(), k) != keys.end();
}

std::span<const DesktopKey> DesktopKeys() { return Rows; }

const DesktopKey* FindDesktopKey(Key k) {
  for (const DesktopKey& row : Rows)
    if (row.Has(k)) return &row;
  return nullptr;
}

}  // namespace zantor::desktop
