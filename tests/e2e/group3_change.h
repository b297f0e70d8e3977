// Steps shared by the end-to-end tests that drive a write of FILECFG.PRO
// through the global change.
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

// From the file-area desktop with its areas tagged: F7, group 3 (H) with
// Value typed and entered, up to the Yes/No box, where "y" writes.
inline void AskGroup3(TmuxSession& s, int value) {
  s.SendKeys({"F7"});
  ASSERT_TRUE(s.WaitForTextAt(28, 4, "Files Templet"));
  s.SendKeys({"h"});
  ASSERT_TRUE(s.WaitForTextAt(26, 11, "  Enter Group 3  Number  "));
  s.SendText(std::to_string(value));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([](const ScreenImage& sc) { return Shows(sc, " No      Yes "); }, "the Yes/No box"));
}

}  // namespace zantor::e2e
