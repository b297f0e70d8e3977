// The file-area editor (F5) on the headless machine and real FILECFG.PRO
// files in a temporary directory: the templet with the values, the keys,
// and what reaches the file, the desktop's line and its record of the file.
#include "fileareas/file_editor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "storage/area_file.h"
#include "storage/lock.h"
#include "storage/read.h"
#include "storage/replace.h"
#include "fileareas/file_desktop.h"
#include "platform/headless.h"
#include "support/dialogue_script.h"
#include "support/editor_table.h"
#include "support/file_records.h"
#include "support/key_reader.h"
#include "support/screen_picture.h"
#include "support/temp_dir.h"
#include "kept/text.h"

namespace zantor::fileareas {
namespace {

using desktop::AreaDesktop;
using desktop::AreaList;
using platform::HeadlessBackend;
using platform::Key;
using platform::Machine;
using platform::Screen;
using records::FileAreaRecord;
using records::FileAreaRecordSize;
using testing::Bytes;
using testing::TempDir;
namespace key = platform::key;

// Every byte a pattern, so that a byte written where it should not be shows.
FileAreaRecord Area(const std::string& name) {
  FileAreaRecord r;
  for (size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<uint8_t>(0x61 + i % 23);
  r.setName(name);
  r.setFileLocation("C:\\FILES\\GAMES\\ADVENTURE\\");
  r.setListFile("C:\\FILES\\GAMES\\FILES.BBS");
  r.setLevel(250);
  r.setFlags(records::TextToFlags("A-C--------------------X--1-----"));
  r.setCdromFlags(0);
  r.setMaxFiles(-1);
  r.setMaxKb(2048);
  r.setNotInTopFiles(0);
  r.setFreeArea(7);
  r.setGroup(1, 4);
  r.setGroup(2, 12);
  r.setGroup(3, 0);
  r.setGroup(4, 255);
  r.setAllGroups(0);
  return r;
}

// The attributes of the editor's screens as letters.
const std::map<uint8_t, char> Colours = {{0x0B, '.'}, {0x1B, 'b'}, {0x1E, 'y'}, {0x1C, 'r'}, {0x1F, 'w'},
                                         {0x0C, 'R'}, {0x4F, 'H'}, {0x0F, 'W'}, {0x07, 'g'}};

class FileEditor : public ::testing::Test {
 protected:
  TempDir dir;
  HeadlessBackend backend;
  Machine machine{backend};
  ui::PopupState popupState;
  test::MachineKeys reader;
  ui::Popups popups{machine, popupState, reader};
  FileAreaState state;
  desktop::AreaFileProfile profile = FileAreaProfile(popups, state);
  AreaDesktop desk{popups, profile, state.working, std::string(34, 'N')};
  std::string file;  // as written for the test

  void Open(const std::vector<FileAreaRecord>& records) {
    file = Bytes(records);
    TempDir::Write("FILECFG.PRO", file);
    ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
    desk.browser().AssignList(desk.list().lines());
  }
  // F5 on line n with the keys queued: every key is read.
  void F5(int n, const std::vector<Key>& keys) {
    desk.browser().HighlightItem(n);
    for (Key k : keys) backend.PushKey(k);
    Key f5 = key::F(5);
    EXPECT_EQ(desk.Hook(f5), platform::Reaction::Redraw);
    EXPECT_TRUE(backend.ScriptDone()) << backend.StepsLeft() << " steps left";
  }
  void Text(std::vector<Key>& keys, std::string_view s) {
    for (unsigned char c : s) keys.push_back(key::Char(c));
  }
  // The screen at this point of the keys, as text and as colours.
  void Picture(std::vector<std::string>& text, std::vector<std::string>& attrs) {
    backend.PushCheck([&](const Screen& s) {
      text = testing::ScreenText(s);
      attrs = testing::ScreenAttrs(s, Colours, '.');
    });
  }
  // The whole screen as text into Box, at this point of the keys.
  void Take(std::string& box) {
    backend.PushCheck([&box](const Screen& s) {
      for (int y = 1; y <= 25; ++y) box += s.RowText(y) + "\n";
    });
  }
  // At this point of the keys another program puts Records in place of the
  // file.
  void AnotherProgramWrites(const std::vector<FileAreaRecord>& records) {
    backend.PushCheck([bytes = Bytes(records)](const Screen&) {
      TempDir::Write("FILECFG.NEW", bytes);
      std::filesystem::rename("FILECFG.NEW", "FILECFG.PRO");
    });
  }
  // B, the level typed over the one shown, Enter.
  void TypeLevel(std::string_view level) {
    backend.PushKeys({key::Char('b')});
    backend.PushText(level);
    backend.PushKeys({key::Enter});
  }
  std::string Now() { return TempDir::Read("FILECFG.PRO"); }
  std::string RecordOf(const std::string& bytes, int n) {
    return bytes.substr(static_cast<size_t>(n - 1) * FileAreaRecordSize, FileAreaRecordSize);
  }
};

TEST(FileEditorTable, EverySettingStandsInTheBlanksAfterItsLabel) {
  testing::ExpectValuesInTheBlanksAfterTheirLabels(FileEditorScreen());
  testing::ExpectPromptsFitTheirWindows(FileEditorScreen());
}

TEST_F(FileEditor, TheTempletWithTheValuesCellForCell) {
  Open({Area("One"), Area("Games - Adventure and Text, the Classics of the Eighties and Nineties")});
  std::vector<std::string> text, attrs, downText, downAttrs;
  Picture(text, attrs);
  backend.PushKeys({key::Down, key::Down});
  Picture(downText, downAttrs);
  F5(2, {key::Esc});

  const std::vector<std::string> wantText = {
      "",
      "    ╔════════════════════════════════════════════════════════════════╗",
      "    ║                                                                ║",
      "    ║                      Files Templet - Area 2                    ║",
      "    ║   Area Name    : Games - Adventure and Text, the Classics of t»║",
      "    ║   File Location: C:\\FILES\\GAMES\\ADVENTURE\\                     ║",
      "    ║   Listing file : C:\\FILES\\GAMES\\FILES.BBS                      ║",
      "    ║                                                                ║",
      "    ║ A-Access Flags : A-C--------------------X--1-----              ║",
      "    ║ B-Access Level : 250                                           ║",
      "    ║                                                                ║",
      "    ║ C-Copy local   : No                        K-Max files: -1     ║",
      "    ║ D-In TOPFILES  : Yes                       L-Max Kb   : 2048   ║",
      "    ║ E-Free Area    : Yes                                           ║",
      "    ║                                                                ║",
      "    ║ F-Group #1     : 4                                             ║",
      "    ║ G-Group #2     : 12                                            ║",
      "    ║ H-Group #3     : 0                                             ║",
      "    ║ I-Group #4     : 255                                           ║",
      "    ║ J-All Groups   : No                                            ║",
      "    ║                                                                ║",
      "    ╚════════════════════════════════════════════════════════════════╝",
      " Up, Down, Enter: any field  A-L, 1-3: at once  F2: write  ?: keys  Esc: leave",
      "Games - Adventure and Text, the Classics of the Eighties and Nineties",
      "",
  };
  // 0x0B '.', 0x1B 'b', 0x1E 'y', 0x1C 'r', 0x1F 'w', 0x0C 'R', 0x4F 'H'.
  const std::string box(68, 'b'), label = "bbbbbyyyyyyyyyyyyyyb";  // columns 4 to 23: a label at 9
  const std::string left = label + std::string(48, 'b');
  const std::string twoColumns = label + std::string(25, 'b') + "wbbyyyyyyyyyy" + std::string(10, 'b');
  const std::vector<std::string> wantAttrs = {
      "",
      "..." + box,
      "..." + box,
      "..." + box,
      "..." + label + std::string(46, 'H') + "bb",  // the highlight on the name
      "..." + left,  // the paths across their rows, without F7's hints
      "..." + left,
      "..." + box,
      "..." + left, "..." + left,
      "..." + box,
      "..." + twoColumns, "..." + twoColumns,
      "..." + left,
      "..." + box,
      "..." + left, "..." + left, "..." + left, "..." + left, "..." + left,
      "..." + box, "..." + box,
      "." + std::string(77, 'R'),
      "", "",
  };
  EXPECT_EQ(text, wantText);
  EXPECT_EQ(attrs, wantAttrs);

  // Two fields down: the listing file; the whole path below the box.
  std::vector<std::string> moved = wantAttrs;
  moved[4] = "..." + left;
  moved[6] = "..." + label + std::string(46, 'H') + "bb";
  EXPECT_EQ(downAttrs, moved);
  std::vector<std::string> movedText = wantText;
  movedText[23] = "C:\\FILES\\GAMES\\FILES.BBS";
  EXPECT_EQ(downText, movedText);
}

// Each field edited through its letter or from the highlight, and written
// with F2: the file holds the record as read with exactly that field's
// bytes changed (a text and one zero byte, the bytes after it as they
// were), and nothing else of the file.
TEST_F(FileEditor, EachFieldChangesExactlyItsBytes) {
  const Key CtrlY = key::Char(25);
  struct Case {
    std::string what;
    std::vector<Key> keys;
    std::function<void(FileAreaRecord&)> change;
  };
  auto typed = [](std::vector<Key> keys, std::string_view s, Key end = key::Enter) {
    for (unsigned char c : s) keys.push_back(key::Char(c));
    keys.push_back(end);
    return keys;
  };
  const Case cases[] = {
      {"name", typed({key::Enter, CtrlY}, "Caf\x82 Games"), [](auto& r) { r.setName("Caf\x82 Games"); }},
      {"file location, whole", typed({key::Char('1'), CtrlY}, "d:\\new\\place"),
       [](auto& r) { r.setFileLocation("d:\\new\\place"); }},
      {"listing file with 2", typed({key::Char('2'), key::Backspace, key::Backspace, key::Backspace}, "TXT"),
       [](auto& r) { r.setListFile("C:\\FILES\\GAMES\\FILES.TXT"); }},
      {"listing file with 3", typed({key::Char('3'), CtrlY}, "E:\\L"), [](auto& r) { r.setListFile("E:\\L"); }},
      {"access flags", {key::Char('a'), key::Char('b'), key::Char('c'), key::F(10)},
       [](auto& r) { r.setFlags(records::TextToFlags("AB---------------------X--1-----")); }},
      {"access level", typed({key::Char('B'), CtrlY}, "65535"), [](auto& r) { r.setLevel(65535); }},
      {"copy local", {key::Char('c'), key::Char('y')}, [](auto& r) { r.setCdromFlags(1); }},
      {"max files", typed({key::Char('k'), CtrlY}, "-20"), [](auto& r) { r.setMaxFiles(-20); }},
      // In TOPFILES is stored inverted: No is 1.
      {"in TOPFILES", {key::Char('d'), key::Char('n')}, [](auto& r) { r.setNotInTopFiles(1); }},
      // Backspace, Home and End edit the number shown; the first digit
      // typed replaces it.
      {"max Kb", typed({key::Char('l'), key::Backspace}, "9"), [](auto& r) { r.setMaxKb(2049); }},
      {"max Kb after End", typed({key::Char('l'), key::End}, "1"), [](auto& r) { r.setMaxKb(20481); }},
      {"level after Home", typed({key::Char('b'), key::Home}, "1"), [](auto& r) { r.setLevel(1250); }},
      {"level replaced", typed({key::Char('b')}, "20"), [](auto& r) { r.setLevel(20); }},
      {"free area", {key::Char('e'), key::Char('N')}, [](auto& r) { r.setFreeArea(0); }},
      {"group 1", typed({key::Char('f')}, "7"), [](auto& r) { r.setGroup(1, 7); }},
      {"group 2 from the highlight", typed({key::End, key::Up, key::Up, key::Up, key::Enter, CtrlY}, "99"),
       [](auto& r) { r.setGroup(2, 99); }},
      {"group 3, a zero shown is replaced", typed({key::Char('h')}, "3"), [](auto& r) { r.setGroup(3, 3); }},
      {"group 4", typed({key::Char('i'), CtrlY}, ""), [](auto& r) { r.setGroup(4, 0); }},
      {"all groups", {key::Char('j'), key::Char('Y')}, [](auto& r) { r.setAllGroups(1); }},
  };
  const std::vector<FileAreaRecord> areas = {Area("One"), Area("Two"), Area("Three")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(areas);
    std::vector<Key> keys = c.keys;
    keys.push_back(key::F(2));
    keys.push_back(key::Esc);
    F5(2, keys);
    FileAreaRecord want = areas[1];
    c.change(want);
    const std::string now = Now();
    ASSERT_EQ(now.size(), file.size());
    EXPECT_EQ(RecordOf(now, 1), RecordOf(file, 1));
    EXPECT_EQ(RecordOf(now, 3), RecordOf(file, 3));
    EXPECT_EQ(RecordOf(now, 2), Bytes({want}));
    EXPECT_NE(RecordOf(now, 2), RecordOf(file, 2));
    EXPECT_FALSE(std::filesystem::exists("FILECFG.QZB"));  // renamed in place: no backup
  }
}

// A number the field takes but its setting does not is refused with a box,
// and the value stays: a minus sign before a group or a level is no number
// counted back from 255 or 65535.
TEST_F(FileEditor, ANumberOutsideItsSettingsLimitsIsRefused) {
  struct Case {
    char field;
    std::string typed, box;
  };
  const Case cases[] = {
      {'f', "-5", "Group #1: -5 is outside 0 to 255"},
      {'i', "-1", "Group #4: -1 is outside 0 to 255"},
      {'b', "-1", "Access Level: -1 is outside 0 to 65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    Open({Area("One"), Area("Two")});
    std::string box, level;
    backend.PushKeys({key::Char(c.field)});
    backend.PushText(c.typed);
    backend.PushKeys({key::Enter});
    Take(box);
    backend.PushKeys({key::Enter});
    backend.PushCheck([&](const Screen& s) { level = s.RowText(c.field == 'b' ? 10 : c.field == 'f' ? 16 : 19, 24, 28); });
    F5(2, {key::Esc});  // nothing changed: no question
    EXPECT_NE(box.find(c.box), std::string::npos) << box;
    EXPECT_NE(box.find("The value was not changed."), std::string::npos) << box;
    EXPECT_EQ(level, c.field == 'b' ? "250  " : c.field == 'f' ? "4    " : "255  ");
    EXPECT_EQ(Now(), file);
  }
}

// A text edited more than once is written as if typed once onto the record
// as read: the bytes after its zero byte are those of the file, not the
// rest of a longer text typed before; one typed back to what it was is no
// change of its bytes at all.
TEST_F(FileEditor, ATextEditedTwiceKeepsTheBytesAfterItsZeroByteAsRead) {
  const Key CtrlY = key::Char(25);
  auto typed = [&](std::vector<Key>& keys, std::vector<Key> start, std::string_view s) {
    keys.insert(keys.end(), start.begin(), start.end());
    keys.push_back(CtrlY);
    Text(keys, s);
    keys.push_back(key::Enter);
  };
  struct Case {
    std::string what;
    std::vector<std::pair<Key, std::string>> edits;  // the field's key, the text typed
    std::function<void(FileAreaRecord&)> change;
  };
  const Case cases[] = {
      {"name, long then short", {{key::Enter, "A name much longer than the one stored"}, {key::Enter, "Short"}},
       [](auto& r) { r.setName("Short"); }},
      {"name and back, level", {{key::Enter, "Another, longer name"}, {key::Enter, "Two"}, {key::Char('b'), "7"}},
       [](auto& r) { r.setLevel(7); }},
      {"file location, long then short", {{key::Char('1'), "D:\\A\\VERY\\LONG\\PATH\\"}, {key::Char('1'), "E:\\"}},
       [](auto& r) { r.setFileLocation("E:\\"); }},
  };
  const std::vector<FileAreaRecord> areas = {Area("One"), Area("Two")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(areas);
    std::vector<Key> keys;
    for (const auto& [field, text] : c.edits) typed(keys, {field}, text);
    keys.push_back(key::F(2));
    keys.push_back(key::Esc);
    F5(2, keys);
    FileAreaRecord want = areas[1];
    c.change(want);
    EXPECT_EQ(RecordOf(Now(), 2), Bytes({want}));
  }
}

// Written, the line of the record shows its new name and groups, the name
// store has the name, the list keeps its unsaved order and undo history,
// and the desktop's stamp is the file's, so that its next F2 writes.
TEST_F(FileEditor, TheLineAndTheDesktopsRecordOfTheFileFollowTheWrite) {
  Open({Area("One"), Area("Two"), Area("Three")});
  desk.list().lines().SetTag(3, true);
  desk.browser().HighlightItem(1);
  Key f10 = key::F(10);
  desk.Hook(f10);  // Three, Two, One: not saved
  ASSERT_EQ(desk.list().history().done(), 1u);
  std::string question;
  backend.PushKeys({key::Enter, key::Char(25)});
  backend.PushText("Two, Renamed");
  backend.PushKeys({key::Enter, key::Char('g'), key::Char(25)});
  backend.PushText("130");
  backend.PushKeys({key::Enter, key::Esc});
  backend.PushCheck([&](const Screen& s) {
    for (int y = 1; y <= 25; ++y)
      if (s.RowText(y).find("Update FILECFG.PRO with the changes to this area?") != std::string::npos)
        question = s.RowText(y + 2);
  });
  F5(2, {key::Char('y')});
  EXPECT_LT(question.find(" Yes "), question.find(" No "));  // Yes first, as the desktop's question
  const uint8_t groups[4] = {4, 130, 0, 255};
  EXPECT_EQ(desk.list().lines().LineAt(2)->text, desktop::BuildAreaLine("Two, Renamed", groups, 2));
  EXPECT_EQ(desk.list().lines().LineAt(1)->data, 3);
  EXPECT_TRUE(desk.list().lines().Tagged(1));
  EXPECT_EQ(desk.list().names().Name(2), "Two, Renamed");
  EXPECT_EQ(desk.list().FindName("RENAMED", 0), std::optional<int>(2));
  EXPECT_TRUE(desk.list().Differs());
  EXPECT_TRUE(storage::UnchangedSinceLoad(desk.list().areaFile()));
  EXPECT_EQ(desk.list().history().done(), 1u);
  // Undo and redo keep the line's new text; the next F2 saves the list as
  // it is, without the box of a file changed by another program.
  Key altU = key::AltU, altR = key::AltR;
  desk.Hook(altU);
  EXPECT_EQ(desk.list().lines().LineAt(2)->text, desktop::BuildAreaLine("Two, Renamed", groups, 2));
  EXPECT_EQ(desk.list().lines().LineAt(1)->data, 1);
  desk.Hook(altR);
  Key f2 = key::F(2);
  desk.Hook(f2);
  EXPECT_TRUE(backend.ScriptDone());
  EXPECT_EQ(RecordOf(Now(), 1).substr(0, 6), std::string("Three\0", 6));
  EXPECT_EQ(RecordOf(Now(), 2).substr(0, 13), std::string("Two, Renamed\0", 13));
  EXPECT_TRUE(std::filesystem::exists("FILECFG.QZB"));
}

// Esc in a value editor keeps the value; Esc with changes asks, and No
// drops them, Esc stays in the editor: nothing is written.
TEST_F(FileEditor, EscAndNoWriteNothing) {
  Open({Area("One"), Area("Two")});
  const auto stamp = desk.list().areaFile().stamp;
  const std::vector<std::vector<Key>> ways = {
      {key::Char('b'), key::Char('1'), key::Esc, key::Esc},  // kept: no question
      {key::Char('e'), key::Esc, key::Esc},
      {key::Enter, key::Char('x'), key::Esc, key::Char('k'), key::Char('5'), key::Esc, key::Esc},
      // A function key in a text field keeps the area's own text (F7's
      // field would be emptied by it).
      {key::Enter, key::Char('x'), key::F(2), key::Esc},
      {key::Char('b'), key::Char('1'), key::Enter, key::Esc, key::Char('n')},
      {key::Char('c'), key::Char('y'), key::AltF10, key::Esc, key::Esc, key::Char('N')},
      {key::Char('a'), key::Char('z'), key::Esc, key::Char('1'), key::Esc, key::Esc},
  };
  for (const auto& keys : ways) {
    F5(2, keys);
    EXPECT_EQ(Now(), file) << keys.size();
  }
  EXPECT_EQ(storage::CurrentStamp(desk.list().areaFile()), stamp);
  EXPECT_FALSE(std::filesystem::exists("FILECFG.QZB"));
}

// A write that fails gives its box and keeps the editor open with the
// changes; once the cause is gone F2 writes them.
TEST_F(FileEditor, AFailedWriteKeepsTheChanges) {
  Open({Area("One"), Area("Two")});
  ASSERT_EQ(::chmod("FILECFG.PRO", 0444), 0);
  std::string box;
  std::vector<std::string> attrs;
  backend.PushKeys({key::Char('b'), key::Char(25)});
  backend.PushText("7");
  backend.PushKeys({key::Enter, key::F(2)});
  backend.PushCheck([&](const Screen& s) {
    for (int y = 1; y <= 25; ++y) box += s.RowText(y) + "\n";
  });
  backend.PushKeys({key::Enter, key::Down});
  backend.PushCheck([&](const Screen& s) {
    attrs = testing::ScreenAttrs(s, Colours, '.');
    ::chmod("FILECFG.PRO", 0644);
  });
  F5(2, {key::F(2), key::Esc});
  EXPECT_NE(box.find("FILECFG.PRO could not be written."), std::string::npos) << box;
  EXPECT_NE(box.find("The changes to this area are kept: remove the cause and press F2 again."), std::string::npos)
      << box;
  EXPECT_EQ(attrs[9].substr(23, 3), "www");  // the level, changed and not written
  FileAreaRecord want = Area("Two");
  want.setLevel(7);
  EXPECT_EQ(RecordOf(Now(), 2), Bytes({want}));
}

// A file another program changed gives the changed-file box and keeps the
// edits: Back goes on editing, and nothing is written; Reload loads the
// list from the file again, and the edits go onto the record as the file
// now holds it.
TEST_F(FileEditor, AFileChangedByAnotherProgramKeepsTheEdits) {
  Open({Area("One"), Area("Two"), Area("Three")});
  std::vector<FileAreaRecord> theirs = {Area("One"), Area("Two"), Area("Three B")};
  theirs[1].setMaxKb(77);
  std::string box;
  TypeLevel("7");
  AnotherProgramWrites(theirs);
  backend.PushKeys({key::F(2)});
  Take(box);
  backend.PushKeys({key::Char('b'), key::F(2), key::Char('r'), key::F(2), key::Esc});
  F5(2, {});
  EXPECT_NE(box.find("FILECFG.PRO was changed by another program since it was loaded."), std::string::npos) << box;
  EXPECT_NE(box.find("or go back to the area editor as it is, its changes kept."), std::string::npos) << box;
  EXPECT_NE(box.find("A reload keeps them too where the file still has this area in its"), std::string::npos) << box;
  EXPECT_NE(box.find("place; otherwise a box says so, and they are dropped."), std::string::npos) << box;
  EXPECT_NE(box.find("Back to the editor"), std::string::npos) << box;
  FileAreaRecord want = theirs[1];
  want.setLevel(7);
  EXPECT_EQ(Now(), Bytes({theirs[0], want, theirs[2]}));
  EXPECT_EQ(desk.list().lines().LineAt(3)->text.substr(0, 7), "THREE B");
  EXPECT_TRUE(storage::UnchangedSinceLoad(desk.list().areaFile()));
}

// After a Reload, a record that has another name in the file (another
// program put an area in before it), or is no longer in it (the file was
// cut short), is not the area the edits were made for: they are dropped
// with a box saying why, the editor closes, and the file stays theirs.
TEST_F(FileEditor, EditsAreDroppedWhenTheReloadedRecordIsAnotherArea) {
  struct Case {
    std::vector<FileAreaRecord> theirs;
    std::string why;
  };
  const Case cases[] = {
      {{Area("New"), Area("One"), Area("Two"), Area("Three")}, "Area 2 has another name in FILECFG.PRO now."},
      {{Area("One")}, "Area 2 is no longer in FILECFG.PRO."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Open({Area("One"), Area("Two"), Area("Three")});
    std::string box;
    TypeLevel("7");
    AnotherProgramWrites(c.theirs);
    backend.PushKeys({key::F(2), key::Char('r')});
    Take(box);
    backend.PushKeys({key::Enter});
    F5(2, {});
    EXPECT_NE(box.find(c.why), std::string::npos) << box;
    EXPECT_NE(box.find("The changes to this area were dropped."), std::string::npos) << box;
    EXPECT_EQ(box.find("could not be read"), std::string::npos) << box;
    EXPECT_EQ(Now(), Bytes(c.theirs));
    EXPECT_EQ(desk.list().lines().LineAt(1)->text.substr(0, 3), kept::UpperCase(c.theirs[0].name()).substr(0, 3));
  }
}

// Enter on the leave question answers Yes, its first button, as on the
// desktop's: a stray Enter keeps the sysop's work.
TEST_F(FileEditor, EnterOnTheLeaveQuestionWrites) {
  Open({Area("One"), Area("Two")});
  std::string buttons;
  TypeLevel("7");
  backend.PushKeys({key::Esc});
  backend.PushCheck([&](const Screen& s) {
    for (int y = 1; y <= 25; ++y)
      if (s.RowText(y).find("Update FILECFG.PRO with the changes to this area?") != std::string::npos)
        buttons = s.RowText(y + 2);
  });
  F5(2, {key::Enter});
  EXPECT_LT(buttons.find(" Yes "), buttons.find(" No ")) << buttons;
  FileAreaRecord want = Area("Two");
  want.setLevel(7);
  EXPECT_EQ(RecordOf(Now(), 2), Bytes({want}));
}

// Another ZANTOR writing the file in place holds its lock until the write
// is done, and a file written in place within one tick of the clock keeps
// its stamp (here the writer sets the time back, as such a clock would).
// F5 reads its record under that lock: the record it writes back is the
// other program's whole record with the edit, not one half written.
TEST_F(FileEditor, TheRecordIsReadOnceAWriteInPlaceIsDone) {
  Open({Area("One"), Area("Two")});
  FileAreaRecord theirs = Area("Two");
  theirs.setName("Theirs");
  theirs.setMaxKb(77);
  const std::string record = Bytes({theirs}), first = record.substr(0, 100), rest = record.substr(100);
  struct stat st;
  ASSERT_EQ(::stat("FILECFG.PRO", &st), 0);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  const int fd = ::open("FILECFG.PRO", O_WRONLY);
  ASSERT_GE(fd, 0);
  auto lock = std::make_unique<storage::AreaFileLock>();
  ASSERT_FALSE(lock->Take("FILECFG.PRO", 0));
  ASSERT_EQ(::pwrite(fd, first.data(), first.size(), FileAreaRecordSize), static_cast<ssize_t>(first.size()));
  ASSERT_EQ(::futimens(fd, times), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const off_t at = static_cast<off_t>(FileAreaRecordSize + first.size());
    const bool whole = ::pwrite(fd, rest.data(), rest.size(), at) == static_cast<ssize_t>(rest.size());
    ::futimens(fd, times);
    ::close(fd);
    lock.reset();
    EXPECT_TRUE(whole);
  });
  F5(2, {key::Char('c'), key::Char('y'), key::F(2), key::Esc});
  writer.join();
  theirs.setCdromFlags(1);
  EXPECT_EQ(RecordOf(Now(), 2), Bytes({theirs}));
}

// F5 on a new line edits the record the line stands for and keeps it in
// the line: a placeholder starts from the record the save would give it
// (the area above with its name empty; the working record for a first
// line), a copy from its own bytes. F2 and Yes keep, No drops; the file is
// written only by the desktop's F2. "File not found" opens nothing.
TEST_F(FileEditor, ANewLineIsEditedInTheListAndSavedWithTheList) {
  using Kind = AreaList::LineRecord::Kind;
  FileAreaRecord belowTwo = Area("Two"), copy = Area("One");
  belowTwo.setName("");
  copy.setName("Copy of One");
  const FileAreaRecord zero;  // the working record before any save
  auto insertAt = [&](int tagged) {
    desk.list().lines().SetTag(tagged, true);
    Key ins = key::Ins;
    desk.Hook(ins);
  };
  auto copyFirst = [&] {
    desk.browser().HighlightItem(1);
    Key altC = key::Alt('C');
    desk.Hook(altC);
  };
  const std::vector<Key> level9 = {key::Char('b'), key::Char('9'), key::Enter};
  struct Case {
    std::string what;
    std::function<void()> make;  // the new line
    int at;                      // its position
    std::vector<Key> leave;      // after the level is typed
    bool kept;
    FileAreaRecord from;  // what the line stands for before the edit
  };
  const Case cases[] = {
      {"a placeholder, F2", [&] { insertAt(2); }, 3, {key::F(2), key::Esc}, true, belowTwo},
      {"a placeholder, Yes", [&] { insertAt(2); }, 3, {key::Esc, key::Char('y')}, true, belowTwo},
      {"a placeholder, No", [&] { insertAt(2); }, 3, {key::Esc, key::Char('n')}, false, belowTwo},
      {"a first placeholder", [&] { insertAt(1); }, 1, {key::F(2), key::Esc}, true, zero},
      {"a copy", copyFirst, 2, {key::Esc, key::Char('y')}, true, copy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open({Area("One"), Area("Two")});
    std::fill(state.working.bytes().begin(), state.working.bytes().end(), uint8_t{0});
    c.make();
    const int at = c.at;
    const Kind before = desk.list().RecordOf(at).kind;
    ASSERT_NE(before, Kind::InFile);
    std::string screen;
    Take(screen);
    std::vector<Key> keys = level9;
    keys.insert(keys.end(), c.leave.begin(), c.leave.end());
    F5(at, keys);
    EXPECT_NE(screen.find("Files Templet - New area"), std::string::npos) << screen;
    EXPECT_NE(screen.find("F2: keep"), std::string::npos) << screen;
    EXPECT_EQ(Now(), file);  // nothing written yet
    EXPECT_EQ(desk.list().RecordOf(at).kind, c.kept ? Kind::Own : before);
    FileAreaRecord want = c.from;
    if (c.kept) want.setLevel(9);
    Key f2 = key::F(2);
    desk.Hook(f2);
    const std::string now = Now();
    ASSERT_EQ(now.size(), 3 * FileAreaRecordSize);
    EXPECT_EQ(RecordOf(now, at), Bytes({want}));
  }

  std::filesystem::remove("FILECFG.PRO");
  AreaDesktop missing{popups, profile, state.working, ""};
  ASSERT_EQ(missing.list().Load(), AreaList::LoadResult::NotFound);
  missing.browser().AssignList(missing.list().lines());
  const int presents = backend.presents;
  Key f5 = key::F(5);
  missing.Hook(f5);
  EXPECT_EQ(backend.presents, presents);  // nothing was shown, nothing asked
}

// The mouse: a click on a field's letter, label or value highlights it, a
// click on the highlighted field edits it, the wheel moves the highlight.
TEST_F(FileEditor, TheMouseHighlightsAndEdits) {
  Open({Area("One"), Area("Two")});
  auto click = [&](int x, int y, platform::MouseAction a = platform::MouseAction::LeftDown) {
    backend.PushMouse({a, x, y});
  };
  std::vector<std::string> text, attrs;
  click(8, 10);  // the letter of the access level
  Picture(text, attrs);
  click(30, 10);  // its value: the editor
  backend.PushKeys({key::Char(25), key::Char('9'), key::Enter});
  click(1, 1, platform::MouseAction::WheelDown);
  click(1, 1, platform::MouseAction::Move);
  std::vector<std::string> after, afterAttrs;
  Picture(after, afterAttrs);
  F5(2, {key::F(2), key::Esc});
  EXPECT_EQ(attrs[9].substr(23, 25), std::string(25, 'H'));
  EXPECT_EQ(text[23], "250");
  EXPECT_EQ(afterAttrs[9].substr(23, 3), "www");  // changed, not written yet
  EXPECT_EQ(afterAttrs[11].substr(23, 25), std::string(25, 'H'));  // the wheel: copy local
  FileAreaRecord want = Area("Two");
  want.setLevel(9);
  EXPECT_EQ(RecordOf(Now(), 2), Bytes({want}));
}

// The value row of a path: after the whole value, two blanks, its place on
// Linux through the drive map (grey) and what is wrong with it (red), or
// "not mapped"; on the row below where that does not fit beside the value.
TEST_F(FileEditor, APathsPlaceOnLinuxFollowsItsWholeValue) {
  namespace fs = std::filesystem;
  const std::string root = (dir.path() / "c").string();
  if (root.size() > 40) GTEST_SKIP() << "the temporary directory's name is too long for one row: " << root;
  fs::create_directories(root + "/files/Up");
  TempDir::Write("c/readme.txt", "x");
  const formats::DriveMap map = formats::ParseDriveList("C=" + root).map;
  // A name that leaves the path on the row below just room for its word,
  // and one so long that the path is cut before it.
  const std::string below(75 - root.size() - 9, 'L'), cut(70, 'L');
  const std::string cutPlace = (root + "/" + cut).substr(0, 71) + "»";
  struct Case {
    const char* what;
    std::string location;
    const formats::DriveMap* drives;
    std::string row24, attrs24, row25, attrs25;
  };
  const std::string g(root.size(), 'g');
  const std::vector<Case> cases = {
      {"there, found without regard to case", "C:\\FILES\\UP\\", &map,
       "C:\\FILES\\UP\\  " + root + "/files/Up", std::string(14, '.') + g + std::string(9, 'g'), "", ""},
      {"missing: the parts not there in upper case", "c:\\files\\new\\sub", &map,
       "c:\\files\\new\\sub  " + root + "/files/NEW/SUB missing",
       std::string(18, '.') + g + std::string(14, 'g') + ".RRRRRRR", "", ""},
      {"something else in its place", "C:\\README.TXT\\", &map,
       "C:\\README.TXT\\  " + root + "/readme.txt not a directory",
       std::string(16, '.') + g + std::string(11, 'g') + "." + std::string(15, 'R'), "", ""},
      {"a drive the map does not name", "E:\\FILES\\", &map, "E:\\FILES\\  not mapped",
       std::string(11, '.') + std::string(10, 'g'), "", ""},
      {"no DOS path", "FILES\\UP", &map, "FILES\\UP  not a DOS path", std::string(10, '.') + std::string(14, 'R'),
       "", ""},
      {"too long to stand beside the value", "C:\\" + below, &map, "C:\\" + below, "",
       root + "/" + below + " missing", g + std::string(below.size() + 1, 'g') + ".RRRRRRR"},
      {"too long for a row of its own", "C:\\" + cut, &map, "C:\\" + cut, "", cutPlace + " missing",
       std::string(72, 'g') + ".RRRRRRR"},
      {"without a drive map only the form counts", "C:\\FILES\\UP\\", nullptr, "C:\\FILES\\UP\\", "", "", ""},
      {"an empty path", "", &map, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileAreaRecord area = Area("One");
    area.setFileLocation(c.location);
    Open({area});
    state.drives = c.drives;
    std::vector<std::string> text, attrs;
    backend.PushKeys({key::Down});  // from the name to the file location
    Picture(text, attrs);
    F5(1, {key::Esc});
    EXPECT_EQ(text[23], c.row24);
    EXPECT_EQ(attrs[23], c.attrs24);
    EXPECT_EQ(text[24], c.row25);
    EXPECT_EQ(attrs[24], c.attrs25);
  }
}

}  // namespace
}  // namespace zantor::fileareas
