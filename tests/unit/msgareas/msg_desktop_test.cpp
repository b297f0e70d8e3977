// The message-area desktops on real MESSAGES.PB and MSGAREAS.PB files in a
// temporary directory, both layouts through the same cases.
#include "msgareas/msg_desktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/headless.h"
#include "support/key_reader.h"
#include "support/msg_records.h"
#include "support/temp_dir.h"
#include "support/test_popups.h"
#include "kept/text.h"

namespace zantor::msgareas {
namespace {

using desktop::AreaDesktop;
using desktop::AreaList;
using platform::HeadlessBackend;
using platform::Machine;
using testing::Area;
using testing::Bytes;
using testing::RecordAt;
using testing::TempDir;

// The list, the name of the file on disk, and its backup as the save names it.
struct Case {
  const MsgAreaFile& file;
  std::string onDisk;
  std::string backup;
};
// GoogleTest finds this function by the argument's type and uses it to print the parameter, so a
// failure names the file instead of dumping the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.onDisk; }
const Case Cases[] = {{MessagesFile, "MESSAGES.PB", "MESSAGES.QZB"}, {MsgAreasFile, "MSGAREAS.PB", "MSGAREAS.QZB"}};

class MsgDesktop : public ::testing::TestWithParam<Case> {
 protected:
  TempDir dir;
  HeadlessBackend backend;
  Machine machine{backend};
  test::TestPopups pop{machine};
  const MsgAreaFile& file = GetParam().file;
  const records::MsgAreaLayout& L = *file.type.messages;
  MsgDesktopState state{file};
  desktop::AreaFileProfile profile = MsgAreaProfile(file);
  AreaDesktop desk{pop.popups, profile, state.working, std::string(34, 'N')};

  platform::Reaction Press(platform::Key k) { return desk.Hook(k); }
  void Write(const std::string& bytes) { TempDir::Write(GetParam().onDisk, bytes); }
  std::string Saved() { return TempDir::Read(GetParam().onDisk); }
  // A record as the file held it, with its areaNumber set as a save sets it.
  std::string Renumbered(std::string rec, uint16_t n) {
    records::SetU16(reinterpret_cast<uint8_t*>(rec.data()), L.areaNumber, n);
    return rec;
  }
};

TEST(MsgAreaLine, TheSecondRecordNumberIsTheTextRoutinesComposed) {
  const desktop::AreaFileProfile older = MsgAreaProfile(MsgAreasFile);
  ASSERT_TRUE(older.lineSuffix);
  for (int32_t n : {1, 9, 10, 4711, 99999, 100000, 999999, 1234567})
    EXPECT_EQ(older.lineSuffix(n), kept::PadLeft(kept::LongToStr(n), 6)) << n;
  EXPECT_FALSE(MsgAreaProfile(MessagesFile).lineSuffix);
}

INSTANTIATE_TEST_SUITE_P(Lists, MsgDesktop, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.file.type.layout->name); });

TEST_P(MsgDesktop, AreaLinesEndInTheRecordNumberOnceOrTwice) {
  std::string full = Area(L, "");
  std::string fullName(L.name.size, 'n');  // the whole array, no zero byte
  std::copy(fullName.begin(), fullName.end(), full.begin() + L.name.offset);
  full[L.msgType.offset] = 'Q';  // the byte after the name is not part of it
  Write(Bytes({Area(L, "General chat", 1, 22, 133, 255), Area(L, ""), full, Area(L, std::string(30, 'z'))}));
  ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
  ASSERT_EQ(desk.list().lines().Count(), 4);
  const std::string twice = file.recordNumberTwice ? "     1" : "";
  EXPECT_EQ(desk.list().lines().Text(1), "GENERAL CHAT                      G1-  1 G2- 22 G3-133 G4-255     1" + twice);
  EXPECT_EQ(desk.list().lines().Text(2).substr(0, 34), "---------" + std::string(25, ' '));
  const size_t shownName = std::min<size_t>(L.name.size, 33);  // 81 or 31 characters
  EXPECT_EQ(desk.list().lines().Text(3).substr(0, 34), std::string(shownName, 'N') + std::string(34 - shownName, ' '));
  EXPECT_EQ(desk.list().lines().Text(4).substr(0, 34), std::string(30, 'Z') + "    ");
  for (int i = 1; i <= 4; ++i) {
    const std::string& t = desk.list().lines().Text(i);
    ASSERT_EQ(t.size(), file.recordNumberTwice ? 73u : 67u);
    EXPECT_EQ(t.substr(61, 6), "     " + std::to_string(i));
    if (file.recordNumberTwice) {
      EXPECT_EQ(t.substr(67), t.substr(61, 6));
    }
    EXPECT_EQ(t.substr(t.rfind(' ') + 1), std::to_string(i));
  }
}

TEST_P(MsgDesktop, SaveRenumbersInListOrderAndKeepsTheOldFileAsBackup) {
  std::vector<std::string> recs = {Area(L, "One", 1, 1, 1, 1, 900), Area(L, "Two", 2, 2, 2, 2, 0),
                                   Area(L, "Three", 3, 3, 3, 3, 7)};
  const std::string original = Bytes(recs);
  Write(original);
  desk.list().Load();
  desk.browser().HighlightItem(1);
  desk.list().lines().SetTag(3, true);
  Press(platform::key::F(10));  // Three, Two, One
  Press(platform::key::F(2));
  EXPECT_EQ(Saved(), Renumbered(recs[2], 1) + Renumbered(recs[1], 2) + Renumbered(recs[0], 3));
  EXPECT_EQ(TempDir::Read(GetParam().backup), original);
  EXPECT_EQ(desk.list().lines().Text(1).substr(0, 5), "THREE");
  EXPECT_EQ(desk.list().lines().Text(3).substr(61, 6), "     3");

  // Saved again at once: the file holds these bytes already, so nothing is
  // written and the backup keeps the file as it was before the first save.
  const std::string once = Saved();
  std::string shownText;
  backend.PushCheck([&](const platform::Screen& s) {
    for (int y = 1; y <= 25; ++y) shownText += s.RowText(y) + "\n";
  });
  backend.PushKey(platform::key::Enter);
  Press(platform::key::F(2));
  EXPECT_TRUE(backend.ScriptDone());
  EXPECT_NE(shownText.find(GetParam().onDisk + " already holds this list;"), std::string::npos) << shownText;
  EXPECT_NE(shownText.find("nothing was written and " + GetParam().backup + " was kept"), std::string::npos)
      << shownText;
  EXPECT_EQ(Saved(), once);
  EXPECT_EQ(TempDir::Read(GetParam().backup), original);
}

// A message list holds at most 65,535 areas, the numbers the host gives
// them: Ins makes no longer list and F2 saves none, each after a box, and
// the list and the file stay as they were.
TEST_P(MsgDesktop, NoListOfMoreAreasThanTheHostNumbersIsMadeOrSaved) {
  // A sparse file of Count records, the first one named.
  auto sparse = [&](int32_t count) {
    Write(Area(L, "First"));
    std::filesystem::resize_file(GetParam().onDisk, static_cast<uintmax_t>(count) * L.size);
    ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
    desk.browser().AssignList(desk.list().lines());
  };
  std::string shown;
  auto boxShown = [&] {
    shown.clear();
    backend.PushCheck([&](const platform::Screen& s) {
      for (int y = 1; y <= 25; ++y) shown += s.RowText(y) + "\n";
    });
    backend.PushKey(platform::key::Enter);
  };
  const std::string most = GetParam().onDisk + " can hold at most 65535 areas.";

  sparse(records::MaxMessageAreas - 1);
  desk.list().lines().SetTag(1, true);
  EXPECT_EQ(Press(platform::key::Ins), platform::Reaction::Redraw);  // the 65,535th
  ASSERT_EQ(desk.list().lines().Count(), records::MaxMessageAreas);
  desk.list().lines().SetTag(1, true);
  boxShown();
  EXPECT_EQ(Press(platform::key::Ins), platform::Reaction::Redraw);
  EXPECT_TRUE(backend.ScriptDone());
  EXPECT_NE(shown.find(most), std::string::npos) << shown;
  EXPECT_NE(shown.find("Ins would make 65536 lines. No line was inserted."), std::string::npos) << shown;
  EXPECT_EQ(desk.list().lines().Count(), records::MaxMessageAreas);
  EXPECT_TRUE(desk.list().lines().Tagged(1));

  // A file that already holds more opens, and F2 writes nothing of it.
  sparse(records::MaxMessageAreas + 1);
  const std::string before = Saved();
  std::swap(desk.list().lines().lines()[0], desk.list().lines().lines()[1]);
  boxShown();
  EXPECT_EQ(Press(platform::key::F(2)), platform::Reaction::Redraw);
  EXPECT_TRUE(backend.ScriptDone());
  EXPECT_NE(shown.find(most + " The list has 65536 lines."), std::string::npos) << shown;
  EXPECT_NE(shown.find("Nothing was saved: delete lines and press F2 again."), std::string::npos) << shown;
  EXPECT_TRUE(Saved() == before);
  EXPECT_FALSE(std::filesystem::exists(GetParam().backup));
  EXPECT_EQ(desk.list().lines().LineAt(1)->data, 2);  // the list is kept
}

TEST_P(MsgDesktop, AnInsertedLineRepeatsTheRecordWrittenBeforeIt) {
  std::vector<std::string> recs = {Area(L, "First", 5, 6, 7, 8, 1), Area(L, "Second", 9, 9, 9, 9, 2),
                                   Area(L, "Last", 4, 3, 2, 1, 3)};
  Write(Bytes(recs));
  desk.list().Load();
  desk.list().lines().SetTag(1, true);
  desk.list().lines().SetTag(2, true);
  Press(platform::key::Ins);  // placeholder, First, Second, placeholder, Last
  ASSERT_EQ(desk.list().lines().Count(), 5);
  backend.clockStep = 40;  // every record's progress screen is shown
  Press(platform::key::F(2));
  const std::string saved = Saved();
  ASSERT_EQ(saved.size(), 5 * L.size);
  auto emptied = [&](std::string rec, uint16_t n) {
    rec[L.name.offset] = '\0';
    return Renumbered(rec, n);
  };
  // First in the list: the last record read when the list was built.
  EXPECT_EQ(RecordAt(saved, 0, L.size), emptied(recs[2], 1));
  EXPECT_EQ(RecordAt(saved, 1, L.size), Renumbered(recs[0], 2));
  EXPECT_EQ(RecordAt(saved, 2, L.size), Renumbered(recs[1], 3));
  EXPECT_EQ(RecordAt(saved, 3, L.size), emptied(recs[1], 4));
  EXPECT_EQ(RecordAt(saved, 4, L.size), Renumbered(recs[2], 5));
  // The progress screen names the list.
  EXPECT_EQ(backend.shown.RowText(5, 1, 30), "Standby Updating MESSAGE AREAS");
}

TEST_P(MsgDesktop, AShortLastRecordIsARunTimeErrorAndChangesNothing) {
  for (size_t extra : {size_t(1), L.size - 1}) {
    const std::string odd = Bytes({Area(L, "A")}) + std::string(extra, 'x');
    Write(odd);
    try {
      desk.list().Load();
      FAIL() << "a short last record must be a read error";
    } catch (const platform::RunTimeError& e) {
      EXPECT_EQ(e.code, 100);
    }
    EXPECT_EQ(Saved(), odd);
    EXPECT_FALSE(std::filesystem::exists(GetParam().backup));
  }
}

TEST_P(MsgDesktop, AListThatIsGoneAtSaveTimeIsReportedAndKept) {
  Write(Bytes({Area(L, "A"), Area(L, "B")}));
  desk.list().Load();
  std::filesystem::remove(GetParam().onDisk);
  std::string shownText;
  backend.PushCheck([&](const platform::Screen& s) {
    for (int y = 1; y <= 25; ++y) shownText += s.RowText(y) + "\n";
  });
  backend.PushKey(platform::key::Enter);
  EXPECT_EQ(Press(platform::key::F(2)), platform::Reaction::Redraw);
  EXPECT_NE(shownText.find(std::string(file.type.fileName) + " is no longer in this directory."), std::string::npos)
      << shownText;
  EXPECT_EQ(desk.list().lines().Count(), 2);
  EXPECT_FALSE(std::filesystem::exists(GetParam().backup));
}

// The choice of the file from the main menu.
class MsgAreaChoice : public ::testing::Test {
 protected:
  TempDir dir;
  HeadlessBackend backend;
  Machine machine{backend};
  MsgAreaState state;
  ui::PopupState popupState;
  test::MachineKeys reader;
  ui::Popups popups{machine, popupState, reader};
  std::vector<std::string> shown;  // the screen at each check, as text
  // Script steps run in the order they are queued, so call this before pushing the key that closes
  // the screen to be captured. Each capture adds one string of 25 rows, 81 characters apiece with
  // the line break.
  void Snapshot() {
    backend.PushCheck([this](const platform::Screen& s) {
      std::string t;
      for (int y = 1; y <= 25; ++y) t += s.RowText(y) + "\n";
      shown.push_back(t);
    });
  }
};

TEST_F(MsgAreaChoice, BothFilesPresentTellTheSysopAndOpenNoDesktop) {
  TempDir::Write("Messages.PB", Bytes({Area(records::MessagesLayout, "NEW")}));
  TempDir::Write("MSGAREAS.pb", Bytes({Area(records::MsgAreasLayout, "OLD")}));
  machine.console.textAttr = 0x07;
  Snapshot();
  backend.PushKey(platform::key::Char('x'));
  OpenMsgAreaDesktops(popups, state, "");
  EXPECT_TRUE(backend.ScriptDone());  // one key, and no desktop waited for more
  ASSERT_EQ(shown.size(), 1u);
  const std::string expect = "Found both Messages.pb and Msgareas.pb" + std::string(42, ' ') + "\n" +
                             "If you are using the 2.2X then you must kill Msgareas.pb" + std::string(24, ' ') +
                             "\n";
  EXPECT_EQ(shown[0].substr(0, 162), expect);
  std::string rest;
  for (int y = 3; y <= 25; ++y) rest += std::string(80, ' ') + "\n";
  EXPECT_EQ(shown[0].substr(162), rest);
  EXPECT_FALSE(std::filesystem::exists("MESSAGES.QZB"));
  EXPECT_FALSE(std::filesystem::exists("MSGAREAS.QZB"));
}

TEST_F(MsgAreaChoice, EachFileAloneOpensItsDesktopAndNeitherSaysSo) {
  // Neither: a box says so, and its key is the only one read.
  std::filesystem::create_directory("messages.pb");  // a directory of the name is no list
  Snapshot();
  backend.PushKey(platform::key::Enter);
  OpenMsgAreaDesktops(popups, state, "");
  EXPECT_TRUE(backend.ScriptDone());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("No MESSAGES.PB or MSGAREAS.PB in this directory"), std::string::npos) << shown[0];
  std::filesystem::remove("messages.pb");
  shown.clear();

  TempDir::Write("msgareas.pb", Bytes({Area(records::MsgAreasLayout, "Old list")}));
  Snapshot();
  backend.PushKey(platform::key::Esc);
  OpenMsgAreaDesktops(popups, state, "");
  std::filesystem::remove("msgareas.pb");
  TempDir::Write("MESSAGES.PB", Bytes({Area(records::MessagesLayout, "New list")}));
  Snapshot();
  backend.PushKey(platform::key::Esc);
  OpenMsgAreaDesktops(popups, state, "");
  ASSERT_EQ(shown.size(), 2u);
  const std::string title = "     ESC - Exit  Rodoroz Desktop  F2 - SAVE  F7 Global Change    ";
  for (const std::string& s : shown) EXPECT_NE(s.find(title), std::string::npos) << s;
  EXPECT_NE(shown[0].find("OLD LIST"), std::string::npos);
  EXPECT_NE(shown[0].find("     1     1"), std::string::npos);
  EXPECT_NE(shown[1].find("NEW LIST"), std::string::npos);
  EXPECT_EQ(shown[1].find("     1     1"), std::string::npos);
}

}  // namespace
}  // namespace zantor::msgareas
