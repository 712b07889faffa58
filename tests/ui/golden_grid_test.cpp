// The golden-screen comparison of the screen tests: a stray write anywhere
// fails it, and the message says where.
#include "support/golden_grid.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/screen.h"

namespace tavro::ui {
namespace {

using testing::GoldenScreen;
using testing::MatchesGolden;

// Dark shades in 0x0F with a single-line box (10,3)-(20,5) in 0x1E.
GoldenScreen ShadeWithBox() {
  // Text and attributes are parallel lists of 25 rows with 80 cells each. An attribute row holds
  // one legend letter per cell, which the legend turns into the attribute value.
  GoldenScreen golden;
  golden.legend = {{'w', 0x0F}, {'y', 0x1E}};
  const std::string shade = "▓";
  std::string plain;
  // The shade takes several bytes in UTF-8, so the row is built by appending strings; a repeat
  // count works for single chars alone.
  for (int i = 0; i < 80; ++i) plain += shade;
  // The middle has to be 11 cells wide: 9 + 11 + 60 = 80 puts the box on columns 10 to 20.
  auto with = [&](const std::string& middle) {
    std::string row;
    for (int i = 0; i < 9; ++i) row += shade;
    row += middle;
    for (int i = 0; i < 60; ++i) row += shade;
    return row;
  };
  for (int row = 1; row <= 25; ++row) {
    const bool box = row >= 3 && row <= 5;
    golden.text.push_back(row == 3   ? with("┌─────────┐")
                          : row == 4 ? with("│         │")
                          : row == 5 ? with("└─────────┘")
                                     : plain);
    golden.attributes.push_back(box ? std::string(9, 'w') + std::string(11, 'y') + std::string(60, 'w')
                                    : std::string(80, 'w'));
  }
  return golden;
}

Screen ShadeWithBoxDrawn() {
  Screen screen;
  // 0xB2 is the dark shade in code page 437, the same character the golden text spells in UTF-8.
  screen.FillScreen(0x0F, 0xB2);
  screen.FilledBox({10, 3, 20, 5}, 0x1E, 1);
  return screen;
}

TEST(GoldenGridTest, AMatchingScreenPasses) { EXPECT_TRUE(MatchesGolden(ShadeWithBoxDrawn().grid(), ShadeWithBox())); }

TEST(GoldenGridTest, AStrayCharacterOrAttributeAnywhereFailsAndIsShown) {
  Screen stray_character = ShadeWithBoxDrawn();
  // The attribute 0 leaves the cell's colour as it was, so just the character differs and the
  // message must not mention attributes.
  stray_character.Write(70, 24, 0, "x");
  const ::testing::AssertionResult character = MatchesGolden(stray_character.grid(), ShadeWithBox());
  ASSERT_FALSE(character);
  const std::string character_message = character.message();
  EXPECT_NE(character_message.find("row 24 expected"), std::string::npos) << character_message;
  EXPECT_NE(character_message.find("▓x▓"), std::string::npos) << character_message;
  EXPECT_EQ(character_message.find("attributes"), std::string::npos) << character_message;

  Screen stray_attribute = ShadeWithBoxDrawn();
  // Changes the colour of one cell inside the box and no character, the reverse of the case above.
  stray_attribute.Paint(15, 4, 1, 0x1F);
  const ::testing::AssertionResult attribute = MatchesGolden(stray_attribute.grid(), ShadeWithBox());
  ASSERT_FALSE(attribute);
  const std::string attribute_message = attribute.message();
  // The row number is padded to two places, hence the two blanks before the 4.
  EXPECT_NE(attribute_message.find("row  4 expected"), std::string::npos) << attribute_message;
  EXPECT_NE(attribute_message.find("col 15: 0x1F not 0x1E"), std::string::npos) << attribute_message;
  EXPECT_EQ(attribute_message.find("characters:"), std::string::npos) << attribute_message;
}

TEST(GoldenGridTest, AMalformedGoldenScreenFails) {
  GoldenScreen short_row = ShadeWithBox();
  // Removes all the bytes of one shade, leaving valid text of 79 cells in row 7. The screen itself
  // matches, so the failure can come from the golden side alone.
  short_row.text[6].erase(0, std::string("▓").size());
  EXPECT_FALSE(MatchesGolden(ShadeWithBoxDrawn().grid(), short_row));
  GoldenScreen unknown_letter = ShadeWithBox();
  // The letter q is not in the legend, so it has no attribute to compare with.
  unknown_letter.attributes[0][0] = 'q';
  EXPECT_FALSE(MatchesGolden(ShadeWithBoxDrawn().grid(), unknown_letter));
}

}  // namespace
}  // namespace tavro::ui
