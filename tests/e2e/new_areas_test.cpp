// New areas in the desktops end to end: Alt-C's copy, F5 on a new line, and
// Alt-I's pick list from a network's list, with the real program in tmux on
// real area files and lists in the session's directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/desktop_screen.h"
#include "e2e/tmux_session.h"
#include "records/file_area.h"
#include "records/msg_area.h"
#include "unit/support/msg_records.h"

namespace zantor::e2e {
namespace {

const records::MsgAreaLayout& L = records::MessagesLayout;

std::string EchoArea(const std::string& name, const std::string& tag, uint8_t kind, const std::string& path) {
  std::string rec = zantor::testing::Area(L, name);
  auto* r = reinterpret_cast<uint8_t*>(rec.data());
  records::SetText(r, L.table.Find("echoTag"), tag);
  records::SetText(r, L.table.Find("qwkName"), tag.substr(0, 12));
  records::SetU8(r, L.msgKind, kind);
  records::SetText(r, L.path, path);
  return rec;
}

std::string FileArea(const std::string& name, const std::string& location) {
  records::FileAreaRecord r;
  for (size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<uint8_t>(0x41 + i % 23);
  r.setName(name);
  r.setFileLocation(location);
  r.setListFile(location + "FILES.BBS");
  return {r.bytes.begin(), r.bytes.end()};
}

std::string Text(const std::string& file, size_t record, const records::Field& f, size_t size = L.size) {
  return records::GetText(reinterpret_cast<const uint8_t*>(file.data()) + record * size, f);
}
uint8_t Kind(const std::string& file, size_t record) {
  return records::GetU8(reinterpret_cast<const uint8_t*>(file.data()) + record * L.size, L.msgKind);
}

// A 20-line echo list: comments of each kind, blank lines, tabs, trailing
// blanks, and ten areas.
constexpr std::string_view EchoList =
    "; fsxNet echo list\r\n"
    "% generated monthly\r\n"
    "# areas with a description\r\n"
    "\r\n"
    "FSX_GEN     General Chat + More..\r\n"
    "FSX_BOT\tBots and automation\r\n"
    "FSX_DAT     Data and files\r\n"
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

class NewAreasE2E : public ::testing::Test {
 protected:
  TmuxSession s;
  // The desktop of MESSAGES.PB or MSGAREAS.PB (Msg  Areas), or of
  // FILECFG.PRO.
  void Open(bool messages) {
    s.StartZantor();
    ASSERT_TRUE(s.WaitForText(3, "File Areas"));
    if (messages)
      s.SendKeys({"Right", "Enter"});
    else
      s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  }
  ::testing::AssertionResult Shows(std::string_view text) {
    return s.WaitUntil([&](const ScreenImage& sc) { return sc.Shows(text); }, std::string(text));
  }
  ::testing::AssertionResult Gone(std::string_view text) {
    return s.WaitUntil([&](const ScreenImage& sc) { return !sc.Shows(text); }, std::string(text) + " gone");
  }
  // Alt-I and the list's name.
  void AltI(std::string_view name) {
    s.SendKeys({"M-i"});
    ASSERT_TRUE(Shows("Echo list:"));
    s.SendKeys({"C-y"});
    s.SendText(name);
    s.SendKeys({"Enter"});
  }
  // F2, and the list loaded again from the file.
  void Save(int rows) {
    s.SendKeys({"F2"});
    ASSERT_TRUE(s.WaitUntil(
        [&](const ScreenImage& sc) {
          for (int k = 1; k <= rows; ++k)
            if (sc.Text(67, k + 2, 4).find("NEW") != std::string::npos) return false;
          return sc.Shows("F10 - SWAP");
        },
        "the list loaded again from the saved file"));
  }
};

// Alt-C copies the highlighted area below it; F2 writes the copy's bytes
// with the "Copy of" name, no echo tag or QWK name, and its own number.
TEST_F(NewAreasE2E, AltCThenF2WritesTheCopy) {
  const std::string one = EchoArea("One", "ONE", 2, "D:\\MSG\\ONE"), two = EchoArea("Fido Chat", "FIDO_CHAT", 2, "D:\\MSG\\FIDO");
  s.WriteFile("MESSAGES.PB", one + two);
  Open(true);
  s.SendKeys({"Down", "M-c"});
  ASSERT_TRUE(WaitForNames(s, {"ONE", "FIDO CHAT", "COPY OF FIDO CHAT"}));
  const ScreenImage& sc = s.Last();
  EXPECT_EQ(sc.Text(68, 5, 3), "NEW") << sc.Dump();
  EXPECT_NE(sc.Attr(4, 5), sc.Attr(4, 4)) << "the highlight is on the copy\n" << sc.Dump();
  EXPECT_EQ(s.ReadFile("MESSAGES.PB"), one + two);
  Save(3);
  const std::string saved = s.ReadFile("MESSAGES.PB");
  ASSERT_EQ(saved.size(), 3 * L.size);
  std::string want = two;
  auto* w = reinterpret_cast<uint8_t*>(want.data());
  records::SetText(w, L.name, "Copy of Fido Chat");
  records::SetText(w, L.table.Find("echoTag"), "");
  records::SetText(w, L.table.Find("qwkName"), "");
  records::SetU16(w, L.areaNumber, 3);
  EXPECT_EQ(saved.substr(2 * L.size), want);
}

// F5 on a copy and on an Ins placeholder edits the line's own record: the
// title says "New area", the key row "F2: keep"; F2 there keeps the new
// name in the line and writes nothing, and the desktop's F2 writes both.
TEST_F(NewAreasE2E, F5OnNewLinesKeepsTheChangesUntilTheDesktopsF2) {
  const std::string one = EchoArea("One", "ONE", 2, "D:\\MSG\\ONE"), two = EchoArea("Two", "TWO", 2, "D:\\MSG\\TWO");
  s.WriteFile("MESSAGES.PB", one + two);
  Open(true);
  s.SendKeys({"M-c"});  // Copy of One, line 2
  ASSERT_TRUE(WaitForNames(s, {"ONE", "COPY OF ONE", "TWO"}));
  s.SendKeys({"Down", "Space", "IC"});  // a placeholder below Two
  ASSERT_TRUE(WaitForNames(s, {"ONE", "COPY OF ONE", "TWO", "---------"}));
  struct Edit {
    int down;  // from the first line
    std::string name;
  };
  for (const Edit& e : {Edit{1, "Renamed copy"}, Edit{3, "From a placeholder"}}) {
    SCOPED_TRACE(e.name);
    s.SendKeys({"Home"});
    for (int i = 0; i < e.down; ++i) s.SendKeys({"Down"});
    s.SendKeys({"F5"});
    ASSERT_TRUE(s.WaitForText(2, "New area"));
    EXPECT_TRUE(Shows("F2: keep"));
    s.SendKeys({"Home", "Enter", "C-y"});
    s.SendText(e.name);
    s.SendKeys({"Enter", "F2"});
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
    EXPECT_EQ(s.ReadFile("MESSAGES.PB"), one + two);
  }
  ASSERT_TRUE(WaitForNames(s, {"ONE", "RENAMED COPY", "TWO", "FROM A PLACEHOLDER"}));
  Save(4);
  const std::string saved = s.ReadFile("MESSAGES.PB");
  ASSERT_EQ(saved.size(), 4 * L.size);
  EXPECT_EQ(Text(saved, 1, L.name), "Renamed copy");
  EXPECT_EQ(Text(saved, 1, L.path), "D:\\MSG\\ONE");
  EXPECT_EQ(Text(saved, 3, L.name), "From a placeholder");
  EXPECT_EQ(Text(saved, 3, L.table.Find("echoTag")), "TWO");  // the neighbour's bytes
}

// Alt-I on the 20-line list with three of its areas present: the marks,
// two new ones tagged and added below the highlighted line, Alt-U takes
// both out, Alt-R puts them back, and F2 writes them with their names,
// tags, kind and paths.
TEST_F(NewAreasE2E, AltIAddsTheTaggedAreasOfAnEchoList) {
  const std::vector<std::string> recs = {EchoArea("General", "fsx_gen", 2, "D:\\MAIL\\FSXGEN"),
                                         EchoArea("Netmail", "", 0, "D:\\MAIL\\NETMAIL"),
                                         EchoArea("Bots", "FSX_BOT", 2, "D:\\MAIL\\FSXBOT"),
                                         EchoArea("Sport", "FSX_Sport", 2, "D:\\MAIL\\SPORT")};
  s.WriteFile("MESSAGES.PB", zantor::testing::Bytes(recs));
  s.WriteFile("FSXNET.NA", EchoList);
  Open(true);
  s.SendKeys({"Down"});
  AltI("fsxnet.na");
  ASSERT_TRUE(Shows(" FSXNET.NA "));
  ASSERT_TRUE(Shows("new   FSX_WEATHER"));
  const std::vector<std::string> marks = {"have  FSX_GEN      General Chat + More..",
                                          "have  FSX_BOT      Bots and automation",
                                          "new   FSX_DAT      Data and files",
                                          "new   FSX_BBS      BBS talk",
                                          "new   FSX_MYS      Mystic BBS support",
                                          "new   FSX_NET      fsxNet general",
                                          "new   FSX_ENG      Engineering",
                                          "new   FSX_RETRO    Retro computing",
                                          "have  FSX_SPORT    Sport",
                                          "new   FSX_WEATHER"};
  const ScreenImage& pick = s.Last();
  for (size_t i = 0; i < marks.size(); ++i)
    EXPECT_EQ(pick.Text(7, static_cast<int>(i) + 4, static_cast<int>(marks[i].size())), marks[i]) << pick.Dump();
  EXPECT_EQ(pick.Attr(7, 4), 0x6E) << "the first line highlighted\n" << pick.Dump();
  EXPECT_EQ(pick.Attr(7, 5), 0x20) << pick.Dump();

  s.SendKeys({"Down", "Down", "Space", "Down", "Space"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Char(5, 6) == TagMark && sc.Char(5, 8) == TagMark; },
                          "FSX_DAT and FSX_MYS tagged"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(Shows("2 areas added from FSXNET.NA; F2 saves them"));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(Gone("areas added from"));
  const std::vector<std::string> added = {"GENERAL", "NETMAIL", "DATA AND FILES", "MYSTIC BBS SUPPORT", "BOTS", "SPORT"};
  ASSERT_TRUE(WaitForNames(s, added));
  EXPECT_EQ(s.Last().Text(68, 5, 3), "NEW");
  EXPECT_EQ(s.Last().Text(68, 6, 3), "NEW");
  EXPECT_EQ(s.ReadFile("MESSAGES.PB"), zantor::testing::Bytes(recs));

  s.SendKeys({"M-u"});
  ASSERT_TRUE(WaitForNames(s, {"GENERAL", "NETMAIL", "BOTS", "SPORT"}));
  s.SendKeys({"M-r"});
  ASSERT_TRUE(WaitForNames(s, added));
  Save(6);
  const std::string saved = s.ReadFile("MESSAGES.PB");
  ASSERT_EQ(saved.size(), 6 * L.size);
  struct Made {
    size_t record;
    std::string name, tag, path;
  };
  for (const Made& m : {Made{2, "Data and files", "FSX_DAT", "D:\\MAIL\\FSXDAT"},
                        Made{3, "Mystic BBS support", "FSX_MYS", "D:\\MAIL\\FSXMYS"}}) {
    SCOPED_TRACE(m.tag);
    EXPECT_EQ(Text(saved, m.record, L.name), m.name);
    EXPECT_EQ(Text(saved, m.record, L.table.Find("echoTag")), m.tag);
    EXPECT_EQ(Text(saved, m.record, L.path), m.path);
    EXPECT_EQ(Kind(saved, m.record), 2);  // EchoMail, though the template is NetMail
  }
  EXPECT_EQ(Text(saved, 4, L.name), "Bots");
}

// MSGAREAS.PB keeps no echo tag: Alt-I says so in a box and asks nothing.
TEST_F(NewAreasE2E, AltIInMsgAreasReadsNothing) {
  s.WriteFile("MSGAREAS.PB", zantor::testing::Area(records::MsgAreasLayout, "Local"));
  Open(true);
  s.SendKeys({"M-i"});
  ASSERT_TRUE(Shows("MSGAREAS.PB has no place for an echo tag"));
  EXPECT_FALSE(s.Last().Shows("Echo list:"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(Gone("no place for an echo tag"));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

// A file echo list in a message desktop and a message list in the file
// desktop are refused in a box, the list unchanged; a line that fits no
// format is named with its number, and the other areas can still be added;
// a file echo list in the file desktop makes file areas.
TEST_F(NewAreasE2E, AltIRefusesTheWrongKindAndNamesUnfitLines) {
  const std::string messages = EchoArea("One", "ONE", 2, "D:\\MSG\\ONE");
  s.WriteFile("MESSAGES.PB", messages);
  s.WriteFile("FILES.NA", "Area FSX_NODE 10 !-- Nodelists\r\nArea FSX_ART 10 !-- Art\r\n");
  s.WriteFile("BROKEN.NA", "FSX_GEN General\r\n!!! what is this\r\nFSX_BOT Bots\r\n");
  Open(true);
  AltI("FILES.NA");
  ASSERT_TRUE(Shows("FILES.NA: a file echo list holds file areas"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(Gone("a file echo list holds"));
  AltI("BROKEN.NA");
  ASSERT_TRUE(Shows("line 2 is not a line of an echo list: !!! what is this"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(Shows(" BROKEN.NA "));
  EXPECT_TRUE(s.Last().Shows("new   FSX_GEN")) << s.Last().Dump();
  EXPECT_TRUE(s.Last().Shows("new   FSX_BOT")) << s.Last().Dump();
  s.SendKeys({"M-t", "Enter"});
  ASSERT_TRUE(Shows("2 areas added from BROKEN.NA; F2 saves them"));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForNames(s, {"ONE", "GENERAL", "BOTS"}));
  EXPECT_EQ(s.ReadFile("MESSAGES.PB"), messages);
  s.SendKeys({"M-u", "Escape"});  // back as the file is: no question
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));

  // The file desktop: a message list refused, a file echo list added.
  s.WriteFile("FILECFG.PRO", FileArea("Nodelists", "D:\\FILES\\NODELIST\\"));
  s.SendKeys({"Left", "Enter"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  AltI("BROKEN.NA");
  ASSERT_TRUE(Shows("message areas"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(Gone("message areas"));
  AltI("FILES.NA");
  ASSERT_TRUE(Shows("new   FSX_NODE"));
  s.SendKeys({"M-t", "Enter"});
  ASSERT_TRUE(Shows("2 areas added from FILES.NA; F2 saves them"));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForNames(s, {"NODELISTS", "NODELISTS", "ART"}));
  Save(3);
  const std::string saved = s.ReadFile("FILECFG.PRO");
  const size_t size = records::FileAreaRecordSize;
  ASSERT_EQ(saved.size(), 3 * size);
  EXPECT_EQ(Text(saved, 1, records::file::fileLocation, size), "D:\\FILES\\FSXNODE\\");
  EXPECT_EQ(Text(saved, 1, records::file::listFile, size), "D:\\FILES\\FSXNODE\\FILES.BBS");
  EXPECT_EQ(Text(saved, 2, records::file::fileLocation, size), "D:\\FILES\\FSXART\\");
}

}  // namespace
}  // namespace zantor::e2e
