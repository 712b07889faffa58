#pragma once
// Drawing on the 80 x 25 grid: fills, boxes with the six frame styles, the
// standard shadow, plain, centred and hot-key-marked writes, and saving and
// restoring rectangles (what a window lies over). Coordinates are
// (column, row), 1-based; cells off the grid are skipped. An attribute of 0
// passed to a write keeps the attributes the cells have.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/grid.h"
#include "ui/hot_key_text.h"

namespace tavro::ui {

using platform::Cell;
using platform::Grid;

struct Rect {
  int left = 1;
  int top = 1;
  int right = 1;
  int bottom = 1;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  bool Contains(int column, int row) const { return column >= left && column <= right && row >= top && row <= bottom; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The cells of a rectangle as they were, to be put back later.
struct SavedArea {
  Rect area;
  std::vector<Cell> cells;
};

inline constexpr std::uint8_t kShadowAttribute = 0x07;

// The backdrops the screens fill the whole screen with: a shade character
// in white on black.
inline constexpr std::uint8_t kDarkShade = 0xB2;
inline constexpr std::uint8_t kLightShade = 0xB0;
inline constexpr std::uint8_t kBackdropAttribute = 0x0F;

class Screen {
 public:
  Grid& grid() { return grid_; }
  const Grid& grid() const { return grid_; }

  void FillScreen(std::uint8_t attribute, std::uint8_t character);
  void FillArea(const Rect& area, std::uint8_t attribute, std::uint8_t character);
  // The frame only, in the attribute; the interior keeps what it shows.
  void FrameBox(const Rect& box, std::uint8_t attribute, int style);
  // The frame and a blank interior, all in the attribute.
  void FilledBox(const Rect& box, std::uint8_t attribute, int style);
  // The two columns right of the box (its second row to its bottom row) and
  // the row below it (its third column to two columns past its right edge)
  // take attribute 0x07 and keep their characters.
  void Shadow(const Rect& box);
  void FilledBoxWithShadow(const Rect& box, std::uint8_t attribute, int style);

  void Write(int column, int row, std::uint8_t attribute, std::string_view text);
  // First column ((80 - length) div 2) + 1, at least 1.
  void WriteCentred(int row, std::uint8_t attribute, std::string_view text);
  static int CentredColumn(std::size_t length);
  // Centred as WriteCentred; a text longer than `width` keeps width - 1
  // characters and ends in the cut mark ("…" where the terminal shows it,
  // else ">").
  void WriteCentredCut(int row, std::uint8_t attribute, std::string_view text, int width);
  static constexpr char kCutMarkStandIn = '>';
  // A text with "~" hot-key marks, the marked characters in `hot_attribute`;
  // with a `width`, padded with blanks or cut to that many cells. Returns
  // the number of cells written.
  int WriteHotKeyText(int column, int row, std::uint8_t attribute, std::uint8_t hot_attribute, std::string_view marked,
                      int width = kNaturalWidth);
  int WriteHotKeyText(int column, int row, std::uint8_t attribute, std::uint8_t hot_attribute, const HotKeyText& text,
                      int width = kNaturalWidth);
  static constexpr int kNaturalWidth = -1;
  // Sets the attribute of `count` cells, keeping their characters.
  void Paint(int column, int row, int count, std::uint8_t attribute);

  SavedArea Save(const Rect& area) const;
  void Restore(const SavedArea& saved);

 private:
  void Put(int column, int row, std::uint8_t character, std::uint8_t attribute);
  Grid grid_;
};

// The area a box and its standard shadow cover together.
Rect WithShadow(const Rect& box);

}  // namespace tavro::ui
