// The flag-set encoding, its display text and the editor's box and keys.
#include "ui/flag_set.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless.h"
#include "records/file_area.h"
#include "support/key_reader.h"

namespace zantor::ui {
namespace {

using platform::HeadlessBackend;
using platform::InputEvent;
using platform::Key;
using platform::MouseAction;
using platform::Screen;
namespace key = platform::key;

// The fixed pairs pin the order of the bits, which the round trip alone would miss: two
// conversions that were both reversed would still undo each other.
TEST(FlagSetText, BitOrderAndStoredBytes) {
  struct Case {
    FlagSet flags;
    std::string text;
  };
  // A flag's index in the text is 31 minus its bit: 0x40 is bit 6, so Z stands at 25; 0x08000020
  // is bits 27 and 5, so E stands at 4 and 1 at 26.
  const Case cases[] = {
      {0, std::string(32, '-')},
      {0x80000000u, "A" + std::string(31, '-')},
      {0x00000001u, std::string(31, '-') + "6"},
      {0xFFFFFFFFu, "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456"},
      {0x00000040u, std::string(25, '-') + "Z" + std::string(6, '-')},
      {0x08000020u, "----E" + std::string(21, '-') + "1-----"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FlagsToText(c.flags), c.text);
    EXPECT_EQ(TextToFlags(c.text), c.flags);
  }
  // Any character but "-" counts as set.
  EXPECT_EQ(TextToFlags("x-------------------------------"), 0x80000000u);
  for (FlagSet f = 1, i = 0; i < 200; ++i, f = f * 2654435761u + 7) EXPECT_EQ(TextToFlags(FlagsToText(f)), f);

  // In a record: A alone is 0, 0, 0, 128 in storage order, 6 alone 1, 0, 0, 0.
  records::FileAreaRecord r;
  r.setFlags(TextToFlags("A" + std::string(31, '-')));
  // The set lies in bytes 242 to 245, lowest byte first; A is the top bit of the last one, hence
  // 128.
  EXPECT_EQ(std::vector<uint8_t>(r.bytes.begin() + 242, r.bytes.begin() + 246), (std::vector<uint8_t>{0, 0, 0, 128}));
  r.setFlags(TextToFlags(std::string(31, '-') + "6"));
  EXPECT_EQ(std::vector<uint8_t>(r.bytes.begin() + 242, r.bytes.begin() + 246), (std::vector<uint8_t>{1, 0, 0, 0}));
}

// Members are initialised in the order declared: machine needs backend, and popups needs machine,
// state and reader, so it comes last.
struct Rig {
  HeadlessBackend backend;
  platform::Machine machine{backend};
  PopupState state;
  test::MachineKeys reader;
  Popups popups{machine, state, reader};
};

TEST(FlagBox, DrawnCellForCell) {
  Rig rig;
  platform::Screen& s = rig.machine.screen;
  // A pattern unlike the box's own cells, so that a stray write beside it shows.
  s.Fill(1, 1, 80, 25, 0xB0, 0x17);
  rig.machine.console.textAttr = 0x1B;
  DrawFlagBox(rig.machine.console, "A---E" + std::string(26, '-') + "6");
  // Characters and attributes (F frame 11, T text 14) of rows 15 to 17 from
  // column 5, 37 cells each.
  const std::string chars[3] = {
      " \xC9\xCD\xCD\xCD Press A..Z , 1..6 to toggle \xCD\xCD\xBB",
      " \xBA A---E--------------------------6 \xBA",
      " \xC8\xCD\xCD\xCD\xCD ESC - QUIT  F10 - Save  \xCD\xCD\xCD\xCD\xCD\xBC",
  };
  // The lone F in the last row is the first blank after "Save", column 34; the next blank is 14
  // again. A blank hides its foreground colour, so only the attribute tells them apart.
  const std::string attrs[3] = {
      "FFFFFFTTTTTTTTTTTTTTTTTTTTTTTTTTTTFFF",
      "FFFTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTFF",
      "FFFFFFTTTTTTTTTTTTTTTTTTTTTTTFTFFFFFF",
  };
  for (int r = 0; r < 3; ++r) {
    ASSERT_EQ(chars[r].size(), 37u);
    EXPECT_EQ(s.RowText(15 + r, 5, 41), chars[r]) << "row " << 15 + r;
    for (int i = 0; i < 37; ++i)
      EXPECT_EQ(s.At(5 + i, 15 + r).attr, attrs[r][i] == 'F' ? 11 : 14) << "row " << 15 + r << " column " << 5 + i;
    // Nothing around the box is touched.
    EXPECT_EQ(s.At(4, 15 + r), (platform::Cell{0xB0, 0x17}));
    EXPECT_EQ(s.At(42, 15 + r), (platform::Cell{0xB0, 0x17}));
  }
  EXPECT_EQ(s.At(5, 14), (platform::Cell{0xB0, 0x17}));
  EXPECT_EQ(s.At(5, 18), (platform::Cell{0xB0, 0x17}));
  // Drawing leaves the console in the frame's attribute, not in the 0x1B set before the call.
  EXPECT_EQ(rig.machine.console.textAttr, 11);
}

TEST(FlagEditor, KeysToggleFlagsAndF10SavesOrEscDeclines) {
  struct Case {
    std::string typed;  // then the last key
    Key last;
    FlagSet initial;
    std::optional<FlagSet> saved;
  };
  const FlagSet A = 0x80000000u, E = 0x08000000u, F = 0x04000000u, Six = 1;
  // A saved 0 is an optional holding 0, distinct from the nullopt of Esc: "aa" sets A and clears
  // it, and F10 still returns a value.
  const Case cases[] = {
      {"aa", key::F(10), 0, 0},
      {"Ae6", key::F(10), 0, A | E | Six},
      {"fe", key::F(10), 0, E | F},
      {"fee", key::F(10), 0, F},  // E set and cleared whatever F is
      {"e", key::F(10), E, 0},
      {"0789-!. ", key::F(10), 0, 0},
      {"abc", key::Esc, E, std::nullopt},  // Esc declines: nothing is saved
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.backend.PushText(c.typed);
    rig.backend.PushKeys({key::Up, key::F(1), key::Extended(platform::scan::PgDn)});  // change nothing
    rig.backend.PushKey(c.last);
    EXPECT_EQ(EditFlags(rig.popups, c.initial), c.saved) << c.typed;
    // Had an earlier key such as Up ended the editor, the last key would still be queued.
    EXPECT_TRUE(rig.backend.ScriptDone());
  }
}

// The checks are queued among the keys, so each sees the box as the input before it left it.
TEST(FlagEditor, TheBoxShowsEachToggleAndMouseActionsChangeNothing) {
  Rig rig;
  rig.backend.PushCheck([](const Screen& s) { EXPECT_EQ(s.RowText(16, 8, 39), std::string(32, '-')); });
  rig.backend.PushText("b");
  rig.backend.PushCheck([](const Screen& s) { EXPECT_EQ(s.RowText(16, 8, 39), "-B" + std::string(30, '-')); });
  rig.backend.PushMouse({MouseAction::Move, 10, 10});
  rig.backend.PushMouse({MouseAction::Move, 40, 20});
  // Columns 8 and 9 of row 16 show A and B: a click that toggled would set A or clear B in the
  // next check.
  rig.backend.PushMouse({MouseAction::LeftDown, 8, 16});
  rig.backend.PushMouse({MouseAction::RightDown, 9, 16});
  rig.backend.PushMouse({MouseAction::WheelUp, 9, 16});
  rig.backend.PushText("2");
  rig.backend.PushCheck([](const Screen& s) {
    EXPECT_EQ(s.RowText(16, 8, 39), "-B" + std::string(25, '-') + "2----");
  });
  rig.backend.PushKey(key::F(10));
  // B is bit 30 and 2 is bit 4, index 27 of the text.
  EXPECT_EQ(EditFlags(rig.popups, 0), std::optional<FlagSet>(0x40000000u | 0x10u));
  // The box stays on the screen.
  EXPECT_EQ(rig.machine.screen.RowText(16, 8, 39), "-B" + std::string(25, '-') + "2----");
}

}  // namespace
}  // namespace zantor::ui
