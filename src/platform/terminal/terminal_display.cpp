#include "platform/terminal/terminal_display.h"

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
  // One cell deleted or inserted at the cursor: dch1 / ich1, or dch / ich with 1.
  delete_character_.clear();
  insert_character_.clear();
  if (const char* one = Capability("dch1")) {
    AppendCapability(delete_character_, one);
  } else if (const char* many = Capability("dch")) {
    AppendCapability(delete_character_, tiparm(many, 1));
  }
  if (const char* one = Capability("ich1")) {
    AppendCapability(insert_character_, one);
  } else if (const char* many = Capability("ich")) {
    AppendCapability(insert_character_, tiparm(many, 1));
  }
  ellipsis_shown_ = LocaleForm(kEllipsis).has_value();
  // The frame writer draws Unicode glyphs only: in other locales (line
  // drawing from the alternate character set) curses draws the grid. tmux
  // repeats only ASCII characters (it is not asked); screen may not repeat
  // at all.
  bool unicode = true;
  for (int byte = 0; byte < 256; ++byte)
    unicode = unicode && glyphs[static_cast<std::uint8_t>(byte)].kind == Glyph::Kind::kUnicode;
  const bool in_screen = std::getenv("STY") != nullptr;
  frame_.SetUp(!in_screen, colour_mode_ != ColourMode::kMonochrome);
  frame_mode_ = unicode && frame_.usable();
  if (frame_mode_ && !in_screen && std::getenv("TMUX") == nullptr) frame_.ProbeWideRepeat();
  start_columns_ = COLS;
  start_rows_ = LINES;
}

void TerminalDisplay::SetUpColours() {
  colour_mode_ = ColourMode::kMonochrome;
  if (has_colors() && !NoColorRequested(std::getenv("NO_COLOR"))) {
    start_color();
    if (COLORS >= 16 && COLOR_PAIRS >= PairsNeeded(ColourMode::kSixteenColours)) {
      colour_mode_ = ColourMode::kSixteenColours;
      // Pair 0 is no cell's pair here: as the terminal's own colours it
      // makes the attribute reset that ends every refresh shorter.
      use_default_colors();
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
    if (colour_mode_ != ColourMode::kMonochrome && look.pair != 0) {
      init_pair(look.pair, look.foreground, look.background);
    }
  }
}

void TerminalDisplay::RequestLargeEnough() {
  if (!too_small_) return;
  // Most terminals refuse this; those that honour it report the new size with SIGWINCH.
  requested_columns_ = std::max(COLS, kScreenColumns);
  requested_rows_ = std::max(LINES, kScreenRows);  // the whole grid, though its last row can go
  WriteAll("\033[8;" + std::to_string(requested_rows_) + ";" + std::to_string(requested_columns_) + "t");
}

std::string TerminalDisplay::SizeBack() const {
  if (!resized_on_request_) return {};
  return "\033[8;" + std::to_string(start_rows_) + ";" + std::to_string(start_columns_) + "t";
}

bool TerminalDisplay::ApplySize(bool force) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resizeterm(size.ws_row, size.ws_col);
  }
  if (!force && COLS == laid_out_columns_ && LINES == laid_out_rows_) return false;
  if (requested_columns_ != 0 && laid_out_columns_ != -1) {
    // The first change after the start-up request: did the terminal honour it?
    resized_on_request_ = COLS == requested_columns_ && LINES == requested_rows_;
    requested_columns_ = 0;
  }
  laid_out_columns_ = COLS;
  laid_out_rows_ = LINES;
  if (frame_mode_) {
    std::string bytes;
    frame_.HandBack(LINES, bytes);  // curses writes next
    WriteAll(bytes);
  }
  too_small_ = COLS < kScreenColumns || LINES < kFewestRows;
  shown_rows_ = std::min(LINES, kScreenRows);
  origin_x_ = too_small_ ? 0 : (COLS - kScreenColumns) / 2;
  origin_y_ = too_small_ ? 0 : (LINES - shown_rows_) / 2;
  // The margins round the grid: grey on black. Only 16-colour mode needs
  // to say so: there pair 0 stands for the terminal's own colours.
  if (colour_mode_ == ColourMode::kSixteenColours) {
    const Look& margin = looks_[0x07];
    bkgdset(' ' | margin.attributes | COLOR_PAIR(margin.pair));
  } else {
    bkgdset(' ' | A_NORMAL);
  }
  erase();
  clearok(curscr, TRUE);
  if (too_small_) {
    DrawNotice();
  } else if (!frame_mode_) {
    if (have_grid_) DrawGrid();  // before the first Present the screen stays clear
    cursor_pending_ = true;
    PlaceCursor();
  } else {
    leaveok(stdscr, TRUE);  // the frame writer places the cursor
  }
  Refresh();
  if (frame_mode_ && !too_small_) {
    // Curses has cleared the terminal; the grid is drawn on the blank screen.
    frame_.Reset(COLS, LINES, MarginCell());
    cursor_pending_ = true;
    if (have_grid_) {
      DrawFrame();
    } else {
      FlushCursor();
    }
  }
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
    const int length = std::min(static_cast<int>(text.size()), COLS);
    mvaddnstr(y++, std::max(0, (COLS - length) / 2), text.c_str(), length);
  }
  if (visibility_ != 0) {
    curs_set(0);
    visibility_ = 0;
  }
  leaveok(stdscr, TRUE);
}

void TerminalDisplay::DrawGrid() {
  std::array<cchar_t, kScreenColumns> line{};
  for (int row = 1; row <= shown_rows_; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = grid_.at(column, row);
      const Look& look = looks_[cell.attribute];
      CursesGlyph glyph = glyphs_[cell.character];
      if (cell.ellipsis && ellipsis_shown_) glyph = {static_cast<wchar_t>(kEllipsis), A_NORMAL, true};
      const wchar_t text[2] = {look.blank ? L' ' : glyph.character, L'\0'};
      const attr_t attributes = glyph.takes_underline ? look.attributes : look.attributes & ~A_UNDERLINE;
      setcchar(&line[static_cast<std::size_t>(column - 1)], text, attributes | (look.blank ? A_NORMAL : glyph.extra),
               look.pair, nullptr);
    }
    mvadd_wchnstr(origin_y_ + row - 1, origin_x_, line.data(), kScreenColumns);
  }
}

void TerminalDisplay::PlaceCursor() {
  if (!cursor_pending_ || too_small_) return;
  cursor_pending_ = false;
  int visibility = 1;
  if (cursor_shape_ == CursorShape::kOff) {
    visibility = 0;
  } else if (cursor_shape_ == CursorShape::kInsert && cursor_style_ == nullptr) {
    visibility = 2;  // no shape control: the "very visible" cursor stands in for the block
  }
  if (visibility != visibility_) {
    curs_set(visibility);
    visibility_ = visibility;
  }
  const int column = std::clamp(cursor_column_, 1, kScreenColumns);
  const int row = std::clamp(cursor_row_, 1, shown_rows_);
  cursor_column_drawn_ = column;
  cursor_row_drawn_ = row;
  if (frame_mode_) return;  // curses' cursor is never moved: it would be moved from where curses thinks it is
  if (visibility == 0) {
    leaveok(stdscr, TRUE);
    return;
  }
  leaveok(stdscr, FALSE);
  wmove(stdscr, origin_y_ + row - 1, origin_x_ + column - 1);
}

FrameCell TerminalDisplay::MarginCell() const {
  // As ApplySize clears the terminal: grey on black, stated only in 16-colour mode.
  if (colour_mode_ == ColourMode::kSixteenColours) {
    const Look& margin = looks_[0x07];
    return FrameCell{U' ', margin.attributes, margin.pair};
  }
  return FrameCell{U' ', A_NORMAL, 0};
}

void TerminalDisplay::DrawFrame() {
  // Curses learnt of a new size that has not been laid out yet: that clears and draws anew.
  if (COLS != laid_out_columns_ || LINES != laid_out_rows_) {
    ApplySize(false);
    return;
  }
  frame_cells_.assign(static_cast<std::size_t>(COLS) * static_cast<std::size_t>(LINES), MarginCell());
  for (int row = 1; row <= shown_rows_; ++row) {
    FrameCell* line = &frame_cells_[static_cast<std::size_t>((origin_y_ + row - 1) * COLS + origin_x_)];
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = grid_.at(column, row);
      const Look& look = looks_[cell.attribute];
      CursesGlyph glyph = glyphs_[cell.character];
      if (cell.ellipsis && ellipsis_shown_) glyph = {static_cast<wchar_t>(kEllipsis), A_NORMAL, true};
      const attr_t attributes = glyph.takes_underline ? look.attributes : look.attributes & ~A_UNDERLINE;
      line[column - 1] = FrameCell{look.blank ? U' ' : static_cast<char32_t>(glyph.character), attributes, look.pair};
    }
  }
  cursor_pending_ = true;
  PlaceCursor();
  std::string bytes;
  frame_.Update(frame_cells_, visibility_ > 0, origin_x_ + cursor_column_drawn_ - 1, origin_y_ + cursor_row_drawn_ - 1,
                bytes);
  WriteAll(bytes);
  SendShape();
}

void TerminalDisplay::SendShape() {
  if (cursor_shape_ != CursorShape::kOff && !too_small_ && shape_sent_ != cursor_shape_) {
    WriteAll(CursorShapeSequence(cursor_shape_));
    shape_sent_ = cursor_shape_;
  }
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

void TerminalDisplay::Refresh() {
  refresh();
  drawn_ = grid_;
  have_drawn_ = have_grid_ && !too_small_;
  // Where curses leaves the terminal's cursor: on the placed cell while it shows.
  cursor_known_ = have_drawn_ && visibility_ > 0;
  SendShape();
}

void TerminalDisplay::FlushCursor() {
  if (too_small_ || !cursor_pending_) return;
  PlaceCursor();
  if (!frame_mode_) {
    Refresh();
    return;
  }
  std::string bytes;
  if (visibility_ > 0) {
    frame_.PlaceCursor(origin_x_ + cursor_column_drawn_ - 1, origin_y_ + cursor_row_drawn_ - 1, bytes);
  }
  WriteAll(bytes);
  SendShape();
}

void TerminalDisplay::Forget() {
  if (frame_mode_) {
    // Curses leaves full-screen mode from the attributes and scroll region it knows of.
    std::string bytes;
    frame_.HandBack(LINES, bytes);
    WriteAll(bytes);
    frame_.Forget();
  }
  shape_sent_.reset();
  visibility_ = -1;
  have_drawn_ = false;
  cursor_known_ = false;
}

// The shortest of the terminal's ways from one cell to another: the
// absolute address, the column in the row, or so many cells right or left.
std::string TerminalDisplay::CursorMove(int from_x, int from_y, int to_x, int to_y) const {
  std::string best;
  if (from_x == to_x && from_y == to_y) return best;
  AppendCapability(best, tiparm(Capability("cup"), to_y, to_x));
  if (from_y != to_y) return best;
  const auto consider = [&best](const char* text) {
    std::string candidate;
    AppendCapability(candidate, text);
    if (!candidate.empty() && candidate.size() < best.size()) best = std::move(candidate);
  };
  if (const char* column = Capability("hpa")) consider(tiparm(column, to_x));
  if (const char* right = Capability("cuf"); right != nullptr && to_x > from_x) consider(tiparm(right, to_x - from_x));
  if (const char* left = Capability("cub"); left != nullptr && to_x < from_x) consider(tiparm(left, from_x - to_x));
  return best;
}

// A character typed in insert mode moves the rest of its line one cell to
// the right inside the text area. Curses would write all of it again; the
// terminal can move it itself: delete the cell that falls off the end of the
// moved span (the cells after it come one to the left), insert a blank at
// its start (they go back, and the span moves right), and let curses write
// only the new cell. Curses' record of the screen is shifted the same way.
void TerminalDisplay::ShiftRowsInPlace() {
  if (!have_drawn_ || !cursor_known_ || delete_character_.empty() || insert_character_.empty()) return;
  constexpr int kShortestSpan = 8;  // shorter spans cost less written again
  const int cursor_x = origin_x_ + std::clamp(cursor_column_drawn_, 1, kScreenColumns) - 1;
  const int cursor_y = origin_y_ + std::clamp(cursor_row_drawn_, 1, shown_rows_) - 1;
  for (int row = 1; row <= shown_rows_; ++row) {
    int first = 0;
    int last = 0;
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (grid_.at(column, row) == drawn_.at(column, row)) continue;
      if (first == 0) first = column;
      last = column;
    }
    if (first == 0 || last - first < kShortestSpan) continue;
    bool shifted = true;
    for (int column = first + 1; column <= last && shifted; ++column) {
      shifted = grid_.at(column, row) == drawn_.at(column - 1, row);
    }
    if (!shifted) continue;

    const int y = origin_y_ + row - 1;
    const int start_x = origin_x_ + first - 1;
    const int end_x = origin_x_ + last - 1;
    std::string bytes;
    bytes += CursorMove(cursor_x, cursor_y, end_x, y);
    bytes += delete_character_;
    bytes += CursorMove(end_x, y, start_x, y);
    bytes += insert_character_;
    bytes += CursorMove(start_x, y, cursor_x, cursor_y);
    WriteAll(bytes);

    // The same change in curses' record of the screen. The inserted cell is
    // a blank in the normal attributes, which curses restores after every
    // refresh; curses then writes the new character over it.
    std::vector<cchar_t> line(static_cast<std::size_t>(COLS) + 1);
    mvwin_wchnstr(curscr, y, 0, line.data(), COLS);
    for (int x = end_x; x + 1 < COLS; ++x) line[static_cast<std::size_t>(x)] = line[static_cast<std::size_t>(x + 1)];
    for (int x = COLS - 1; x > start_x; --x) line[static_cast<std::size_t>(x)] = line[static_cast<std::size_t>(x - 1)];
    const wchar_t blank[2] = {L' ', L'\0'};
    setcchar(&line[static_cast<std::size_t>(start_x)], blank, A_NORMAL, 0, nullptr);
    mvwadd_wchnstr(curscr, y, 0, line.data(), COLS);
    wmove(curscr, cursor_y, cursor_x);
  }
}

void TerminalDisplay::Keep(const Grid& grid) {
  grid_ = grid;
  have_grid_ = true;
}

void TerminalDisplay::Draw() {
  if (too_small_) return;
  if (frame_mode_) {
    DrawFrame();
    return;
  }
  ShiftRowsInPlace();
  DrawGrid();
  cursor_pending_ = true;
  PlaceCursor();
  Refresh();
}

void TerminalDisplay::SetCursor(CursorShape shape, int column, int row) {
  if (shape == cursor_shape_ && column == cursor_column_ && row == cursor_row_) return;
  cursor_shape_ = shape;
  cursor_column_ = column;
  cursor_row_ = row;
  cursor_pending_ = true;
}

}  // namespace tavro::platform
