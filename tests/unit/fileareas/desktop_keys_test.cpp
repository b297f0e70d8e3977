// Find, tagging by a pattern, the key help and the question before leaving,
// on the file-area desktop over real FILECFG.PRO files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "desktop/desktop_keys.h"
#include "fileareas/file_desktop.h"
#include "platform/headless.h"
#include "support/file_records.h"
#include "support/temp_dir.h"
#include "support/test_popups.h"

namespace zantor::fileareas {
namespace {

using desktop::AreaDesktop;
using desktop::AreaList;
using platform::HeadlessBackend;
using platform::Machine;
using testing::NamedAreas;
using testing::TempDir;
namespace key = platform::key;

// Whether any row of the screen as last shown holds the text.
bool Shows(const platform::Screen& s, const std::string& text) {
  for (int y = 1; y <= platform::ScreenRows; ++y)
    if (s.RowText(y).find(text) != std::string::npos) return true;
  return false;
}

class DesktopKeys : public ::testing::Test {
 protected:
  TempDir dir;
  HeadlessBackend backend;
  Machine machine{backend};
  test::TestPopups pop{machine};
  FileAreaState state;
  AreaDesktop desk{pop.popups, FileAreaProfile(), state.working, std::string(34, 'N')};

  void Load(const std::vector<std::string>& names) {
    TempDir::Write("FILECFG.PRO", NamedAreas(names));
    ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::Loaded);
    desk.browser().AssignList(desk.list().lines());
  }
  platform::Reaction Press(platform::Key k) { return desk.Hook(k); }
  int Highlighted() { return desk.browser().HighlightedItem(); }
  // The tags as 'x' and '.', line by line.
  std::string Tags() {
    std::string s;
    for (const auto& l : desk.list().lines().lines()) s += l.tagged ? 'x' : '.';
    return s;
  }
  // A text typed into the pop-up, then Enter.
  void Type(const std::string& text) {
    backend.PushKey(key::Char(25));  // Ctrl-Y empties the field first
    backend.PushText(text);
    backend.PushKey(key::Enter);
  }
};

TEST_F(DesktopKeys, FindGoesToTheNextWholeNameThatHoldsTheTextAndWraps) {
  // Line 2's name has the text only after the 33 characters a line shows.
  Load({"Sysop", "A name that is longer than thirty-three, ECHOMAIL", "Echo chat", "", "Local"});
  desk.list().lines().SetTag(4, true);
  ASSERT_TRUE(desk.Insert());  // a placeholder after line 4, which has no name
  ASSERT_EQ(desk.list().lines().Count(), 6);
  desk.browser().HighlightItem(1);

  Type("echo");
  backend.PushCheck([](const platform::Screen& s) { EXPECT_TRUE(Shows(s, "Find:")); });
  EXPECT_EQ(Press(key::F(3)), platform::Reaction::Redraw);
  EXPECT_EQ(Highlighted(), 2);  // past column 33, case ignored
  Press(key::ShiftF3);           // the same text, without asking
  EXPECT_EQ(Highlighted(), 3);
  Press(key::ShiftF3);  // past the end: from the top again
  EXPECT_EQ(Highlighted(), 2);
  EXPECT_EQ(backend.beeps, 0);

  // The last text is offered again: Enter takes it as it stands.
  backend.PushCheck([](const platform::Screen& s) { EXPECT_TRUE(Shows(s, "echo")); });
  backend.PushKey(key::Enter);
  Press(key::F(3));
  EXPECT_EQ(Highlighted(), 3);

  // Only the highlighted line holds it: found where it is.
  Type("chat");
  Press(key::F(3));
  EXPECT_EQ(Highlighted(), 3);
  EXPECT_TRUE(backend.ScriptDone());
}

TEST_F(DesktopKeys, NothingFoundBeepsAndSaysSoAndPlaceholdersHaveNoName) {
  Load({"Alpha", "", "Beta"});
  desk.list().lines().SetTag(1, true);
  ASSERT_TRUE(desk.Insert());
  desk.browser().HighlightItem(3);
  // "-" is in the placeholder's line and in the empty name's "---------",
  // but in no name.
  Type("-");
  backend.PushCheck([](const platform::Screen& s) { EXPECT_TRUE(Shows(s, "No area name holds \"-\".")); });
  backend.PushKey(key::Enter);
  Press(key::F(3));
  EXPECT_EQ(backend.beeps, 1);
  EXPECT_EQ(Highlighted(), 3);
  // Esc in the pop-up finds nothing and keeps the last text.
  backend.PushText("beta");
  backend.PushKey(key::Esc);
  Press(key::F(3));
  EXPECT_EQ(Highlighted(), 3);
  EXPECT_EQ(backend.beeps, 1);
  backend.PushKey(key::Enter);  // the box again, for "-"
  Press(key::ShiftF3);
  EXPECT_EQ(backend.beeps, 2);
  EXPECT_TRUE(backend.ScriptDone());

  // Shift-F3 before any text asks for one.
  AreaDesktop fresh{pop.popups, FileAreaProfile(), state.working, ""};
  ASSERT_EQ(fresh.list().Load(), AreaList::LoadResult::Loaded);
  Type("BETA");
  platform::Key shiftF3 = key::ShiftF3;
  fresh.Hook(shiftF3);
  EXPECT_EQ(fresh.browser().HighlightedItem(), 3);
  EXPECT_TRUE(backend.ScriptDone());
}

// A function key in the pop-up of F3, + or - (F3 again, say) leaves it as
// Esc does: nothing is found or tagged, and the last text is kept for the
// next time, not emptied.
TEST_F(DesktopKeys, AFunctionKeyInThePopUpKeepsTheLastText) {
  Load({"Echo one", "Local", "echo two"});
  desk.browser().HighlightItem(1);
  Type("echo");
  Press(key::F(3));
  ASSERT_EQ(Highlighted(), 3);
  Type("*ECHO*");
  backend.PushKey(key::Char('z'));  // closes the box of the count
  Press(key::Char('+'));
  ASSERT_EQ(Tags(), "x.x");
  const size_t steps = desk.list().history().done();

  for (const int f : {3, 1, 10}) {
    SCOPED_TRACE(f);
    for (const platform::Key k : {key::F(3), key::Char('+'), key::Char('-')}) {
      backend.PushText("local");
      backend.PushKey(key::F(f));
      Press(k);
      EXPECT_TRUE(backend.ScriptDone());
    }
    EXPECT_EQ(Highlighted(), 3);
    EXPECT_EQ(Tags(), "x.x");
    EXPECT_EQ(desk.list().history().done(), steps);
  }
  EXPECT_EQ(backend.beeps, 0);
  // Shift-F3 finds with the text of the last F3 that ended with Enter, and
  // "-" offers the last pattern.
  Press(key::ShiftF3);
  EXPECT_EQ(Highlighted(), 1);
  backend.PushCheck([](const platform::Screen& s) { EXPECT_TRUE(Shows(s, "*ECHO*")); });
  backend.PushKeys({key::Enter, key::Char('z')});
  Press(key::Char('-'));
  EXPECT_EQ(Tags(), "...");
  EXPECT_TRUE(backend.ScriptDone());
}

// The tag keys change tags only and say how many lines are tagged now.
TEST_F(DesktopKeys, PlusMinusAndStarTagByWholeNames) {
  Load({"FIDONET ECHO", "FIDO1", "fido2", "FIDO12", "Local echo mail", "ECHO", "", "A name longer than 33 characters ECHO"});
  const std::vector<std::string> textsBefore = [&] {
    std::vector<std::string> v;
    for (const auto& l : desk.list().lines().lines()) v.push_back(l.text);
    return v;
  }();
  auto count = [&](const std::string& said) {
    backend.PushCheck([said](const platform::Screen& s) { EXPECT_TRUE(Shows(s, said)) << said; });
    backend.PushKey(key::Char('z'));  // closes the box sooner
  };
  Type("*ECHO*");
  count("4 of 8 lines are tagged now.");
  EXPECT_EQ(Press(key::Char('+')), platform::Reaction::Redraw);
  EXPECT_EQ(Tags(), "x...xx.x");

  EXPECT_EQ(desk.list().RetagLines([](const ui::StringList::Line&) { return true; }), 4);
  Type("FIDO?");
  count("6 of 8 lines are tagged now.");
  Press(key::Char('-'));
  EXPECT_EQ(Tags(), "x..xxxxx");  // FIDO1 and fido2, not FIDO12 or FIDONET ECHO

  count("2 of 8 lines are tagged now.");
  Press(key::Char('*'));
  EXPECT_EQ(Tags(), ".xx.....");

  // A pattern that matches nothing, and "*" that matches every name, the
  // empty one too.
  Type("nothing?");
  count("2 of 8 lines are tagged now.");
  Press(key::Char('+'));
  Type("*");
  count("0 of 8 lines are tagged now.");
  Press(key::Char('-'));
  EXPECT_EQ(Tags(), "........");
  EXPECT_TRUE(backend.ScriptDone());

  for (size_t i = 0; i < textsBefore.size(); ++i) EXPECT_EQ(desk.list().lines().Text(static_cast<int>(i) + 1), textsBefore[i]);
}

// Each of +, - and * is one step of the undo history.
TEST_F(DesktopKeys, UndoGivesBackTheTagsOfEachTagKey) {
  Load({"ECHO ONE", "Local", "echo two", "Other"});
  desk.list().lines().SetTag(2, true);
  struct Step {
    platform::Key key;
    std::string pattern;  // empty for *
    std::string after;
  };
  const Step steps[] = {{key::Char('+'), "echo*", "xxx."}, {key::Char('-'), "*two", "xx.."}, {key::Char('*'), "", "..xx"}};
  std::vector<std::string> tags = {Tags()};
  for (const Step& st : steps) {
    if (!st.pattern.empty()) Type(st.pattern);
    backend.PushKey(key::F(9));  // closes the count
    Press(st.key);
    ASSERT_EQ(Tags(), st.after) << st.pattern;
    tags.push_back(Tags());
  }
  for (size_t i = tags.size() - 1; i > 0; --i) {
    EXPECT_EQ(Press(key::AltU), platform::Reaction::Redraw);
    EXPECT_EQ(Tags(), tags[i - 1]);
  }
  for (size_t i = 1; i < tags.size(); ++i) {
    Press(key::AltR);
    EXPECT_EQ(Tags(), tags[i]);
  }
  // A pattern that changes no tag is no step: Alt-U then undoes the *.
  Type("nothing");
  backend.PushKey(key::F(9));
  Press(key::Char('+'));
  Press(key::AltU);
  EXPECT_EQ(Tags(), tags[2]);
  EXPECT_TRUE(backend.ScriptDone());
}

TEST_F(DesktopKeys, PlaceholdersNeverMatchAPattern) {
  Load({"One", "Two"});
  desk.list().lines().SetTag(2, true);
  ASSERT_TRUE(desk.Insert());  // One, Two, placeholder
  Type("*");
  backend.PushKey(key::Enter);
  Press(key::Char('+'));
  EXPECT_EQ(Tags(), "xx.");
}

TEST_F(DesktopKeys, TheKeyHelpShowsEveryKeyAndAnyKeyClosesIt) {
  Load({"One"});
  for (platform::Key k : {key::Char('?'), key::AltH}) {
    const auto before = machine.screen.SaveAll();
    backend.PushCheck([](const platform::Screen& s) {
      EXPECT_TRUE(Shows(s, " Keys of this desktop "));
      for (const desktop::DesktopKey& row : desktop::DesktopKeys()) {
        bool found = false;
        for (int y = 1; y <= platform::ScreenRows && !found; ++y) {
          const std::string text = s.RowText(y);
          const size_t at = text.find(std::string(row.name) + " ");
          found = at != std::string::npos && text.find(row.help, at) != std::string::npos;
        }
        EXPECT_TRUE(found) << row.name << " / " << row.help;
      }
    });
    backend.PushKey(key::F(9));  // any key
    EXPECT_EQ(Press(k), platform::Reaction::Redraw);
    EXPECT_EQ(machine.screen.SaveAll(), before);
  }
  backend.PushMouse({platform::MouseAction::LeftDown, 1, 1});  // or a click
  Press(key::Char('?'));
  EXPECT_TRUE(backend.ScriptDone());
}

// Esc and Alt-F10 ask before the changes of the list are lost; tags are no
// change, nor a list that is back in the order the file has.
TEST_F(DesktopKeys, LeavingAsksOnlyWhenTheListDiffersFromTheFile) {
  const std::string original = NamedAreas({"A", "B", "C"});
  auto leave = [&](platform::Key k) { return Press(k) == platform::Reaction::Close; };
  auto question = [&] {
    backend.PushCheck([](const platform::Screen& s) { EXPECT_TRUE(Shows(s, "Save the changes to FILECFG.PRO?")); });
  };

  Load({"A", "B", "C"});
  desk.list().lines().SetTag(2, true);
  EXPECT_FALSE(desk.list().Differs());
  EXPECT_TRUE(leave(key::AltF10));  // tags only: no question (the script is empty)
  desk.browser().HighlightItem(1);
  Press(key::F(10));  // B A C
  EXPECT_TRUE(desk.list().Differs());
  desk.list().lines().SetTag(2, true);
  Press(key::F(10));  // A B C again
  EXPECT_FALSE(desk.list().Differs());
  // So is a list undone back to the one loaded.
  desk.list().lines().SetTag(3, true);
  Press(key::Del);
  EXPECT_TRUE(desk.list().Differs());
  Press(key::AltU);
  EXPECT_FALSE(desk.list().Differs());
  EXPECT_TRUE(leave(key::Esc));

  // Esc stays, No leaves and writes nothing.
  Load({"A", "B", "C"});
  desk.list().lines().SetTag(2, true);
  Press(key::Del);
  question();
  backend.PushKey(key::Esc);
  EXPECT_FALSE(leave(key::Esc));
  EXPECT_EQ(desk.list().lines().Count(), 2);
  question();
  backend.PushKey(key::Char('n'));
  EXPECT_TRUE(leave(key::AltF10));
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), original);
  EXPECT_FALSE(std::filesystem::exists("FILECFG.QZB"));

  // Yes saves as F2 does, then leaves.
  Load({"A", "B", "C"});
  desk.list().lines().SetTag(2, true);
  Press(key::Del);
  question();
  backend.PushKey(key::Char('y'));
  EXPECT_TRUE(leave(key::Esc));
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), NamedAreas({"A", "C"}));
  EXPECT_EQ(TempDir::Read("FILECFG.QZB"), original);
  EXPECT_EQ(desk.list().lines().Count(), 0);  // Esc takes the list away as it leaves
  EXPECT_TRUE(backend.ScriptDone());
}

TEST_F(DesktopKeys, YesStaysWhenTheSaveDoesNotHappen) {
  Load({"A", "B"});
  desk.list().lines().SetTag(1, true);
  Press(key::Del);
  // Another program changed the file: the box of a changed file, and back
  // to the list.
  TempDir::Write("FILECFG.PRO", NamedAreas({"A", "B", "NEW"}));
  backend.PushKey(key::Char('y'));
  backend.PushCheck([](const platform::Screen& s) { EXPECT_TRUE(Shows(s, "was changed by another program")); });
  backend.PushKey(key::Char('b'));
  EXPECT_EQ(Press(key::Esc), platform::Reaction::Redraw);
  EXPECT_EQ(desk.list().lines().Count(), 1);
  // An empty list is saved only after a second Yes.
  Load({"A", "B"});
  desk.list().lines().SetTag(1, true);
  desk.list().lines().SetTag(2, true);
  Press(key::Del);
  backend.PushKey(key::Char('y'));
  backend.PushKey(key::Char('n'));  // "Save an empty list?"
  EXPECT_EQ(Press(key::AltF10), platform::Reaction::Redraw);
  EXPECT_EQ(TempDir::Read("FILECFG.PRO"), NamedAreas({"A", "B"}));
  EXPECT_TRUE(backend.ScriptDone());
}

TEST_F(DesktopKeys, ADesktopWithoutItsFileLeavesWithoutAsking) {
  ASSERT_EQ(desk.list().Load(), AreaList::LoadResult::NotFound);
  desk.browser().AssignList(desk.list().lines());
  desk.list().lines().SetTag(1, true);
  ASSERT_TRUE(desk.Insert());  // a placeholder beside "File not found"
  EXPECT_FALSE(desk.list().Differs());
  EXPECT_EQ(Press(key::Esc), platform::Reaction::Close);
}

// A name a write changes is found under its new name.
TEST_F(DesktopKeys, ANameCanBeReplaced) {
  Load({"Old name", "Other"});
  desk.list().names().Replace(1, "A much longer new name than the old one, NEWS");
  desk.list().names().Replace(2, "Oth");
  EXPECT_EQ(desk.list().NameOf(1), "A much longer new name than the old one, NEWS");
  EXPECT_EQ(desk.list().NameOf(2), "Oth");
  EXPECT_EQ(desk.list().FindName("news", 1), 1);
  EXPECT_EQ(desk.list().FindName("other", 0), std::nullopt);
  EXPECT_EQ(desk.list().NameOf(3), std::nullopt);
}

}  // namespace
}  // namespace zantor::fileareas
