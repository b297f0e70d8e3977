#include "ui/flag_set.h"

#include "kept/text.h"

namespace zantor::ui {

void DrawFlagBox(platform::Console& con, std::string_view text) {
  // Each row as runs of frame and text attribute, 37 columns in all.
  struct Run {
    uint8_t attr;
    std::string_view s;
  };
  // The middle row fills its 37 columns when text has 32 characters: 3 + 32 + 2.
  const Run rows[3][5] = {
      {{FlagFrameAttr, " \xC9\xCD\xCD\xCD "}, {FlagTextAttr, "Press A..Z , 1..6 to toggle "},
       {FlagFrameAttr, "\xCD\xCD\xBB"}, {}, {}},
      {{FlagFrameAttr, " \xBA "}, {FlagTextAttr, text}, {FlagFrameAttr, " \xBA"}, {}, {}},
      {{FlagFrameAttr, " \xC8\xCD\xCD\xCD\xCD"}, {FlagTextAttr, " ESC - QUIT  F10 - Save"}, {FlagFrameAttr, " "},
       {FlagTextAttr, " "}, {FlagFrameAttr, "\xCD\xCD\xCD\xCD\xCD\xBC"}},
  };
  for (int r = 0; r < 3; ++r) {
    con.GotoXY(FlagBoxX, FlagBoxY + r);
    for (const Run& run : rows[r]) {
      if (run.s.empty()) continue;
      con.textAttr = run.attr;
      con.Write(run.s);
    }
  }
  con.textAttr = FlagFrameAttr;
}

// The editor's set as its box shows it, and the set F10 saved.
struct FlagEditor {
  kept::Text working;
  std::optional<FlagSet> saved;
};

namespace {

using platform::Reaction;

// A to Z and 1 to 6, in either case, toggle their flags; any other typed
// character (0, 7, 8, 9, punctuation) does nothing.
Reaction ToggleFlag(FlagEditor& e, platform::Key key) {
  const char c = kept::UpperCase(std::string(1, static_cast<char>(key.ch())))[0];
  const size_t k = FlagLetters.find(c);
  if (k == std::string_view::npos) return Reaction::Handled;
  e.working[k] = e.working[k] == '-' ? FlagLetters[k] : '-';
  return Reaction::Redraw;
}
Reaction SaveFlags(FlagEditor& e, platform::Key) {
  e.saved = TextToFlags(e.working);
  return Reaction::Close;
}
Reaction Quit(FlagEditor&, platform::Key) { return Reaction::Close; }

// Function and cursor keys and the mouse do nothing.
const platform::KeyRow<FlagEditor> Keys[] = {
    {{}, "A to Z, 1 to 6", "toggle the flag", ToggleFlag, true},
    {{platform::key::F(10)}, "F10", "save the flags", SaveFlags},
    {{platform::key::Esc}, "Esc", "leave without a change", Quit},
};

}  // namespace

std::span<const platform::KeyRow<FlagEditor>> FlagEditorKeys() { return Keys; }

std::optional<FlagSet> EditFlags(Popups& popups, FlagSet initial) {
  FlagEditor editor{FlagsToText(initial), std::nullopt};
  platform::Console& con = popups.machine.console;
  for (;;) {
    DrawFlagBox(con, editor.working);
    const Reaction r = platform::React(FlagEditorKeys(), editor, popups.reader.ReadKey(popups.machine));
    if (r & Reaction::Close) return editor.saved;
  }
}

}  // namespace zantor::ui
