// Undo and redo in a running desktop, against a model: 2,000 random keys
// through the machine's input queue into the desktop and its browser, on a
// real FILECFG.PRO. The model does each key to a plain copy of the list, and
// keeps the list before and after each key that changed it: Alt-U must give
// back exactly the list before (texts, records, order, tags) with the
// highlight on the first line the step changed, Alt-R exactly the list
// after; with nothing to undo or redo they beep and change nothing. F2 ends
// the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/area_desktop.h"
#include "platform/errors.h"
#include "records/file_area.h"
#include "support/test_popups.h"
#include "support/temp_dir.h"

namespace zantor::desktop {
namespace {

using platform::InputEvent;
using platform::Key;
using platform::MouseAction;
using platform::MouseEvent;
namespace key = platform::key;

// One line of the list. The defaulted comparison takes in text, record number and tag, so two
// lists with the same texts still differ when a tag or a record number is wrong.
struct M {
  std::string text;
  int32_t data;
  bool tag;
  bool operator==(const M&) const = default;
};
using List = std::vector<M>;

std::string Show(const List& l) {
  std::ostringstream o;
  for (const M& m : l) o << "\n  " << m.text << " #" << m.data << (m.tag ? " tagged" : "");
  return o.str();
}

// Looks at the first nine characters alone, so "---------x" counts as blank too, while a text
// shorter than nine characters does not.
bool Blank(const M& m) { return m.text.compare(0, 9, "---------") == 0; }
// Compares bytes as unsigned, so that characters from 0x80 up sort after ASCII even where char is
// signed. Case counts: "Alpha" comes before "alpha", and an empty text before both.
bool ByText(const M& a, const M& b) {
  return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                      [](char x, char y) { return uint8_t(x) < uint8_t(y); });
}

// The keys, as the model does them. H is the highlighted position (from 1).
List Without(const List& l, bool packing) {
  List out;
  for (const M& m : l)
    if (!m.tag && !(packing && Blank(m))) out.push_back(m);
  return out;
}

List Insert(const List& l) {
  const M placeholder{"---------", 0, false};
  if (l.empty()) return {placeholder};  // the first line of an empty list
  // With lines but no tag there is no place to insert at, so the list stays as it is and no step
  // is expected.
  if (std::none_of(l.begin(), l.end(), [](const M& m) { return m.tag; })) return l;
  List out;
  for (M m : l) {
    if (!m.tag) {
      out.push_back(m);
      continue;
    }
    m.tag = false;
    // The new line goes below the tagged one, except when the tagged line heads the list, where it
    // goes above. With A and B both tagged the result is blank, A, B, blank.
    if (out.empty()) out.push_back(placeholder), out.push_back(m);
    else out.push_back(m), out.push_back(placeholder);
  }
  return out;
}

// Exchanges the tagged lines with position h one after another, from the top, so a line brought to
// h by one exchange is carried off by the next. With h = 2 and tags on 4 and 6, B A - D C E
// becomes B D - A C E and then B E - A C D.
List Swap(List l, int h) {
  if (h < 1 || h > static_cast<int>(l.size())) return l;
  for (size_t i = 0; i < l.size(); ++i) {
    if (!l[i].tag) continue;
    std::swap(l[static_cast<size_t>(h - 1)], l[i]);
    // Clears the tag at the position just exchanged, not the one that travelled to h: in the
    // example above E is still tagged at position 2. When i is the reference itself the exchange
    // does nothing and its tag goes.
    l[i].tag = false;
  }
  return l;
}

List BlockMove(const List& l, int h, bool sorted) {
  List block;
  for (const M& m : l)
    if (m.tag) block.push_back({m.text, m.data, false});
  // Returns the list with its tags still on: without a block or a valid reference the key does
  // nothing.
  if (block.empty() || h < 1 || h > static_cast<int>(l.size())) return l;
  if (sorted) std::stable_sort(block.begin(), block.end(), ByText);
  List out;
  for (size_t i = 0; i < l.size(); ++i) {
    if (!l[i].tag) out.push_back(l[i]);
    // Runs after the reference line itself was copied, so the block lands below it; a tagged
    // reference was skipped, and the block takes its place. With h = 1 and tags on 3 and 5, A B C
    // D E becomes A C E B D.
    if (static_cast<int>(i) + 1 == h) out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

// The position the highlight goes to after an undo or redo between Before
// and After (in the list After): the first line that differs.
int FirstDifference(const List& before, const List& after) {
  size_t i = 0;
  while (i < before.size() && i < after.size() && before[i] == after[i]) ++i;
  // The clamp matters when the list after is just the start of the list before: going from A B C
  // to A B stops at i = 2, and position 3 becomes 2. An empty list has no line to highlight and
  // gives 0; it must not reach the clamp, whose upper bound would lie below the lower.
  return after.empty() ? 0 : std::clamp(static_cast<int>(i) + 1, 1, static_cast<int>(after.size()));
}

// Plays the keyboard, clock and speaker of the machine. The desktop's own loop drives the test:
// when it waits for input, Poll judges the key before and hands out the next one.
class UndoModel final : public platform::Backend {
 public:
  explicit UndoModel(uint64_t seed) : rng_(seed) {}

  void Run() {
    records::FileAreaRecord r;
    std::string file;
    // With 24 records and eight names some names must repeat, which lets a sort that reorders
    // equal texts show up through the record numbers.
    for (int i = 0; i < 24; ++i) {
      static const char* Names[] = {"", "Alpha", "alpha", "Beta", "Zulu", "---------x", "Echo", "Mail"};
      r.setName(Names[rng_() % 8]);
      for (int g = 1; g <= 4; ++g) r.setGroup(g, static_cast<uint8_t>(rng_() % 3));
      file.append(reinterpret_cast<const char*>(r.data()), records::FileAreaRecordSize);
    }
    testing::TempDir::Write("FILECFG.PRO", file);
    AreaFileProfile profile;
    profile.fileName = "FILECFG.PRO";
    profile.recordSize = records::FileAreaRecordSize;
    profile.nameField = records::file::name;
    profile.groupsOffset = records::file::groups.offset;
    profile.title = " Areas ";
    profile.progressTitle = "Saving";
    std::vector<uint8_t> working(profile.recordSize);
    platform::Machine machine(*this);
    test::TestPopups pop(machine);
    AreaDesktop desk(pop.popups, profile, working, "");
    // Poll and its helpers reach the desktop through these pointers to locals of Run, so they hold
    // only until Run returns.
    machine_ = &machine;
    desk_ = &desk;
    desk.Run();
  }

  std::vector<std::string> faults;
  int undos = 0, redos = 0, beeped = 0, saves = 0;

 private:
  List Now() const {
    List l;
    for (const auto& line : desk_->list().lines().lines()) l.push_back({line.text, line.data, line.tagged});
    return l;
  }
  bool ScreenShows(std::string_view text) const {
    for (int y = 1; y <= 25; ++y)
      if (machine_->screen.RowText(y).find(text) != std::string::npos) return true;
    return false;
  }
  void Fault(const std::string& what) {
    // Keeps the first fault alone. After it the model and the list no longer agree, so later
    // differences would say nothing new, and Poll starts to leave.
    if (faults.empty()) faults.push_back("key " + std::to_string(sent_) + " (" + name_ + "): " + what);
  }

  void Present(const platform::Screen&) override {}
  // Time moves on with each reading and with Sleep, so waits end without real time passing.
  uint64_t NowMs() override { return ++now_; }
  void Sleep(int ms) override { now_ += static_cast<uint64_t>(std::max(ms, 0)); }
  void Beep() override { ++beeps_; }

  std::optional<InputEvent> Poll(int timeoutMs) override {
    // A poll that does not wait gets no event and triggers no check, as the last key may still be
    // at work.
    if (timeoutMs == 0) return std::nullopt;
    // Answered ahead of Check, because F2 is not finished while its box is up.
    if (saving_ && ScreenShows("already holds this list")) return InputEvent::Key(key::Enter);  // F2's box
    if (sent_ > 0) Check();
    if (sent_ == Keys || !faults.empty()) {
      // Leaving: a list that differs from the file is not saved.
      if (ScreenShows("Save the changes to")) return InputEvent::Key(key::Char('n'));
      return InputEvent::Key(key::Esc);
    }
    ++sent_;
    // These values must be taken before Next, which works out the expected list from them.
    before_ = Now();
    beepsBefore_ = beeps_;
    highlighted_ = desk_->browser().HighlightedItem();
    return Next();
  }

  // Chooses the next key and what the model expects of it.
  InputEvent Next() {
    // Undos and redos come in runs, so that steps are undone and redone
    // several deep.
    const bool stepping = kind_ == Kind::Undo || kind_ == Kind::Redo;
    // After an undo or redo, six times in ten the draw is from 0 to 15, which holds nothing but
    // undos (0 to 9) and redos (10 to 15). With the ordinary draw for the rest, another step
    // follows with a chance of 0.6 + 0.4 * 0.16, about 66 percent.
    const uint32_t r = stepping && rng_() % 10 < 6 ? static_cast<uint32_t>(rng_() % 16) : rng_() % 100;
    saving_ = false;
    kind_ = Kind::Change;
    const int n = static_cast<int>(before_.size());
    auto change = [&](const char* name, Key k, List after) {
      name_ = name;
      expected_ = std::move(after);
      return InputEvent::Key(k);
    };
    if (r < 10) {
      kind_ = Kind::Undo;
      name_ = r < 7 ? "Alt-U" : "Alt-Backspace";
      return InputEvent::Key(r < 7 ? key::Alt('u') : key::AltBackspace);
    }
    if (r < 16) {
      kind_ = Kind::Redo;
      name_ = "Alt-R";
      return InputEvent::Key(key::Alt('r'));
    }
    if (r < 36) {
      List after = before_;
      // Positions count from 1; a highlight of 0 means there is no line to flip.
      if (highlighted_ >= 1) after[static_cast<size_t>(highlighted_ - 1)].tag = !after[static_cast<size_t>(highlighted_ - 1)].tag;
      return change(r < 30 ? "Space" : "Enter", r < 30 ? key::Space : key::Enter, after);
    }
    if (r < 44) {
      // A click on a row of the window: the line there, if any, is tagged
      // or untagged.
      const int row = 1 + static_cast<int>(rng_() % 20);
      // With item 5 at the top, a click on row 3 means item 7. Rows past the last line must leave
      // the list alone.
      const int item = desk_->browser().TopItem() + row - 1;
      List after = before_;
      if (item <= n) after[static_cast<size_t>(item - 1)].tag = !after[static_cast<size_t>(item - 1)].tag;
      name_ = "click on row " + std::to_string(row);
      expected_ = after;
      return InputEvent::Mouse(MouseEvent{MouseAction::LeftDown, 2 + static_cast<int>(rng_() % 70), 2 + row});
    }
    if (r < 48) {
      List after = before_;
      for (M& m : after) m.tag = r < 46;
      return change(r < 46 ? "Alt-T" : "F1", r < 46 ? key::AltT : key::F(1), after);
    }
    if (r < 52) return change("Ins", key::Ins, Insert(before_));
    if (r < 55) return change("Del", key::Del, Without(before_, false));
    // Tagged and blank lines are dropped first, then the rest is sorted, with equal texts kept in
    // list order.
    if (r < 58) {
      List after = Without(before_, true);
      std::stable_sort(after.begin(), after.end(), ByText);
      return change("F4", key::F(4), after);
    }
    if (r < 60) return change("F8", key::F(8), Without(before_, true));
    if (r < 65) return change("F10", key::F(10), Swap(before_, highlighted_));
    if (r < 69) return change("F11", key::F(11), BlockMove(before_, highlighted_, false));
    if (r < 73) return change("F12", key::F(12), BlockMove(before_, highlighted_, true));
    // On an empty list this draw falls through to a movement key.
    if (r < 75 && n > 0) {
      kind_ = Kind::Save;
      saving_ = true;
      name_ = "F2";
      return InputEvent::Key(key::F(2));
    }
    static const Key Moves[] = {key::Up, key::Down, key::Down, key::PgUp, key::PgDn, key::Home, key::End};
    return change("a movement key", Moves[rng_() % 7], before_);
  }

  void Check() {
    const List now = Now();
    const int beeps = beeps_ - beepsBefore_;
    const int highlight = desk_->browser().HighlightedItem();
    switch (kind_) {
      case Kind::Change:
        if (now != expected_) return Fault("the list is" + Show(now) + "\nbut should be" + Show(expected_));
        if (beeps) return Fault("a beep");
        // A key that changed nothing is no step and leaves the undone steps in place, so a redo
        // must still work after moving the highlight.
        if (now != before_) {
          done_.push_back({before_, now});
          undone_.clear();
        }
        return;
      case Kind::Save:
        ++saves;
        if (now.size() != before_.size()) return Fault("F2 changed the number of lines");
        // After saving, the list must be numbered 1 to n afresh with no tags. The recorded lists
        // carry the old numbers, so both histories are emptied.
        for (size_t i = 0; i < now.size(); ++i)
          if (now[i].tag || now[i].data != static_cast<int32_t>(i + 1)) return Fault("F2 did not load the list again");
        done_.clear();
        undone_.clear();
        return;
      case Kind::Undo:
      case Kind::Redo: {
        const bool undo = kind_ == Kind::Undo;
        // One path serves both directions: the step is taken from the back of one history and goes
        // to the back of the other.
        auto& from = undo ? done_ : undone_;
        auto& to = undo ? undone_ : done_;
        if (from.empty()) {
          ++beeped;
          if (now != before_) return Fault("with nothing to " + std::string(undo ? "undo" : "redo") + ", the list changed");
          if (beeps != 1) return Fault("no beep with nothing to " + std::string(undo ? "undo" : "redo"));
          return;
        }
        const auto [stepBefore, stepAfter] = from.back();
        const List& want = undo ? stepBefore : stepAfter;
        if (now != want) return Fault("the list is" + Show(now) + "\nbut should be" + Show(want));
        if (beeps) return Fault("a beep");
        if (highlight != FirstDifference(undo ? stepAfter : stepBefore, want))
          return Fault("the highlight is on line " + std::to_string(highlight) + ", not on the first line changed");
        (undo ? undos : redos)++;
        // The pair crosses over unturned, so first stays the list before the key and second the
        // list after, whichever history holds it.
        to.push_back(from.back());
        from.pop_back();
        return;
      }
    }
  }

  static constexpr int Keys = 2000;
  enum class Kind { Change, Undo, Redo, Save };
  // Makes both the file and the keys, so a seed that failed can be run again; an added or removed
  // draw changes the whole sequence after it.
  std::mt19937_64 rng_;
  platform::Machine* machine_ = nullptr;
  AreaDesktop* desk_ = nullptr;
  uint64_t now_ = 0;
  int beeps_ = 0, beepsBefore_ = 0;
  int sent_ = 0;
  int highlighted_ = 0;
  bool saving_ = false;
  Kind kind_ = Kind::Change;
  std::string name_;
  List before_, expected_;
  std::vector<std::pair<List, List>> done_, undone_;
};

TEST(UndoInTheDesktop, TwoThousandRandomKeysFollowTheModel) {
  for (uint64_t seed : {1, 2, 3}) {
    SCOPED_TRACE(seed);
    testing::TempDir dir;
    UndoModel model(seed);
    model.Run();
    for (const std::string& f : model.faults) ADD_FAILURE() << f;
    // The keys reached every case.
    std::cout << "seed " << seed << ": " << model.undos << " undone, " << model.redos << " redone, " << model.beeped
              << " with nothing to undo or redo, " << model.saves << " saves\n";
    // Without these minimums a run that hardly ever undid anything would pass. They apply to each
    // seed, and a fault that ends the keys early can make them fail as well.
    EXPECT_GT(model.undos, 100);
    EXPECT_GT(model.redos, 50);
    EXPECT_GT(model.beeped, 5);
    EXPECT_GT(model.saves, 5);
  }
}

}  // namespace
}  // namespace zantor::desktop
