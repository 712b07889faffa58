/*
 * Maps a position in a text or list to a track cell, draws the bar and turns a press into an
 * action. Nothing here remembers the thumb: the caller computes it and should pass Press the same
 * value it gave Draw, or presses are judged against a thumb that isn't where the user sees it.
 */
#include "ui/scroll_bar.h"

#include <algorithm>
#include <string_view>

namespace tavro::ui {

int ScrollBar::ThumbForView(long first, long total, int track) {
  if (track <= 0) return 0;
  if (first <= 1 || total <= 0) return 0;
  if (first >= total) return track - 1;
  return static_cast<int>(std::min<long>(track - 1, first * track / total));
}

int ScrollBar::ThumbForPosition(std::size_t index, std::size_t count, int track) {
  if (track <= 0 || count <= 1) return 0;
  index = std::min(index, count - 1);
  // Rounding down means only the last entry reaches the last cell: entry 5 of 11 on a track of 10
  // gives 45 / 10 = 4.
  return static_cast<int>(index * static_cast<std::size_t>(track - 1) / (count - 1));
}

void ScrollBar::Draw(Screen& screen, std::uint8_t attribute, int thumb) const {
  for (int r = 0; r < rows_; ++r) {
    // Track cell 0 lies on row 1 of the bar, below the up arrow.
    char mark = static_cast<char>(r - 1 == thumb ? glyphs_.thumb : glyphs_.track);
    if (r == 0) mark = static_cast<char>(glyphs_.up);
    if (r == rows_ - 1) mark = static_cast<char>(glyphs_.down);
    screen.Write(column_, top_ + r, attribute, std::string_view(&mark, 1));
  }
}

void ScrollBar::DrawBlank(Screen& screen, std::uint8_t attribute) const {
  for (int r = 0; r < rows_; ++r) screen.Write(column_, top_ + r, attribute, " ");
}

ScrollPress ScrollBar::Press(int column, int row, int thumb) const {
  ScrollPress press;
  if (!Contains(column, row)) return press;
  press.track_length = track_length();
  if (row == top_) {
    press.kind = ScrollPress::Kind::kLineUp;
  } else if (row == top_ + rows_ - 1) {
    press.kind = ScrollPress::Kind::kLineDown;
  } else {
    press.track_index = row - top_ - 1;
    if (press.track_index < thumb) {
      press.kind = ScrollPress::Kind::kPageUp;
    } else if (press.track_index > thumb) {
      press.kind = ScrollPress::Kind::kPageDown;
    } else {
      press.kind = ScrollPress::Kind::kThumb;
    }
  }
  return press;
}

}  // namespace tavro::ui
