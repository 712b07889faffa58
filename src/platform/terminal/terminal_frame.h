#pragma once
// Writes frames to the terminal from what it shows: only the cells that
// changed, runs of one glyph in one look with the terminal's repeat (`rep`),
// rows that moved up or down with its scrolling (a scroll region and index /
// reverse index, or delete / insert line, whichever is shorter), a line's
// tail moved right by one cell with delete / insert character, the cursor
// by the shortest of its moves, attributes by what changes from the last
// cell's. Between frames the terminal keeps the last cell's attributes:
// HandBack puts them back before curses writes again, and the scroll region
// a scroll set.
//
// The writer keeps its own record of every cell of the terminal. Curses
// clears the screen (the writer is told with Reset), shows the notice of a
// terminal too small, and leaves full-screen mode; in between, the grid's
// cells are the writer's alone.

#include <curses.h>
#undef move

#include <string>
#include <vector>

namespace tavro::platform {

// One terminal cell as the writer draws it: a glyph of one column and the
// curses attributes and colour pair it is drawn in.
struct FrameCell {
  char32_t glyph = U' ';
  attr_t attributes = A_NORMAL;
  short pair = 0;
  bool known = true;  // false: the terminal may show anything there
  friend bool operator==(const FrameCell&, const FrameCell&) = default;
};

class FrameWriter {
 public:
  // Reads the terminal's capabilities. `repeat`: its `rep` may be used
  // (for ASCII glyphs; see ProbeWideRepeat). `colours`: cells carry colour
  // pairs (set with setaf / setab).
  void SetUp(bool repeat, bool colours);
  // Asks the terminal whether it repeats glyphs of more than one byte too
  // (tmux 3.3, for one, repeats only ASCII ones): writes one at the top-left
  // corner and repeats it three times, and asks where the cursor went. Keys
  // typed meanwhile are kept for curses. The screen is to be cleared next.
  void ProbeWideRepeat();
  // The writer can draw on this terminal: it places the cursor, and writing
  // the bottom-right cell does not scroll the screen.
  bool usable() const { return usable_; }

  // The terminal was cleared: it shows `blank` in every cell of a screen of
  // `column_count` x `row_count`; where the cursor stands is not known.
  void Reset(int column_count, int row_count, const FrameCell& blank);
  // What the terminal shows and where its cursor is are no longer known.
  void Forget();

  // Appends to `out` what turns the terminal's cells into `frame` (row by
  // row, as many cells as given to Reset) and leaves the cursor on
  // (`cursor_x`, `cursor_y`) when `place_cursor`.
  void Update(const std::vector<FrameCell>& frame, bool place_cursor, int cursor_x, int cursor_y, std::string& out);
  // Only the cursor (a frame already drawn).
  void PlaceCursor(int x, int y, std::string& out);
  // The terminal's attributes back to normal and its scroll region back to
  // the whole screen (of `screen_rows` rows), as curses takes them to be
  // whenever it writes.
  void HandBack(int screen_rows, std::string& out);

 private:
  struct Scroll {
    int shift = 0;  // > 0: the rows' contents move up by `shift`; < 0: down
    int top = 0;
    int bottom = 0;
    long saving = 0;
  };

  const FrameCell& Shown(int x, int y) const { return shown_[static_cast<std::size_t>(y * columns_ + x)]; }
  FrameCell& Shown(int x, int y) { return shown_[static_cast<std::size_t>(y * columns_ + x)]; }
  int RowDifference(const std::vector<FrameCell>& frame, int new_row, int old_row) const;
  Scroll BestScroll(const std::vector<FrameCell>& frame) const;
  void ScrollRows(const Scroll& scroll, std::string& out);
  void ShiftTailsRight(const std::vector<FrameCell>& frame, std::string& out);
  std::string MoveBytes(int x, int y) const;
  void Move(int x, int y, std::string& out);
  void SetLook(const FrameCell& cell, std::string& out);
  void Put(const FrameCell& cell, int count, std::string& out);
  std::string Repeat(int extra) const;
  std::string Colour(const std::string& capability, short colour) const;

  bool usable_ = false;
  bool wide_repeat_ = false;
  bool repeat_ = false;
  std::string repeat_prefix_;  // what `rep` writes before the count's digits, without the character
  std::string cup_, hpa_, vpa_, cuf_, cub_, cuf1_, cub1_, cuu_, cud_, csr_, ind_, ri_, indn_, rin_, il1_, dl1_, il_,
      dl_, ich1_, dch1_, ich_, dch_;

  bool colours_ = false;
  bool newline_moves_down_ = false;
  std::string sgr0_, bold_, rev_, smul_, dim_, setaf_, setab_, op_, cud1_;
  // The attributes the terminal writes with: curses' attributes, and the
  // colours (-1 the terminal's own); unknown until the first cell.
  bool pen_known_ = false;
  attr_t pen_attributes_ = A_NORMAL;
  short pen_foreground_ = -1;
  short pen_background_ = -1;

  int columns_ = 0;
  int rows_ = 0;
  std::vector<FrameCell> shown_;
  int region_top_ = 0;  // the terminal's scroll region
  int region_bottom_ = 0;
  bool cursor_known_ = false;
  bool at_wrap_ = false;  // the last column of row cursor_y_ was just written
  int cursor_x_ = 0;
  int cursor_y_ = 0;
};

}  // namespace tavro::platform
