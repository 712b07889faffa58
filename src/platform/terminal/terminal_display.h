#pragma once
// The terminal console's drawing side, on curses: colours (or the
// monochrome mapping), the grid centred in the terminal, the size notice
// while the terminal is too small, the text cursor and its shape.

#include <curses.h>
#undef move

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/grid.h"
#include "platform/terminal/terminal_attributes.h"
#include "platform/terminal/terminal_frame.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_output.h"

namespace tavro::platform {

class TerminalDisplay {
 public:
  // A terminal of 24 rows shows rows 1 to 24 of the grid: on every screen
  // the 25th holds only the backdrop or the bottom line of the outer frame.
  static constexpr int kFewestRows = kScreenRows - 1;
  // "TAVRO needs a terminal of at least 80 x 24", for the notice and the
  // line said when the user leaves from it.
  static std::string NeededSize();

  // After curses has started: colours, glyphs, the cursor-shape control.
  void SetUp(const GlyphPolicy& glyphs);

  // Reads the terminal's size; repaints everything when it changed or
  // `force`, and then returns true (the grid may stand elsewhere).
  bool ApplySize(bool force);
  // Called once at start-up, after the first ApplySize: a terminal that is
  // too small is asked to grow (most refuse).
  void RequestLargeEnough();
  // The request that gives the start-up size back, when the terminal
  // honoured the start-up request (empty otherwise).
  std::string SizeBack() const;

  // Keeps the grid to show; Draw shows it (unless the terminal is too small).
  void Keep(const Grid& grid);
  void Draw();
  void SetCursor(CursorShape shape, int column, int row);
  // Places a cursor that changed since the last refresh.
  void FlushCursor();
  // Full-screen mode was left: the terminal's cursor state is unknown.
  void Forget();
  // Puts the user's cursor shape back (empty where there is no shape control).
  std::string ShapeReset() const;

  bool too_small() const { return too_small_; }
  int origin_x() const { return origin_x_; }
  int origin_y() const { return origin_y_; }
  ColourMode colour_mode() const { return colour_mode_; }

 private:
  struct CursesGlyph {
    wchar_t character = L' ';
    attr_t extra = A_NORMAL;      // A_ALTCHARSET for line drawing
    bool takes_underline = true;  // false for blanks, shades, lines and blocks
  };
  struct Look {
    attr_t attributes = A_NORMAL;
    short pair = 0;
    bool blank = false;
  };

  void SetUpColours();
  void DrawNotice();
  void DrawGrid();
  // The grid as the frame writer draws it: what changed since the last frame.
  void DrawFrame();
  FrameCell MarginCell() const;
  void PlaceCursor();
  void SendShape();
  void ShiftRowsInPlace();
  std::string CursorMove(int from_x, int from_y, int to_x, int to_y) const;
  void Refresh();
  std::string CursorShapeSequence(CursorShape shape) const;

  ColourMode colour_mode_ = ColourMode::kMonochrome;
  std::array<CursesGlyph, 256> glyphs_{};
  std::array<Look, 256> looks_{};
  const char* cursor_style_ = nullptr;  // terminfo Ss
  bool ellipsis_shown_ = false;         // the locale has "…" for a cut text's mark
  std::string delete_character_;        // one cell deleted at the cursor (empty: the terminal cannot)
  std::string insert_character_;        // one blank inserted at the cursor

  // Frames written from the grid by the frame writer (a UTF-8 locale on a
  // terminal it can draw on); otherwise curses draws the grid.
  bool frame_mode_ = false;
  FrameWriter frame_;
  std::vector<FrameCell> frame_cells_;

  Grid grid_;
  bool have_grid_ = false;
  Grid drawn_;  // the grid as the terminal shows it after the last refresh
  bool have_drawn_ = false;
  bool cursor_known_ = false;  // the terminal's cursor stands on the placed cell
  int cursor_column_drawn_ = 1;
  int cursor_row_drawn_ = 1;
  int origin_x_ = 0;
  int origin_y_ = 0;
  int laid_out_columns_ = -1;
  int laid_out_rows_ = -1;
  bool too_small_ = false;
  int shown_rows_ = kScreenRows;  // rows of the grid the terminal shows

  CursorShape cursor_shape_ = CursorShape::kNormal;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  bool cursor_pending_ = true;
  std::optional<CursorShape> shape_sent_;  // the DECSCUSR shape the terminal shows
  int visibility_ = -1;                    // the last curs_set value

  int start_columns_ = 0;
  int start_rows_ = 0;
  int requested_columns_ = 0;  // the size asked for at start-up, until the next change
  int requested_rows_ = 0;
  bool resized_on_request_ = false;  // then the start-up size is asked for on the way out
};
}  // namespace tavro::platform
