#pragma once
// How a PC text attribute (foreground in the low four bits, background in
// bits 4-6; bit 7, blink, is not shown) appears on a terminal, for each kind
// of colour support. Pure, so that the terminal console and the final
// screen agree and the mapping is tested without a terminal.

#include <cstdint>

namespace tavro::platform {

enum class ColourMode {
  kMonochrome,     // no colours, or NO_COLOR set: reverse, bold and blanks
  kEightColours,   // 8 colours: bright foregrounds as bold
  kSixteenColours, // 16 or more colours: bright foregrounds as colours 8-15
};

struct CellLook {
  short pair = 0;       // curses colour pair (colour modes)
  short foreground = 0; // curses colour numbers of that pair
  short background = 0;
  bool bold = false;
  bool reverse = false;  // monochrome only
  bool blank = false;    // monochrome: foreground equals background, nothing readable
};

// The curses colour number for PC colour 0-15 (PC order black, blue, green,
// cyan, red, magenta, brown, grey; curses order black, red, green, yellow,
// blue, magenta, cyan, white; 8-15 the bright versions).
short CursesColour(int pc_colour);

// The look of a cell. Colour pairs: 1 + foreground * 8 + background with 16
// colours (128 pairs, pair 0 unused); with 8 colours, 64 pairs numbered so
// that grey on black is pair 0, the pair curses cannot redefine and which
// the console declares grey on black.
CellLook LookOf(std::uint8_t attribute, ColourMode mode);

// Number of colour pairs the mode needs.
int PairsNeeded(ColourMode mode);

// Whether NO_COLOR asks for no colour: set and not empty.
bool NoColorRequested(const char* no_color_value);

}  // namespace tavro::platform
