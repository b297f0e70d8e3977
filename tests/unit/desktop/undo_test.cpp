// The undo history on string lists: each key's step undone and redone
// exactly, the lines themselves moved, and what a step keeps.
#include "desktop/undo.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zantor::desktop {
namespace {

using Line = ui::StringList::Line;

// Lines of the given texts, numbered 1, 2, 3, ... as loaded; the lines at
// the 1-based positions of Tagged are tagged.
ui::StringList Make(const std::vector<std::string>& texts, const std::vector<int>& tagged) {
  ui::StringList l;
  for (size_t i = 0; i < texts.size(); ++i) l.Append(texts[i], false, static_cast<int32_t>(i + 1));
  for (int n : tagged) l.SetTag(n, true);
  return l;
}

// Every line as "text#record" with a '*' when tagged.
std::string Show(const ui::StringList& l) {
  std::string s;
  for (const Line& line : l.lines())
    s += line.text + "#" + std::to_string(line.data) + (line.tagged ? "*" : "") + " ";
  return s;
}

const std::vector<std::string> Letters = {"B", "A", "---------", "D", "C", "E"};

struct KeyCase {
  const char* key;
  std::vector<int> tagged;
  std::function<std::optional<Arrangement>(const ui::StringList&)> plan;
  std::string after;
  int where;  // the first position the step changed
};

// Each key's step: the history's result is the key's own, Undo gives back
// the list before and Redo the list after, each time with the position of
// the first line the step changed.
TEST(UndoHistory, EachKeyIsUndoneAndRedoneExactly) {
  const KeyCase cases[] = {
      {"F4", {6}, PlanSort, "A#2 B#1 C#5 D#4 ", 1},
      {"F8", {4}, PlanPack, "B#1 A#2 C#5 E#6 ", 3},
      {"Del", {2, 5}, PlanDelete, "B#1 ---------#3 D#4 E#6 ", 2},
      {"Ins", {1, 4}, PlanInsert, "---------#0 B#1 A#2 ---------#3 D#4 ---------#0 C#5 E#6 ", 1},
      {"F10", {4, 6}, [](const ui::StringList& l) { return PlanSwap(l, 2); }, "B#1 E#6* ---------#3 A#2 C#5 D#4 ", 2},
      {"F11", {3, 5}, [](const ui::StringList& l) { return PlanBlockMove(l, 1, false); },
       "B#1 ---------#3 C#5 A#2 D#4 E#6 ", 2},
      {"F12", {4, 2}, [](const ui::StringList& l) { return PlanBlockMove(l, 6, true); },
       "B#1 ---------#3 C#5 E#6 A#2 D#4 ", 2},
      {"F10 on the tagged reference alone", {3}, [](const ui::StringList& l) { return PlanSwap(l, 3); },
       "B#1 A#2 ---------#3 D#4 C#5 E#6 ", 3},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    ui::StringList list = Make(Letters, c.tagged);
    const std::string before = Show(list);
    UndoHistory h;
    std::optional<Arrangement> plan = c.plan(list);
    ASSERT_TRUE(plan);
    h.Rearrange(list, std::move(*plan));
    EXPECT_EQ(Show(list), c.after);
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(h.Undo(list), c.where);
      EXPECT_EQ(Show(list), before);
      EXPECT_EQ(h.Undo(list), std::nullopt);
      EXPECT_EQ(h.Redo(list), c.where);
      EXPECT_EQ(Show(list), c.after);
      EXPECT_EQ(h.Redo(list), std::nullopt);
    }
  }
}

// The keys through the history give what they give without one, on lists
// of random lines, tags and references; undoing every step gives the list
// as it was, and redoing them the list at the end.
TEST(UndoHistory, RandomStepsAgainstTheKeysWithoutAHistory) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<std::string> texts;
    const int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) texts.push_back(rng() % 4 == 0 ? "---------" : std::string(1, char('A' + rng() % 5)));
    ui::StringList list = Make(texts, {}), plain = Make(texts, {});
    UndoHistory h;
    std::vector<std::string> shown = {Show(list)};
    for (int step = 0; step < 8; ++step) {
      for (int i = 1; i <= list.Count(); ++i)
        if (rng() % 3 == 0) {
          list.SetTag(i, !list.Tagged(i));
          plain.SetTag(i, !plain.Tagged(i));
          const int32_t p = i;
          h.TagsFlipped(list, std::span(&p, 1));
          shown.push_back(Show(list));
        }
      const int ref = 1 + static_cast<int>(rng() % static_cast<unsigned>(list.Count() + 1));
      const unsigned key = rng() % 6;
      std::optional<Arrangement> plan;
      switch (key) {
        case 0: plan = PlanSort(list), SortLines(plain); break;
        case 1: plan = PlanPack(list), PackLines(plain); break;
        case 2: plan = PlanSwap(list, ref), SwapWithReference(plain, ref); break;
        case 3: plan = PlanBlockMove(list, ref, false), BlockMove(plain, ref, false); break;
        case 4: plan = PlanBlockMove(list, ref, true), BlockMove(plain, ref, true); break;
        default:
          plan = PlanInsert(list);
          if (std::optional<Arrangement> p = PlanInsert(plain)) Rearrange(plain, *p);
      }
      if (!plan) continue;
      const std::string was = Show(list);
      h.Rearrange(list, std::move(*plan));
      ASSERT_EQ(Show(list), Show(plain)) << "trial " << trial << " key " << key;
      if (Show(list) != was) shown.push_back(Show(list));
    }
    ASSERT_EQ(h.done(), shown.size() - 1) << "a step for each change, none for a key that changed nothing";
    for (size_t k = shown.size() - 1; k > 0; --k) {
      ASSERT_TRUE(h.Undo(list));
      ASSERT_EQ(Show(list), shown[k - 1]) << "trial " << trial << " undo to " << k - 1;
    }
    EXPECT_FALSE(h.Undo(list));
    for (size_t k = 1; k < shown.size(); ++k) {
      ASSERT_TRUE(h.Redo(list));
      ASSERT_EQ(Show(list), shown[k]) << "trial " << trial << " redo to " << k;
    }
  }
}

// Undo and redo move the lines: a text a write changed in place after the
// step (F7, an area editor) is the text of that line after the undo, and
// after the redo.
TEST(UndoHistory, TheLinesThemselvesMoveWithTheirTexts) {
  ui::StringList list = Make(Letters, {});
  UndoHistory h;
  h.Rearrange(list, PlanSort(list));  // A B C D E
  list.lines()[3].text = "D2";         // record 4, now the fourth line
  ASSERT_TRUE(h.Undo(list));
  EXPECT_EQ(Show(list), "B#1 A#2 ---------#3 D2#4 C#5 E#6 ");
  list.lines()[0].text = "B2";
  ASSERT_TRUE(h.Redo(list));
  EXPECT_EQ(Show(list), "A#2 B2#1 C#5 D2#4 E#6 ");
}

TEST(UndoHistory, ANewStepDropsTheStepsUndoneAndAChangeOfNothingIsNoStep) {
  ui::StringList list = Make(Letters, {2});
  UndoHistory h;
  h.Rearrange(list, PlanDelete(list));  // B --- D C E
  h.Rearrange(list, PlanPack(list));    // B D C E
  ASSERT_TRUE(h.Undo(list));
  EXPECT_EQ(h.undone(), 1u);
  h.Rearrange(list, PlanSort(list));  // B C D E
  EXPECT_EQ(h.undone(), 0u);
  EXPECT_EQ(h.Redo(list), std::nullopt);
  EXPECT_EQ(h.done(), 2u);
  // Sorting a sorted list, exchanging two lines of one text and record,
  // untagging untagged lines: nothing to record.
  h.Rearrange(list, PlanSort(list));
  ui::StringList twins = Make({"---------", "X", "---------"}, {});
  for (Line& l : twins.lines()) l.data = l.text == "X" ? 2 : 0;
  UndoHistory t;
  t.Rearrange(twins, Arrangement{{2, 1, 0}, {}, {}, 0});
  h.TagsFlipped(list, {});
  EXPECT_EQ(h.done(), 2u);
  EXPECT_EQ(t.done(), 0u);
  EXPECT_EQ(Show(twins), "---------#0 X#2 ---------#0 ");
  // The history ends with a list of another length than its last step
  // left: nothing is touched.
  list.Append("Z");
  EXPECT_EQ(h.Undo(list), std::nullopt);
  EXPECT_EQ(h.done(), 0u);
  EXPECT_EQ(list.Count(), 5);
}

// What a step keeps on 100,000 lines: the order of an F4 at 4 bytes a line
// and none of the lines that stay; a deletion and a short block move a few
// runs; a tag step the positions flipped, or one bit a line.
TEST(UndoHistory, AStepKeepsOnlyWhatItChanged) {
  constexpr int N = 100000;
  std::vector<std::string> texts;
  std::mt19937 rng(3);
  for (int i = 0; i < N; ++i) texts.push_back("AREA " + std::to_string(rng()) + std::string(50, ' '));
  struct Case {
    const char* what;
    std::function<void(ui::StringList&, UndoHistory&)> act;
    size_t most;
  };
  const Case cases[] = {
      {"F4", [](ui::StringList& l, UndoHistory& h) { h.Rearrange(l, PlanSort(l)); }, 4 * N + 256},
      {"Del of one line",
       [](ui::StringList& l, UndoHistory& h) {
         l.SetTag(500, true);
         h.Rearrange(l, PlanDelete(l));
       },
       512},
      {"F11 of three lines",
       [](ui::StringList& l, UndoHistory& h) {
         for (int n : {10, 5000, 90000}) l.SetTag(n, true);
         h.Rearrange(l, *PlanBlockMove(l, 40000, false));
       },
       512},
      {"Space",
       [](ui::StringList& l, UndoHistory& h) {
         l.SetTag(7, true);
         const int32_t p = 7;
         h.TagsFlipped(l, std::span(&p, 1));
       },
       256},
      {"Alt-T",
       [](ui::StringList& l, UndoHistory& h) {
         std::vector<int32_t> all;
         for (int n = 1; n <= l.Count(); ++n) l.SetTag(n, true), all.push_back(n);
         h.TagsFlipped(l, all);
       },
       N / 8 + 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui::StringList list = Make(texts, {});
    const std::string first = list.Text(1);
    UndoHistory h;
    c.act(list, h);
    ASSERT_EQ(h.done(), 1u);
    EXPECT_LE(h.Bytes(), c.most);
    ASSERT_TRUE(h.Undo(list));
    EXPECT_EQ(list.Count(), N);
    EXPECT_EQ(list.Text(1), first);
    EXPECT_FALSE(list.Tagged(7));
  }
}

}  // namespace
}  // namespace zantor::desktop
