#include "platform/terminal/terminal_attributes.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace tavro::platform {
namespace {

TEST(TerminalAttributes, PcColoursInCursesOrder) {
  const short expected[16] = {COLOR_BLACK,     COLOR_BLUE,        COLOR_GREEN,      COLOR_CYAN,
                              COLOR_RED,       COLOR_MAGENTA,     COLOR_YELLOW,     COLOR_WHITE,
                              8 + COLOR_BLACK, 8 + COLOR_BLUE,    8 + COLOR_GREEN,  8 + COLOR_CYAN,
                              8 + COLOR_RED,   8 + COLOR_MAGENTA, 8 + COLOR_YELLOW, 8 + COLOR_WHITE};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(CursesColour(pc), expected[pc]) << "PC colour " << pc;
}

TEST(TerminalAttributes, SixteenColoursGiveEveryAttributeItsOwnPair) {
  std::set<short> pairs;
  for (int attribute = 0; attribute < 0x80; ++attribute) {
    const CellLook look = LookOf(static_cast<std::uint8_t>(attribute), ColourMode::kSixteenColours);
    EXPECT_FALSE(look.bold);
    EXPECT_GE(look.pair, 1);
    EXPECT_LT(look.pair, PairsNeeded(ColourMode::kSixteenColours));
    pairs.insert(look.pair);
    // The blink bit changes nothing.
    const CellLook blinking = LookOf(static_cast<std::uint8_t>(attribute | 0x80), ColourMode::kSixteenColours);
    EXPECT_EQ(blinking.pair, look.pair);
  }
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
  EXPECT_EQ(LookOf(0x0F, ColourMode::kEightColours).pair, 0);  // white: grey and bold
  EXPECT_TRUE(LookOf(0x0F, ColourMode::kEightColours).bold);
  EXPECT_FALSE(LookOf(0x07, ColourMode::kEightColours).bold);
  std::set<std::pair<short, short>> colours_of_pair[64];
  for (int attribute = 0; attribute < 0x80; ++attribute) {
    const CellLook look = LookOf(static_cast<std::uint8_t>(attribute), ColourMode::kEightColours);
    ASSERT_GE(look.pair, 0);
    ASSERT_LT(look.pair, 64);
    EXPECT_EQ(look.bold, (attribute & 0x08) != 0);
    colours_of_pair[look.pair].insert({look.foreground, look.background});
  }
  for (int pair = 0; pair < 64; ++pair) EXPECT_EQ(colours_of_pair[pair].size(), 1u) << "pair " << pair;
  const CellLook zero = LookOf(0x07, ColourMode::kEightColours);
  EXPECT_EQ(zero.foreground, COLOR_WHITE);
  EXPECT_EQ(zero.background, COLOR_BLACK);
}

// What each part of a monochrome look means to the eye: reverse for a light
// background, bold for white, underline for the accent colours, dim for the
// dark and grey ones.
struct MonoCase {
  std::uint8_t attribute;
  bool reverse, bold, underline, dim, blank;
};

TEST(TerminalAttributes, MonochromeLooks) {
  const MonoCase cases[] = {
      // attribute     rev    bold   under  dim    blank
      {0x07, false, false, false, true, false},   // grey on black, the shadow: dim
      {0x0F, false, true, false, false, false},   // white on black: bold
      {0x1F, false, true, false, false, false},   // white on blue: blue is a dark background
      {0x7F, true, true, false, false, false},    // white on grey: the highlighted menu item
      {0x1E, false, true, true, false, false},    // yellow: bold and underlined
      {0x4C, false, false, true, false, false},   // light red: underlined
      {0x1A, false, false, false, false, false},  // light green: plain
      {0x1B, false, false, false, false, false},  // light cyan: plain
      {0x09, false, true, true, false, false},    // light blue: bold and underlined
      {0x01, false, false, true, true, false},    // blue: dim and underlined
      {0x70, true, false, false, false, false},   // black on grey: reverse, not dim
      {0x30, true, false, false, false, false},   // black on cyan
      {0x2F, true, true, false, false, false},    // white on green
      {0x74, true, false, false, false, false},   // red on grey
      {0x71, true, false, true, true, false},     // blue on grey
      {0x10, false, false, false, true, false},   // black on blue: dim
      {0x6E, true, true, true, false, false},     // yellow on brown
      {0x77, false, false, false, false, true},   // grey on grey: nothing to read
      {0x00, false, false, false, false, true},
      {0xF7, false, false, false, false, true},  // blink bit ignored: grey on grey
  };
  for (const MonoCase& c : cases) {
    const CellLook look = LookOf(c.attribute, ColourMode::kMonochrome);
    const CellLook expected{
        .bold = c.bold, .reverse = c.reverse, .underline = c.underline, .dim = c.dim, .blank = c.blank};
    EXPECT_EQ(look, expected) << std::hex << int{c.attribute};
  }
}

// Colour displays never use the monochrome parts.
TEST(TerminalAttributes, ColourModesNeitherUnderlineNorDim) {
  for (const ColourMode mode : {ColourMode::kEightColours, ColourMode::kSixteenColours}) {
    for (int attribute = 0; attribute < 0x100; ++attribute) {
      const CellLook look = LookOf(static_cast<std::uint8_t>(attribute), mode);
      EXPECT_FALSE(look.underline || look.dim || look.reverse || look.blank) << std::hex << attribute;
    }
  }
}

// Every set of attributes that a screen uses to tell an element from its
// neighbours: on a monochrome terminal the looks of each set are all
// different. The lists are the screens' own attributes.
struct Distinction {
  const char* where;
  std::vector<std::uint8_t> attributes;
};

TEST(TerminalAttributes, MonochromeKeepsEveryDistinctionTheScreensMake) {
  const Distinction distinctions[] = {
      {"main menu: item, hot key, highlighted item, its hot key", {0x1A, 0x1F, 0x7F, 0x1E}},
      {"file dialog: label, focused label, hot-key letter", {0x4E, 0x4F, 0x4C}},
      {"file dialog: list entry, current entry, its hot key", {0x20, 0x2F, 0x2E}},
      {"file dialog: name box without and with the focus", {0x30, 0x71}},
      {"file dialog: button, focused button, hot-key mark", {0x20, 0x2F, 0x2E}},
      {"file dialog: title on the border, border, body", {0x74, 0x0E, 0x1B}},
      {"editor: text without and with the focus", {0x17, 0x1F}},
      {"editor: frame without and with the focus", {0x4E, 0x4F}},
      {"editor: button text and hot key", {0x1E, 0x1A}},
      {"editor: focused button text and hot key", {0x0C, 0x09}},
      {"editor: button text without and with the focus", {0x1E, 0x0C}},
      {"options: item, hot key, cursor item, its hot key", {0x1F, 0x1E, 0x74, 0x2C}},
      {"options: button text and hot key", {0x1E, 0x1F}},
      {"options: focused button text and hot key", {0x0C, 0x09}},
      {"instructions: border, body, title, close button", {0x17, 0x1B, 0x1F, 0x1E}},
      {"box shadow beside the shaded backdrop", {0x07, 0x0F}},
  };
  for (const Distinction& d : distinctions) {
    for (std::size_t i = 0; i < d.attributes.size(); ++i) {
      for (std::size_t j = i + 1; j < d.attributes.size(); ++j) {
        EXPECT_NE(LookOf(d.attributes[i], ColourMode::kMonochrome), LookOf(d.attributes[j], ColourMode::kMonochrome))
            << d.where << ": " << std::hex << int{d.attributes[i]} << " and " << int{d.attributes[j]};
      }
    }
  }
}

TEST(TerminalAttributes, NoUnderlineOnBlanksShadesLinesAndBlocks) {
  for (int character = 0; character < 0x100; ++character) {
    const auto byte = static_cast<std::uint8_t>(character);
    const bool takes = byte != 0x00 && byte != ' ' && byte != 0xFF && (byte < 0xB0 || byte > 0xDF);
    EXPECT_EQ(TakesUnderline(byte), takes) << std::hex << character;
  }
  // A yellow frame keeps its bold and loses the underline; its title's letters keep both.
  const CellLook corner = LookOf(Cell{0xC9, 0x1E}, ColourMode::kMonochrome);
  EXPECT_EQ(corner, (CellLook{.bold = true}));
  EXPECT_EQ(LookOf(Cell{'T', 0x1E}, ColourMode::kMonochrome), (CellLook{.bold = true, .underline = true}));
  EXPECT_EQ(LookOf(Cell{' ', 0x71}, ColourMode::kMonochrome), (CellLook{.reverse = true, .dim = true}));
  EXPECT_EQ(LookOf(Cell{0xFE, 0x1E}, ColourMode::kMonochrome), (CellLook{.bold = true, .underline = true}));
  // The glyph changes nothing in colour.
  EXPECT_EQ(LookOf(Cell{0xB3, 0x4E}, ColourMode::kSixteenColours), LookOf(0x4E, ColourMode::kSixteenColours));
}

TEST(TerminalAttributes, NoColorMeansSetAndNotEmpty) {
  EXPECT_FALSE(NoColorRequested(nullptr));
  EXPECT_FALSE(NoColorRequested(""));
  EXPECT_TRUE(NoColorRequested("1"));
  EXPECT_TRUE(NoColorRequested("0"));
}

}  // namespace
}  // namespace tavro::platform
