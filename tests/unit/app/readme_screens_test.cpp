// The documents' screens come from scripts of keys; a script that no longer
// reaches its screen would put a wrong picture into them unnoticed.
#include "app/readme_screens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace zantor::app {
namespace {

// Draws the whole set once, then matches it with the table by position, so a screen added, dropped
// or moved in DrawReadmeScreens needs the same change in the table here.
TEST(ReadmeScreens, EachScriptReachesItsScreenAndLeavesNothingBehind) {
  // In the order the scripts draw them, each with a text only that screen
  // shows.
  const std::pair<std::string, std::string> expected[] = {
      {"title", "File Areas       Msg  Areas       External       Quit"},
      {"external-menu", "Dos Shell  - Drop to dos"},
      {"file-desktop", "│√ SYSOP TOOLS AND UTILITIES"},
      {"key-help", "Keys of this desktop"},
      {"find", "radio......"},
      {"leave-question", "Save the changes to FILECFG.PRO?"},
      {"save-progress", "Standby Updating FILE AREAS"},
      {"file-fields", "Files Templet"},
      {"value-entry", "250.."},
      {"yes-no", "Update FILECFG.PRO with new levels."},
      {"flag-editor", "A-C--------------------X--1-----"},
      {"file-editor", "Files Templet - Area 1"},
      {"editor-keys", "Keys of the area editor"},
      {"editor-number", "Enter Group 3  Number"},
      {"editor-leave", "Update FILECFG.PRO with the changes to this area?"},
      {"editor-paths", "C:\\FILES\\AREA1\\  /srv/bbs/files/AREA1 missing"},
      {"messages-desktop", "│√ NETMAIL"},
      {"msg-fields", "Select item to change A - U"},
      {"choice-list", "Fixed Alias (enforced)"},
      {"aka-picker", "21:100/7.0"},
      {"msg-editor", "EchoMail Tag : HAM_RADIO_ECHO"},
      {"editor-limit", "Enter MAX messages for this area"},
      {"echo-import", "║√ new   HN_GAMES        Door games and tournaments"},
      {"echo-added", "2 areas added from HNET.NA; F2 saves them"},
      {"msgareas-desktop", "SYSOP ONLY                        G1-  1 G2-  0 G3-  0 G4-  0     1     1"},
      {"found-both", "Found both Messages.pb and Msgareas.pb"},
  };
  // Read before the drawing because the working directory belongs to the whole process: left
  // changed, it would send the relative paths of later tests in the same run elsewhere.
  const std::filesystem::path before = std::filesystem::current_path();
  const std::vector<ReadmeScreen> screens = DrawReadmeScreens();
  EXPECT_EQ(std::filesystem::current_path(), before);

  // This has to stop the test: the loop indexes the table by the screens' positions, so one screen
  // too many would read past its end, and one too few would leave the last rows unchecked.
  ASSERT_EQ(screens.size(), std::size(expected));
  std::set<std::string> texts;
  for (size_t i = 0; i < screens.size(); ++i) {
    SCOPED_TRACE(screens[i].name);
    EXPECT_EQ(screens[i].name, expected[i].first);
    EXPECT_NE(screens[i].text.find(expected[i].second), std::string::npos) << screens[i].text;
    // insert gives false in second when the text is already in the set, so if a script stalls on a
    // picture drawn earlier, the later of the two is reported, under its own name.
    EXPECT_TRUE(texts.insert(screens[i].text).second) << "the same picture as an earlier screen";
  }
}

}  // namespace
}  // namespace zantor::app
