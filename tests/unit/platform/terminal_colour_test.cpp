#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "platform/terminal.h"

namespace zantor::platform {
namespace {

TEST(TerminalColour, DepthFollowsColoursAndPairs) {
  EXPECT_EQ(ChooseColourDepth(256, 65536), ColourDepth::Sixteen);  // xterm-256color, tmux-256color
  EXPECT_EQ(ChooseColourDepth(16, 128), ColourDepth::Sixteen);
  EXPECT_EQ(ChooseColourDepth(8, 64), ColourDepth::Eight);    // screen, linux
  EXPECT_EQ(ChooseColourDepth(16, 64), ColourDepth::Eight);   // too few pairs for 16 x 8
  EXPECT_EQ(ChooseColourDepth(8, 32), ColourDepth::Mono);
  EXPECT_EQ(ChooseColourDepth(0, 0), ColourDepth::Mono);
}

struct ColourCase {
  uint8_t attr;
  ColourDepth depth;
  short fg, bg;
  bool bold;
};

TEST(TerminalColour, DosColoursInTerminalOrder) {
  const ColourCase cases[] = {
      {0x07, ColourDepth::Sixteen, 7, 0, false},   // light grey on black
      {0x1F, ColourDepth::Sixteen, 15, 4, false},  // white on blue
      {0x4E, ColourDepth::Sixteen, 11, 1, false},  // yellow on red
      {0x31, ColourDepth::Sixteen, 4, 6, false},   // blue on cyan
      {0x56, ColourDepth::Sixteen, 3, 5, false},   // brown on magenta
      {0x08, ColourDepth::Sixteen, 8, 0, false},   // dark grey on black
      {0xCE, ColourDepth::Sixteen, 11, 1, false},  // blink ignored
      {0x1F, ColourDepth::Eight, 7, 4, true},
      {0x4E, ColourDepth::Eight, 3, 1, true},
      {0x0C, ColourDepth::Eight, 1, 0, true},      // light red: bold red
      {0x19, ColourDepth::Eight, 7, 4, true},      // light blue on blue: not blue on blue
  };
  for (const ColourCase& c : cases) {
    TermAttr t = MapAttr(c.attr, c.depth);
    EXPECT_EQ(t.fg, c.fg) << std::hex << int(c.attr);
    EXPECT_EQ(t.bg, c.bg) << std::hex << int(c.attr);
    EXPECT_EQ(t.bold, c.bold) << std::hex << int(c.attr);
  }
}

TEST(TerminalColour, PairsAreConsistentAndTextStaysVisible) {
  for (auto [depth, limit] : {std::pair{ColourDepth::Sixteen, 128}, std::pair{ColourDepth::Eight, 64}}) {
    std::map<short, std::pair<short, short>> pairColours;
    for (int a = 0; a < 256; ++a) {
      TermAttr t = MapAttr(static_cast<uint8_t>(a), depth);
      ASSERT_GE(t.pair, 0);
      ASSERT_LT(t.pair, limit) << a;
      auto [it, fresh] = pairColours.emplace(t.pair, std::pair{t.fg, t.bg});
      EXPECT_EQ(it->second, std::pair(t.fg, t.bg)) << "pair " << t.pair << " reused for attr " << a;
      int fg = a & 15, bg = (a >> 4) & 7;
      if (fg != bg) {
        EXPECT_NE(t.fg, t.bg) << "attr " << a << " would vanish";
      }
    }
    // Pair 0 is the terminal's default, white on black.
    EXPECT_EQ(pairColours.at(0), (std::pair<short, short>(7, 0)));
  }
}

TEST(TerminalColour, MonochromeUsesVideoAttributes) {
  TermAttr bar = MapAttr(0x70, ColourDepth::Mono);
  EXPECT_TRUE(bar.reverse);
  EXPECT_EQ(bar.pair, 0);
  EXPECT_TRUE(MapAttr(0x0F, ColourDepth::Mono).bold);
  EXPECT_TRUE(MapAttr(0x00, ColourDepth::Mono).invisible);
  EXPECT_FALSE(MapAttr(0x08, ColourDepth::Mono).invisible);
}

}  // namespace
}  // namespace zantor::platform
