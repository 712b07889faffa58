/*
 * Lays the grid out in the middle of the curses screen and turns each cell into a wide character
 * through two 256-entry tables, one indexed by attribute and one by character byte. SetUp has to
 * fill those tables before anything is drawn. Keep stores a copy of the grid, so that ApplySize
 * can redraw it after a size change without asking the caller; on a terminal that is too small a
 * notice takes its place. SetCursor only records what is wanted, and PlaceCursor carries it out
 * after the drawing, which itself moves the curses cursor, and before the Refresh.
 */
#include "platform/terminal_display.h"

#include <curses.h>
#include <term.h>
// <term.h> defines a macro for every terminfo capability name; keep such
// names (lines, columns, bell, tab ...) out of this file. curses' move()
// macro would swallow std::move.
#undef move

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace tavro::platform {
namespace {

constexpr char32_t kEllipsis = U'\u2026';

}  // namespace

using terminal_output::AppendCapability;
using terminal_output::Capability;
using terminal_output::WriteAll;

std::string TerminalDisplay::NeededSize() {
  return "TAVRO needs a terminal of at least " + std::to_string(kScreenColumns) + " x " + std::to_string(kFewestRows);
}

void TerminalDisplay::SetUp(const GlyphPolicy& glyphs) {
  SetUpColours();
  for (int byte = 0; byte < 256; ++byte) {
    const Glyph& glyph = glyphs[static_cast<std::uint8_t>(byte)];
    CursesGlyph& mine = glyphs_[static_cast<std::size_t>(byte)];
    mine.character = static_cast<wchar_t>(glyph.character);
    mine.extra = glyph.kind == Glyph::Kind::kLineDrawing ? A_ALTCHARSET : A_NORMAL;
    mine.takes_underline = TakesUnderline(static_cast<std::uint8_t>(byte));
  }
  cursor_style_ = Capability("Ss");
  ellipsis_shown_ = LocaleForm(kEllipsis).has_value();
  // SizeBack returns to these values, so they have to be read before RequestLargeEnough can change
  // the size.
  start_columns_ = COLS;
  start_rows_ = LINES;
}

// Starts from monochrome and steps up only when both the colours and the pairs suffice. A terminal
// with 256 colours but too few pairs for sixteen-colour mode is still tried for eight.
void TerminalDisplay::SetUpColours() {
  colour_mode_ = ColourMode::kMonochrome;
  if (has_colors() && !NoColorRequested(std::getenv("NO_COLOR"))) {
    start_color();
    if (COLORS >= 16 && COLOR_PAIRS >= PairsNeeded(ColourMode::kSixteenColours)) {
      colour_mode_ = ColourMode::kSixteenColours;
    } else if (COLORS >= 8 && COLOR_PAIRS >= PairsNeeded(ColourMode::kEightColours)) {
      colour_mode_ = ColourMode::kEightColours;
      // Pair 0 cannot be set: declare it grey on black, the one pair it stands for.
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    }
  }
  for (int attribute = 0; attribute < 256; ++attribute) {
    const CellLook look = LookOf(static_cast<std::uint8_t>(attribute), colour_mode_);
    Look& mine = looks_[static_cast<std::size_t>(attribute)];
    mine.attributes = (look.bold ? A_BOLD : A_NORMAL) | (look.reverse ? A_REVERSE : A_NORMAL) |
                      (look.underline ? A_UNDERLINE : A_NORMAL) | (look.dim ? A_DIM : A_NORMAL);
    mine.blank = look.blank;
    mine.pair = look.pair;
    // In monochrome start_color may not have run, and init_pair needs it.
    if (colour_mode_ != ColourMode::kMonochrome && look.pair != 0) {
      init_pair(look.pair, look.foreground, look.background);
    }
  }
}

// Relies on too_small_, so ApplySize has to run first. A dimension that is already large enough is
// kept: a terminal of 70 columns by 30 rows is asked to become 80 by 30, sent as ESC [8;30;80t
// with the rows first.
void TerminalDisplay::RequestLargeEnough() {
  if (!too_small_) return;
  // Most terminals refuse this; those that honour it report the new size with SIGWINCH.
  requested_columns_ = std::max(COLS, kScreenColumns);
  requested_rows_ = std::max(LINES, kScreenRows);  // the whole grid, though its last row can go
  WriteAll("\033[8;" + std::to_string(requested_rows_) + ";" + std::to_string(requested_columns_) + "t");
}

// Empty unless the terminal took on exactly the requested size, so a size the user chose is not
// undone.
std::string TerminalDisplay::SizeBack() const {
  if (!resized_on_request_) return {};
  return "\033[8;" + std::to_string(start_rows_) + ";" + std::to_string(start_columns_) + "t";
}

// Returns true when the screen was laid out and drawn anew, false when the size is the one already
// laid out and `force` is not set.
bool TerminalDisplay::ApplySize(bool force) {
  winsize size{};
  // A terminal that does not know its size can report zeros; curses then keeps the size it has.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resizeterm(size.ws_row, size.ws_col);
  }
  if (!force && COLS == laid_out_columns_ && LINES == laid_out_rows_) return false;
  // The request is judged once. Clearing requested_columns_ keeps a later resize by the user from
  // being taken for the terminal's answer, and the -1 test leaves out the very first layout.
  if (requested_columns_ != 0 && laid_out_columns_ != -1) {
    // The first change after the start-up request: did the terminal honour it?
    resized_on_request_ = COLS == requested_columns_ && LINES == requested_rows_;
    requested_columns_ = 0;
  }
  laid_out_columns_ = COLS;
  laid_out_rows_ = LINES;
  too_small_ = COLS < kScreenColumns || LINES < kFewestRows;
  shown_rows_ = std::min(LINES, kScreenRows);
  // On 100 x 30 all 25 rows show, with the origin at x 10 and y 2; on 100 x 24 the last grid row
  // is dropped and y is 0.
  origin_x_ = too_small_ ? 0 : (COLS - kScreenColumns) / 2;
  origin_y_ = too_small_ ? 0 : (LINES - shown_rows_) / 2;
  bkgdset(' ' | A_NORMAL);
  erase();
  // What the terminal shows after a resize is unknown, so the next refresh repaints everything
  // instead of sending differences.
  clearok(curscr, TRUE);
  if (too_small_) {
    DrawNotice();
  } else {
    if (have_grid_) DrawGrid();  // before the first Present the screen stays clear
    // The origin may have moved, so the cursor needs placing again even though its grid position
    // is the same.
    cursor_pending_ = true;
    PlaceCursor();
  }
  Refresh();
  return true;
}

void TerminalDisplay::DrawNotice() {
  const std::string lines_of_notice[] = {
      NeededSize() + ".",
      "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
      "Please make the window larger,",
      "or press Esc, q, F10 or Ctrl+C to leave.",
  };
  int y = std::max(0, (LINES - 4) / 2);
  for (const std::string& text : lines_of_notice) {
    // Cut to the terminal's width, since a longer line would wrap into the next one. Lines below
    // the last row are not drawn, because curses refuses the move there.
    const int length = std::min(static_cast<int>(text.size()), COLS);
    mvaddnstr(y++, std::max(0, (COLS - length) / 2), text.c_str(), length);
  }
  if (visibility_ != 0) {
    curs_set(0);
    visibility_ = 0;
  }
  leaveok(stdscr, TRUE);
}

// Grid columns and rows count from 1, curses positions and the line buffer from 0. Each row is
// built completely and then written in one call.
void TerminalDisplay::DrawGrid() {
  std::array<cchar_t, kScreenColumns> line{};
  for (int row = 1; row <= shown_rows_; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = grid_.at(column, row);
      const Look& look = looks_[cell.attribute];
      CursesGlyph glyph = glyphs_[cell.character];
      if (cell.ellipsis && ellipsis_shown_) glyph = {static_cast<wchar_t>(kEllipsis), A_NORMAL, true};
      const wchar_t text[2] = {look.blank ? L' ' : glyph.character, L'\0'};
      // The underline is removed per character, because the attribute table knows nothing of the
      // glyph it will be combined with.
      const attr_t attributes = glyph.takes_underline ? look.attributes : look.attributes & ~A_UNDERLINE;
      // A blanked cell is a plain space, so it also drops the alternate character set meant for
      // the glyph it hides.
      setcchar(&line[static_cast<std::size_t>(column - 1)], text, attributes | (look.blank ? A_NORMAL : glyph.extra),
               look.pair, nullptr);
    }
    mvadd_wchnstr(origin_y_ + row - 1, origin_x_, line.data(), kScreenColumns);
  }
}

void TerminalDisplay::PlaceCursor() {
  // A request made while the notice is up stays pending.
  if (!cursor_pending_ || too_small_) return;
  cursor_pending_ = false;
  int visibility = 1;
  if (cursor_shape_ == CursorShape::kOff) {
    visibility = 0;
  } else if (cursor_shape_ == CursorShape::kInsert && cursor_style_ == nullptr) {
    visibility = 2;  // no shape control: the "very visible" cursor stands in for the block
  }
  // visibility_ holds the last value given to curs_set, which saves sending the same sequence
  // again.
  if (visibility != visibility_) {
    curs_set(visibility);
    visibility_ = visibility;
  }
  if (visibility == 0) {
    leaveok(stdscr, TRUE);
    return;
  }
  leaveok(stdscr, FALSE);
  const int column = std::clamp(cursor_column_, 1, kScreenColumns);
  // With 24 rows shown, a cursor on grid row 25 lands on row 24 and not outside the grid.
  const int row = std::clamp(cursor_row_, 1, shown_rows_);
  wmove(stdscr, origin_y_ + row - 1, origin_x_ + column - 1);
}

std::string TerminalDisplay::CursorShapeSequence(CursorShape shape) const {
  std::string bytes;
  if (cursor_style_ == nullptr || shape == CursorShape::kOff) return bytes;
  // DECSCUSR: 3 blinking underline, 1 blinking block.
  AppendCapability(bytes, tiparm(cursor_style_, shape == CursorShape::kInsert ? 1 : 3));
  return bytes;
}

std::string TerminalDisplay::ShapeReset() const {
  std::string bytes;
  if (cursor_style_ != nullptr) AppendCapability(bytes, tiparm(cursor_style_, 0));
  return bytes;
}

// The shape goes straight to the terminal, past curses, so it follows refresh() and is sent only
// when it differs from the last one sent. A hidden cursor sends none and leaves shape_sent_ alone.
void TerminalDisplay::Refresh() {
  refresh();
  if (cursor_shape_ != CursorShape::kOff && !too_small_ && shape_sent_ != cursor_shape_) {
    WriteAll(CursorShapeSequence(cursor_shape_));
    shape_sent_ = cursor_shape_;
  }
}

// Shows a cursor change that came without a Draw; with nothing pending it writes nothing.
void TerminalDisplay::FlushCursor() {
  if (too_small_ || !cursor_pending_) return;
  PlaceCursor();
  Refresh();
}

// Drops what is remembered of the terminal's cursor. As -1 equals none of the visibilities 0 to 2,
// the next PlaceCursor that has work to do calls curs_set again.
void TerminalDisplay::Forget() {
  shape_sent_.reset();
  visibility_ = -1;
}

void TerminalDisplay::Keep(const Grid& grid) {
  grid_ = grid;
  have_grid_ = true;
}

void TerminalDisplay::Draw() {
  // The kept grid appears once ApplySize finds enough room.
  if (too_small_) return;
  DrawGrid();
  // DrawGrid has moved the curses cursor, so it is placed again even when SetCursor was not
  // called.
  cursor_pending_ = true;
  PlaceCursor();
  Refresh();
}

// Writes nothing itself; the change shows at the next Draw, FlushCursor or new layout.
void TerminalDisplay::SetCursor(CursorShape shape, int column, int row) {
  if (shape == cursor_shape_ && column == cursor_column_ && row == cursor_row_) return;
  cursor_shape_ = shape;
  cursor_column_ = column;
  cursor_row_ = row;
  cursor_pending_ = true;
}

}  // namespace tavro::platform
