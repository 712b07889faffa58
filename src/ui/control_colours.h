#pragma once
// The toolkit's colours, by role, in one table of defaults: the five
// program-wide groups of form-control colours and the message colour
// (`ControlColourSet`), and the defaults of windows and pop-up menus. A
// screen sets the groups it needs before it runs its form; a setting stays
// in force for every later screen.

#include <cstdint>

namespace tavro::ui {

// One group of four control colours. What each role colours, per group:
//
//   group            normal              normal_hot             focused                 focused_hot / inactive()
//   FrameColours     frame, title        title hot key          frame, title (focused)  title hot key (focused)
//   ButtonColours    text and frame      hot-key mark           the same, focused       hot-key mark, focused
//   CheckBoxColours  item text           item hot key           item under the cursor   its hot key
//                                                               in a focused list
//   ListColours      ordinary entries    current entry without  current entry with      hot key of the
//                                        the focus              the focus               current entry
//   EditColours      text without focus  text with focus        (not used)              controls drawn inactive
//
// EditColours name their roles after what they are used for: the text with
// the focus is the 2nd value (`normal_hot`), the inactive look the 4th.
struct ColourGroup {
  std::uint8_t normal = 0;
  std::uint8_t normal_hot = 0;
  std::uint8_t focused = 0;
  std::uint8_t focused_hot = 0;

  // The 4th value as EditColours use it: controls drawn inactive.
  std::uint8_t inactive() const { return focused_hot; }
  // The text attribute and the hot-key attribute of a control in one state.
  std::uint8_t text(bool has_focus) const { return has_focus ? focused : normal; }
  std::uint8_t hot(bool has_focus) const { return has_focus ? focused_hot : normal_hot; }
  friend bool operator==(const ColourGroup&, const ColourGroup&) = default;
};

struct ControlColourSet {
  ColourGroup FrameColours;
  ColourGroup ButtonColours;
  ColourGroup CheckBoxColours;
  ColourGroup ListColours;
  ColourGroup EditColours;
  // Messages of highlighted menu items and form controls; 0 keeps the cells' attributes.
  std::uint8_t MessageColour = 0;
};

struct WindowColours {
  std::uint8_t border = 0;
  std::uint8_t body = 0;
  std::uint8_t title = 0;
  std::uint8_t close_button = 0;  // the 0xFE mark between "[" and "]"
};

struct MenuColours {
  std::uint8_t highlighted_hot = 0;
  std::uint8_t highlighted = 0;
  std::uint8_t hot = 0;
  std::uint8_t normal = 0;
  std::uint8_t unavailable = 0;
};

// --- the defaults of a colour display ---

inline constexpr ControlColourSet kDefaultControlColours = {
    .FrameColours = {0x4E, 0x4C, 0x4F, 0x4C},
    .ButtonColours = {0x20, 0x2E, 0x2F, 0x2E},
    .CheckBoxColours = {0x30, 0x3E, 0x3F, 0x3E},
    .ListColours = {0x30, 0x3E, 0x1F, 0x1E},
    .EditColours = {0x30, 0x1F, 0x17, 0x47},
    .MessageColour = 0,
};

inline constexpr WindowColours kDefaultWindowColours = {
    .border = 0x17,        // light grey on blue
    .body = 0x1F,          // white on blue
    .title = 0x1E,         // yellow on blue
    .close_button = 0x1E,  // yellow on blue
};

inline constexpr MenuColours kDefaultMenuColours = {
    .highlighted_hot = 0x1E,
    .highlighted = 0x7F,
    .hot = 0x1F,
    .normal = 0x1A,
    .unavailable = 0x1C,
};

}  // namespace tavro::ui
