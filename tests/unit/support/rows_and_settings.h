// The rows of a global change against the settings table of their layout:
// an area editor that picks a setting's editor from the table asks as F7
// does.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "desktop/global_change.h"
#include "areas/area_types.h"

namespace zantor::testing {

// Each row's key selects the setting whose keys hold it, with its bytes (a
// group row: its group); a typed value has the setting's editor and
// length, a yes-or-no the bytes the setting stores; and every key of the
// table has its row.
inline void ExpectRowsAgreeWithSettings(std::span<const desktop::ChangeRow> rows, const areas::AreaFileType& table) {
  using desktop::Entry;
  using areas::Editor;
  for (const desktop::ChangeRow& r : rows) {
    SCOPED_TRACE(std::string("key ") + r.key);
    int element = -1;
    const areas::Setting* f = table.FindKey(r.key, &element);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(r.field.offset, f->field.offset);
    EXPECT_EQ(r.field.size, f->field.size);
    if (r.change == desktop::Change::ByteOf) {
      EXPECT_EQ(r.byteIndex, element);
    }
    const desktop::Question& q = r.questions.front();
    const bool typed = r.change != desktop::Change::Drive && r.change != desktop::Change::ReplacePart;
    switch (q.entry) {
      case Entry::Integer: EXPECT_EQ(f->editor, Editor::Integer); break;
      case Entry::Word: EXPECT_EQ(f->editor, Editor::Word); break;
      case Entry::Byte: EXPECT_EQ(f->editor, Editor::Byte); break;
      case Entry::Text: EXPECT_EQ(f->editor, Editor::Text); break;
      case Entry::Flags: EXPECT_EQ(f->editor, Editor::Flags); break;
      case Entry::Pick: EXPECT_TRUE(f->editor == Editor::Choice || f->editor == Editor::AkaPicker); break;
      case Entry::YesNo:
        EXPECT_EQ(f->editor, Editor::YesNo);
        EXPECT_EQ(q.yes, f->inverted ? 0 : 1);
        EXPECT_EQ(q.no, f->inverted ? 1 : 0);
        break;
    }
    if (typed && q.entry != Entry::YesNo && q.entry != Entry::Flags && q.entry != Entry::Pick) {
      EXPECT_EQ(q.length, f->length);
    }
  }
  for (const areas::Setting& f : table.settings)
    for (const areas::GlobalKey& k : f.keys)
      if (k.key) {
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const auto& r) { return r.key == k.key; }))
            << f.name << " " << k.key;
      }
}

}  // namespace zantor::testing
