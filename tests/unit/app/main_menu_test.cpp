#include "app/main_menu.h"

#include <gtest/gtest.h>

#include "formats/drive_map.h"
#include "platform/headless.h"
#include "platform/keys.h"

namespace zantor::app {
namespace {

using platform::Cell;
using platform::HeadlessBackend;
using platform::Machine;

TEST(Title, BannerAndNotice) {
  for (const std::string& line : TitleBanner) EXPECT_EQ(line.size(), 77u);
  EXPECT_EQ(BuildStatusNotice().size(), 34u);

  HeadlessBackend backend;
  Machine m(backend);
  App app(m);
  m.console.textAttr = 0x1F;  // the banner takes the text attribute of the moment
  PaintTitle(app);
  EXPECT_EQ(m.screen.At(1, 1), (Cell{0xB0, 8}));
  EXPECT_EQ(m.screen.At(80, 15), (Cell{0xB0, 8}));  // row 15 stays as filled
  EXPECT_EQ(m.screen.At(1, 10), (Cell{0xB0, 8}));
  EXPECT_EQ(m.screen.RowText(10, 2, 78), TitleBanner[0]);
  EXPECT_EQ(m.screen.RowText(14, 2, 78), TitleBanner[4]);
  EXPECT_EQ(m.screen.At(2, 10).attr, 0x1F);
  EXPECT_EQ(m.screen.At(79, 10), (Cell{0xB0, 8}));
  EXPECT_EQ(m.screen.RowText(25, 24, 57), app.statusNotice);
  EXPECT_EQ(m.screen.At(24, 25).attr, 6);
  EXPECT_EQ(m.screen.At(23, 25), (Cell{0xB0, 8}));
}

// A drive map that could not take every line says so once, over the title
// screen, before the menu; the lines past the box's room are counted.
TEST(Title, TheDriveMapsProblemsInABox) {
  struct Case {
    size_t problems;
    std::vector<std::string> told;  // the box's lines that name problems, and the count of the rest
  };
  const std::string problem = "ZANTOR_DRIVES: entry 1 (C/srv): not a drive letter, '=' and a directory";
  for (const Case& c : {
           Case{0, {}},
           Case{2, {problem, problem}},
           Case{12, std::vector<std::string>(10, problem)},
       }) {
    SCOPED_TRACE(c.problems);
    HeadlessBackend backend;
    Machine m(backend);
    formats::HostDrives drives;
    drives.source = formats::DrivesVariable;
    drives.problems.assign(c.problems, problem);
    App app(m, drives);
    std::string shown;
    backend.PushCheck([&](const platform::Screen& s) {
      for (int y = 1; y <= 25; ++y) shown += s.RowText(y) + "\n";
    });
    backend.PushKeys({platform::key::Enter});
    PaintTitle(app);
    TellDriveMapProblems(app);
    if (c.problems == 0) {
      EXPECT_EQ(shown, "");  // no box: the key is still to be read
      continue;
    }
    EXPECT_TRUE(backend.ScriptDone());
    EXPECT_NE(shown.find("The drive map could not take every line:"), std::string::npos) << shown;
    size_t named = 0;
    for (size_t at = 0; (at = shown.find(problem, at)) != std::string::npos; at += problem.size()) ++named;
    EXPECT_EQ(named, c.told.size());
    EXPECT_EQ(shown.find("... and 2 more: zantor --check names them.") != std::string::npos, c.problems == 12);
    EXPECT_NE(shown.find("The area editor shows a drive it could not take as \"not mapped\"."), std::string::npos);
  }
}

TEST(ExitWipe, ThirteenStepsTwentySixWaitsAndABlankScreen) {
  HeadlessBackend backend;
  Machine m(backend);
  for (int y = 1; y <= 25; ++y) m.screen.Fill(1, y, 80, y, static_cast<uint8_t>('A' + y - 1), 0x1E);
  m.console.textAttr = 0x17;
  m.screen.cursorX = 40;
  m.screen.cursorY = 20;

  // The picture parts at the middle row: after the first step the upper half
  // has moved up by one row and the middle row (13) is blank.
  m.console.Window(1, 1, 80, 25);
  ExitWipe(m, 10);
  EXPECT_EQ(backend.sleeps, std::vector<int>(26, 10));
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(m.screen.At(x, y), (Cell{' ', 0x17})) << x << "," << y;
  EXPECT_EQ(m.screen.cursorX, 1);
  EXPECT_EQ(m.screen.cursorY, 1);
}

TEST(ExitWipe, FirstStepsMoveTheHalvesApart) {
  HeadlessBackend backend;
  Machine m(backend);
  for (int y = 1; y <= 25; ++y) m.screen.Fill(1, y, 80, y, static_cast<uint8_t>('A' + y - 1), 7);
  std::vector<std::string> columnOne;
  // Record column 1 at each presented wait.
  struct Spy : HeadlessBackend {
    std::vector<std::string>* out;
    void Present(const platform::Screen& s) override {
      std::string col;
      for (int y = 1; y <= 25; ++y) col += static_cast<char>(s.At(1, y).ch);
      out->push_back(col);
    }
  } spy;
  spy.out = &columnOne;
  Machine m2(spy);
  m2.screen = m.screen;
  ExitWipe(m2, 10);
  ASSERT_EQ(columnOne.size(), 26u);
  EXPECT_EQ(columnOne[0], "BCDEFGHIJKLM NOPQRSTUVWXY");  // upper half up, row 13 blank
  EXPECT_EQ(columnOne[1], "BCDEFGHIJKLM  NOPQRSTUVWX");  // lower half down, rows 13 and 14 blank
  EXPECT_EQ(columnOne[25], std::string(25, ' '));
}

}  // namespace
}  // namespace zantor::app
