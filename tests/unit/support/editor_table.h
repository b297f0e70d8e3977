// The table of an area editor checked against its field menu and its
// layout's settings: every setting an editor edits is on the screen, each
// value stands in cells the bare menu leaves blank (or fills with its own
// dashes or list texts in the box colour) after its label, and no two
// values share a cell.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "desktop/area_editor.h"
#include "platform/headless.h"
#include "records/fields.h"

namespace zantor::testing {

inline void ExpectValuesInTheBlanksAfterTheirLabels(const desktop::EditorScreen& screen) {
  platform::HeadlessBackend backend;
  platform::Machine m(backend);
  m.console.textAttr = 0x0B;
  m.console.ClrScr();
  screen.drawMenu(m.console);
  const platform::Screen& s = m.screen;
  const records::FieldTable& settings = *screen.settings;
  std::set<std::pair<const records::FieldSetting*, int>> shown;
  std::set<std::pair<int, int>> cells;
  for (const desktop::EditorField& f : screen.fields) {
    const records::FieldSetting* setting = settings.Find(f.setting);
    if (!setting) continue;
    SCOPED_TRACE(std::string(f.setting) + " " + std::to_string(f.element));
    EXPECT_TRUE(shown.insert({setting, setting->kind == records::ValueKind::Groups ? f.element : 0}).second);
    const std::string label(setting->label(f.element));
    ASSERT_FALSE(label.empty());
    const std::string row = s.RowText(f.row);
    const size_t at = row.rfind(label, static_cast<size_t>(f.column - 1));
    ASSERT_NE(at, std::string::npos) << "row " << f.row << ": " << row;
    EXPECT_LT(static_cast<int>(at + label.size()), f.column + (f.rightAligned ? 1 : 0));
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
  for (const records::FieldSetting& setting : settings.fields) {
    if (setting.editor == records::Editor::None) continue;
    for (int e = 0; e < setting.elements(); ++e)
      EXPECT_TRUE(shown.count({&setting, e})) << setting.name << " " << e << " is not on the screen";
  }
}

}  // namespace zantor::testing
