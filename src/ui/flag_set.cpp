/*
 * Edits a 32-bit flag set as text: the set becomes a string with one character per flag, and each
 * accepted key changes one character. The string becomes a number again only on F10. The box is
 * redrawn from it before each key is read, so a toggle needs no drawing of its own.
 */
#include "ui/flag_set.h"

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

std::optional<FlagSet> EditFlags(Popups& popups, FlagSet initial) {
  Text working = FlagsToText(initial);
  platform::Console& con = popups.machine.console;
  DrawFlagBox(con, working);
  for (;;) {
    DrawFlagBox(con, working);
    const platform::Key key = popups.reader.ReadKey(popups.machine);
    if (key == platform::key::F(10)) return TextToFlags(working);
    if (key == platform::key::Esc) return std::nullopt;
    if (!key.typed()) continue;  // function and cursor keys, the mouse
    const char c = UpperCase(std::string(1, static_cast<char>(key.ch())))[0];
    const size_t k = FlagLetters.find(c);
    if (k == std::string_view::npos) continue;  // 0, 7, 8, 9, punctuation
    // An index in FlagLetters is also a place in the text: B, at index 1, turns '-' there into 'B'
    // and back.
    working[k] = working[k] == '-' ? FlagLetters[k] : '-';
  }
}

}  // namespace zantor::ui
