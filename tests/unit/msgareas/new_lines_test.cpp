// What the MESSAGES.PB desktop adds to the shared rules of new areas: Alt-C's
// copy, and Alt-I's pick list, template, marks against the lines of the
// list, place of the new lines, undo step and boxes; on the headless machine
// and real files in a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/echo_import.h"
#include "msgareas/msg_desktop.h"
#include "platform/headless.h"
#include "records/choices.h"
#include "support/msg_records.h"
#include "support/temp_dir.h"
#include "support/test_popups.h"

namespace zantor::msgareas {
namespace {

using desktop::AreaDesktop;
using desktop::AreaList;
using platform::Key;
using platform::Screen;
using testing::Area;
using testing::TempDir;
namespace key = platform::key;
using Kind = AreaList::LineRecord::Kind;

const records::MsgAreaLayout& L = records::MessagesLayout;

// An area with an echo tag and a QWK name of its own.
std::string EchoArea(const std::string& name, const std::string& tag, uint8_t kind = 2) {
  std::string rec = Area(L, name);
  auto* r = reinterpret_cast<uint8_t*>(rec.data());
  records::SetText(r, L.table.Find("echoTag"), tag);
  records::SetText(r, L.table.Find("qwkName"), tag.substr(0, 12));
  records::SetU8(r, L.msgKind, kind);
  records::SetText(r, L.path, "D:\\MAIL\\" + tag.substr(0, 8));
  return rec;
}

std::string Text(const std::string& rec, const records::Field& f) {
  return std::string(records::TextView(reinterpret_cast<const uint8_t*>(rec.data()), f));
}

// A 20-line echo list: comments, a blank line, and ten areas.
constexpr std::string_view EchoList =
    "; fsxNet echo list\r\n"
    "% generated monthly\r\n"
    "# areas with a description\r\n"
    "\r\n"
    "FSX_GEN     General Chat + More..\r\n"
    "FSX_BOT\tBots and automation\r\n"
    "FSX_DAT     Data   and files\r\n"
    "; retired: FSX_OLD\r\n"
    "FSX_BBS     BBS talk\r\n"
    "FSX_MYS     Mystic BBS support\r\n"
    "FSX_NET     fsxNet general\r\n"
    "FSX_ENG     Engineering\r\n"
    "FSX_RETRO   Retro computing   \r\n"
    "FSX_SPORT   Sport\r\n"
    "FSX_WEATHER\r\n"
    ";\r\n"
    "; end\r\n"
    "\r\n"
    "% by the hub\r\n"
    "# 10 areas\r\n";

class NewLines : public ::testing::Test {
 protected:
  TempDir dir;
  platform::HeadlessBackend backend;
  platform::Machine machine{backend};
  test::TestPopups pop{machine};
  MsgAreaState state;
  desktop::AreaFileProfile profile = MsgAreaProfile(MessagesFile, pop.popups, state);
  AreaDesktop desk{pop.popups, profile, state.messages.working, std::string(34, 'N')};
  std::string file;

  void Open(const std::vector<std::string>& records) {
    file = testing::Bytes(records);
    TempDir::Write("MESSAGES.PB", file);
    ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
    desk.browser().AssignList(desk.list().lines());
  }
  void Press(Key k) { desk.Hook(k); }
  // Alt-I on line At with the list's name typed, then Keys; the screen
  // after the name into Pick.
  void AltI(int at, std::string_view name, const std::vector<Key>& keys, std::string* pick = nullptr) {
    desk.browser().HighlightItem(at);
    backend.PushKey(key::Char(25));  // Ctrl-Y: the name asked last goes
    backend.PushText(name);
    backend.PushKey(key::Enter);
    if (pick) Take(*pick);
    for (Key k : keys) backend.PushKey(k);
    Press(key::Alt('I'));
    EXPECT_TRUE(backend.ScriptDone()) << backend.StepsLeft() << " steps left";
  }
  // The whole screen as text, into Into, at this point of the keys.
  void Take(std::string& into) {
    backend.PushCheck([&into](const Screen& s) {
      into.clear();
      for (int y = 1; y <= 25; ++y) into += s.RowText(y) + "\n";
    });
  }
  std::string Own(int position) {
    const AreaList::LineRecord r = desk.list().RecordOf(position);
    if (r.kind != Kind::Own) return "";
    const std::span<const uint8_t> rec = desk.list().OwnRecord(r.number);
    return std::string(rec.begin(), rec.end());
  }
  std::string Name(int n) { return std::string(desk.list().NameOf(n).value_or("(none)")); }
};

// Alt-C: every byte of the record, "Copy of " and the name cut to the
// field, no echo tag or QWK name; below the highlighted line, untagged, the
// other tags kept; one undo step; saved in its place with its number. On
// a placeholder there is nothing to copy.
TEST_F(NewLines, AltCCopiesTheRecordBelowTheHighlightedLine) {
  const std::string longName(L.name.size - 1, 'x');
  struct Case {
    std::string name, copied;
  };
  const Case cases[] = {{"Fidonet Chat", "Copy of Fidonet Chat"},
                        {longName, ("Copy of " + longName).substr(0, L.name.size - 1)},
                        {"", "Copy of "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open({EchoArea("One", "ONE"), EchoArea(c.name, "FIDO_CHAT"), EchoArea("Three", "THREE")});
    desk.list().lines().SetTag(3, true);
    desk.browser().HighlightItem(2);
    Press(key::Alt('C'));
    ASSERT_EQ(desk.list().Count(), 4);
    EXPECT_EQ(desk.Highlighted(), 3);
    EXPECT_EQ(desk.list().RecordOf(3).kind, Kind::Own);
    EXPECT_FALSE(desk.list().lines().Tagged(3));
    EXPECT_TRUE(desk.list().lines().Tagged(4));
    std::string want = testing::RecordAt(file, 1, L.size);
    auto* w = reinterpret_cast<uint8_t*>(want.data());
    records::SetText(w, L.name, c.copied);
    records::SetText(w, L.table.Find("echoTag"), "");
    records::SetText(w, L.table.Find("qwkName"), "");
    EXPECT_EQ(Own(3), want);
    EXPECT_EQ(TempDir::Read("MESSAGES.PB"), file);  // nothing written yet

    Press(key::F(2));
    const std::string saved = TempDir::Read("MESSAGES.PB");
    records::SetU16(w, L.areaNumber, 3);
    EXPECT_EQ(testing::RecordAt(saved, 2, L.size), want);
    EXPECT_EQ(records::GetU16(reinterpret_cast<const uint8_t*>(saved.data()) + 3 * L.size, L.areaNumber), 4);
  }

  Open({EchoArea("One", "ONE")});
  desk.list().lines().SetTag(1, true);
  Press(key::Ins);  // a placeholder above One
  const int beeps = backend.beeps;
  desk.browser().HighlightItem(1);
  Press(key::Alt('C'));
  EXPECT_EQ(backend.beeps, beeps + 1);
  EXPECT_EQ(desk.list().Count(), 2);
  EXPECT_EQ(desk.list().history().done(), 1u);  // the Ins alone
}

// Alt-I on the 20-line list with three of its areas in the file: the marks
// against the lines, Space on two new ones, Enter: two lines of their own
// after the highlighted one, copies of it with the list's names and tags,
// the kind EchoMail and paths of the template's directory; one undo step,
// and the box of what was added.
TEST_F(NewLines, AltIAddsTheTaggedNewAreasBelowTheHighlightedLine) {
  TempDir::Write("FSXNET.NA", std::string(EchoList));
  std::string netmail = EchoArea("Netmail", "", 0);
  records::SetText(reinterpret_cast<uint8_t*>(netmail.data()), L.path, "D:\\MAIL\\NETMAIL");
  Open({EchoArea("General", "fsx_gen"), netmail, EchoArea("Bots", "FSX_BOT"), EchoArea("Old", "FSX_OLD"),
        EchoArea("Sport", "FSX_Sport")});
  std::string pick, added;
  backend.PushText("fsxnet.na");
  backend.PushKey(key::Enter);
  Take(pick);
  // Down to FSX_DAT, tag it; Space moved to FSX_BBS: Down to FSX_MYS, tag it.
  backend.PushKeys({key::Down, key::Down, key::Space, key::Down, key::Space, key::Enter});
  Take(added);
  backend.PushKey(key::Esc);  // the box
  desk.browser().HighlightItem(2);
  Press(key::Alt('I'));
  ASSERT_TRUE(backend.ScriptDone()) << backend.StepsLeft();

  // The pick list: one line per area, its mark, tag and description.
  const std::vector<std::string> marks = {
      "have  FSX_GEN", "have  FSX_BOT", "new   FSX_DAT", "new   FSX_BBS", "new   FSX_MYS",
      "new   FSX_NET", "new   FSX_ENG", "new   FSX_RETRO", "have  FSX_SPORT", "new   FSX_WEATHER"};
  EXPECT_NE(pick.find(" FSXNET.NA "), std::string::npos) << pick;
  size_t row = 0;
  for (const std::string& mark : marks) {  // a line each, in the list's order
    row = pick.find(mark, row);
    EXPECT_NE(row, std::string::npos) << mark << "\n" << pick;
  }
  EXPECT_NE(pick.find("FSX_DAT      Data   and files"), std::string::npos) << pick;
  EXPECT_NE(added.find("2 areas added from FSXNET.NA; F2 saves them"), std::string::npos) << added;
  // Row 24 is the desktop's again, none of the pick list's longer key line left.
  EXPECT_EQ(added.find("Space: tag"), std::string::npos) << added;

  ASSERT_EQ(desk.list().Count(), 7);
  EXPECT_EQ(desk.Highlighted(), 3);
  EXPECT_EQ(Name(2), "Netmail");
  EXPECT_EQ(Name(3), "Data   and files");
  EXPECT_EQ(Name(4), "Mystic BBS support");
  EXPECT_EQ(Name(5), "Bots");
  struct Made {
    int position;
    std::string tag, path;
  };
  for (const Made& m : {Made{3, "FSX_DAT", "D:\\MAIL\\FSXDAT"}, Made{4, "FSX_MYS", "D:\\MAIL\\FSXMYS"}}) {
    SCOPED_TRACE(m.tag);
    const std::string rec = Own(m.position);
    ASSERT_EQ(rec.size(), L.size);
    EXPECT_EQ(Text(rec, L.table.Find("echoTag")), m.tag);
    EXPECT_EQ(Text(rec, L.path), m.path);
    EXPECT_EQ(records::GetU8(reinterpret_cast<const uint8_t*>(rec.data()), L.msgKind), 2);  // EchoMail
    // The rest is the template's.
    EXPECT_EQ(rec.substr(L.sysopName.offset, L.sysopName.size),
              netmail.substr(L.sysopName.offset, L.sysopName.size));
  }
  EXPECT_EQ(TempDir::Read("MESSAGES.PB"), file);

  ASSERT_EQ(desk.list().Undo(), 3);
  EXPECT_EQ(desk.list().Count(), 5);
  EXPECT_EQ(Name(3), "Bots");
  ASSERT_EQ(desk.list().Redo(), 3);

  // The added areas are lines of the list: a second Alt-I has them.
  AltI(1, "FSXNET.NA", {key::Esc}, &pick);
  EXPECT_NE(pick.find("have  FSX_DAT"), std::string::npos) << pick;
  EXPECT_NE(pick.find("have  FSX_MYS"), std::string::npos) << pick;
  EXPECT_EQ(desk.list().Count(), 7);
  EXPECT_EQ(desk.list().history().done(), 1u);  // Esc added nothing
}

// The keys of the pick list: Alt-T tags every new area and no other, *
// turns every tag round, F1 untags, + tags by tag or name; Enter with no
// new area tagged says so and stays, and Esc leaves without adding.
TEST_F(NewLines, ThePickListsTagKeys) {
  TempDir::Write("FSXNET.NA", "FSX_GEN General\nFSX_BOT Bots\nFSX_DAT Data\n");
  const Key ok = key::Enter, notice = key::Esc;
  auto typed = [](std::string_view text) {
    std::vector<Key> keys;
    for (unsigned char c : text) keys.push_back(key::Char(c));
    keys.push_back(key::Enter);
    return keys;
  };
  auto join = [](std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    std::string what;
    std::vector<Key> keys;
    std::vector<std::string> added;
  };
  const Case cases[] = {
      {"Alt-T", {key::AltT, key::Enter, notice}, {"General", "Data"}},
      {"Alt-T, then *", {key::AltT, key::Char('*'), key::Enter, ok, key::Space, key::Enter, notice}, {"General"}},
      {"F1", {key::AltT, key::F(1), key::Enter, ok, key::Esc}, {}},
      {"a have line alone", {key::Down, key::Space, key::Enter, ok, key::Esc}, {}},
      {"+ by tag", join(join({key::Char('+')}, typed("*dat")), {key::Enter, notice}), {"Data"}},
      {"- by name", join(join({key::AltT, key::Char('-')}, typed("gen*")), {key::Enter, notice}), {"Data"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open({EchoArea("Bots", "FSX_BOT")});
    AltI(1, "fsxnet.na", c.keys);
    std::vector<std::string> names;
    for (int n = 2; n <= desk.list().Count(); ++n) names.push_back(Name(n));
    EXPECT_EQ(names, c.added);
  }
}

// What cannot be imported: a box saying why, and the list as it was.
TEST_F(NewLines, WhatCannotBeImportedGetsABoxAndChangesNothing) {
  TempDir::Write("FILES.NA", "Area FSX_NODELIST 10 !-- Nodelists\nArea FSX_ART 10 !-- Art\n");
  TempDir::Write("BROKEN.NA", "FSX_GEN General\nthis line is  \x01 no tag\nFSX_BOT Bots\n");
  TempDir::Write("COMMENTS.NA", "; nothing\n\n% here\n");
  TempDir::Write("BINARY.NA", std::string("FSX\0GEN", 7));
  std::string many = "FSX_GEN General\n";
  for (int i = 1; i <= 30; ++i) many += "!!! not an area " + std::to_string(i) + "\n";
  TempDir::Write("MANY.NA", many);
  TempDir::Write("BIG.NA", std::string((size_t{16} << 20) + 1, 'A'));
  ASSERT_EQ(::mkfifo("PIPE.NA", 0600), 0);
  std::filesystem::create_directory("DIR.NA");
  struct Case {
    std::string name;
    std::vector<std::string> box;  // texts the box holds
    bool pickList;                 // the list is offered after the box
  };
  const Case cases[] = {
      {"FILES.NA", {"FILES.NA: a file echo list holds file areas, not the message", "MESSAGES.PB.", "Nothing was added."}, false},
      {"BROKEN.NA", {"line 2 is not a line of an echo list: this line is  ? no tag", "the others can be picked"}, true},
      {"COMMENTS.NA", {"COMMENTS.NA holds no area", "Nothing was added."}, false},
      {"BINARY.NA", {"BINARY.NA:", "Nothing was added."}, false},
      // More findings than a box holds: the count of the rest, and the last line.
      {"MANY.NA", {"line 2 is not", "... and ", " more.", "the others can be picked"}, true},
      {"BIG.NA", {"BIG.NA could not be read:", "larger than 16 MB", "Nothing was added."}, false},
      {"PIPE.NA", {"PIPE.NA could not be read:", "not a regular file", "Nothing was added."}, false},
      {"DIR.NA", {"DIR.NA could not be read:", "Nothing was added."}, false},
      {"NOSUCH.NA", {"NOSUCH.NA is not in this directory.", "Nothing was added."}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open({EchoArea("One", "ONE")});
    std::string box, after;
    backend.PushKey(key::Char(25));  // Ctrl-Y: the name asked last goes
    backend.PushText(c.name);
    backend.PushKey(key::Enter);
    Take(box);
    backend.PushKey(key::Enter);  // OK
    if (c.pickList) {
      Take(after);
      backend.PushKey(key::Esc);
    }
    Press(key::Alt('I'));
    ASSERT_TRUE(backend.ScriptDone()) << backend.StepsLeft();
    for (const std::string& t : c.box) EXPECT_NE(box.find(t), std::string::npos) << t << "\n" << box;
    if (c.pickList) {
      EXPECT_NE(after.find(" new   FSX_"), std::string::npos) << after;
    }
    EXPECT_EQ(desk.list().Count(), 1);
    EXPECT_EQ(desk.list().history().done(), 0u);
  }
}

// MSGAREAS.PB keeps no echo tag: Alt-I says so and asks nothing.
TEST(NewLinesInMsgAreas, AltIInMsgAreasSaysWhyAndReadsNothing) {
  TempDir dir;
  platform::HeadlessBackend backend;
  platform::Machine machine{backend};
  test::TestPopups pop{machine};
  MsgAreaState state;
  const desktop::AreaFileProfile profile = MsgAreaProfile(MsgAreasFile, pop.popups, state);
  AreaDesktop desk{pop.popups, profile, state.msgAreas.working, ""};
  TempDir::Write("MSGAREAS.PB", Area(records::MsgAreasLayout, "One"));
  ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
  desk.browser().AssignList(desk.list().lines());
  std::string box;
  backend.PushCheck([&](const Screen& s) {
    for (int y = 1; y <= 25; ++y) box += s.RowText(y) + "\n";
  });
  backend.PushKey(key::Enter);
  Key altI = key::Alt('I');
  desk.Hook(altI);
  EXPECT_TRUE(backend.ScriptDone());
  EXPECT_NE(box.find("MSGAREAS.PB has no place for an echo tag"), std::string::npos) << box;
  EXPECT_NE(box.find("MESSAGES.PB."), std::string::npos) << "the whole reason in the box\n" << box;
  EXPECT_NE(box.find("Nothing was read."), std::string::npos) << box;
  EXPECT_EQ(box.find("Echo list:"), std::string::npos) << box;
}

}  // namespace
}  // namespace zantor::msgareas
