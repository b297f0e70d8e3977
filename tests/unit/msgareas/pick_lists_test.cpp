// The choice lists and the AKA picker on the headless screen.
#include "msgareas/pick_lists.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/headless.h"
#include "records/aka.h"
#include "support/msg_records.h"
#include "support/temp_dir.h"

namespace zantor::msgareas {
namespace {

using platform::HeadlessBackend;
using platform::Key;
using platform::Machine;
using platform::Screen;
using testing::Aka;
using testing::TempDir;
namespace key = platform::key;

class PickLists : public ::testing::Test {
 protected:
  TempDir dir;
  HeadlessBackend backend;
  Machine machine{backend};
  std::vector<Screen> shown;  // the screen at each check
  PickLists() { machine.screen.Fill(1, 1, 80, 25, 0xB0, 0x08); }
  void Snapshot() {
    backend.PushCheck([this](const Screen& s) { shown.push_back(s); });
  }
  void Keys(std::initializer_list<Key> ks) { backend.PushKeys(ks); }
  // The text of a window row's inside, from the column after the frame.
  static std::string Inside(const Screen& s, int y, int x1, int x2) { return s.RowText(y, x1 + 1, x2 - 1); }
};

TEST_F(PickLists, ChoiceListsShowTheirEntriesAndReturnThePosition) {
  TempDir::Write("MESSAGES.PB", "");
  const std::vector<std::vector<std::string>> expect = {
      {"Local", "Netmail", "EchoMail", "Pvt EchoMail"},
      {"Private/Public", "Private Only  ", "Public Only   ", "To All        "},
      {"Real Names Only           ", "Free Alias                ", "Fixed Alias (or real name)",
       "Fixed Alias (enforced)    "},
      {"Hudson     ", "Squish     ", "Fido *.MSG ", "JAM        "}};
  for (int list = 1; list <= 4; ++list) {
    SCOPED_TRACE(list);
    shown.clear();
    Snapshot();
    Keys({key::Down, key::Enter});
    const Screen before = machine.screen;
    EXPECT_EQ(ChoiceList(machine, list), 1);
    ASSERT_EQ(shown.size(), 1u);
    const Screen& s = shown[0];
    // The window: columns 20 to 55, rows 12 to 18, double frame on green.
    EXPECT_EQ(s.At(20, 12).ch, 0xC9);
    EXPECT_EQ(s.At(55, 18).ch, 0xBC);
    EXPECT_EQ(s.At(20, 15).attr, 0x20);
    for (int i = 0; i < 4; ++i) {
      const std::string row = Inside(s, 13 + i, 20, 55);
      EXPECT_EQ(row, expect[list - 1][i] + std::string(34 - expect[list - 1][i].size(), ' ')) << i;
      // The first entry was highlighted, and Down moved the highlight on.
      EXPECT_EQ(s.At(21, 13 + i).attr, i == 0 ? 0x6E : 0x20);
    }
    EXPECT_EQ(Inside(s, 17, 20, 55), std::string(34, ' '));
    EXPECT_EQ(machine.screen.At(21, 13), before.At(21, 13));  // the window is gone again
    EXPECT_EQ(machine.screen.At(20, 12), before.At(20, 12));
  }
  // Esc and Alt-F10 close the list like Enter: the highlighted entry counts.
  Keys({key::Esc});
  EXPECT_EQ(ChoiceList(machine, KindList), 0);
  Keys({key::End, key::AltF10});
  EXPECT_EQ(ChoiceList(machine, BaseList), 3);
}

// The area editor's lists: the highlight starts on the area's own entry
// (the first for a code outside the list), and Esc or Alt-F10 picks
// nothing; the global change's are as before.
TEST_F(PickLists, AListFromTheAreasOwnEntryWhereEscPicksNothing) {
  TempDir::Write("MESSAGES.PB", "");
  struct Case {
    int list, start;
    std::vector<Key> keys;
    std::optional<uint16_t> picked;
    int highlighted;  // the row of the highlight when the list is first shown
  };
  const Case cases[] = {
      {KindList, 2, {key::Enter}, 2, 15},
      {KindList, 2, {key::Up, key::Enter}, 1, 15},
      {TypeList, 3, {key::Esc}, std::nullopt, 16},
      {BaseList, 1, {key::Down, key::AltF10}, std::nullopt, 14},
      {NameOptionList, 187, {key::Enter}, 0, 13},
  };
  for (const Case& c : cases) {
    shown.clear();
    Snapshot();
    for (Key k : c.keys) backend.PushKey(k);
    EXPECT_EQ(ChoiceList(machine, c.list, PickFrom{c.start, true}), c.picked) << c.list << " from " << c.start;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].At(21, c.highlighted).attr, 0x6E) << c.list << " from " << c.start;
  }
  Keys({key::Down, key::Esc});
  EXPECT_EQ(ChoiceList(machine, KindList, PickFrom{1, false}), std::optional<uint16_t>(2));

  TempDir::Write("AKA.PRO", Aka(1, 1, 1, 0) + Aka(2, 2, 2, 0) + Aka(3, 3, 3, 0));
  AkaLines aka;
  shown.clear();
  Snapshot();
  Keys({key::Enter});
  EXPECT_EQ(AkaPicker(machine, aka, PickFrom{2, true}), std::optional<uint16_t>(2));
  EXPECT_EQ(shown[0].At(35, 10).attr, 0x6E);
  Keys({key::Up, key::Esc});
  EXPECT_EQ(AkaPicker(machine, aka, PickFrom{2, true}), std::nullopt);
  Keys({key::Esc});  // an index beyond the lines starts on the first
  EXPECT_EQ(AkaPicker(machine, aka, PickFrom{19000, false}), std::optional<uint16_t>(0));
  // So does one beyond the addresses that falls on a blank line of the
  // list's twenty: the addresses are in sight, the first highlighted.
  for (const int index : {3, 19}) {
    shown.clear();
    Snapshot();
    Keys({key::Esc});
    EXPECT_EQ(AkaPicker(machine, aka, PickFrom{index, true}), std::nullopt) << index;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].At(35, 8).attr, 0x6E) << index;
    EXPECT_EQ(Inside(shown[0], 8, 34, 55).substr(0, 7), "1:1/1.0") << index;
  }
}

TEST_F(PickLists, AkaRecordsAreReadWholeAndOnlyFromARegularFile) {
  EXPECT_TRUE(ReadAkaRecords().empty());
  TempDir::Write("aka.pro", Aka(1, 2, 3, 4) + Aka(5, 6, 7, 8) + "abc");
  EXPECT_EQ(ReadAkaRecords().size(), 16u);
  std::filesystem::remove("aka.pro");
  ASSERT_EQ(::mkfifo("AKA.PRO", 0600), 0);
  EXPECT_TRUE(ReadAkaRecords().empty());  // opened without waiting, and no regular file
}

TEST_F(PickLists, WithoutMessagesPbTheNameOptionListHasThreeEntries) {
  EXPECT_EQ(ChoiceEntries(NameOptionList).size(), 3u);
  EXPECT_EQ(ChoiceEntries(KindList).size(), 4u);
  Snapshot();
  Keys({key::Down, key::Down, key::Down, key::End, key::Enter});
  EXPECT_EQ(ChoiceList(machine, NameOptionList), 2);
  EXPECT_EQ(Inside(shown[0], 16, 20, 55), std::string(34, ' '));
  TempDir::Write("messages.pb", "");
  EXPECT_EQ(ChoiceEntries(NameOptionList).size(), 4u);
}

TEST_F(PickLists, AkaPickerShowsTheAddressesAndReturnsThePosition) {
  TempDir::Write("AKA.PRO", Aka(2, 250, 14, 0) + Aka(0, 0, 0, 0) + Aka(21000, 32000, 30000, 12345));
  AkaLines aka;
  Snapshot();
  Keys({key::Down, key::Down, key::Enter});
  const Screen before = machine.screen;
  EXPECT_EQ(AkaPicker(machine, aka), std::optional<uint16_t>(2));
  const Screen& s = shown[0];
  EXPECT_EQ(s.At(34, 7).ch, 0xC9);
  EXPECT_EQ(s.At(55, 18).ch, 0xBC);
  EXPECT_EQ(s.RowText(7, 40, 49), " Pick AKA ");
  EXPECT_EQ(s.At(40, 7).attr, 0x2F);
  EXPECT_EQ(Inside(s, 8, 34, 55), "2:250/14.0          ");
  EXPECT_EQ(Inside(s, 9, 34, 55), "0:0/0.0             ");
  EXPECT_EQ(Inside(s, 10, 34, 55), "21000:32000/30000.12");  // cut to the column
  for (int y = 11; y <= 17; ++y) EXPECT_EQ(Inside(s, y, 34, 55), std::string(20, ' ')) << y;
  EXPECT_EQ(s.At(35, 8).attr, 0x6E);
  EXPECT_EQ(aka.lines.size(), 20u);
  EXPECT_EQ(machine.screen.At(40, 7), before.At(40, 7));
  EXPECT_EQ(backend.beeps, 0);

  // A shorter file later in the run: the lines it has no record for stay.
  TempDir::Write("AKA.PRO", Aka(1, 2, 3, 4));
  Keys({key::Esc});
  EXPECT_EQ(AkaPicker(machine, aka), std::optional<uint16_t>(0));
  EXPECT_EQ(aka.lines[0], "1:2/3.4");
  EXPECT_EQ(aka.lines[2], "21000:32000/30000.12345");
}

// A line without a record of AKA.PRO names no address: Enter on it beeps
// and the list stays; Esc or Alt-F10 on it picks nothing.
TEST_F(PickLists, OnlyLinesWithARecordArePicked) {
  struct Case {
    std::string file;
    std::vector<Key> keys;
    std::optional<uint16_t> picked;
    int beeps;
  };
  const std::string three = Aka(1, 1, 1, 0) + Aka(2, 2, 2, 0) + Aka(3, 3, 3, 0);
  const Case cases[] = {
      {three, {key::Down, key::Down, key::Down, key::Enter, key::Esc}, std::nullopt, 1},
      {three, {key::End, key::Enter, key::Enter, key::Up, key::Enter, key::AltF10}, std::nullopt, 3},
      {three, {key::End, key::Enter, key::Home, key::Down, key::Enter}, 1, 1},
      {"", {key::Enter, key::Down, key::Enter, key::Esc}, std::nullopt, 2},  // no address at all
  };
  for (const auto& c : cases) {
    TempDir::Write("AKA.PRO", c.file);
    AkaLines aka;
    backend.beeps = 0;
    for (Key k : c.keys) backend.PushKey(k);
    EXPECT_EQ(AkaPicker(machine, aka), c.picked) << c.keys.size();
    EXPECT_EQ(backend.beeps, c.beeps) << c.keys.size();
    EXPECT_TRUE(backend.ScriptDone());
  }
  // A line that still shows an address of an earlier, longer file has none now.
  AkaLines aka;
  TempDir::Write("AKA.PRO", three);
  Keys({key::Enter});
  AkaPicker(machine, aka);
  TempDir::Write("AKA.PRO", Aka(9, 9, 9, 9));
  Keys({key::Down, key::Enter, key::Esc});
  EXPECT_EQ(AkaPicker(machine, aka), std::nullopt);
  EXPECT_EQ(aka.lines[1], "2:2/2.0");
}

TEST_F(PickLists, MoreThanTwentyAddressesScroll) {
  std::string file;
  for (int i = 1; i <= 25; ++i) file += Aka(1, 100, static_cast<int16_t>(i), 0);
  TempDir::Write("AKA.PRO", file);
  AkaLines aka;
  Keys({key::End});
  Snapshot();
  Keys({key::Enter});
  EXPECT_EQ(AkaPicker(machine, aka), std::optional<uint16_t>(24));
  EXPECT_EQ(Inside(shown[0], 17, 34, 55), "1:100/25.0          ");
  // Back to 20 lines for a file of 20 or fewer.
  TempDir::Write("AKA.PRO", Aka(9, 9, 9, 9));
  Keys({key::End, key::AltF10});
  EXPECT_EQ(AkaPicker(machine, aka), std::nullopt);
  EXPECT_EQ(aka.lines.size(), 20u);
  // An akaIndex names at most 65536 records: those after are not offered.
  std::string huge;
  for (int i = 0; i <= 65536; ++i) huge += Aka(1, static_cast<int16_t>(i / 256), static_cast<int16_t>(i % 256), 0);
  TempDir::Write("AKA.PRO", huge);
  Keys({key::End, key::Enter});
  EXPECT_EQ(AkaPicker(machine, aka), std::optional<uint16_t>(65535));
  EXPECT_EQ(aka.lines.size(), 65536u);
  EXPECT_EQ(aka.lines.back(), "1:255/255.0");
}

// A missing AKA.PRO, and one that is a FIFO or a directory, are told as
// missing (and the FIFO's open does not wait); nothing is picked.
TEST_F(PickLists, AMissingOrIrregularAkaProIsToldAndPicksNothing) {
  for (const std::string what : {"missing", "FIFO", "directory"}) {
    TempDir here;
    if (what == "FIFO") {
      ASSERT_EQ(mkfifo("aka.pro", 0644), 0);
    }
    if (what == "directory") std::filesystem::create_directory("AKA.PRO");
    AkaLines aka;
    std::string text;
    backend.PushCheck([&](const Screen& s) {
      for (int y = 1; y <= 25; ++y) text += s.RowText(y) + "\n";
    });
    Keys({key::Enter});
    const Screen before = machine.screen;
    alarm(20);  // an open that waited would end the test here rather than hang it
    EXPECT_EQ(AkaPicker(machine, aka), std::nullopt) << what;
    alarm(0);
    EXPECT_NE(text.find("AKA.PRO is not in this directory,"), std::string::npos) << what << "\n" << text;
    EXPECT_TRUE(backend.ScriptDone());
    EXPECT_EQ(machine.screen.RowText(10), before.RowText(10));
  }
}

TEST_F(PickLists, AnAkaProThatCannotBeReadIsToldWithTheReason) {
  std::filesystem::create_symlink("AKA.PRO", "AKA.PRO");  // a link to itself
  AkaLines aka;
  std::string text;
  backend.PushCheck([&](const Screen& s) {
    for (int y = 1; y <= 25; ++y) text += s.RowText(y) + "\n";
  });
  Keys({key::Enter});
  EXPECT_EQ(AkaPicker(machine, aka), std::nullopt);
  EXPECT_NE(text.find("AKA.PRO could not be read:"), std::string::npos) << text;
  EXPECT_NE(text.find("Too many levels of symbolic links"), std::string::npos) << text;
  EXPECT_NE(text.find("Nothing was changed."), std::string::npos) << text;
}

// Bytes after the last whole record: a box names them, and the whole
// records are shown and can be picked.
TEST_F(PickLists, AnAkaProCutShortShowsItsWholeRecords) {
  TempDir::Write("AKA.PRO", Aka(1, 2, 3, 4) + Aka(5, 6, 7, 8) + "abcde");
  AkaLines aka;
  std::string box;
  backend.PushCheck([&](const Screen& s) {
    for (int y = 1; y <= 25; ++y) box += s.RowText(y) + "\n";
  });
  Keys({key::Enter});
  Snapshot();
  Keys({key::Down, key::Enter});
  EXPECT_EQ(AkaPicker(machine, aka), std::optional<uint16_t>(1));
  EXPECT_NE(box.find("AKA.PRO ends in 5 bytes after its last whole address;"), std::string::npos) << box;
  EXPECT_NE(box.find("the list shows the 2 whole addresses before them."), std::string::npos) << box;
  EXPECT_EQ(Inside(shown[0], 9, 34, 55), "5:6/7.8             ");
  EXPECT_EQ(Inside(shown[0], 10, 34, 55), std::string(20, ' '));
}

}  // namespace
}  // namespace zantor::msgareas
