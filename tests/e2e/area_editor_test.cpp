// The area editor (F5) end to end, in each of the three layouts: the real
// program in tmux on a real area file, every field edited once through the
// editor and the file compared record by record and field by field; what
// writes nothing; a file changed by another program or read-only; and the
// desktop's line, order and next save afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "records/aka.h"
#include "areas/area_types.h"
#include "records/flags.h"
#include "records/file_area.h"
#include "records/msg_area.h"
#include "unit/support/msg_records.h"

namespace zantor::e2e {
namespace {

using areas::FieldValue;
using zantor::testing::Aka;
namespace fs = std::filesystem;

// One field edited: the keys that reach and open it, the keys of its
// editor, and the value it then holds.
struct Edit {
  std::string setting;
  int element;
  std::vector<std::string> reach;  // a letter, or a way there from Home or End, and Enter
  std::vector<std::string> keys;   // sent as keys; "text:..." as typed text
  FieldValue value;
};

struct Layout {
  std::string fileName;
  size_t size;
  const areas::AreaFileType* settings;
  records::Field name, groups;
  int titleRow, wholeRow;
  std::string title;  // the start of the title row's words
  std::function<std::string(const std::string& name, int number)> record;
  std::vector<Edit> edits;
};
void PrintTo(const Layout& l, std::ostream* os) { *os << l.fileName; }

// Every byte of a record a pattern of its own, the settings at values no
// edit below sets.
std::string FileArea(const std::string& name, int n) {
  records::FileAreaRecord r;
  for (size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<uint8_t>(0x80 + (i * 7 + n) % 120);
  r.setName(name);
  r.setListFile("C:\\FILES\\" + name + ".BBS");
  r.setFileLocation("C:\\FILES\\" + name + "\\");
  r.setLevel(10);
  r.setFlags(records::TextToFlags("A-------------------------------"));
  r.setCdromFlags(0);
  r.setMaxFiles(20);
  r.setMaxKb(300);
  r.setNotInTopFiles(0);
  r.setFreeArea(0);
  for (int g = 1; g <= 4; ++g) r.setGroup(g, static_cast<uint8_t>(g * n));
  r.setAllGroups(0);
  return std::string(reinterpret_cast<const char*>(r.data()), r.bytes.size());
}

std::string MsgArea(const areas::AreaFileType& t, const std::string& name, int n) {
  const records::MsgAreaLayout& L = *t.messages;
  std::string a = zantor::testing::Area(L, name, static_cast<uint8_t>(n), static_cast<uint8_t>(2 * n),
                                        static_cast<uint8_t>(3 * n), static_cast<uint8_t>(4 * n));
  auto* r = reinterpret_cast<uint8_t*>(a.data());
  for (const records::Field& f : {L.msgKind, L.msgType, L.nameOption, L.msgBase}) records::SetU8(r, f, 0);
  for (const records::Field& f : {L.readLevel, L.writeLevel, L.sysopLevel}) records::SetU16(r, f, 5);
  for (const records::Field& f : {L.readFlags, L.writeFlags, L.sysopFlags}) records::SetU32(r, f, 0);
  records::SetText(r, L.originLine, "Origin of " + name);
  records::SetU16(r, L.akaIndex, 0);
  records::SetI16(r, L.killRcvdDays, 10);
  records::SetI16(r, L.killUnreadDays, 20);
  records::SetI16(r, L.maxMsgs, 100);
  records::SetText(r, L.sysopName, "Sysop");
  records::SetU8(r, L.allGroups, 0);
  if (const areas::Setting* reply = t.Find("replyBoard")) {
    records::SetI16(r, reply->field, 2);
    records::SetText(r, t.Find("echoTag")->field, "TAG");
    records::SetText(r, t.Find("qwkName")->field, "QWK");
  }
  return a;
}

FieldValue Text(std::string t) { return FieldValue::OfText(std::move(t)); }
FieldValue Number(int64_t n) { return FieldValue::Of(n); }

// The fields every layout edits the same way: texts emptied with Ctrl-Y
// and typed, numbers the same, yes-or-no answered, lists moved in.
std::vector<Edit> FileEdits() {
  return {
      {"name", 0, {"Home", "Enter"}, {"C-y", "text:Two, Renamed", "Enter"}, Text("Two, Renamed")},
      {"fileLocation", 0, {"1"}, {"C-y", "text:d:\\area2\\", "Enter"}, Text("d:\\area2\\")},
      {"listFile", 0, {"3"}, {"C-y", "text:D:\\AREA2\\FILES.BBS", "Enter"}, Text("D:\\AREA2\\FILES.BBS")},
      {"flags", 0, {"a"}, {"b", "F10"}, Text("AB------------------------------")},
      {"level", 0, {"B"}, {"C-y", "text:321", "Enter"}, Number(321)},
      {"cdromFlags", 0, {"c"}, {"y"}, FieldValue::Yes(true)},
      {"maxFiles", 0, {"k"}, {"C-y", "text:-7", "Enter"}, Number(-7)},
      {"notInTopFiles", 0, {"d"}, {"n"}, FieldValue::Yes(true)},  // In TOPFILES No is stored as 1
      {"maxKb", 0, {"l"}, {"C-y", "text:4096", "Enter"}, Number(4096)},
      {"freeArea", 0, {"e"}, {"Y"}, FieldValue::Yes(true)},
      {"groups", 0, {"f"}, {"C-y", "text:11", "Enter"}, Number(11)},
      {"groups", 1, {"End", "Up", "Up", "Up", "Enter"}, {"C-y", "text:22", "Enter"}, Number(22)},
      {"groups", 2, {"h"}, {"C-y", "text:33", "Enter"}, Number(33)},
      {"groups", 3, {"i"}, {"C-y", "text:44", "Enter"}, Number(44)},
      {"allGroups", 0, {"j"}, {"y"}, FieldValue::Yes(true)},
  };
}

std::vector<Edit> MsgEdits(bool messages) {
  std::vector<Edit> e = {
      {"name", 0, {"Home", "Enter"}, {"C-y", "text:Two, Renamed", "Enter"}, Text("Two, Renamed")},
      {"path", 0, {"2"}, {"C-y", "text:D:\\MSG\\TWO", "Enter"}, Text("D:\\MSG\\TWO")},
      {"msgKind", 0, {"a"}, {"End", "Enter"}, Text("Pvt EchoMail")},
      {"msgType", 0, {"b"}, {"Down", "Enter"}, Text("Private Only")},
      {"nameOption", 0, {"c"}, {"Down", "Enter"}, Text("Free Alias")},
      {"msgBase", 0, {"d"}, {"End", "Enter"}, Text("JAM")},
      {"readLevel", 0, {"e"}, {"C-y", "text:321", "Enter"}, Number(321)},
      {"writeLevel", 0, {"F"}, {"C-y", "text:65535", "Enter"}, Number(65535)},
      {"sysopLevel", 0, {"g"}, {"C-y", "text:323", "Enter"}, Number(323)},
      {"originLine", 0, {"h"}, {"C-y", "text:A new origin", "Enter"}, Text("A new origin")},
      {"akaIndex", 0, {"i"}, {"Down", "Enter"}, Number(1)},
      {"sysopName", 0, {"j"}, {"C-y", "text:A New Sysop", "Enter"}, Text("A New Sysop")},
      {"groups", 0, {"k"}, {"C-y", "text:11", "Enter"}, Number(11)},
      {"groups", 1, {"Home", "Down", "Down", "Down", "Enter"}, {"C-y", "text:22", "Enter"}, Number(22)},
      {"groups", 2, {"m"}, {"C-y", "text:33", "Enter"}, Number(33)},
      {"groups", 3, {"n"}, {"C-y", "text:44", "Enter"}, Number(44)},
      {"allGroups", 0, {"o"}, {"y"}, FieldValue::Yes(true)},
      {"readFlags", 0, {"p"}, {"z", "F10"}, Text("-------------------------Z------")},
      {"writeFlags", 0, {"q"}, {"1", "F10"}, Text("--------------------------1-----")},
      {"sysopFlags", 0, {"R"}, {"a", "6", "F10"}, Text("A------------------------------6")},
      {"killUnreadDays", 0, {"s"}, {"C-y", "text:-9", "Enter"}, Number(-9)},
      {"killRcvdDays", 0, {"t"}, {"C-y", "text:99", "Enter"}, Number(99)},
      {"maxMsgs", 0, {"u"}, {"C-y", "text:9999", "Enter"}, Number(9999)},
  };
  if (messages) {
    // The rows without letters, from the sysop name at the end up.
    e.push_back({"echoTag", 0, {"End", "Up", "Up", "Up", "Up", "Up", "Up", "Enter"}, {"C-y", "text:NEW.TAG", "Enter"},
                 Text("NEW.TAG")});
    e.push_back({"qwkName", 0, {"End", "Up", "Up", "Up", "Up", "Enter"}, {"C-y", "text:Newqwk", "Enter"},
                 Text("Newqwk")});
    e.push_back({"replyBoard", 0, {"End", "Up", "Up", "Enter"}, {"C-y", "text:3", "Enter"}, Number(3)});
  }
  return e;
}

Layout FileLayout() {
  return {"FILECFG.PRO", records::FileAreaRecordSize, &areas::FileAreas(), records::file::name,
          records::file::groups, 4, 24, "Files Templet - Area 2", FileArea, FileEdits()};
}
Layout MsgLayout(const areas::AreaFileType& t) {
  const bool messages = &t == &areas::Messages();
  return {std::string(t.fileName), t.recordSize, &t, t.name, t.groups, 2, 23, "Message Area 2",
          [&t](const std::string& name, int n) { return MsgArea(t, name, n); }, MsgEdits(messages)};
}

class AreaEditorE2E : public ::testing::TestWithParam<Layout> {
 protected:
  TmuxSession s;
  const Layout& L = GetParam();
  std::string original;
  std::string aka = Aka(2, 250, 1, 0) + Aka(2, 250, 2, 0) + Aka(39, 960, 3, 7);

  void Open() {
    original = L.record("One", 1) + L.record("Two", 2) + L.record("Three", 3);
    s.WriteFile(L.fileName, original);
    s.WriteFile("AKA.PRO", aka);
    s.StartZantor();
    ASSERT_TRUE(s.WaitForText(3, "File Areas"));
    if (L.fileName == "FILECFG.PRO")
      s.SendKeys({"Enter"});
    else
      s.SendKeys({"Right", "Enter"});
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  }
  // F5 on the highlighted line: the editor of record 2.
  void Editor() {
    s.SendKeys({"F5"});
    ASSERT_TRUE(s.WaitForText(L.titleRow, L.title));
  }
  void Send(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
      if (k.starts_with("text:"))
        s.SendText(k.substr(5));
      else
        s.SendKeys({k});
    }
  }
  std::string File() { return s.ReadFile(L.fileName); }
  std::string RecordOf(const std::string& file, int n) { return file.substr(static_cast<size_t>(n - 1) * L.size, L.size); }
  // The value as the editor shows it, whole, below the box.
  std::string Shown(const std::string& record, const areas::Setting& f, int element) {
    const records::AkaAddresses akas{std::span(reinterpret_cast<const uint8_t*>(aka.data()), aka.size())};
    return areas::ShowText(reinterpret_cast<const uint8_t*>(record.data()), f, &akas,
                             f.kind == areas::ValueKind::Groups ? element : areas::AllElements);
  }
  ::testing::AssertionResult WaitForWhole(const std::string& text, uint8_t attr) {
    return s.WaitUntil([&](const ScreenImage& sc) {
      return sc.Text(1, L.wholeRow, static_cast<int>(text.size())) == text && sc.Attr(1, L.wholeRow) == attr;
    }, "the whole value \"" + text + "\" below the box");
  }
  // A pop-up closed: its prompt is off the screen.
  ::testing::AssertionResult WaitForGone(std::string_view text) {
    return s.WaitUntil([&](const ScreenImage& sc) { return !sc.Shows(text); }, std::string(text) + " gone");
  }
  ::testing::AssertionResult WaitForBox(std::string_view text) {
    return s.WaitUntil([&](const ScreenImage& sc) { return sc.Shows(text); }, std::string(text));
  }
};

INSTANTIATE_TEST_SUITE_P(Layouts, AreaEditorE2E,
                         ::testing::Values(FileLayout(), MsgLayout(areas::Messages()),
                                           MsgLayout(areas::MsgAreas())),
                         [](const auto& info) {
                           std::string n = info.param.fileName;
                           return n.substr(0, n.find('.'));
                         });

// Every field once through its editor, each written with F2, the editor
// staying open: each time the file changes in exactly that field's bytes of
// record 2 and nowhere else.
TEST_P(AreaEditorE2E, EveryFieldChangesExactlyItsBytes) {
  Open();
  s.SendKeys({"Down"});
  Editor();
  std::string before = original;
  std::vector<bool> touched(L.size, false);
  for (const Edit& e : L.edits) {
    SCOPED_TRACE(e.setting + " " + std::to_string(e.element));
    const areas::Setting* f = L.settings->Find(e.setting);
    ASSERT_NE(f, nullptr);
    std::string want = RecordOf(before, 2);
    const records::AkaAddresses akas{std::span(reinterpret_cast<const uint8_t*>(aka.data()), aka.size())};
    ASSERT_EQ(areas::Read(reinterpret_cast<uint8_t*>(want.data()), *f, e.value, &akas, e.element), std::nullopt);
    ASSERT_NE(want, RecordOf(before, 2)) << "the edit must change something";
    Send(e.reach);
    Send(e.keys);
    // Changed and not written: the whole value in white below the box.
    ASSERT_TRUE(WaitForWhole(Shown(want, *f, e.element), 0x0F));
    s.SendKeys({"F2"});
    ASSERT_TRUE(WaitForWhole(Shown(want, *f, e.element), 0x0B));
    const std::string now = File();
    ASSERT_EQ(now.size(), original.size());
    EXPECT_EQ(RecordOf(now, 1), RecordOf(original, 1));
    EXPECT_EQ(RecordOf(now, 3), RecordOf(original, 3));
    EXPECT_EQ(RecordOf(now, 2), want);
    for (size_t b = 0; b < L.size; ++b)
      if (now[L.size + b] != before[L.size + b]) {
        EXPECT_GE(b, f->field.offset) << "byte " << b;
        EXPECT_LT(b, size_t{f->field.offset} + f->field.size) << "byte " << b;
        touched[b] = true;
      }
    EXPECT_TRUE(s.Last().RowContains(L.titleRow, L.title)) << "F2 stays in the editor";
    before = now;
  }
  // Every setting the editor shows was edited.
  for (const areas::Setting& f : L.settings->settings) {
    if (f.editor == areas::Editor::None) continue;
    EXPECT_TRUE(std::any_of(touched.begin() + f.field.offset, touched.begin() + f.field.offset + f.field.size,
                            [](bool t) { return t; }))
        << f.name << " was not edited";
  }
  s.SendKeys({"Escape"});  // nothing left to write: no question
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  EXPECT_FALSE(s.HasFile(L.fileName.substr(0, L.fileName.find('.')) + ".QZB"));
}

// Esc in a value editor keeps the value; a digit typed replaces the value
// shown; Esc with changes asks (the file's own name, Yes first, as the
// desktop's question), and No drops them: nothing is written.
TEST_P(AreaEditorE2E, EscAndNoWriteNothing) {
  Open();
  s.SendKeys({"Down"});
  Editor();
  const areas::Setting& level = *L.settings->Find(L.fileName == "FILECFG.PRO" ? "level" : "readLevel");
  const std::string shown = Shown(RecordOf(original, 2), level, 0);
  const std::string prompt = L.fileName == "FILECFG.PRO" ? "Enter Level" : "Enter level needed to read";
  s.SendKeys({L.fileName == "FILECFG.PRO" ? "b" : "e"});
  ASSERT_TRUE(WaitForBox(prompt));
  s.SendText("9");
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForGone(prompt));
  ASSERT_TRUE(WaitForWhole(shown, 0x0B));
  s.SendKeys({"Enter"});
  s.SendText("9");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForWhole("9 ", 0x0F));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForBox("Update " + L.fileName + " with the changes to this area?"));
  ASSERT_TRUE(WaitForBox(" Yes     No "));
  s.SendKeys({"n"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  EXPECT_EQ(File(), original);
  // Opened again, the editor shows the file's value.
  Editor();
  s.SendKeys({L.fileName == "FILECFG.PRO" ? "b" : "e"});
  ASSERT_TRUE(WaitForBox(prompt));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForGone(prompt));
  ASSERT_TRUE(WaitForWhole(shown, 0x0B));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  EXPECT_EQ(File(), original);
}

// ? and Alt-H show the editor's keys, and the key line says how the fields
// without a letter are reached; any key closes the box, and the editor is
// there again.
TEST_P(AreaEditorE2E, TheKeyHelpListsTheEditorsKeys) {
  Open();
  s.SendKeys({"Down"});
  Editor();
  EXPECT_TRUE(s.Last().RowContains(L.wholeRow - 1, "Up, Down, Enter: any field")) << s.Last().Dump();
  for (const char* k : {"?", "M-h"}) {
    SCOPED_TRACE(k);
    s.SendKeys({k});
    // The box is drawn line by line: its last line is waited for.
    ASSERT_TRUE(WaitForBox(" Keys of the area editor "));
    ASSERT_TRUE(WaitForBox("Up or Down to a field without a letter, then Enter:"));
    ASSERT_TRUE(WaitForBox("Any key goes back to the editor."));
    EXPECT_TRUE(s.Last().Shows("Letter, digit  edit its field at once")) << s.Last().Dump();
    s.SendKeys({"x"});
    ASSERT_TRUE(WaitForGone("Keys of the area editor"));
    ASSERT_TRUE(s.WaitForText(L.titleRow, L.title));
  }
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
}

// A file another program changed gives the box and keeps the edits; a
// read-only file gives the error box and keeps them; once the cause is gone
// F2 writes them, onto the record as the file holds it after a Reload.
TEST_P(AreaEditorE2E, AChangedOrReadOnlyFileKeepsTheEdits) {
  Open();
  s.SendKeys({"Down"});
  Editor();
  const areas::Setting& sysop = *L.settings->Find(L.fileName == "FILECFG.PRO" ? "level" : "sysopLevel");
  s.SendKeys({L.fileName == "FILECFG.PRO" ? "b" : "g", "C-y"});
  s.SendText("77");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForWhole("77", 0x0F));
  // Another program writes the file: a new name for area three.
  const std::string theirs = L.record("One", 1) + L.record("Two", 2) + L.record("Three B", 3);
  s.WriteFile(L.fileName + ".new", theirs);
  fs::rename(s.PathOf(L.fileName + ".new"), s.PathOf(L.fileName));
  s.SendKeys({"F2"});
  ASSERT_TRUE(WaitForBox(L.fileName + " was changed by another program since it was loaded."));
  s.SendKeys({"b"});
  ASSERT_TRUE(WaitForWhole("77", 0x0F));
  EXPECT_EQ(File(), theirs);
  // Read-only now.
  ASSERT_EQ(::chmod(s.PathOf(L.fileName).c_str(), 0444), 0);
  s.SendKeys({"F2"});
  ASSERT_TRUE(WaitForBox(L.fileName + " was changed by another program since it was loaded."));
  s.SendKeys({"r"});  // reload: the edits go onto the record as the file holds it
  ASSERT_TRUE(WaitForWhole("77", 0x0F));
  ASSERT_TRUE(s.WaitForInputRead());
  s.SendKeys({"F2"});
  ASSERT_TRUE(WaitForBox(L.fileName + " could not be written."));
  ASSERT_TRUE(WaitForBox("The changes to this area are kept: remove the cause and press F2 again."));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForWhole("77", 0x0F));
  EXPECT_EQ(File(), theirs);
  ASSERT_EQ(::chmod(s.PathOf(L.fileName).c_str(), 0644), 0);
  s.SendKeys({"F2"});
  ASSERT_TRUE(WaitForWhole("77", 0x0B));
  std::string want = RecordOf(theirs, 2);
  ASSERT_EQ(areas::Read(reinterpret_cast<uint8_t*>(want.data()), sysop, Number(77)), std::nullopt);
  EXPECT_EQ(File(), RecordOf(theirs, 1) + want + RecordOf(theirs, 3));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  // The desktop was loaded again from their file.
  EXPECT_TRUE(s.Last().RowContains(5, "THREE B")) << s.Last().Dump();
}

// After the editor the list keeps its unsaved order, the line of the
// record shows its new name and groups, and the next F2 saves the list
// without the box of a file changed by another program.
TEST_P(AreaEditorE2E, TheLineShowsTheNewNameAndTheNextSaveWrites) {
  Open();
  // Three and One change places (not saved), the highlight on Two.
  s.SendKeys({"End", "Space", "Home", "F10", "Down"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Text(4, 3, 5) == "THREE"; }, "Three first"));
  Editor();
  s.SendKeys({"Home", "Enter", "C-y"});
  s.SendText("Second Area");
  s.SendKeys({"Enter", L.fileName == "FILECFG.PRO" ? "f" : "k", "C-y"});
  s.SendText("99");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForWhole("99", 0x0F));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForBox("Update " + L.fileName + " with the changes to this area?"));
  s.SendKeys({"y"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return sc.Text(4, 4, 11) == "SECOND AREA"; },
                          "the line's new name"));
  EXPECT_EQ(s.Last().Text(4, 3, 5), "THREE");
  EXPECT_EQ(s.Last().Text(4, 5, 3), "ONE");
  EXPECT_EQ(s.Last().Text(38, 4, 6), "G1- 99") << s.Last().Dump();
  const std::string written = File();
  EXPECT_EQ(RecordOf(written, 1), RecordOf(original, 1));
  s.SendKeys({"F2"});
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return File() != written; }, "the save"));
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  ASSERT_TRUE(s.WaitForInputRead());
  EXPECT_FALSE(s.Capture().Shows("was changed by another program")) << s.Last().Dump();
  const std::string saved = File();
  ASSERT_EQ(saved.size(), original.size());
  std::string second = RecordOf(saved, 2);
  EXPECT_EQ(records::TextView(reinterpret_cast<const uint8_t*>(second.data()), L.name), "Second Area");
  EXPECT_EQ(records::TextView(reinterpret_cast<const uint8_t*>(saved.data()), L.name), "Three");
}

// The value row of a path, with the drive map the program was started
// with: where a mapped path is on Linux, the same and a red "missing" for
// one that is not there, "not mapped" for a drive the map does not name.
TEST(AreaEditorPaths, TheValueRowShowsWhereAPathIsOnLinux) {
  TmuxSession s;
  const std::string root = s.PathOf("c");
  fs::create_directories(root + "/files/up");
  std::string areas;
  for (const auto& [name, location] : {std::pair<std::string, std::string>{"Mapped", "C:\\FILES\\UP\\"},
                                       {"Missing", "C:\\FILES\\NEW\\"},
                                       {"Unmapped", "D:\\FILES\\"}}) {
    records::FileAreaRecord r;
    r.setName(name);
    r.setFileLocation(location);
    areas += std::string(reinterpret_cast<const char*>(r.data()), r.bytes.size());
  }
  s.WriteFile("FILECFG.PRO", areas);
  s.Start({"ZANTOR_DRIVES=C=" + root, ZANTOR_BINARY});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  struct Case {
    std::string value, linux, word;
    uint8_t wordAttr;
  };
  for (const Case& c : {Case{"C:\\FILES\\UP\\", root + "/files/up", "", 0},
                        Case{"C:\\FILES\\NEW\\", root + "/files/NEW", "missing", 0x0C},
                        Case{"D:\\FILES\\", "", "not mapped", 0x07}}) {
    SCOPED_TRACE(c.value);
    s.SendKeys({"F5"});
    ASSERT_TRUE(s.WaitForText(4, "Files Templet"));
    s.SendKeys({"Down"});  // from the name to the file location
    const std::string row = c.value + "  " + c.linux + (c.linux.empty() || c.word.empty() ? "" : " ") + c.word;
    ASSERT_TRUE(s.WaitForTextAt(1, 24, row));
    const ScreenImage& sc = s.Last();
    EXPECT_EQ(sc.Attr(1, 24), 0x0B) << sc.Dump();
    if (!c.linux.empty()) {
      EXPECT_EQ(sc.Attr(static_cast<int>(c.value.size()) + 3, 24), 0x07);
    }
    if (!c.word.empty()) {
      EXPECT_EQ(sc.Attr(static_cast<int>(row.size() - c.word.size()) + 1, 24), c.wordAttr);
    }
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
    s.SendKeys({"Down"});
  }
}

}  // namespace
}  // namespace zantor::e2e
