// make screens puts each picture wherever its marker stands, in the README
// or the user guide or both; a picture left stale in either, or shown in
// neither, must not pass unnoticed, and a file with a broken marker must
// not be rewritten.
#include "screen_markers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zantor::screens {
namespace {

std::string Marked(const std::string& name, const std::string& body) {
  return "<!-- screen: " + name + " -->\n" + body + "<!-- end screen -->\n";
}

// Each message begins with the text wanted in its place.
void ExpectBeginnings(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  ASSERT_EQ(got.size(), want.size()) << ::testing::PrintToString(got);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i].starts_with(want[i])) << got[i];
}

TEST(ScreenMarkers, EachScreenGoesWhereverItsMarkerStands) {
  const Drawn drawn = {{"menu", Block("MENU\n")}, {"desk", Block("DESK\n")}};
  const std::string menu = Marked("menu", Block("MENU\n")), oldMenu = Marked("menu", Block("OLD\n"));
  const std::string desk = Marked("desk", Block("DESK\n")), oldDesk = Marked("desk", Block("OLD\n"));
  struct Case {
    const char* what;
    std::string readme, guide;        // the files as they are
    std::string readmeAfter, guideAfter;  // as make screens leaves them
    std::vector<std::string> stale, faults, unshown;  // the start of each message
  };
  const Case cases[] = {
      {"each in one file, both up to date", "# R\n" + menu, desk + "text\n", "# R\n" + menu, desk + "text\n",
       {}, {}, {}},
      {"a stale picture in the second file only", menu, "intro\n" + oldDesk, menu, "intro\n" + desk,
       {"GUIDE:2: the screen \"desk\" is not what the program draws"}, {}, {}},
      {"one screen in both files, stale in each", oldMenu + desk, "x\n" + oldMenu, menu + desk, "x\n" + menu,
       {"README:1: the screen \"menu\"", "GUIDE:2: the screen \"menu\""}, {}, {}},
      {"a screen in neither file", menu, "text\n", menu, "text\n", {}, {}, {"the screen \"desk\" is in none"}},
      {"a marker naming no screen keeps its block", menu + Marked("dsk", "kept\n"), desk,
       menu + Marked("dsk", "kept\n"), desk, {}, {"README:6: no screen is called \"dsk\""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::string> shown;
    const MarkedFile readme = PutScreens("README", c.readme, drawn, shown);
    const MarkedFile guide = PutScreens("GUIDE", c.guide, drawn, shown);
    EXPECT_TRUE(readme.whole && guide.whole);
    EXPECT_EQ(readme.text, c.readmeAfter);
    EXPECT_EQ(guide.text, c.guideAfter);
    std::vector<std::string> stale = readme.stale, faults = readme.faults;
    stale.insert(stale.end(), guide.stale.begin(), guide.stale.end());
    faults.insert(faults.end(), guide.faults.begin(), guide.faults.end());
    ExpectBeginnings(stale, c.stale);
    ExpectBeginnings(faults, c.faults);
    ExpectBeginnings(Unshown(drawn, shown), c.unshown);
  }
}

TEST(ScreenMarkers, AStaleBlockNamesItsFirstDifferingLine) {
  std::set<std::string> shown;
  const MarkedFile f = PutScreens("GUIDE", Marked("menu", Block("A\nB\n")), {{"menu", Block("A\nC\n")}}, shown);
  ASSERT_EQ(f.stale.size(), 1u);
  EXPECT_NE(f.stale[0].find("line 3 of the block in the file: B\n  line 3 as the program draws it: C"),
            std::string::npos)
      << f.stale[0];
}

TEST(ScreenMarkers, AMarkerWithoutItsEndLeavesTheFileUnwritable) {
  std::set<std::string> shown;
  const MarkedFile f = PutScreens("GUIDE", "a\n<!-- screen: menu -->\n```text\nOLD\n", {{"menu", Block("NEW\n")}}, shown);
  EXPECT_FALSE(f.whole);
  ASSERT_EQ(f.faults.size(), 1u);
  EXPECT_EQ(f.faults[0], "GUIDE:2: the screen \"menu\" has no end marker");
}

}  // namespace
}  // namespace zantor::screens
