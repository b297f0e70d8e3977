// The real program writing a FILECFG.PRO that another program holds open,
// as a node of a DOS emulator sharing the host directory would (played by
// zantor-holder): F2 asks first, Cancel writes nothing, Save anyway writes;
// --apply and --import warn, and with --no-write-when-open write nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/desktop_screen.h"
#include "e2e/tmux_session.h"
#include "records/file_area.h"
#include "unit/support/holder_process.h"

namespace zantor::e2e {
namespace {

using records::FileAreaRecordSize;

std::string Records(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) {
    records::FileAreaRecord r;
    r.setName(n);
    r.setGroup(1, 1);
    s.append(reinterpret_cast<const char*>(r.data()), FileAreaRecordSize);
  }
  return s;
}

// The row of the box's buttons, and the column where Label starts in it.
bool FindButton(const ScreenImage& sc, std::string_view label, int& x, int& y) {
  for (y = 1; y <= sc.Rows(); ++y) {
    const size_t at = sc.Row(y).find(label);
    if (at != std::string::npos) {
      x = static_cast<int>(at) + 1;
      return true;
    }
  }
  return false;
}

TEST(HeldFileE2E, F2AsksAndEachAnswerDoesWhatItSays) {
  TmuxSession s;
  const std::string loaded = Records({"ONE", "TWO", "THREE"}), saved = Records({"ONE", "THREE"});
  s.WriteFile("FILECFG.PRO", loaded);
  testing::HolderProcess node({"mark-read", s.PathOf("FILECFG.PRO")});
  ASSERT_TRUE(node.Holds());
  const std::string asked = "FILECFG.PRO is open in zantor-holder (pid " + std::to_string(node.pid()) + ").";

  s.StartZantor();
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  s.SendKeys({"Home", "Down", "Space", "DC"});
  ASSERT_TRUE(WaitForNames(s, {"ONE", "THREE", ""}));

  // Cancel is first and has the focus: Enter answers it.
  s.SendKeys({"F2"});
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage& sc) { return sc.Shows(asked); }, "the question"));
  const ScreenImage& box = s.Last();
  EXPECT_TRUE(box.Shows("A program that writes its own copy back when it closes")) << box.Dump();
  EXPECT_TRUE(box.Shows("would undo this save.")) << box.Dump();
  int cancelX = 0, cancelY = 0, saveX = 0, saveY = 0;
  ASSERT_TRUE(FindButton(box, " Cancel ", cancelX, cancelY)) << box.Dump();
  ASSERT_TRUE(FindButton(box, " Save anyway ", saveX, saveY)) << box.Dump();
  EXPECT_EQ(cancelY, saveY);
  EXPECT_LT(cancelX, saveX);
  EXPECT_TRUE(box.Looks(cancelX + 1, cancelY, 'C', 0x2E)) << "Cancel has the focus, its letter marked";
  EXPECT_TRUE(box.Looks(cancelX + 2, cancelY, 'a', 0x2F));
  EXPECT_TRUE(box.Looks(saveX + 1, saveY, 'S', 0x74));
  EXPECT_TRUE(box.Looks(saveX + 2, saveY, 'a', 0x70));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage& sc) { return !sc.Shows(asked) && sc.RowContains(24, "F10 - SWAP"); },
                          "the list again"));
  ASSERT_TRUE(WaitForNames(s, {"ONE", "THREE", ""}));
  EXPECT_EQ(s.ReadFile("FILECFG.PRO"), loaded);
  EXPECT_FALSE(s.HasFile("FILECFG.QZB"));

  s.SendKeys({"F2"});
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage& sc) { return sc.Shows(asked); }, "the question again"));
  s.SendKeys({"s"});
  ASSERT_TRUE(s.WaitUntil([&](const ScreenImage&) { return s.HasFile("FILECFG.QZB") && s.ReadFile("FILECFG.PRO") == saved; },
                          "the list saved"));
  EXPECT_EQ(s.ReadFile("FILECFG.QZB"), loaded);
  ASSERT_TRUE(s.WaitForText(24, "F10 - SWAP"));
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForText(3, "File Areas"));
  s.SendKeys({"Escape"});
  EXPECT_EQ(s.WaitForExit(), 0);
}

// The command line has nobody to ask: --apply and --import each print a
// warning line and write, or with --no-write-when-open end with exit status
// 2 and write nothing.
TEST(HeldFileE2E, TheCommandLineWarnsOrWritesNothing) {
  for (const std::string writer : {"--apply=files change.json", "--import=files files.na"}) {
    SCOPED_TRACE(writer);
    TmuxSession s;  // for its directory
    s.WriteFile("FILECFG.PRO", Records({"ONE"}));
    s.WriteFile("change.json", R"([{"record": 1, "level": 77}])");
    s.WriteFile("files.na", "Area FSX_NEW 0 !  New uploads\r\n");
    testing::HolderProcess node({"open", s.PathOf("FILECFG.PRO")});
    ASSERT_TRUE(node.Holds());
    const std::string warning = "zantor: warning: FILECFG.PRO is open in zantor-holder (pid " +
                                std::to_string(node.pid()) +
                                "). A program that writes its own copy back when it closes would undo this save.\n";
    auto run = [&](const std::string& option) {
      const std::string cmd =
          "cd '" + s.Dir() + "' && '" + ZANTOR_BINARY + "' " + option + " " + writer + " >out 2>err";
      const int status = std::system(cmd.c_str());
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("--no-write-when-open"), 2);
    EXPECT_EQ(s.ReadFile("err"), warning + "zantor: --no-write-when-open: FILECFG.PRO was not written\n");
    EXPECT_EQ(s.ReadFile("FILECFG.PRO"), Records({"ONE"}));
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(s.ReadFile("err"), warning);
    EXPECT_NE(s.ReadFile("FILECFG.PRO"), Records({"ONE"}));
  }
}

}  // namespace
}  // namespace zantor::e2e
