// Undo and redo end to end: after each key that changes the list, Alt-U
// (or Alt-Backspace) shows exactly the list before it, every row's text,
// record number and tag mark, with the highlight on the first line the key
// changed, and Alt-R exactly the list after it. After F2 there is nothing
// to undo: Alt-U beeps and changes nothing.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "desktop/area_desktop.h"
#include "e2e/tmux_session.h"
#include "records/file_area.h"

namespace zantor::e2e {
namespace {

using records::FileAreaRecord;
using records::FileAreaRecordSize;

constexpr char Tick = static_cast<char>(251);
const uint8_t Groups[4] = {1, 2, 3, 4};

std::string Record(const std::string& name) {
  FileAreaRecord r;
  r.setName(name);
  for (int g = 1; g <= 4; ++g) r.setGroup(g, Groups[g - 1]);
  return std::string(reinterpret_cast<const char*>(r.data()), FileAreaRecordSize);
}

// A list as words: a name and its record number ("D1"; "-3" is record 3
// with an empty name), "+" a new line not yet saved, and "*" after a word
// a tagged line.
std::vector<std::string> Words(const std::string& list) {
  std::istringstream in(list);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Rows 3 to 22 of the window as that list shows them, inside the frame.
std::vector<std::string> Rows(const std::string& list) {
  std::vector<std::string> rows;
  for (std::string w : Words(list)) {
    const bool tagged = w.back() == '*';
    if (tagged) w.pop_back();
    std::string line;
    if (w == "+") {
      line = std::string(desktop::PlaceholderLine);
    } else {
      const size_t digits = w.find_first_of("0123456789");
      const std::string name = w.substr(0, digits) == "-" ? "" : w.substr(0, digits);
      line = desktop::BuildAreaLine(name, Groups, std::stoi(w.substr(digits)));
    }
    rows.push_back(std::string(1, tagged ? Tick : ' ') + " " + line);
  }
  rows.resize(20);
  for (std::string& r : rows) r.resize(76, ' ');
  return rows;
}

// The first position at which two lists differ, as the highlight shows it.
int FirstDifference(const std::string& a, const std::string& b) {
  const std::vector<std::string> x = Words(a), y = Words(b);
  size_t i = 0;
  while (i < x.size() && i < y.size() && x[i] == y[i]) ++i;
  return static_cast<int>(i) + 1;
}

// A Check that ends the test when it fails.
#define UNDO_CHECK(...) ASSERT_NO_FATAL_FAILURE(Check(__VA_ARGS__))

class UndoE2E : public testing::Test {
 protected:
  TmuxSession s;

  testing::AssertionResult Shows(const std::string& list) {
    const std::vector<std::string> want = Rows(list);
    return s.WaitUntil(
        [&](const ScreenImage& sc) {
          for (int k = 0; k < 20; ++k)
            if (sc.Text(2, k + 3, 76) != want[static_cast<size_t>(k)]) return false;
          return true;
        },
        "the list " + list);
  }
  testing::AssertionResult Highlighted(int position) {
    return s.WaitUntil([&](const ScreenImage& sc) { return sc.Attr(4, position + 2) == 0x4F; },
                       "the highlight on line " + std::to_string(position));
  }

  // Setup brings the list to Before; Key makes it After. Then the undo key
  // shows Before again and Alt-R After, each with the highlight on the
  // first line that differs, and the list is left as After.
  void Check(const std::string& what, const std::vector<std::string>& setup, const std::string& before,
             const std::string& key, const std::string& after, const std::string& undoKey = "M-u") {
    SCOPED_TRACE(what);
    s.SendKeys(setup);
    ASSERT_TRUE(Shows(before));
    if (key == "click on line 5")
      s.Click(10, 7);
    else
      s.SendKeys({key});
    ASSERT_TRUE(Shows(after));
    const int changed = FirstDifference(before, after);
    s.SendKeys({undoKey});
    ASSERT_TRUE(Shows(before));
    ASSERT_TRUE(Highlighted(changed));
    s.SendKeys({"M-r"});
    ASSERT_TRUE(Shows(after));
    ASSERT_TRUE(Highlighted(std::min<int>(changed, static_cast<int>(Words(after).size()))));
  }
};

TEST_F(UndoE2E, EachKeyIsUndoneAndRedoneAndF2EndsTheHistory) {
  std::string file;
  for (const char* name : {"D", "B", "", "A", "C", "E"}) file += Record(name);
  s.WriteFile("FILECFG.PRO", file);
  s.StartZantor();
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(Shows("D1 B2 -3 A4 C5 E6"));

  UNDO_CHECK("Space", {}, "D1 B2 -3 A4 C5 E6", "Space", "D1* B2 -3 A4 C5 E6");
  // Alt-R left the highlight on the line Space tagged.
  UNDO_CHECK("Enter", {"Down"}, "D1* B2 -3 A4 C5 E6", "Enter", "D1* B2* -3 A4 C5 E6", "M-BSpace");
  UNDO_CHECK("a click", {}, "D1* B2* -3 A4 C5 E6", "click on line 5", "D1* B2* -3 A4 C5* E6");
  UNDO_CHECK("Ins", {}, "D1* B2* -3 A4 C5* E6", "IC", "+ D1 B2 + -3 A4 C5 + E6");
  UNDO_CHECK("Alt-T", {}, "+ D1 B2 + -3 A4 C5 + E6", "M-t", "+* D1* B2* +* -3* A4* C5* +* E6*");
  UNDO_CHECK("F1", {}, "+* D1* B2* +* -3* A4* C5* +* E6*", "F1", "+ D1 B2 + -3 A4 C5 + E6");
  UNDO_CHECK("Del", {"Home", "Down", "Down", "Down", "Space", "Space"}, "+ D1 B2 +* -3* A4 C5 + E6", "DC",
        "+ D1 B2 A4 C5 + E6");
  // E and D swapped in turn with the highlighted A.
  UNDO_CHECK("F10", {"Home", "Down", "Space", "End", "Space", "Home", "Down", "Down", "Down"}, "+ D1* B2 A4 C5 + E6*",
        "F10", "+ A4 B2 E6* C5 + D1", "M-BSpace");
  // E and C after the highlighted first line.
  UNDO_CHECK("F11", {"Home", "Down", "Down", "Down", "Down", "Space", "Home"}, "+ A4 B2 E6* C5* + D1", "F11", "+ E6 C5 A4 B2 + D1");
  // D and A, sorted, after the highlighted E.
  UNDO_CHECK("F12", {"End", "Space", "Up", "Up", "Up", "Space", "Home", "Down"}, "+ E6 C5 A4* B2 + D1*", "F12",
        "+ E6 A4 D1 C5 B2 +");
  UNDO_CHECK("F8", {"Home", "Down", "Down", "Down", "Down", "Space"}, "+ E6 A4 D1 C5* B2 +", "F8", "E6 A4 D1 B2");
  UNDO_CHECK("F4", {"Home", "Down", "Down", "Space"}, "E6 A4 D1* B2", "F4", "A4 B2 E6");

  // Undone back to before F4 and its tag, then F2: the file holds that
  // list, loaded again with the new record numbers, and the history is
  // over.
  s.SendKeys({"M-u", "M-u"});
  ASSERT_TRUE(Shows("E6 A4 D1 B2"));
  ASSERT_TRUE(s.WaitForInputRead());
  ASSERT_EQ(s.PaneFormat("#{window_bell_flag}"), "0") << "nothing beeped before F2";
  s.SendKeys({"F2"});
  ASSERT_TRUE(Shows("E1 A2 D3 B4"));
  ASSERT_EQ(s.ReadFile("FILECFG.PRO"), Record("E") + Record("A") + Record("D") + Record("B"));
  ASSERT_EQ(s.PaneFormat("#{window_bell_flag}"), "0");
  s.SendKeys({"M-u"});
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return s.PaneFormat("#{window_bell_flag}") == "1"; }, "a beep"));
  s.SendKeys({"M-r", "M-BSpace"});
  ASSERT_TRUE(s.WaitForInputRead());
  ASSERT_TRUE(Shows("E1 A2 D3 B4"));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
}

}  // namespace
}  // namespace zantor::e2e
