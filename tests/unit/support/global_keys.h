// The keys of a global change against its field menu and its file's
// settings: each letter the menu offers selects one setting, asked as that
// setting is asked in the area editor.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "areas/area_types.h"

namespace zantor::testing {

// Each of MenuKeys (as the menu's last line names them) selects exactly
// one setting, and no other key selects any. A key that sets a value asks
// with the setting's own editor, in its element's pop-up where the editor
// takes one; a drive or path key asks a text of its own in its own pop-up;
// every change but the flag-set editor's (which confirms itself) has its
// Yes/No question.
inline void ExpectKeysSelectTheirSettings(const areas::AreaFileType& type, std::string_view menuKeys) {
  using areas::Change;
  using areas::Editor;
  std::string keys;
  for (const areas::Setting& f : type.settings)
    for (const areas::GlobalKey& k : f.keys) {
      if (!k.key) continue;
      SCOPED_TRACE(std::string(f.name) + " key " + k.key);
      keys += k.key;
      EXPECT_NE(menuKeys.find(k.key), std::string_view::npos) << "not on the menu";
      ASSERT_GE(k.element, 0);
      ASSERT_LT(k.element, f.elements());
      const areas::Shown& at = f.shown[static_cast<size_t>(k.element)];
      switch (k.change) {
        case Change::Set: {
          EXPECT_NE(f.editor, Editor::None);
          const bool popUp = f.editor == Editor::Text || f.editor == Editor::Integer || f.editor == Editor::Word ||
                             f.editor == Editor::Byte || f.editor == Editor::YesNo;
          EXPECT_EQ(at.window.none(), !popUp);
          EXPECT_EQ(at.prompt.empty(), !popUp);
          EXPECT_EQ(k.confirm.empty(), f.editor == Editor::Flags);
          break;
        }
        case Change::Drive:
        case Change::ReplacePart:
          EXPECT_EQ(f.kind, areas::ValueKind::Text);
          EXPECT_FALSE(k.window.none());
          EXPECT_FALSE(k.prompt.empty());
          EXPECT_EQ(k.secondPrompt.empty(), k.change == Change::Drive);
          EXPECT_GE(k.length, 1);
          EXPECT_LE(k.length, f.length);
          EXPECT_FALSE(k.confirm.empty());
          break;
      }
    }
  for (char c : menuKeys) EXPECT_EQ(std::count(keys.begin(), keys.end(), c), 1) << c;
  EXPECT_EQ(keys.size(), menuKeys.size());
}

}  // namespace zantor::testing
