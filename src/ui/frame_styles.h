#pragma once
// Frame styles 0-5. Each style is ten code page 437 characters in the order:
// top-left corner, top line, top-right corner, left side, right tee,
// bottom-right corner, bottom-left corner, left tee, right side, bottom line.

#include <array>
#include <cstdint>

namespace tavro::ui {

struct FrameChars {
  std::uint8_t top_left, top, top_right, left, right_tee, bottom_right, bottom_left, left_tee, right, bottom;
};

inline constexpr int kFrameStyleCount = 6;

inline constexpr std::array<FrameChars, kFrameStyleCount> kFrameStyles = {{
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // 0 blanks
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB4, 0xD9, 0xC0, 0xC3, 0xB3, 0xC4},  // 1 single line
    {0xC9, 0xCD, 0xBB, 0xBA, 0xB9, 0xBC, 0xC8, 0xCC, 0xBA, 0xCD},  // 2 double line
    {0xD6, 0xC4, 0xB7, 0xBA, 0xB6, 0xBD, 0xD3, 0xC7, 0xBA, 0xC4},  // 3 double sides, single top and bottom
    {0xD5, 0xCD, 0xB8, 0xB3, 0xB5, 0xBE, 0xD4, 0xC6, 0xB3, 0xCD},  // 4 single sides, double top and bottom
    {0xDA, 0xC4, 0xB7, 0xB3, 0xB5, 0xBC, 0xD4, 0xC6, 0xBA, 0xCD},  // 5 single top and left, double right and bottom
}};

// Styles outside 0-5 draw as style 1.
inline const FrameChars& FrameStyle(int style) {
  return kFrameStyles[static_cast<std::size_t>(style >= 0 && style < kFrameStyleCount ? style : 1)];
}

}  // namespace tavro::ui
