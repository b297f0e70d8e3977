// The file-area global change on the headless machine and real FILECFG.PRO
// files in a temporary directory: the field menu, the dialogue's pop-ups and
// questions, and what reaches the file.
#include "fileareas/file_global_change.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "fileareas/file_desktop.h"
#include "platform/headless.h"
#include "support/dialogue_script.h"
#include "support/file_records.h"
#include "support/global_keys.h"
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
using testing::AllRows;
using testing::Bytes;
using testing::Keys;
using testing::RecordOf;
using testing::TempDir;
namespace key = platform::key;

// Builds a record in which a stray write shows. The setters lay known values over a filled record,
// with the four groups holding 1, 2, 3 and 4, so a change landing in the wrong group cannot pass
// for the right one.
FileAreaRecord Area(const std::string& name, const std::string& location, const std::string& list) {
  FileAreaRecord r;
  // The fill runs from 0x61 to 0x73 and starts again after 19 bytes, so it holds no zero. Bytes
  // the setters leave alone keep a value that depends on their offset, and a byte cleared or
  // shifted by mistake differs from it.
  for (size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = static_cast<uint8_t>(0x61 + i % 19);
  r.setName(name);
  r.setFileLocation(location);
  r.setListFile(list);
  r.setLevel(10);
  r.setFlags(0x12345678);
  // 7 is neither of the values a Yes/No answer stores (0 and 1), so both answers change the byte
  // and a test can tell a written flag from one left alone. The other three flags below use it for
  // the same reason.
  r.setCdromFlags(7);
  r.setMaxFiles(20);
  r.setMaxKb(300);
  r.setNotInTopFiles(7);
  r.setFreeArea(7);
  for (int g = 1; g <= 4; ++g) r.setGroup(g, static_cast<uint8_t>(g));
  r.setAllGroups(7);
  return r;
}

// The bytes of a record with its two paths (offsets 80 to 239) blanked.
std::string WithoutPaths(const FileAreaRecord& r) {
  // As many characters go in as come out, so the bytes after the paths keep their offsets and two
  // blanked records still compare position by position.
  std::string b(reinterpret_cast<const char*>(r.data()), FileAreaRecordSize);
  return b.replace(80, 160, 160, '*');
}

class FileChange : public ::testing::Test {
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

  // Areas 1 and 3 are tagged: one with its paths in capitals, one in lower
  // case without the final backslash.
  const std::vector<FileAreaRecord> areas = {Area("One", "C:\\FILES\\", "C:\\OLD\\LIST.TXT"),
                                             Area("Two", "C:\\FILES\\", "C:\\OLD\\LIST.TXT"),
                                             Area("Three", "c:\\files", "c:\\old\\list.txt")};
  void Open(const std::vector<FileAreaRecord>& records) {
    TempDir::Write("FILECFG.PRO", Bytes(records));
    ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
    desk.list().lines().SetTag(1, true);
    desk.list().lines().SetTag(3, true);
  }
  void F7(const std::vector<Key>& keys) { zantor::testing::PressF7(backend, desk, keys); }
  std::string File() { return TempDir::Read("FILECFG.PRO"); }
  // The screen when the next key is asked for, as text.
  std::string* CaptureNextScreen() { return capture_.Next(); }

 private:
  // Declared after backend, which it is given. The text it hands out is filled in while the
  // dialogue runs, so the pointer from CaptureNextScreen is to be read after F7 has returned.
  testing::ScreenCapture capture_{backend};
};

TEST(FileChangeKeys, EachSelectsItsSettingOfFileAreas) {
  testing::ExpectKeysSelectTheirSettings(areas::FileAreas(), "123ABCDEFGHIJKL");
}

TEST_F(FileChange, TheFieldMenuCellForCell) {
  // Each row gets its own letter, from 'b' on row 1 to 'z' on row 25, so a screen put back one row
  // off would not compare equal. The window set next is smaller than the screen for a like reason:
  // a reset to full size would show.
  for (int y = 1; y <= 25; ++y) machine.screen.Fill(1, y, 80, y, static_cast<uint8_t>('a' + y), 0x2E);
  machine.console.Window(1, 3, 70, 20);
  const auto before = machine.screen.SaveAll();
  std::vector<std::string> text, attrs;
  int cursorX = 0, cursorY = 0;
  // The check runs while the menu waits for its key. By the time RunDialogue returns the menu is
  // gone again, so text, colours and cursor are copied out here and compared afterwards.
  backend.PushCheck([&](const Screen& s) {
    text = testing::ScreenText(s);
    attrs = testing::ScreenAttrs(s, {{0x0B, '.'}, {0x1B, 'b'}, {0x1E, 'y'}, {0x1C, 'r'}, {0x1F, 'w'}, {0x0C, 'R'}},
                                 '.');
    cursorX = s.cursorX, cursorY = s.cursorY;
  });
  backend.PushKey(key::Esc);  // selects nothing
  // Runs the dialogue alone, without the desktop or a FILECFG.PRO: the menu is drawn from the
  // table and state.change.
  const desktop::DialogueAnswer said = desktop::RunDialogue(popups, FileChangeTable(), state.change);
  // 0x1B is the code of Esc: the key is reported as the choice even though it selects no row, so
  // confirmed is what tells whether something is to be written.
  EXPECT_EQ(said.choice, 0x1B);
  EXPECT_FALSE(said.confirmed);

  const std::vector<std::string> wantText = {
      "",
      "    ╔════════════════════════════════════════════════════════════════╗",
      "    ║                                                                ║",
      "    ║                      Files Templet                             ║",
      "    ║                                                                ║",
      "    ║   File Location:  1-Change drive only                          ║",
      "    ║   Listing file :  2-Change drive only 3-Change drive and path  ║",
      "    ║                                                                ║",
      "    ║ A-Access Flags : --------------------------------              ║",
      "    ║ B-Access Level :                                               ║",
      "    ║                                                                ║",
      "    ║ C-Copy local   :                           K-Max files:        ║",
      "    ║ D-In TOPFILES  :                           L-Max Kb   :        ║",
      "    ║ E-Free Area    :                                               ║",
      "    ║                                                                ║",
      "    ║ F-Group #1     :                                               ║",
      "    ║ G-Group #2     :                                               ║",
      "    ║ H-Group #3     :                                               ║",
      "    ║ I-Group #4     :                                               ║",
      "    ║ J-All Groups   :                                               ║",
      "    ║                                                                ║",
      "    ╚════════════════════════════════════════════════════════════════╝",
      "                    Select item to change A - L or 1 - 3",
      "",
      "",
  };
  // 0x0B '.', 0x1B 'b', 0x1E 'y', 0x1C 'r', 0x1F 'w', 0x0C 'R'.
  const std::string box(68, 'b');
  const std::string lbl = "bbbbbyyyyyyyyyyyyyy";  // columns 4 to 22: a label at 9
  // Every box row has to add up to 68 columns after the three dots: a plain label row is 19 + 49,
  // a row with a second column 19 + 26 + 13 + 10. The line below the box is 20 dots and the 36
  // characters of its text.
  const std::vector<std::string> wantAttrs = {
      "",
      "..." + box,
      "..." + box,
      "..." + box,
      "..." + box,
      "..." + lbl + "bbbbrrrrrrrrrrrrrrrrrbbbbbbbbbbbbbbbbbbbbbbbbyybb",
      "..." + lbl + "bbbbrrrrrrrrrrrrrrrrrbbrrrrrrrrrrrrrrrrrrrrrryybb",
      "..." + box,
      "..." + lbl + std::string(49, 'b'),
      "..." + lbl + std::string(49, 'b'),
      "..." + box,
      "..." + lbl + std::string(26, 'b') + "wbbyyyyyyyyyy" + std::string(10, 'b'),
      "..." + lbl + std::string(26, 'b') + "wbbyyyyyyyyyy" + std::string(10, 'b'),
      "..." + lbl + std::string(49, 'b'),
      "..." + box,
      "..." + lbl + std::string(49, 'b'),
      "..." + lbl + std::string(49, 'b'),
      "..." + lbl + std::string(49, 'b'),
      "..." + lbl + std::string(49, 'b'),
      "..." + lbl + std::string(49, 'b'),
      "..." + box,
      "..." + box,
      std::string(20, '.') + std::string(36, 'R'),
      "",
      "",
  };
  EXPECT_EQ(text, wantText);
  EXPECT_EQ(attrs, wantAttrs);
  EXPECT_EQ(cursorX, 1);
  EXPECT_EQ(cursorY, 25);
  // The screen and the output window are put back.
  EXPECT_EQ(machine.screen.SaveAll(), before);
  // The parentheses around the Rect are needed: the preprocessor would otherwise split the macro's
  // arguments at the commas inside the braces.
  EXPECT_EQ(machine.console.window(), (platform::Rect{1, 3, 70, 20}));
}

TEST_F(FileChange, EveryRowAsksInItsWindowAndConfirmsWithItsText) {
  struct Case {
    char key;
    ui::PromptWindow w;
    std::string prompt;
    std::string answer;  // typed into the field or the question
    std::string confirm;
  };
  const Case cases[] = {
      {'1', {25, 10, 65, 14}, " Enter new drive for file path", "d\n", "   Update FILECFG.PRO with new file path  "},
      {'2', {25, 10, 65, 14}, " Enter new drive for file path ", "d\n", "   Update FILECFG.PRO with new list path  "},
      {'3', {1, 10, 76, 14}, " Enter path to search for", "\n\n", "   Update FILECFG.PRO with new drive and path  "},
      {'b', {25, 10, 55, 14}, "  Enter Level ", "\n", "   Update FILECFG.PRO with new levels.  "},
      {'C', {25, 10, 55, 16}, "   Local copy YES or NO", "y", "   Update FILECFG.PRO with new Cdrom Flags  "},
      {'d', {25, 10, 55, 16}, "  In top files YES or NO", "N", "   Update FILECFG.PRO with new top files flags  "},
      {'e', {25, 10, 55, 16}, "  Is Area Free YES or NO", "y", "   Update FILECFG.PRO with new Free Areas   "},
      {'f', {25, 10, 55, 14}, "  Enter Group 1  Number  ", "\n", "   Update FILECFG.PRO with new Group number   "},
      {'G', {25, 10, 55, 14}, "  Enter Group 2  Number  ", "\n", "   Update FILECFG.PRO with new Group number   "},
      {'h', {25, 10, 55, 14}, "  Enter Group 3  Number  ", "\n", "   Update FILECFG.PRO with new Group number   "},
      {'i', {25, 10, 55, 14}, "  Enter Group 4  Number  ", "\n", "   Update FILECFG.PRO with new Group number   "},
      {'j', {25, 10, 55, 16}, "  In All Groups YES or NO", "y", "   Update FILECFG.PRO with new all groups flag  "},
      {'k', {25, 10, 55, 14}, "  Enter MAX files per day", "\n",
       "   Update FILECFG.PRO with new MAX files per day   "},
      {'L', {25, 10, 55, 14}, "  Enter MAX KB per day", "\n", "   Update FILECFG.PRO with new MAX KB per day   "},
  };
  for (const auto& c : cases) {
    Open(areas);
    const std::string original = File();
    backend.PushKey(key::Char(static_cast<uint8_t>(c.key)));
    backend.PushCheck([&](const Screen& s) {
      EXPECT_EQ(s.At(c.w.x1, c.w.y1), (platform::Cell{0xC9, 1})) << c.key;
      EXPECT_EQ(s.At(c.w.x2, c.w.y2), (platform::Cell{0xBC, 1})) << c.key;
      // The prompt whole on its row, and nothing of it under the field.
      const int inner = c.w.x2 - c.w.x1 - 1;
      EXPECT_EQ(s.RowText(c.w.y1 + 1, c.w.x1 + 1, c.w.x2 - 1), kept::PadRight(c.prompt, inner)) << c.key;
      EXPECT_EQ(s.At(c.w.x1 + 1, c.w.y1 + 1).attr, 0x1B) << c.key;
      if (c.answer.back() == '\n') {
        EXPECT_EQ(s.RowText(c.w.y1 + 2, c.w.x1 + 1, c.w.x1 + 3), "   ") << c.key;
        EXPECT_EQ(s.At(c.w.x1 + 4, c.w.y1 + 2).ch, '.') << c.key;  // the field at column 4, row 2
      } else {
        EXPECT_EQ(s.RowText(c.w.y1 + 3, c.w.x1 + 1, c.w.x1 + 20), "     Select Y or N  ") << c.key;
      }
    });
    for (auto k : Keys(c.answer)) backend.PushKey(k);
    std::string* shown = CaptureNextScreen();
    F7(Keys("n"));  // No: nothing is written
    EXPECT_NE(shown->find(c.confirm), std::string::npos) << c.key << "\n" << *shown;
    EXPECT_EQ(File(), original) << c.key;
    EXPECT_EQ(machine.console.textAttr, desktop::DialogueAttr) << c.key;
  }
}

TEST_F(FileChange, TheFieldEachKeySetsInTheTaggedRecords) {
  struct Case {
    std::string typed;
    std::function<void(FileAreaRecord&, FileAreaRecord&)> change;  // areas 1 and 3, paths already normalised
  };
  const std::vector<Case> cases = {
      {"h12\ny", [](auto& a, auto& b) { a.setGroup(3, 12), b.setGroup(3, 12); }},
      {"F255\ny", [](auto& a, auto& b) { a.setGroup(1, 255), b.setGroup(1, 255); }},
      {"I0\ny", [](auto& a, auto& b) { a.setGroup(4, 0), b.setGroup(4, 0); }},
      {"b65535\ny", [](auto& a, auto& b) { a.setLevel(65535), b.setLevel(65535); }},
      {"b65536\ny", [](auto& a, auto& b) { a.setLevel(6553), b.setLevel(6553); }},
      {"k-5\ny", [](auto& a, auto& b) { a.setMaxFiles(-5), b.setMaxFiles(-5); }},
      {"k32768\ny", [](auto& a, auto& b) { a.setMaxFiles(3276), b.setMaxFiles(3276); }},
      {"k-\ny", [](auto& a, auto& b) { a.setMaxFiles(0), b.setMaxFiles(0); }},  // a lone minus is 0
      {"l32767\ny", [](auto& a, auto& b) { a.setMaxKb(32767), b.setMaxKb(32767); }},
      {"cy" "y", [](auto& a, auto& b) { a.setCdromFlags(1), b.setCdromFlags(1); }},
      {"cn" "y", [](auto& a, auto& b) { a.setCdromFlags(0), b.setCdromFlags(0); }},
      {"dY" "y", [](auto& a, auto& b) { a.setNotInTopFiles(0), b.setNotInTopFiles(0); }},
      {"dn" "y", [](auto& a, auto& b) { a.setNotInTopFiles(1), b.setNotInTopFiles(1); }},
      {"ey" "y", [](auto& a, auto& b) { a.setFreeArea(1), b.setFreeArea(1); }},
      {"en" "y", [](auto& a, auto& b) { a.setFreeArea(0), b.setFreeArea(0); }},
      {"jx?\n1y" "y", [](auto& a, auto& b) { a.setAllGroups(1), b.setAllGroups(1); }},  // Y stores 1
      {"jN" "y", [](auto& a, auto& b) { a.setAllGroups(0), b.setAllGroups(0); }},
      {"1d\ny", [](auto& a, auto& b) { a.setFileLocation("D:\\FILES\\"), b.setFileLocation("D:\\FILES\\"); }},
      {"2e\ny", [](auto& a, auto& b) { a.setListFile("E:\\OLD\\LIST.TXT"), b.setListFile("E:\\OLD\\LIST.TXT"); }},
      // Letter case does not count: the lower-case path of area 3 is found too.
      {"3c:\\old\nd:\\new\ny",
       [](auto& a, auto& b) { a.setListFile("D:\\NEW\\LIST.TXT"), b.setListFile("D:\\NEW\\LIST.TXT"); }},
  };
  for (const auto& c : cases) {
    Open(areas);
    std::vector<Key> keys = Keys(c.typed);
    F7(keys);
    const std::string file = File();
    FileAreaRecord one = areas[0], three = areas[2];
    three.setFileLocation("C:\\FILES\\");
    three.setListFile("C:\\OLD\\LIST.TXT");
    c.change(one, three);
    // The paths as texts (the bytes after their terminators are those the
    // steps left); every other byte exactly.
    for (auto [index, want] : {std::pair{0, &one}, std::pair{2, &three}}) {
      const FileAreaRecord got = RecordOf(file, index);
      EXPECT_EQ(got.fileLocation(), want->fileLocation()) << c.typed;
      EXPECT_EQ(got.listFile(), want->listFile()) << c.typed;
      EXPECT_EQ(WithoutPaths(got), WithoutPaths(*want)) << c.typed;
    }
    EXPECT_EQ(RecordOf(file, 1).bytes, areas[1].bytes) << c.typed;  // not tagged
    EXPECT_EQ(file.size(), 3 * FileAreaRecordSize);
  }
}

// F7 writes records and keeps their numbers: the undo history goes on
// past it, and the steps before it are undone as they were.
TEST_F(FileChange, AGlobalChangeKeepsTheUndoHistory) {
  TempDir::Write("FILECFG.PRO", Bytes(areas));
  ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
  platform::Key f4 = platform::key::F(4), undo = platform::key::AltU, redo = platform::key::AltR;
  desk.Hook(f4);  // ONE, THREE, TWO
  EXPECT_EQ(desk.list().RetagLines([](const ui::StringList::Line& l) { return l.data != 2; }), 2);
  F7(Keys("h12\ny"));
  ASSERT_EQ(RecordOf(File(), 0).group(3), 12);
  EXPECT_EQ(desk.list().history().done(), 2u);
  EXPECT_EQ(desk.Hook(undo), platform::Reaction::Redraw);  // the tags
  EXPECT_FALSE(desk.list().lines().Tagged(1));
  EXPECT_EQ(desk.Hook(undo), platform::Reaction::Redraw);  // F4
  // The lines come back in their order with the groups F7 wrote.
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(desk.list().lines().LineAt(i)->data, i);
    EXPECT_EQ(desk.list().lines().Text(i).substr(47, 7), i == 2 ? " G3-  3" : " G3- 12") << i;
  }
  EXPECT_EQ(desk.Hook(redo), platform::Reaction::Redraw);
  EXPECT_EQ(desk.list().lines().LineAt(2)->data, 3);
  EXPECT_EQ(backend.beeps, 0);
}

TEST_F(FileChange, FlagsFromTheEditorAndNothingWrittenWithoutConfirmation) {
  Open(areas);
  std::vector<Key> keys = Keys("aAe6");
  keys.push_back(key::F(10));
  F7(keys);
  // The first a opens the flag editor, then A, e and 6 each set a flag: A is bit 31, E bit 27 and
  // 6 bit 0. Nothing of the old 0x12345678 remains, so the editor starts from empty flags. F10
  // confirms by itself, with no Yes/No question after it.
  EXPECT_EQ(RecordOf(File(), 0).flags(), 0x80000000u | 0x08000000u | 1u);
  EXPECT_EQ(RecordOf(File(), 2).flags(), 0x80000000u | 0x08000000u | 1u);
  EXPECT_EQ(RecordOf(File(), 1).flags(), 0x12345678u);

  // Declined in every way: the file stays byte for byte.
  const std::string before = File();
  const std::vector<std::vector<Key>> declined = {
      Keys("abc\x1b"),  // Esc in the flag editor
      Keys("h12\nn"),   // No in the Yes/No box
      {key::Char('h'), key::Char('7'), key::Enter, key::Esc},  // Esc answers No
  };
  for (const auto& k : declined) {
    F7(k);
    EXPECT_EQ(File(), before);
  }
  // Counted after a confirmed change as well as the declined ones, so neither way may leave a
  // second file behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);  // no backup, no temporary file
}

// The confirmation belongs to the dialogue it was given in: after a
// confirmed change, a dialogue that confirms nothing writes nothing, though
// the tagged records are still read and announced.
TEST_F(FileChange, OnlyAConfirmationOfThisDialogueWrites) {
  const std::vector<std::vector<Key>> unconfirmed = {
      {key::Char('z')}, {key::F(1)}, {key::Char('7')}, {key::Esc},  // keys that select nothing
      Keys("h12\nn"), Keys("abc\x1b"),                            // No, and Esc in the flag editor
  };
  for (const auto& keys : unconfirmed) {
    Open(areas);
    // Leaves a confirmed answer with a group number in state.change. If the next dialogue did not
    // start unconfirmed, its run would write that group again.
    F7(Keys("h12\ny"));  // a confirmed change first
    const std::string before = File();
    // Comparing the bytes is not enough, since writing the same records again would give the same
    // bytes. A file replaced by a rename gets another inode number, and that shows it.
    struct stat was {};
    ASSERT_EQ(stat("FILECFG.PRO", &was), 0);
    backend.clockStep = 40;  // every line of the loop is shown
    F7(keys);
    // backend is shared by all cases, so the step is put back to keep the next case's confirmed
    // change on the ordinary clock.
    backend.clockStep = 0;
    struct stat now {};
    ASSERT_EQ(stat("FILECFG.PRO", &now), 0);
    EXPECT_EQ(File(), before) << keys.size();
    EXPECT_EQ(now.st_ino, was.st_ino) << "the file was put in place again";
    EXPECT_EQ(backend.shown.RowText(1, 1, 14), "Reading in One");
    EXPECT_EQ(backend.shown.RowText(2, 1, 16), "Reading in Three");
  }
}

// Nothing tagged, or only a new line that has no record yet: a box says so
// and no dialogue runs.
TEST_F(FileChange, WithNoTaggedAreaABoxAndNoDialogue) {
  for (bool placeholder : {false, true}) {
    Open(areas);
    for (int n = 1; n <= desk.list().lines().Count(); ++n) desk.list().lines().SetTag(n, false);
    if (placeholder) desk.list().lines().lines().insert(desk.list().lines().lines().begin(), {"---------", 1, 0});
    machine.screen.Fill(1, 1, 80, 25, 0xB1, 0x2A);
    const auto screenBefore = machine.screen.SaveAll();
    std::string* shown = CaptureNextScreen();
    backend.PushKey(key::Enter);  // closes the box; no field menu follows
    FileGlobalChange(desk, popups, state.change);
    EXPECT_TRUE(backend.ScriptDone());
    EXPECT_NE(shown->find(std::string(desktop::NothingTagged)), std::string::npos) << *shown;
    EXPECT_EQ(shown->find("Files Templet"), std::string::npos) << *shown;
    EXPECT_EQ(File(), Bytes(areas));
    EXPECT_EQ(machine.screen.SaveAll(), screenBefore);
  }
}

TEST_F(FileChange, TheTaggedLinesShowTheWrittenGroupsAndTheRestStaysAsItWas) {
  Open(areas);
  desk.list().lines().lines().insert(desk.list().lines().lines().begin() + 1, {"---------", 1, 0});  // a tagged placeholder
  machine.screen.Fill(1, 1, 80, 25, 0xB1, 0x2A);
  const auto screenBefore = machine.screen.SaveAll();
  std::vector<std::string> linesBefore;
  for (auto& l : desk.list().lines().lines()) linesBefore.push_back(l.text);
  backend.clockStep = 40;
  for (auto k : Keys("h12\ny")) backend.PushKey(k);
  FileGlobalChange(desk, popups, state.change);
  EXPECT_EQ(RecordOf(File(), 0).group(3), 12);
  EXPECT_EQ(RecordOf(File(), 2).group(3), 12);
  // One "Reading in " line per tagged record; the placeholder has none.
  EXPECT_EQ(backend.shown.RowText(1, 1, 14), "Reading in One");
  EXPECT_EQ(backend.shown.RowText(2, 1, 16), "Reading in Three");
  EXPECT_EQ(backend.shown.At(1, 3), (platform::Cell{0xB1, 0x2A}));
  // The tagged areas' lines show the new G3 and nothing else new; the
  // placeholder and the untagged line stay; tags stay; the screen is the
  // desktop's.
  linesBefore[0] = "ONE                               G1-  1 G2-  2 G3- 12 G4-  4     1";
  linesBefore[3] = "THREE                             G1-  1 G2-  2 G3- 12 G4-  4     3";
  for (size_t i = 0; i < linesBefore.size(); ++i) EXPECT_EQ(desk.list().lines().lines()[i].text, linesBefore[i]) << i;
  EXPECT_TRUE(desk.list().lines().Tagged(1));
  EXPECT_TRUE(desk.list().lines().Tagged(2));
  EXPECT_TRUE(desk.list().lines().Tagged(4));
  EXPECT_EQ(machine.screen.SaveAll(), screenBefore);
}

// A search text in no tagged listing file (in any case) gets a box and
// writes nothing, not even the capitals; one tagged area holding it is
// enough for every tagged area to be written.
TEST_F(FileChange, APathReplacementThatFindsNothingWritesNothing) {
  // Each area has its own directory in the listing path, so a search can match no area, the
  // untagged one alone, or one tagged area out of two.
  const std::vector<FileAreaRecord> recs = {Area("One", "c:\\files", "C:\\ELSE\\LIST.TXT"),
                                            Area("Two", "C:\\FILES\\", "C:\\TWO\\LIST.TXT"),
                                            Area("Three", "c:\\files", "c:\\old\\list.txt")};
  struct Case {
    std::string typed, box;
  };
  // The y comes before the box: the search is judged after the confirmation. The box gives the
  // text in capitals however it was typed, so "c:\\two" is reported as C:\TWO.
  const Case cases[] = {
      {"3D:\\OTHER\nE:\\NEW\ny", "No tagged area's path holds D:\\OTHER."},
      {"3c:\\two\nE:\\NEW\ny", "No tagged area's path holds C:\\TWO."},  // only in the untagged area
      {"3\nE:\\NEW\ny", "No text to search for was entered."},
  };
  for (const auto& c : cases) {
    Open(recs);
    const std::string before = File();
    struct stat was {};
    ASSERT_EQ(stat("FILECFG.PRO", &was), 0);
    for (auto k : Keys(c.typed)) backend.PushKey(k);
    std::string* shown = CaptureNextScreen();
    F7({key::Enter});
    EXPECT_NE(shown->find(c.box), std::string::npos) << c.typed << "\n" << *shown;
    EXPECT_NE(shown->find("FILECFG.PRO was not changed."), std::string::npos) << *shown;
    struct stat now {};
    ASSERT_EQ(stat("FILECFG.PRO", &now), 0);
    EXPECT_EQ(File(), before) << c.typed;
    EXPECT_EQ(now.st_ino, was.st_ino) << c.typed;
  }
  Open(recs);
  // The literal is split after \x19 because a hexadecimal escape takes in all hex digits that
  // follow, and the D would become part of it. The search text needs no clearing: its field starts
  // empty.
  F7(Keys("3C:\\OLD\n\x19" "D:\\NEW\ny"));  // Ctrl-Y clears the replacement typed last time
  EXPECT_EQ(RecordOf(File(), 2).listFile(), "D:\\NEW\\LIST.TXT");
  EXPECT_EQ(RecordOf(File(), 0).listFile(), "C:\\ELSE\\LIST.TXT");
  EXPECT_EQ(RecordOf(File(), 0).fileLocation(), "C:\\FILES\\");  // normalised all the same
  EXPECT_EQ(RecordOf(File(), 1).bytes, recs[1].bytes);
}

// A drive change given no letter (nothing, a blank, a digit) would take the
// drive off every tagged path: a box says so in place of the confirmation,
// and nothing is written.
TEST_F(FileChange, ADriveChangeWithoutALetterChangesNothing) {
  for (std::string typed : {"1\n", "2\n", "1 \n", "27\n"}) {
    Open(areas);
    const std::string before = File();
    struct stat was {};
    ASSERT_EQ(stat("FILECFG.PRO", &was), 0);
    for (auto k : Keys(typed)) backend.PushKey(k);
    std::string* shown = CaptureNextScreen();
    F7({key::Enter});  // closes the box
    EXPECT_NE(shown->find(std::string(desktop::NoDriveTyped)), std::string::npos) << typed << "\n" << *shown;
    EXPECT_EQ(shown->find("Update FILECFG.PRO"), std::string::npos) << typed << "\n" << *shown;
    struct stat now {};
    ASSERT_EQ(stat("FILECFG.PRO", &now), 0);
    EXPECT_EQ(File(), before) << typed;
    EXPECT_EQ(now.st_ino, was.st_ino) << typed;
  }
}

TEST_F(FileChange, ADriveChangeLeavesAnEmptyPathEmpty) {
  const std::vector<FileAreaRecord> recs = {Area("One", "", ""), Area("Two", "", ""),
                                            Area("Three", "c:\\files", "c:\\list.txt")};
  for (std::string typed : {"1q\ny", "2q\ny"}) {
    Open(recs);
    F7(Keys(typed));
    EXPECT_EQ(RecordOf(File(), 0).fileLocation(), "") << typed;
    EXPECT_EQ(RecordOf(File(), 0).listFile(), "") << typed;
    EXPECT_EQ(RecordOf(File(), 2).fileLocation(), typed[0] == '1' ? "Q:\\FILES\\" : "C:\\FILES\\") << typed;
    EXPECT_EQ(RecordOf(File(), 2).listFile(), typed[0] == '2' ? "Q:\\LIST.TXT" : "C:\\LIST.TXT") << typed;
  }
}

TEST_F(FileChange, TheReplacementPathStartsWithTheOneEnteredLastTime) {
  Open(areas);
  F7(Keys("3c:\\old\nd:\\new\ny"));
  for (auto k : Keys("3C:\\OLD\n")) backend.PushKey(k);
  // Enter has closed the search field, so this check sees the second prompt. The path was typed as
  // d:\new and comes back in capitals, with the dots of the unused field after it.
  backend.PushCheck([](const Screen& s) {
    EXPECT_EQ(s.RowText(11, 2, 17), " Enter new path ");
    EXPECT_EQ(s.RowText(12, 5, 12), "D:\\NEW..");
  });
  F7(Keys("\nn"));
}

TEST_F(FileChange, PathsLongerThanTheFieldAreCutTo79Characters) {
  const std::string location(79, 'L');  // no final backslash: one more would not fit
  const std::string list = "C:\\OLD\\" + std::string(70, 'x');
  std::vector<FileAreaRecord> recs = {Area("Long", location, list)};
  TempDir::Write("FILECFG.PRO", Bytes(recs));
  desk.list().Load();
  desk.list().lines().SetTag(1, true);
  F7(Keys("3C:\\OLD\nD:\\A-MUCH-LONGER-PATH\ny"));
  const FileAreaRecord r = RecordOf(File(), 0);
  EXPECT_EQ(r.fileLocation(), location);
  EXPECT_EQ(r.listFile(), ("D:\\A-MUCH-LONGER-PATH\\" + std::string(70, 'X')).substr(0, 79));
  // Nothing past the fields: the level after the location and the location
  // after the list are untouched.
  EXPECT_EQ(r.level(), 10);
  EXPECT_EQ(r.bytes[159], 0);
  EXPECT_EQ(r.bytes[239], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()) + 160, 79), location);
}

TEST_F(FileChange, FailuresShowTheirBoxAndLeaveTheFileAsItWas) {
  struct Case {
    std::string what;
    std::function<void(AreaDesktop&)> spoil;
    std::string message;
    std::vector<Key> dismiss;
  };
  const Case cases[] = {
      {"read-only", [](AreaDesktop&) { chmod("FILECFG.PRO", 0444); }, "FILECFG.PRO could not be written.",
       {key::Enter}},
      {"vanished", [](AreaDesktop&) { std::filesystem::remove("FILECFG.PRO"); },
       "FILECFG.PRO is no longer in this directory.", {key::Enter}},
      {"shrunk", [](AreaDesktop&) { TempDir::Write("FILECFG.PRO", TempDir::Read("FILECFG.PRO").substr(0, 266)); },
       "FILECFG.PRO was changed by another program since it was loaded.", {key::Char('b')}},
      {"record beyond the end", [](AreaDesktop& d) { d.list().lines().lines()[2].data = 99; },
       "record 99 of the list is not in the file", {key::Enter}},
  };
  for (const auto& c : cases) {
    Open(areas);
    c.spoil(desk);
    const bool exists = std::filesystem::exists("FILECFG.PRO");
    const std::string before = exists ? File() : "";
    for (auto k : Keys("h12\ny")) backend.PushKey(k);
    std::string* shown = CaptureNextScreen();
    F7(c.dismiss);
    EXPECT_NE(shown->find(c.message), std::string::npos) << c.what << "\n" << *shown;
    EXPECT_EQ(std::filesystem::exists("FILECFG.PRO"), exists) << c.what;
    if (exists) {
      EXPECT_EQ(File(), before) << c.what;
    }
    chmod("FILECFG.PRO", 0644);
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
    EXPECT_EQ(files, exists ? 1 : 0) << c.what << ": no temporary file is left";
  }
}

}  // namespace
}  // namespace zantor::fileareas
