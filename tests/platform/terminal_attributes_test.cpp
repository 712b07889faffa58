/*
 * Checks how a PC attribute byte turns into a curses look. The low four bits are the foreground,
 * the next three the background, and the top bit, blink, is ignored. LookOf is tried in each
 * colour mode: sixteen colours give every attribute a pair of its own, eight colours fold
 * brightness into bold, and monochrome has only reverse, bold and blank to work with. The tests
 * compare plain values and start no curses screen, so they run without a terminal.
 */
#include "platform/terminal_attributes.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace tavro::platform {
namespace {

TEST(TerminalAttributes, PcColoursInCursesOrder) {
  // The PC counts blue as bit 0 and red as bit 2, curses the other way round. PC colour 1
  // therefore becomes COLOR_BLUE, which is 4, and bright red, 12, becomes 8 + 1 = 9.
  const short expected[16] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
                              8 + COLOR_BLACK, 8 + COLOR_BLUE, 8 + COLOR_GREEN, 8 + COLOR_CYAN,
                              8 + COLOR_RED, 8 + COLOR_MAGENTA, 8 + COLOR_YELLOW, 8 + COLOR_WHITE};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(CursesColour(pc), expected[pc]) << "PC colour " << pc;
}

TEST(TerminalAttributes, SixteenColoursGiveEveryAttributeItsOwnPair) {
  std::set<short> pairs;
  for (int attribute = 0; attribute < 0x80; ++attribute) {
    const CellLook look = LookOf(static_cast<std::uint8_t>(attribute), ColourMode::kSixteenColours);
    EXPECT_FALSE(look.bold);
    // Pair 0 is the terminal's default pair in curses, so the numbering here starts at 1.
    EXPECT_GE(look.pair, 1);
    EXPECT_LT(look.pair, PairsNeeded(ColourMode::kSixteenColours));
    pairs.insert(look.pair);
    // The blink bit changes nothing.
    const CellLook blinking = LookOf(static_cast<std::uint8_t>(attribute | 0x80), ColourMode::kSixteenColours);
    EXPECT_EQ(blinking.pair, look.pair);
  }
  // Sixteen foregrounds times eight backgrounds; a smaller set would mean that two attributes
  // share a pair.
  EXPECT_EQ(pairs.size(), 128u);
  const CellLook yellow_on_blue = LookOf(0x1E, ColourMode::kSixteenColours);
  EXPECT_EQ(yellow_on_blue.foreground, 8 + COLOR_YELLOW);
  EXPECT_EQ(yellow_on_blue.background, COLOR_BLUE);
  const CellLook brown_on_cyan = LookOf(0x36, ColourMode::kSixteenColours);
  EXPECT_EQ(brown_on_cyan.foreground, COLOR_YELLOW);
  EXPECT_EQ(brown_on_cyan.background, COLOR_CYAN);
}

TEST(TerminalAttributes, EightColoursUseBoldAndPutGreyOnBlackInPairZero) {
  EXPECT_EQ(LookOf(0x07, ColourMode::kEightColours).pair, 0);
  // Bright and normal share a pair here, and only the bold flag tells them apart.
  EXPECT_EQ(LookOf(0x0F, ColourMode::kEightColours).pair, 0);  // white: grey and bold
  EXPECT_TRUE(LookOf(0x0F, ColourMode::kEightColours).bold);
  EXPECT_FALSE(LookOf(0x07, ColourMode::kEightColours).bold);
  std::set<std::pair<short, short>> colours_of_pair[64];
  for (int attribute = 0; attribute < 0x80; ++attribute) {
    const CellLook look = LookOf(static_cast<std::uint8_t>(attribute), ColourMode::kEightColours);
    // Fatal checks, since the pair is used as an index into the 64 sets below.
    ASSERT_GE(look.pair, 0);
    ASSERT_LT(look.pair, 64);
    EXPECT_EQ(look.bold, (attribute & 0x08) != 0);
    colours_of_pair[look.pair].insert({look.foreground, look.background});
  }
  // One entry means that the pair is used and stands for one colour combination only. It also
  // means that 0x07 and 0x0F, both in pair 0, report the same foreground.
  for (int pair = 0; pair < 64; ++pair) EXPECT_EQ(colours_of_pair[pair].size(), 1u) << "pair " << pair;
  const CellLook zero = LookOf(0x07, ColourMode::kEightColours);
  EXPECT_EQ(zero.foreground, COLOR_WHITE);
  EXPECT_EQ(zero.background, COLOR_BLACK);
}

struct MonoCase {
  std::uint8_t attribute;
  bool reverse, bold, blank;
};

TEST(TerminalAttributes, MonochromeReversesLightBackgrounds) {
  const MonoCase cases[] = {
      {0x07, false, false, false},  // grey on black
      {0x0F, false, true, false},   // white on black: bold
      {0x70, true, false, false},   // black on grey: reverse
      {0x30, true, false, false},   // black on cyan
      {0x1F, false, true, false},   // white on blue: blue is darker
      {0x7F, false, true, false},   // white on grey: the highlighted menu item
      {0x4E, false, true, false},   // yellow on red
      {0x71, true, false, false},   // blue on grey
      {0x77, false, false, true},   // grey on grey: nothing to read
      {0x00, false, false, true},
      {0xF7, false, false, true},   // blink bit ignored: grey on grey
  };
  // Equal foreground and background give blank: 0xF7 loses its blink bit, becomes 0x77 and is grey
  // on grey. A light background alone does not reverse, as 0x7F stays upright and bold.
  for (const MonoCase& c : cases) {
    const CellLook look = LookOf(c.attribute, ColourMode::kMonochrome);
    EXPECT_EQ(look.reverse, c.reverse) << std::hex << int{c.attribute};
    EXPECT_EQ(look.bold, c.bold) << std::hex << int{c.attribute};
    EXPECT_EQ(look.blank, c.blank) << std::hex << int{c.attribute};
    EXPECT_EQ(look.pair, 0);
  }
}

TEST(TerminalAttributes, NoColorMeansSetAndNotEmpty) {
  EXPECT_FALSE(NoColorRequested(nullptr));
  EXPECT_FALSE(NoColorRequested(""));
  EXPECT_TRUE(NoColorRequested("1"));
  // The value itself does not matter, so "0" also asks for no colour.
  EXPECT_TRUE(NoColorRequested("0"));
}

}  // namespace
}  // namespace tavro::platform
