#pragma once
// The program-wide colours of form controls: five groups of four attributes
// and the message colour. A screen sets the groups it needs before it runs
// its form; a setting stays in force for every later screen.

#include <array>
#include <cstdint>

namespace tavro::ui {

// The four values of a group, in order: [0] the 1st value ... [3] the 4th.
using ColourGroup = std::array<std::uint8_t, 4>;

struct ControlColourSet {
  // frame and title without focus, title hot key without focus, the same two with focus
  ColourGroup FrameColours = {0x4E, 0x4C, 0x4F, 0x4C};
  // text and frame without focus, hot-key mark without focus, the same two with focus
  ColourGroup ButtonColours = {0x20, 0x2E, 0x2F, 0x2E};
  // item text, item hot key, item under the cursor in a focused list, its hot key
  ColourGroup CheckBoxColours = {0x30, 0x3E, 0x3F, 0x3E};
  // ordinary entries, current entry without focus, current entry with focus, its hot key
  ColourGroup ListColours = {0x30, 0x3E, 0x1F, 0x1E};
  // text without focus, text with focus, (unused), controls drawn inactive
  ColourGroup EditColours = {0x30, 0x1F, 0x17, 0x47};
  // Messages of highlighted menu items and form controls; 0 keeps the cells' attributes.
  std::uint8_t MessageColour = 0;
};

}  // namespace tavro::ui
