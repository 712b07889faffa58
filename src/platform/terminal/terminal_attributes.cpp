#include "platform/terminal/terminal_attributes.h"

#include <array>

namespace tavro::platform {
namespace {

constexpr std::array<short, 8> kCursesOrder = {0, 4, 2, 6, 1, 5, 3, 7};

// The monochrome ink of each PC foreground colour.
struct Ink {
  bool bold = false;
  bool underline = false;
  bool dim = false;
};
constexpr Ink kPlain{};
constexpr Ink kBold{.bold = true};
constexpr Ink kBoldUnderline{.bold = true, .underline = true};
constexpr Ink kUnderline{.underline = true};
constexpr Ink kDimUnderline{.underline = true, .dim = true};
constexpr Ink kDim{.dim = true};

constexpr std::array<Ink, 16> kInk = {
    kDim,            // black (on a dark background; plain in reverse)
    kDimUnderline,   // blue
    kPlain,          // green
    kPlain,          // cyan
    kPlain,          // red
    kPlain,          // magenta
    kPlain,          // brown
    kDim,            // light grey
    kDim,            // dark grey
    kBoldUnderline,  // light blue
    kPlain,          // light green
    kPlain,          // light cyan
    kUnderline,      // light red
    kUnderline,      // light magenta
    kBoldUnderline,  // yellow
    kBold,           // white
};

// Green, cyan, brown and light grey read as light backgrounds: reverse video.
constexpr bool LightBackground(int background) {
  return background == 2 || background == 3 || background == 6 || background == 7;
}

}  // namespace

short CursesColour(int pc_colour) {
  const short base = kCursesOrder[static_cast<std::size_t>(pc_colour & 7)];
  return static_cast<short>((pc_colour & 8) != 0 ? base + 8 : base);
}

CellLook LookOf(std::uint8_t attribute, ColourMode mode) {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  CellLook look;
  switch (mode) {
    case ColourMode::kSixteenColours:
      look.foreground = CursesColour(fg);
      look.background = CursesColour(bg);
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
    case ColourMode::kMonochrome: {
      if (fg == bg) {
        look.blank = true;
        break;
      }
      const Ink& ink = kInk[static_cast<std::size_t>(fg)];
      look.reverse = LightBackground(bg);
      look.bold = ink.bold;
      look.underline = ink.underline;
      look.dim = ink.dim && !(fg == 0 && look.reverse);
      break;
    }
  }
  return look;
}

CellLook LookOf(Cell cell, ColourMode mode) {
  CellLook look = LookOf(cell.attribute, mode);
  if (!TakesUnderline(cell.character)) look.underline = false;
  return look;
}

bool TakesUnderline(std::uint8_t character) {
  if (character == 0x00 || character == 0x20 || character == 0xFF) return false;
  return character < 0xB0 || character > 0xDF;
}

int PairsNeeded(ColourMode mode) {
  switch (mode) {
    case ColourMode::kSixteenColours: return 129;
    case ColourMode::kEightColours: return 64;
    case ColourMode::kMonochrome: return 0;
  }
  return 0;
}

bool NoColorRequested(const char* no_color_value) { return no_color_value != nullptr && no_color_value[0] != '\0'; }

}  // namespace tavro::platform
