#pragma once
// How a PC text attribute (foreground in the low four bits, background in
// bits 4-6; bit 7, blink, is not shown) appears on a terminal, for each kind
// of colour support. Pure, so that the terminal console and the final
// screen agree and the mapping is tested without a terminal.

#include <cstdint>

#include "platform/grid.h"

namespace tavro::platform {

enum class ColourMode {
  kMonochrome,      // no colours, or NO_COLOR set: reverse, bold, underline, dim and blanks
  kEightColours,    // 8 colours: bright foregrounds as bold
  kSixteenColours,  // 16 or more colours: bright foregrounds as colours 8-15
};

struct CellLook {
  short pair = 0;        // curses colour pair (colour modes)
  short foreground = 0;  // curses colour numbers of that pair
  short background = 0;
  bool bold = false;
  bool reverse = false;    // monochrome only
  bool underline = false;  // monochrome only
  bool dim = false;        // monochrome only
  bool blank = false;      // monochrome: foreground equals background, nothing readable
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The curses colour number for PC colour 0-15 (PC order black, blue, green,
// cyan, red, magenta, brown, grey; curses order black, red, green, yellow,
// blue, magenta, cyan, white; 8-15 the bright versions).
short CursesColour(int pc_colour);

// The look of an attribute on a letter. Colour pairs: 1 + foreground * 8 +
// background with 16 colours (128 pairs, pair 0 unused); with 8 colours, 64
// pairs numbered so that grey on black is pair 0, the pair curses cannot
// redefine and which the console declares grey on black.
//
// Monochrome keeps apart the attributes the screens use to set an element
// off from its neighbours (a highlighted item, a focused control and its
// label, the current entry of a list, hot-key letters):
//   - a light background (green, cyan, brown, light grey) is reverse video;
//   - the foreground sets the weight and the underline:
//       white                         bold
//       yellow, light blue            bold and underlined
//       light red, light magenta      underlined
//       blue                          dim and underlined
//       light grey, dark grey         dim
//       black                         dim on a dark background, plain in reverse
//       the other colours             plain
//   - foreground equal to background is blank.
// Terminals without dim or underline show the rest of the look.
CellLook LookOf(std::uint8_t attribute, ColourMode mode);

// The look of one cell: the look of its attribute, without the underline
// on the glyphs that fill their cell or draw lines (blanks, shades, box
// drawing, blocks), where it would draw stray lines through boxes and frames.
CellLook LookOf(Cell cell, ColourMode mode);

// Whether an underline under this code page 437 character reads as marking
// it: false for blanks (0x00, 0x20, 0xFF) and for 0xB0-0xDF (shades, box
// drawing and blocks).
bool TakesUnderline(std::uint8_t character);

// Number of colour pairs the mode needs.
int PairsNeeded(ColourMode mode);

// Whether NO_COLOR asks for no colour: set and not empty.
bool NoColorRequested(const char* no_color_value);

}  // namespace tavro::platform
