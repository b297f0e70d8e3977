#include "desktop/desktop_keys.h"

#include <algorithm>

#include "desktop/area_desktop.h"
#include "desktop/echo_import.h"
#include "desktop/reorder.h"

namespace zantor::desktop {

namespace {

namespace key = platform::key;
using platform::Key;
using platform::Reaction;

Reaction RedrawIf(bool changed) { return changed ? Reaction::Redraw : Reaction::PassOn; }

// The actions of the hook. The keys that change the lines hand their
// arrangement (reorder.h) to the list's Rearrange, one step of the undo
// history: Del, F4 and F8 draw the list again even when nothing moved, and
// F10, F11 and F12 take the highlighted line for their reference line. A
// key that changes tags goes through RetagLines (or the browser tells the
// history).
Reaction Arrange(AreaDesktop& d, Key k) {
  AreaList& list = d.list();
  const ui::StringList& lines = list.lines();
  if (k == key::Del || k == key::F(4) || k == key::F(8)) {
    list.Rearrange(k == key::Del ? PlanDelete(lines) : k == key::F(4) ? PlanSort(lines) : PlanPack(lines));
    return Reaction::Redraw;
  }
  const std::optional<Arrangement> plan =
      k == key::F(10) ? PlanSwap(lines, d.Highlighted()) : PlanBlockMove(lines, d.Highlighted(), k == key::F(12));
  return RedrawIf(list.Rearrange(plan));
}
Reaction Insert(AreaDesktop& d, Key) { return RedrawIf(d.Insert()); }
Reaction Copy(AreaDesktop& d, Key) { return d.CopyArea(); }
Reaction Import(AreaDesktop& d, Key) {
  ImportEchoList(d);
  return Reaction::Redraw;
}
Reaction Undo(AreaDesktop& d, Key) { return d.Undo(); }
Reaction Redo(AreaDesktop& d, Key) { return d.Redo(); }
// F5 and F7: the profile's area editor and global change, then the
// desktop's rows and frame again.
Reaction OpenTool(AreaDesktop& d, Key k) {
  const std::function<void(AreaDesktop&)>& tool = k == key::F(5) ? d.profile().editArea : d.profile().globalChange;
  if (tool) {
    tool(d);
    d.DrawChrome();
  }
  return Reaction::Redraw;
}
Reaction Save(AreaDesktop& d, Key) {
  d.Save();
  return Reaction::Redraw;
}
Reaction Find(AreaDesktop& d, Key k) {
  d.Find(k == key::F(3));
  return Reaction::Redraw;
}
Reaction Tag(AreaDesktop& d, Key k) {
  d.TagMatching(k == key::Char('+'));
  return Reaction::Redraw;
}
Reaction Invert(AreaDesktop& d, Key) {
  d.InvertTags();
  return Reaction::Redraw;
}
Reaction Help(AreaDesktop& d, Key) {
  d.ShowKeyHelp();
  return Reaction::Redraw;
}
// Esc and Alt-F10: the browser ends on them unless the sysop stays.
Reaction Leave(AreaDesktop& d, Key k) {
  if (!d.ConfirmLeave()) return Reaction::Redraw;
  if (k == key::Esc) d.Close();
  return Reaction::Close;
}

const DesktopKey Rows[] = {
    {{key::Up, key::Down}, "Up, Down", "a line up or down"},
    {{key::PgUp, key::PgDn}, "PgUp, PgDn", "a page up or down"},
    {{key::Home, key::End, key::CtrlPgUp, key::CtrlPgDn}, "Home, End", "the first or last line"},
    {{key::Space, key::Enter}, "Space, Enter", "tag or untag, go down"},
    {{key::MouseLeft, key::WheelUp, key::WheelDown}, "Mouse", "click tags the line"},
    {{key::AltT}, "Alt-T", "tag every line"},
    {{key::F(1)}, "F1", "untag every line"},
    {{key::Char('+')}, "+", "tag by name, * and ?", Tag},
    {{key::Char('-')}, "-", "untag by name, * and ?", Tag},
    {{key::Char('*')}, "*", "invert every tag", Invert},
    {{key::F(3)}, "F3", "find text in the names", Find},
    {{key::ShiftF3}, "Shift-F3", "find the next one", Find},
    {{key::Ins}, "Ins", "insert empty lines", Insert},
    {{key::Alt('C')}, "Alt-C", "copy the area below it", Copy},
    {{key::Alt('I')}, "Alt-I", "import an echo list", Import},
    {{key::Del}, "Del", "delete the tagged", Arrange},
    {{key::F(4)}, "F4", "sort, then pack", Arrange},
    {{key::F(8)}, "F8", "drop empty and tagged", Arrange},
    {{key::F(10)}, "F10", "swap with highlighted", Arrange},
    {{key::F(11)}, "F11", "move tagged after it", Arrange},
    {{key::F(12)}, "F12", "the same, sorted", Arrange},
    {{key::AltU}, "Alt-U", "undo the last change", Undo},
    {{key::AltBackspace}, "Alt-Backspace", "undo, as Alt-U does", Undo},
    {{key::AltR}, "Alt-R", "redo what was undone", Redo},
    {{key::F(2)}, "F2", "save the list", Save},
    {{key::F(5)}, "F5", "open the area editor", OpenTool},
    {{key::F(7)}, "F7", "change tagged areas", OpenTool},
    {{key::Char('?'), key::AltH}, "?, Alt-H", "this list of keys", Help},
    {{key::Esc, key::AltF10}, "Esc, Alt-F10", "leave the desktop", Leave},
};

}  // namespace

std::span<const DesktopKey> DesktopKeys() { return Rows; }

const DesktopKey* FindDesktopKey(Key k) { return platform::FindKeyRow(DesktopKeys(), k); }

}  // namespace zantor::desktop
