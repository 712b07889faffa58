#pragma once
// A vertical scroll bar: an up arrow (0x18) on its top row, a down arrow
// (0x19) on its bottom row, and between them the track of light shade
// (0xB0) with the thumb mark (0x08) on one of its cells (other glyphs can
// be set, as the file dialog's lists use). Where the thumb
// stands is the owner's rule: it follows a view (the first line shown of a
// text) or a position (the current entry of a list), and the two rules are
// given here as functions. A press on the bar becomes an action.

#include <cstddef>
#include <cstdint>

#include "ui/screen.h"

namespace tavro::ui {

inline constexpr std::uint8_t kScrollArrowUp = 0x18;
inline constexpr std::uint8_t kScrollArrowDown = 0x19;
inline constexpr std::uint8_t kScrollTrack = 0xB0;
inline constexpr std::uint8_t kScrollThumb = 0x08;

struct ScrollPress {
  enum class Kind {
    kNone,      // not on the bar
    kLineUp,    // the up arrow
    kLineDown,  // the down arrow
    kPageUp,    // the track above the thumb
    kPageDown,  // the track below the thumb
    kThumb,     // the thumb itself
  };
  Kind kind = Kind::kNone;
  // For a press on the track (thumb included): the cell pressed, 0 to
  // track_length - 1, for owners that go to a place rather than by a page.
  int track_index = 0;
  int track_length = 0;
};

struct ScrollBarGlyphs {
  std::uint8_t up = kScrollArrowUp;
  std::uint8_t down = kScrollArrowDown;
  std::uint8_t track = kScrollTrack;
  std::uint8_t thumb = kScrollThumb;
};

class ScrollBar {
 public:
  ScrollBar() = default;
  ScrollBar(int column, int top, int rows) : column_(column), top_(top), rows_(rows) {}

  void SetPlace(int column, int top, int rows) {
    column_ = column;
    top_ = top;
    rows_ = rows;
  }
  void SetGlyphs(const ScrollBarGlyphs& glyphs) { glyphs_ = glyphs; }
  int column() const { return column_; }
  int top() const { return top_; }
  int rows() const { return rows_; }
  // The cells between the arrows.
  int track_length() const { return rows_ > 2 ? rows_ - 2 : 0; }
  bool Contains(int column, int row) const { return column == column_ && row >= top_ && row < top_ + rows_; }

  // The thumb's cell in the track for a view whose first shown line is
  // `first` (1-based) of `total`: the first cell when first is 1, the last
  // when first is total or more, else first * track / total (at most the last).
  static int ThumbForView(long first, long total, int track);
  // The thumb's cell for the entry `index` (0-based) of `count`, spread
  // evenly from the first cell (index 0) to the last (the last entry).
  static int ThumbForPosition(std::size_t index, std::size_t count, int track);

  // Draws arrows, track and the thumb on track cell `thumb`, all in `attribute`.
  void Draw(Screen& screen, std::uint8_t attribute, int thumb) const;
  // Blanks the bar's cells in `attribute` (a control drawn without its bar).
  void DrawBlank(Screen& screen, std::uint8_t attribute) const;

  // What a press on (column, row) asks for, with the thumb on track cell `thumb`.
  ScrollPress Press(int column, int row, int thumb) const;

 private:
  int column_ = 1;
  int top_ = 1;
  int rows_ = 3;
  ScrollBarGlyphs glyphs_;
};

}  // namespace tavro::ui
