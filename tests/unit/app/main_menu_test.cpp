#include "app/main_menu.h"

#include <gtest/gtest.h>

#include "platform/headless.h"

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
