// The places of an area editor's values checked against its field menu and
// its file's settings: every setting an editor edits is on the screen, each
// value stands in cells the bare menu leaves blank (or fills with its own
// dashes or list texts in the box colour) after its label, and no two
// values share a cell.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "areas/area_types.h"
#include "desktop/area_editor.h"
#include "desktop/global_change.h"
#include "platform/headless.h"
#include "support/key_reader.h"
#include "ui/popup.h"
#include "kept/text.h"

namespace zantor::testing {

inline void ExpectValuesInTheBlanksAfterTheirLabels(const desktop::EditorScreen& screen) {
  platform::HeadlessBackend backend;
  platform::Machine m(backend);
  m.console.textAttr = 0x0B;
  m.console.ClrScr();
  desktop::DrawEditorMenu(m.console, screen);
  const platform::Screen& s = m.screen;
  std::set<std::pair<int, int>> cells;
  for (const areas::Setting& setting : screen.type->settings) {
    for (int e = 0; e < setting.elements(); ++e) {
      const areas::Shown& f = setting.shown[static_cast<size_t>(e)];
      SCOPED_TRACE(std::string(setting.name) + " " + std::to_string(e));
      // Every setting an editor edits is on the screen.
      if (setting.editor == areas::Editor::None) {
        EXPECT_EQ(f.row, 0);
        continue;
      }
      ASSERT_GT(f.row, 0) << "not on the screen";
      const std::string label(setting.label(e));
      ASSERT_FALSE(label.empty());
      const std::string row = s.RowText(f.row);
      const size_t at = row.rfind(label, static_cast<size_t>(f.column - 1));
      ASSERT_NE(at, std::string::npos) << "row " << f.row << ": " << row;
      EXPECT_EQ(static_cast<int>(at) + 1, f.labelColumn);
      EXPECT_LT(static_cast<int>(at + label.size()), f.column);
      if (f.align == areas::Align::OneIn) {
        // Between a label's colon and the next text: the blank after the
        // colon is the first of the value's.
        EXPECT_EQ(s.At(f.column - 1, f.row).ch, ':');
        EXPECT_NE(s.At(f.column + f.width, f.row).ch, ' ');
      }
      EXPECT_LE(f.from, static_cast<int>(at) + 1);  // a click on its letter or label takes it
      for (int x = static_cast<int>(at + label.size()) + 1; x < f.column; ++x)
        EXPECT_FALSE(s.At(x, f.row).attr == 0x1E && s.At(x, f.row).ch != ' ') << "another label at " << x;
      for (int x = f.column; x < f.column + f.width; ++x) {
        const platform::Cell c = s.At(x, f.row);
        EXPECT_TRUE(c.ch == ' ' || c.attr == 0x1B) << "column " << x << " holds " << int(c.ch) << " in " << int(c.attr);
        EXPECT_FALSE(c.ch >= 0xB3 && c.ch <= 0xDA) << "a frame at column " << x;
        EXPECT_TRUE(cells.insert({x, f.row}).second) << "column " << x << " holds two values";
      }
    }
  }
}

// Every pop-up of an editor holds its prompt whole on its first row, and the
// field below it (at column 4 of row 2, as every pop-up has it) in its
// width: a prompt wider than its window goes on over the field's row.
inline void ExpectPromptsFitTheirWindows(const desktop::EditorScreen& screen) {
  for (const areas::Setting& setting : screen.type->settings)
    for (int e = 0; e < setting.elements(); ++e) {
      const areas::Shown& f = setting.shown[static_cast<size_t>(e)];
      if (f.window.none()) continue;
      SCOPED_TRACE(std::string(setting.name) + " " + std::to_string(e));
      platform::HeadlessBackend backend;
      platform::Machine m(backend);
      ui::PopupState state;
      test::MachineKeys reader;
      ui::Popups popups(m, state, reader);
      const ui::PromptWindow w = desktop::PromptWindowOf(f.window);
      const int inner = w.x2 - w.x1 - 1;
      const std::string_view prompt[] = {f.prompt};
      ui::AskInWindow(popups, w, prompt, [&] {
        EXPECT_EQ(m.screen.RowText(w.y1 + 1, w.x1 + 1, w.x2 - 1), kept::PadRight(f.prompt, static_cast<uint8_t>(inner)));
        EXPECT_EQ(m.screen.RowText(w.y1 + 2, w.x1 + 1, w.x2 - 1), std::string(static_cast<size_t>(inner), ' '));
      });
      const bool number = setting.editor == areas::Editor::Integer || setting.editor == areas::Editor::Word ||
                          setting.editor == areas::Editor::Byte;
      if (number) {
        EXPECT_LE(4 + setting.length, inner) << "the field and the cursor after it";
      }
    }
}

}  // namespace zantor::testing
