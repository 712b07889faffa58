/*
 * Translates PC text attributes into what curses and terminfo can show. LookOf splits the
 * attribute byte into foreground and background, then picks colours, a pair number or plain video
 * attributes by colour mode; PairsNeeded gives the matching size of the pair table.
 */
#include "platform/terminal_attributes.h"

#include <array>

namespace tavro::platform {
namespace {

// PC colours keep blue in bit 0 and red in bit 2, curses the reverse: PC 1 (blue) becomes 4, while
// 2 (green) stays.
constexpr std::array<short, 8> kCursesOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// Perceived lightness of the sixteen PC colours (Rec. 601 luma of the VGA palette).
constexpr std::array<int, 16> kLightness = {0,  19,  100, 119, 51,  70,  101, 170,
                                            85, 104, 185, 204, 135, 154, 236, 255};

}  // namespace

short CursesColour(int pc_colour) {
  const short base = kCursesOrder[static_cast<std::size_t>(pc_colour & 7)];
  return static_cast<short>((pc_colour & 8) != 0 ? base + 8 : base);
}

CellLook LookOf(std::uint8_t attribute, ColourMode mode) {
  const int fg = attribute & 0x0F;
  // Bit 7 is dropped, so backgrounds run from 0 to 7.
  const int bg = (attribute >> 4) & 0x07;
  CellLook look;
  switch (mode) {
    case ColourMode::kSixteenColours:
      look.foreground = CursesColour(fg);
      look.background = CursesColour(bg);
      // Runs from 1 to 1 + 15 * 8 + 7 = 128, keeping clear of pair 0, which curses reserves for
      // its default colours.
      look.pair = static_cast<short>(1 + fg * 8 + bg);
      break;
    case ColourMode::kEightColours:
      look.foreground = CursesColour(fg & 7);
      look.background = CursesColour(bg);
      look.bold = fg >= 8;
      // XOR with grey-on-black's index swaps it with black-on-black: a
      // permutation of 0-63 that puts grey on black at 0.
      look.pair = static_cast<short>(((fg & 7) * 8 + bg) ^ (7 * 8 + 0));
      break;
    case ColourMode::kMonochrome:
      look.bold = fg >= 8;
      look.blank = fg == bg;
      // Attribute 0x70 compares 170 with 0 and is reversed; 0x1F compares 19 with 255 and is not.
      look.reverse = !look.blank && kLightness[static_cast<std::size_t>(bg)] > kLightness[static_cast<std::size_t>(fg)];
      break;
  }
  return look;
}

int PairsNeeded(ColourMode mode) {
  switch (mode) {
    // 16 * 8 combinations plus the reserved pair 0.
    case ColourMode::kSixteenColours: return 129;
    case ColourMode::kEightColours: return 64;
    case ColourMode::kMonochrome: return 0;
  }
  return 0;
}

bool NoColorRequested(const char* no_color_value) {
  return no_color_value != nullptr && no_color_value[0] != '\0';
}

}  // namespace tavro::platform
