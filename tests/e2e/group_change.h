// Steps shared by the end-to-end tests that drive a write of an area file
// through the global change: a new number for one of the areas' groups.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "e2e/tmux_session.h"

namespace zantor::e2e {

// Whether any row of the screen holds the text.
inline bool Shows(const ScreenImage& sc, std::string_view text) {
  for (int y = 1; y <= sc.Rows(); ++y)
    if (sc.RowContains(y, text)) return true;
  return false;
}

// How a desktop's field menu is recognised, and the key and prompt of the
// group it changes.
struct GroupChange {
  std::string_view menuText;
  int menuX, menuY;
  std::string_view key, prompt;
};
inline constexpr GroupChange FileGroup3{"Files Templet", 28, 4, "h", "  Enter Group 3  Number  "};
inline constexpr GroupChange MsgGroup4{"Select item to change A - U  or 1 - 2", 20, 22, "n",
                                       "  Enter Group 4  Number  "};

// From a desktop with its areas tagged: F7, the group's key, Value typed
// and entered, up to the Yes/No box, where "y" writes.
inline void AskGroup(TmuxSession& s, const GroupChange& g, int value) {
  s.SendKeys({"F7"});
  ASSERT_TRUE(s.WaitForTextAt(g.menuX, g.menuY, g.menuText));
  s.SendKeys({std::string(g.key)});
  ASSERT_TRUE(s.WaitForTextAt(26, 11, g.prompt));
  s.SendText(std::to_string(value));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return Shows(sc, " No      Yes "); }, "the Yes/No box"));
}

}  // namespace zantor::e2e
