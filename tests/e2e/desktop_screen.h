// The area list of a desktop as the end-to-end tests read it from the screen.
#pragma once
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace zantor::e2e {

// The check mark of a tagged line, in column 2.
constexpr uint8_t TagMark = 251;

// The name column of list row k (screen row k + 2), trimmed.
inline std::string NameOnRow(const ScreenImage& s, int k) {
  std::string t = s.Text(4, k + 2, 33);
  return t.substr(0, t.find_last_not_of(' ') + 1);
}

// The names of list rows 1 to n.
inline std::vector<std::string> Names(const ScreenImage& s, int n) {
  std::vector<std::string> v;
  for (int k = 1; k <= n; ++k) v.push_back(NameOnRow(s, k));
  return v;
}

// Waits until the list's first rows show these names.
inline testing::AssertionResult WaitForNames(TmuxSession& s, const std::vector<std::string>& names) {
  return s.WaitUntil([&](const ScreenImage& sc) { return Names(sc, static_cast<int>(names.size())) == names; },
                     "the list shows the expected lines");
}

// Waits until the list's first rows are tagged as Marks says: 'x' for a
// tagged line, '.' for one that is not.
inline testing::AssertionResult WaitForTags(TmuxSession& s, const std::string& marks) {
  return s.WaitUntil(
      [&](const ScreenImage& sc) {
        for (size_t k = 0; k < marks.size(); ++k)
          if ((sc.Char(2, static_cast<int>(k) + 3) == TagMark) != (marks[k] == 'x')) return false;
        return true;
      },
      "tag marks " + marks);
}

}  // namespace zantor::e2e
