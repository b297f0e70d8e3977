/*
 * Drives a framed window, a list browser and a message box on a machine with no real screen or
 * keyboard, and compares the cells they leave behind. Input is queued on the backend first; Run,
 * Ask or ShowMessage then works through the queue, and a check queued between keys looks at the
 * screen at that moment. The browser tests share a rig whose hook and tag watch record what the
 * browser reports, so a test can compare the list, the screen and the reports after Run returns.
 * Positions in the list and on the screen count from 1.
 */
#include "ui/toolkit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace zantor::ui {
namespace {

using platform::Cell;
using platform::HeadlessBackend;
using platform::Key;
using platform::MouseAction;
using platform::MouseEvent;
namespace key = platform::key;

// ---- Screen helpers and windows

TEST(WindowTest, FrameTitleAndRemove) {
  HeadlessBackend backend;
  platform::Machine machine(backend);
  // A pattern on the whole screen makes it visible both that Draw stays inside its area, as at
  // column 79, and that Remove puts back the cells it covered.
  FillScreen(machine.screen, 0xB0, 0x08);
  const auto before = machine.screen.SaveAll();

  Window w;
  w.SetArea(1, 2, 78, 23);
  w.SetFrameStyle(2);
  w.SetTitle(" ESC - Exit ");
  w.SetColours(0x08, 0, 0x02, 0x0E);
  w.Draw(machine.screen);
  const Screen& s = machine.screen;
  EXPECT_EQ(s.At(1, 2), (Cell{0xC9, 0x08}));
  EXPECT_EQ(s.At(78, 2), (Cell{0xBB, 0x08}));
  EXPECT_EQ(s.At(1, 23), (Cell{0xC8, 0x08}));
  EXPECT_EQ(s.At(78, 23), (Cell{0xBC, 0x08}));
  EXPECT_EQ(s.At(40, 23), (Cell{0xCD, 0x08}));
  EXPECT_EQ(s.At(1, 10), (Cell{0xBA, 0x08}));
  EXPECT_EQ(s.RowText(2, 34, 45), " ESC - Exit ");  // 1 + (78 - 12) div 2
  EXPECT_EQ(s.At(34, 2).attr, 0x02);
  EXPECT_EQ(s.At(33, 2), (Cell{0xCD, 0x08}));
  EXPECT_EQ(s.At(40, 10), (Cell{' ', 0x0B}));  // the body keeps its default colour
  EXPECT_EQ(s.At(79, 10), (Cell{0xB0, 0x08}));

  // The whole screen is compared, so one cell left over from the frame, the title or the body
  // fails the test.
  w.Remove();
  EXPECT_EQ(machine.screen.SaveAll(), before);
}

TEST(WindowTest, CentredWriteAndSingleFrame) {
  Screen s;
  // An even and an odd length are tried because the division rounds down: four characters take
  // columns 39 to 42, three take 39 to 41, so both start at 39.
  WriteCentred(s, 24, 0x07, "ABCD");
  EXPECT_EQ(s.RowText(24, 39, 42), "ABCD");  // (80 - 4) div 2 + 1
  WriteCentred(s, 25, 0x06, "ABC");
  EXPECT_EQ(s.At(39, 25), (Cell{'A', 0x06}));  // (80 - 3) div 2 + 1
  DrawFrame(s, 5, 5, 10, 8, 1, 0x1F);
  EXPECT_EQ(s.RowText(5, 5, 10), "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(s.RowText(6, 5, 10), "\xB3    \xB3");
  EXPECT_EQ(s.RowText(8, 5, 10), "\xC0\xC4\xC4\xC4\xC4\xD9");
}

// ---- List browser

// The desktop's set-up: columns 1 to 78, rows 2 to 23, 20 rows of 76.
struct BrowserRig {
  explicit BrowserRig(int lines) {
    // The lines start untagged, and the number stored with each equals its position. The list is
    // filled before any drawing, which first happens in Run.
    for (int i = 1; i <= lines; ++i) list.Append(Name(i), false, i);
    browser.window().SetArea(1, 2, 78, 23);
    browser.window().SetFrameStyle(1);
    // The 8 shows as the frame's colour and the 14 as that of the arrows in the right border; with
    // 0 in second place the untouched rows appear in 0x0B.
    browser.window().SetColours(8, 0, 2, 14);
    browser.SetColumnWidth(78);
    // The highlight is noted before the test's own hook reacts, so each entry is the line the key
    // found, not the line it led to. Without a hook of its own a test gets the browser's normal
    // keys. Both lambdas hold this, so a rig must stay where it was built.
    browser.SetHook([this](Key k) {
      highlightedAtKey.push_back(browser.HighlightedItem());
      return hook ? hook(k) : Reaction::PassOn;
    });
    // The positions are copied into a vector of their own, because a span only refers to the
    // caller's storage. One call gives one entry, which lets a test tell a single report of five
    // lines from five reports.
    browser.SetTagWatch([this](std::span<const int32_t> flipped) { told.emplace_back(flipped.begin(), flipped.end()); });
  }
  static std::string Name(int i) { return "AREA " + std::to_string(1000 + i).substr(1); }
  Key Run(std::initializer_list<Key> keys, Key last = key::Esc) {
    // Keys a test has already pushed itself stay in front of these, so Run({}) adds just the final
    // Esc. The last key must be one that ends the browser under the test's settings. ScriptDone
    // then shows that the browser did not end early and leave keys unread.
    backend.PushKeys(keys);
    backend.PushKey(last);
    Key k = browser.Run();
    EXPECT_TRUE(backend.ScriptDone());
    return k;
  }
  std::set<int> Tagged() const {
    std::set<int> out;
    // Positions run from 1 to Count() inclusive, unlike the indexes of the vector behind the list.
    for (int n = 1; n <= list.Count(); ++n)
      if (list.Tagged(n)) out.insert(n);
    return out;
  }
  // The highlighted line when the last key arrived.
  int HighlightedAtLastKey() const { return highlightedAtKey.back(); }
  // The screen row (3 to 22) shown in the highlight colour, 0 for none.
  int HighlightRowShown() const {
    // Column 4 is the first column of text when marks are shown: the frame is in column 1, the tag
    // mark in 2 and a space in 3. One cell is enough to find the bar, since it fills the whole
    // row.
    for (int y = 3; y <= 22; ++y)
      if (machine.screen.At(4, y).attr == 0x4F) return y;
    return 0;
  }

  // The order matters: members are built from the top down, the machine takes the backend, and the
  // browser takes both the machine and the list.
  HeadlessBackend backend;
  platform::Machine machine{backend};
  StringList list;
  ListBrowser browser{machine, list};
  std::function<Reaction(Key)> hook;
  std::vector<int> highlightedAtKey;
  std::vector<std::vector<int32_t>> told;  // what the tag watch was told, in turn
};

using Told = std::vector<std::vector<int32_t>>;

std::vector<Key> Repeat(Key k, int n) { return std::vector<Key>(static_cast<size_t>(n), k); }

TEST(ListBrowserTest, RowsShowTagMarkTextAndColours) {
  BrowserRig rig(3);
  rig.list.SetTag(2, true);
  rig.Run({});
  const Screen& s = rig.machine.screen;
  // The 76 columns inside the frame are two for the mark and its space, eight for the name and 66
  // blanks.
  const std::string row1 = "  AREA 001" + std::string(66, ' ');
  const std::string row2 = "\xFB AREA 002" + std::string(66, ' ');
  EXPECT_EQ(s.RowText(3, 2, 77), row1);
  EXPECT_EQ(s.RowText(4, 2, 77), row2);
  EXPECT_EQ(s.RowText(6, 2, 77), std::string(76, ' '));
  // The highlight covers the full width of the row, blanks included. A tagged line differs by its
  // mark alone, and the empty last row has the same colour as a line without highlight.
  for (int x = 2; x <= 77; ++x) {
    ASSERT_EQ(s.At(x, 3).attr, 0x4F) << x;
    ASSERT_EQ(s.At(x, 4).attr, 0x0B) << x;
    ASSERT_EQ(s.At(x, 22).attr, 0x0B) << x;
  }
  EXPECT_EQ(s.At(1, 3), (Cell{0xB3, 8}));
  EXPECT_EQ(s.At(78, 3), (Cell{0x18, 14}));
  EXPECT_EQ(s.At(78, 22), (Cell{0x19, 14}));
}

TEST(ListBrowserTest, TaggingKeysAndTheHighlight) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::set<int> tagged;
    int highlighted;
    Told told;  // the positions each key flipped, as the tag watch is told them
  };
  // A told entry holds only the lines whose tag really changed. In "tag all with two tagged",
  // Space tags 1 and moves to 2, Down goes to 3, Space tags 3 and moves to 4, and Alt-T then
  // reports 2, 4 and 5. When nothing changes there is no report at all.
  const std::set<int> all = {1, 2, 3, 4, 5};
  const Case cases[] = {
      {"space", {key::Space}, {1}, 2, {{1}}},
      {"enter", {key::Enter}, {1}, 2, {{1}}},
      {"two", {key::Space, key::Space}, {1, 2}, 3, {{1}, {2}}},
      {"untag again", {key::Space, key::Up, key::Space}, {}, 2, {{1}, {1}}},
      {"last line", {key::End, key::Space}, {5}, 5, {{5}}},
      {"tag all", {key::AltT}, all, 1, {{1, 2, 3, 4, 5}}},
      {"tag all with two tagged", {key::Space, key::Down, key::Space, key::AltT}, all, 4, {{1}, {3}, {2, 4, 5}}},
      {"untag all", {key::AltT, key::F(1)}, {}, 1, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}},
      {"tag all, all tagged", {key::AltT, key::AltT}, all, 1, {{1, 2, 3, 4, 5}}},
      {"untag all, none tagged", {key::F(1)}, {}, 1, {}},
  };
  for (const auto& c : cases) {
    BrowserRig rig(5);
    for (auto k : c.keys) rig.backend.PushKey(k);
    rig.Run({});
    EXPECT_EQ(rig.Tagged(), c.tagged) << c.name;
    EXPECT_EQ(rig.browser.HighlightedItem(), c.highlighted) << c.name;
    EXPECT_EQ(rig.told, c.told) << c.name;
  }
}

TEST(ListBrowserTest, MovementKeys) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int highlighted, top;
  };
  std::vector<Key> down20 = Repeat(key::Down, 20);
  const Case cases[] = {
      {"down", {key::Down}, 2, 1},
      {"up at the top", {key::Up}, 1, 1},
      {"scroll by one", down20, 21, 2},
      {"page down", {key::PgDn}, 21, 21},
      {"page down to the end", {key::PgDn, key::PgDn}, 41, 31},
      {"end", {key::End}, 50, 31},
      {"end, page up", {key::End, key::PgUp}, 30, 11},
      {"end, home", {key::End, key::Home}, 1, 1},
      {"ctrl-pgdn", {key::CtrlPgDn}, 50, 31},
      {"ctrl-pgdn, ctrl-pgup", {key::CtrlPgDn, key::CtrlPgUp}, 1, 1},
  };
  for (const auto& c : cases) {
    BrowserRig rig(50);
    for (auto k : c.keys) rig.backend.PushKey(k);
    rig.Run({});
    EXPECT_EQ(rig.browser.HighlightedItem(), c.highlighted) << c.name;
    EXPECT_EQ(rig.browser.TopItem(), c.top) << c.name;
  }
}

// What a key acts on is the line the sysop sees highlighted, whatever was
// drawn before the key: drawing does not move the highlight.
TEST(ListBrowserTest, KeysSeeTheHighlightedLineAndDrawingMovesNothing) {
  struct Case {
    const char* name;
    int lines;
    std::vector<Key> keys;
    int highlighted;
  };
  std::vector<Key> down20 = Repeat(key::Down, 20);
  const Case cases[] = {
      {"opening", 50, {}, 1},
      {"short list", 5, {}, 1},
      {"one down", 50, {key::Down}, 2},
      {"down, down, up", 50, {key::Down, key::Down, key::Up}, 2},
      {"space", 50, {key::Down, key::Space}, 3},
      {"scroll down by one", 50, down20, 21},
      {"scroll up", 50, {key::PgDn, key::Up}, 20},
      {"page down", 50, {key::PgDn}, 21},
      {"end, up", 50, {key::End, key::Up}, 49},
      {"end, home", 50, {key::End, key::Home}, 1},
  };
  for (const auto& c : cases) {
    BrowserRig rig(c.lines);
    for (auto k : c.keys) rig.backend.PushKey(k);
    rig.Run({});
    // This is the hook's record for the closing Esc, made after the earlier keys had acted. It
    // must agree with the row that is drawn in the highlight colour.
    EXPECT_EQ(rig.HighlightedAtLastKey(), c.highlighted) << c.name;
    const int row = rig.HighlightRowShown();
    // Row 0 means no highlight was found, and there would be no row to read the name from.
    ASSERT_NE(row, 0) << c.name;
    EXPECT_EQ(rig.machine.screen.RowText(row, 4, 11), BrowserRig::Name(c.highlighted)) << c.name;
  }
}

// What the hook says of a key: passed on to the browser's own keys, used
// up without them, drawn again, or the end of the browser.
TEST(ListBrowserTest, HookReactions) {
  BrowserRig rig(50);
  rig.hook = [&](Key k) {
    if (k == key::F(2)) {
      // The text is changed in the list itself, so it is the Redraw answer that brings it to the
      // screen.
      rig.list.LineAt(1)->text = "CHANGED";
      return Reaction::Redraw;
    }
    if (k == key::Down) return Reaction::Handled;  // dropped
    if (k == key::Esc) return Reaction::Redraw;    // the browser does not end on it
    if (k == key::F(7)) return Reaction::Close;
    return Reaction::PassOn;
  };
  EXPECT_EQ(rig.Run({key::Space, key::Down, key::Esc, key::Space, key::F(2)}, key::F(7)), key::F(7));
  EXPECT_EQ(rig.Tagged(), (std::set<int>{1, 2}));
  EXPECT_EQ(rig.browser.HighlightedItem(), 3);
  EXPECT_EQ(rig.machine.screen.RowText(3, 4, 10), "CHANGED");
  EXPECT_EQ(rig.HighlightedAtLastKey(), 3);  // the Redraw drew every row and moved nothing
}

TEST(ListBrowserTest, HookShrinksTheList) {
  BrowserRig rig(30);
  rig.hook = [&](Key k) {
    if (k != key::Del) return Reaction::PassOn;
    auto& lines = rig.list.lines();
    // The first Del cuts 30 lines to 10; the second finds no more than 10 and empties the list.
    lines.resize(lines.size() > 10 ? 10 : 0);
    // The shortened list is handed over again before the redraw, so that the highlight and the top
    // are brought back within it.
    rig.browser.AssignList(rig.list);
    return Reaction::Redraw;
  };
  rig.backend.PushKeys({key::End, key::Del});
  // This runs between the two Dels. End had put the highlight on 30 with the top at 11; with 10
  // lines left they become 10 and 1.
  rig.backend.PushCheck([&](const Screen&) {
    EXPECT_EQ(rig.browser.HighlightedItem(), 10);
    EXPECT_EQ(rig.browser.TopItem(), 1);
  });
  // Space, Down and End must do no harm on an empty list, where the highlighted position is 0 and
  // no row carries the highlight colour.
  rig.backend.PushKeys({key::Del, key::Space, key::Down, key::End});
  rig.Run({});
  EXPECT_EQ(rig.browser.HighlightedItem(), 0);
  const Screen& s = rig.machine.screen;
  for (int y = 3; y <= 22; ++y) {
    EXPECT_EQ(s.RowText(y, 2, 77), std::string(76, ' '));
    EXPECT_EQ(s.At(2, y).attr, 0x0B);
  }
}

// A line put under the highlight by its position in the list, from a
// window at the top or scrolled: the window scrolls only when the line is
// outside it, and then as little as shows it.
TEST(ListBrowserTest, HighlightItemTakesAListPosition) {
  struct Case {
    const char* name;
    std::vector<Key> before;
    int item;
    int highlighted, top;
  };
  const Case cases[] = {
      {"in the window", {}, 5, 5, 1},
      {"in a scrolled window", {key::PgDn, key::PgDn}, 35, 35, 31},
      {"above the window", {key::PgDn}, 3, 3, 3},
      {"below the window", {}, 45, 45, 26},
      {"past the end", {}, 99, 50, 31},
      {"before the first line", {key::End}, 0, 1, 1},
  };
  for (const auto& c : cases) {
    BrowserRig rig(50);
    rig.hook = [&](Key k) {
      if (k != key::Ins) return Reaction::PassOn;
      rig.browser.HighlightItem(c.item);
      return Reaction::Redraw;
    };
    for (auto k : c.before) rig.backend.PushKey(k);
    rig.Run({key::Ins});
    EXPECT_EQ(rig.browser.HighlightedItem(), c.highlighted) << c.name;
    EXPECT_EQ(rig.browser.TopItem(), c.top) << c.name;
    const int row = rig.HighlightRowShown();
    EXPECT_EQ(row, 2 + c.highlighted - c.top + 1) << c.name;
    EXPECT_EQ(rig.machine.screen.RowText(row, 4, 11), BrowserRig::Name(c.highlighted)) << c.name;
  }
}

TEST(ListBrowserTest, EndKeys) {
  struct Case {
    Key key;
    bool tagging;
    Key ended;
  };
  // Enter ends the browser only with tagging off; with tagging on it tags the line, as the tagging
  // test shows. The Down beforehand shows that ending leaves the highlight where it was.
  const Case cases[] = {
      {key::Esc, true, key::Esc},
      {key::AltF10, true, key::AltF10},
      {key::AltF10, false, key::AltF10},
      {key::Enter, false, key::Enter},
  };
  for (const auto& c : cases) {
    BrowserRig rig(5);
    rig.browser.SetTagging(c.tagging);
    EXPECT_EQ(rig.Run({key::Down}, c.key), c.ended);
    EXPECT_EQ(rig.browser.HighlightedItem(), 2);
  }
}

TEST(ListBrowserTest, TaggingOffShowsNoMarksAndTagsNothing) {
  BrowserRig rig(5);
  rig.browser.SetTagging(false);
  rig.browser.SetColumnWidth(6);
  // Space and Alt-T have no effect here, so only Down moves the highlight, and Enter is free to
  // end the browser.
  rig.Run({key::Space, key::AltT, key::Down}, key::Enter);
  EXPECT_TRUE(rig.Tagged().empty());
  EXPECT_EQ(rig.browser.HighlightedItem(), 2);
  // Without marks the text starts in column 2, directly inside the frame; a width of 6 leaves
  // "AREA 0" of "AREA 001", and the rest is blank.
  EXPECT_EQ(rig.machine.screen.RowText(3, 2, 10), "AREA 0   ");  // cut to the column width
}

TEST(ListBrowserTest, Mouse) {
  struct Case {
    const char* name;
    bool tagging;
    MouseEvent click;
    std::set<int> tagged;
    int highlighted;
    Told told;
  };
  const Case cases[] = {
      {"click tags the line", true, {MouseAction::LeftDown, 10, 7}, {5}, 6, {{5}}},
      {"click on the last line", true, {MouseAction::LeftDown, 40, 14}, {12}, 12, {{12}}},
      {"click without tagging", false, {MouseAction::LeftDown, 10, 7}, {}, 5, {}},
      {"click below the list", true, {MouseAction::LeftDown, 10, 20}, {}, 1, {}},
      {"down arrow", true, {MouseAction::LeftDown, 78, 22}, {}, 2, {}},
      {"wheel", true, {MouseAction::WheelDown, 10, 10}, {}, 2, {}},
      {"release only", true, {MouseAction::LeftUp, 10, 7}, {}, 1, {}},
  };
  for (const auto& c : cases) {
    BrowserRig rig(12);
    rig.browser.SetTagging(c.tagging);
    rig.backend.PushMouse(c.click);
    rig.Run({});
    EXPECT_EQ(rig.Tagged(), c.tagged) << c.name;
    EXPECT_EQ(rig.browser.HighlightedItem(), c.highlighted) << c.name;
    EXPECT_EQ(rig.told, c.told) << c.name;
  }
}

// ---- Message box

struct BoxRig {
  HeadlessBackend backend;
  platform::Machine machine{backend};
  // A box whose Esc and F10 give answers of their own, Stay and Back, so
  // that each way of answering is told apart from the buttons.
  Answer Ask() {
    // The box is local to the call, so a test can ask again on the same rig and get a fresh box
    // with the first button chosen.
    MessageBox box(machine, 1, "");
    box.AddLine("Change all tagged areas?");
    // The letter between the tildes answers for its button, in either case; the tildes themselves
    // are not shown, so the second button reads " Yes  " on the screen.
    box.AddButton(" ~N~o   ", Answer::No);
    box.AddButton(" ~Y~es  ", Answer::Yes);
    box.SetEscAnswer(Answer::Stay);
    box.SetF10Answer(Answer::Back);
    return box.Show();
  }
};

TEST(MessageBoxTest, Results) {
  struct Case {
    std::vector<Key> keys;
    Answer answer;
  };
  // Enter takes the chosen button, which is No until Tab or Right moves to Yes. The last case
  // shows that a letter without a button and Down leave the box open.
  const Case cases[] = {
      {{key::Esc}, Answer::Stay},
      {{key::F(10)}, Answer::Back},
      {{key::Char('y')}, Answer::Yes},
      {{key::Char('Y')}, Answer::Yes},
      {{key::Char('n')}, Answer::No},
      {{key::Enter}, Answer::No},
      {{key::Tab, key::Enter}, Answer::Yes},
      {{key::Right, key::Enter}, Answer::Yes},
      {{key::Right, key::Left, key::Enter}, Answer::No},
      {{key::Char('x'), key::Down, key::F(10)}, Answer::Back},
  };
  for (const auto& c : cases) {
    BoxRig rig;
    for (auto k : c.keys) rig.backend.PushKey(k);
    EXPECT_EQ(rig.Ask(), c.answer) << c.keys.size();
    EXPECT_TRUE(rig.backend.ScriptDone());
  }
}

TEST(MessageBoxTest, ShowsTheBoxAndPutsTheScreenBack) {
  BoxRig rig;
  FillScreen(rig.machine.screen, 0xB0, 0x08);
  const auto before = rig.machine.screen.SaveAll();
  int textY = 0, yesX = 0, yesY = 0;
  rig.backend.PushCheck([&](const Screen& s) {
    for (int y = 1; y <= 25; ++y) {
      const std::string row = s.RowText(y);
      if (row.find("Change all tagged areas?") != std::string::npos) textY = y;
      // The position found counts from 0 and is that of the blank before the word: adding 1 gives
      // its screen column, and 1 more the column of the Y.
      if (auto at = row.find(" Yes  "); at != std::string::npos) yesX = static_cast<int>(at) + 2, yesY = y;
    }
  });
  rig.backend.PushKey(key::Esc);
  rig.Ask();
  EXPECT_EQ(rig.machine.screen.SaveAll(), before);
  ASSERT_GT(textY, 0);
  ASSERT_GT(yesY, textY);

  // The second box appears in the same place as the first, so the position noted there serves for
  // the click. Pressing the button is enough; no release is queued.
  rig.backend.PushMouse({MouseAction::LeftDown, yesX, yesY});
  EXPECT_EQ(rig.Ask(), Answer::Yes);
}

TEST(MessageBoxTest, ShowMessageClosesOnEachKey) {
  for (auto k : {key::Enter, key::Esc, key::Char('o'), key::F(10)}) {
    BoxRig rig;
    // The check is queued ahead of the key, so it sees the message while the box is still waiting.
    rig.backend.PushCheck([](const Screen& s) {
      bool found = false;
      for (int y = 1; y <= 25; ++y) found = found || s.RowText(y).find("File not found") != std::string::npos;
      EXPECT_TRUE(found);
    });
    rig.backend.PushKey(k);
    ShowMessage(rig.machine, {"File not found"});
    EXPECT_TRUE(rig.backend.ScriptDone());
  }
}

}  // namespace
}  // namespace zantor::ui
