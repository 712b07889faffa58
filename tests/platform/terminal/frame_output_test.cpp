// What the terminal console writes, decoded by a reference terminal: the
// program's real screens (the main menu, the instructions viewer scrolled
// line by line and by pages, the editor typed into, the options dialog) are
// recorded on the scripted console, then shown one after another by the
// terminal console on a pseudo-terminal. A small emulator of the terminal
// (cursor moves, attributes and colours, repeat, scroll regions, index and
// reverse index, line and character insert / delete, erase) decodes every
// byte, and after each frame every cell of the grid must show its glyph in
// its look, whatever way the frame was written.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/terminal/terminal_attributes.h"
#include "platform/terminal/terminal_console.h"
#include "platform/utf8.h"
#include "screens/choose_process_options.h"
#include "screens/edit_description.h"
#include "screens/main_screen.h"
#include "screens/show_instructions.h"
#include "state/program_state.h"
#include "support/scripted_console.h"
#include "ui/toolkit.h"

namespace tavro {
namespace {

using platform::CellLook;
using platform::ColourMode;
using platform::Grid;

// --- the reference terminal ----------------------------------------------------------

struct Pen {
  int foreground = -1;  // -1: the terminal's own colour
  int background = -1;
  bool bold = false, dim = false, underline = false, reverse = false;
  // Compares all six fields, so the cell check after each frame catches a wrong colour or
  // attribute even where the glyph is right.
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct ScreenCell {
  char32_t glyph = U' ';
  Pen pen;
};

// An xterm-like terminal: what the capabilities of the TERMs tested do.
// `repeats_wide`: false repeats only ASCII characters, as tmux does.
class ReferenceTerminal {
 public:
  // Starts with the scroll region spanning the whole grid: `top_` is 0 and `bottom_` the last row,
  // both zero-based and inclusive.
  ReferenceTerminal(int columns, int rows, bool erase_in_colour, bool repeats_wide, bool answers)
      : columns_(columns),
        rows_(rows),
        bce_(erase_in_colour),
        repeats_wide_(repeats_wide),
        answers_(answers),
        bottom_(rows - 1) {
    cells_.assign(static_cast<std::size_t>(columns * rows), ScreenCell{});
  }

  // Decodes as much as has arrived and keeps the rest. A cut sequence is decoded again from its
  // first byte on the next call, so Step must change nothing before it returns 0: "ESC [ 1"
  // followed later by "2 H" then acts once, as row 12.
  void Feed(const std::string& bytes) {
    pending_ += bytes;
    std::size_t i = 0;
    while (i < pending_.size()) {
      const std::size_t used = Step(i);
      if (used == 0) break;  // a sequence cut short: wait for the rest
      i += used;
    }
    pending_.erase(0, i);
  }

  // Zero-based, stored row after row: on 80 columns, x 5 of y 2 is element 165. The grid's own
  // coordinates start at 1, so callers subtract.
  const ScreenCell& at(int x, int y) const { return cells_[static_cast<std::size_t>(y * columns_ + x)]; }
  int cursor_x() const { return x_; }
  int cursor_y() const { return y_; }
  // Sequences this emulator cannot decode are noted here instead of stopping the run; the test
  // expects the text to be empty at the end.
  const std::string& unknown() const { return unknown_; }
  // What the terminal answers (the cursor's position when asked), taken.
  std::string TakeAnswers() { return std::exchange(answers_text_, std::string()); }

 private:
  ScreenCell& Cell(int x, int y) { return cells_[static_cast<std::size_t>(y * columns_ + x)]; }
  // What an erase or a scroll leaves behind: a space in the default look, except that a terminal
  // with bce keeps the pen's current background. Attributes such as reverse are not carried over.
  ScreenCell Blank() const {
    ScreenCell blank;
    if (bce_) blank.pen.background = pen_.background;
    return blank;
  }

  void Print(char32_t c) {
    if (line_drawing_) {
      // The two strings are matched by position: 'l' is first in both and becomes the upper left
      // corner, 'q' is fifth and becomes the horizontal line. Characters not listed print as
      // themselves.
      static const std::u32string kFrom = U"lkmjqxtuvwna";
      static const std::u32string kTo = U"┌┐└┘─│├┤┴┬┼▒";
      if (const auto at = kFrom.find(c); at != std::u32string::npos) c = kTo[at];
    }
    // The wrap is put off until another glyph arrives. On 80 columns a glyph at x 79 leaves the
    // cursor there, and the next one goes to x 0 a row down. Without the delay, filling the bottom
    // right cell would scroll the screen at once.
    if (wrap_pending_) {
      x_ = 0;
      LineFeed();
      wrap_pending_ = false;
    }
    Cell(x_, y_) = ScreenCell{c, pen_};
    // Remembered after the line-drawing translation, so a repeat prints the drawn glyph again, and
    // such a glyph counts as wide for terminals that repeat only ASCII.
    last_ = c;
    if (x_ == columns_ - 1) {
      wrap_pending_ = true;
    } else {
      ++x_;
    }
  }

  // Copies from the top down so that each row is read before it is overwritten. With top 2, bottom
  // 5 and n 1, rows 3 to 5 move to 2 to 4 and row 5 becomes blank; rows outside the range stay.
  void ScrollUp(int top, int bottom, int n) {
    for (int k = 0; k < n; ++k) {
      for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < columns_; ++x) Cell(x, y) = Cell(x, y + 1);
      }
      for (int x = 0; x < columns_; ++x) Cell(x, bottom) = Blank();
    }
  }
  // The mirror of ScrollUp: it must copy from the bottom up, or the top row would be smeared over
  // the whole range.
  void ScrollDown(int top, int bottom, int n) {
    for (int k = 0; k < n; ++k) {
      for (int y = bottom; y > top; --y) {
        for (int x = 0; x < columns_; ++x) Cell(x, y) = Cell(x, y - 1);
      }
      for (int x = 0; x < columns_; ++x) Cell(x, top) = Blank();
    }
  }
  // Scrolls only when the cursor is on the region's last row. Below the region it moves down and
  // stops at the screen's last row without scrolling. The column is left alone, so a writer needs
  // a carriage return as well.
  void LineFeed() {
    if (y_ == bottom_) {
      ScrollUp(top_, bottom_, 1);
    } else if (y_ < rows_ - 1) {
      ++y_;
    }
  }
  // Scrolls the region down only from its top row; above the region it stops at row 0.
  void ReverseIndex() {
    if (y_ == top_) {
      ScrollDown(top_, bottom_, 1);
    } else if (y_ > 0) {
      --y_;
    }
  }

  // Applies the parameters from left to right, so "0;1;37" first clears the pen and then sets bold
  // and colour 7. The pen affects later prints and erases, not cells already written.
  void Sgr(const std::vector<int>& p) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      const int n = p[k];
      if (n == 0) {
        pen_ = Pen{};
      } else if (n == 1) {
        pen_.bold = true;
      } else if (n == 2) {
        pen_.dim = true;
      } else if (n == 4) {
        pen_.underline = true;
      } else if (n == 7) {
        pen_.reverse = true;
      } else if (n == 22) {
        // Bold and dim share one "off" code, so a writer that drops one and keeps the other has to
        // set the latter again.
        pen_.bold = pen_.dim = false;
      } else if (n == 24) {
        pen_.underline = false;
      } else if (n == 27) {
        pen_.reverse = false;
      } else if (n >= 30 && n <= 37) {
        pen_.foreground = n - 30;
      } else if (n == 39) {
        pen_.foreground = -1;
      } else if (n >= 40 && n <= 47) {
        pen_.background = n - 40;
      } else if (n == 49) {
        pen_.background = -1;
      } else if (n >= 90 && n <= 97) {
        // The bright colours follow the eight plain ones: 94 gives 94 - 90 + 8 = 12, the same
        // number that "38;5;12" stores.
        pen_.foreground = n - 90 + 8;
      } else if (n >= 100 && n <= 107) {
        pen_.background = n - 100 + 8;
      } else if ((n == 38 || n == 48) && k + 2 < p.size() && p[k + 1] == 5) {
        (n == 38 ? pen_.foreground : pen_.background) = p[k + 2];
        // Skips the 5 and the colour number, which would otherwise be read as attributes of their
        // own.
        k += 2;
      } else {
        unknown_ += "SGR " + std::to_string(n) + "; ";
      }
    }
  }

  // Handles the sequence at `i`; returns the bytes it took (0: incomplete).
  std::size_t Step(std::size_t i) {
    // Controls act on the cursor, printable bytes go through Print, and the return value tells
    // Feed how far to advance.
    const auto byte = static_cast<unsigned char>(pending_[i]);
    if (byte == 0x1B) return Escape(i);
    if (byte == '\r') {
      x_ = 0;
      wrap_pending_ = false;
    } else if (byte == '\n') {
      LineFeed();
      wrap_pending_ = false;
    } else if (byte == '\b') {
      if (x_ > 0) --x_;
      wrap_pending_ = false;
    } else if (byte == 0x0E) {
      line_drawing_ = true;
    } else if (byte == 0x0F) {
      line_drawing_ = false;
    } else if (byte == 0x07) {
    } else if (byte < 0x20) {
      unknown_ += "control " + std::to_string(byte) + "; ";
    } else if (byte < 0x80) {
      Print(byte);
    } else {
      const auto decoded = platform::DecodeUtf8At(pending_, i);
      // A character split between two reads waits for its remaining bytes; a malformed byte is
      // dropped by itself, so that decoding goes on after it.
      if (!decoded) return platform::IsUtf8CutShort(pending_, i) ? 0 : 1;
      Print(decoded->code_point);
      return decoded->length;
    }
    return 1;
  }

  std::size_t Escape(std::size_t i) {
    if (i + 1 >= pending_.size()) return 0;
    const char kind = pending_[i + 1];
    if (kind == '[') return Csi(i);
    if (kind == ']') {  // an operating system command, to BEL or ST
      const std::size_t end = pending_.find_first_of("\a\x1b", i + 2);
      if (end == std::string::npos) return 0;
      return end - i + (pending_[end] == '\a' ? 1 : 2);
    }
    if (kind == '(' || kind == ')') {
      if (i + 2 >= pending_.size()) return 0;
      // Only the "(" form switches line drawing, on for '0' and off for any other set. The ")"
      // form is consumed without effect.
      if (kind == '(') line_drawing_ = pending_[i + 2] == '0';
      return 3;
    }
    if (kind == 'M') {
      ReverseIndex();
    } else if (kind == 'D') {
      LineFeed();
    } else if (kind == 'E') {
      x_ = 0;
      LineFeed();
    } else if (kind == '7') {
      saved_x_ = x_;
      saved_y_ = y_;
    } else if (kind == '8') {
      x_ = saved_x_;
      y_ = saved_y_;
    } else if (kind != '=' && kind != '>') {
      unknown_ += std::string("ESC ") + kind + "; ";
    }
    wrap_pending_ = false;
    return 2;
  }

  // Reads parameters up to the final byte and only then acts, so returning 0 for a cut sequence
  // leaves the screen as it was.
  std::size_t Csi(std::size_t i) {
    std::size_t j = i + 2;
    std::string intermediate;
    std::vector<int> p;
    bool private_mode = false;
    bool have_number = false;
    int number = 0;
    for (;; ++j) {
      if (j >= pending_.size()) return 0;
      const char c = pending_[j];
      if (c == '?' || c == '>' || c == '=') {
        private_mode = true;
      } else if (c >= '0' && c <= '9') {
        number = number * 10 + (c - '0');
        have_number = true;
      } else if (c == ';') {
        // An omitted parameter is stored as 0 to keep the later ones in their places: ";5" gives
        // {0, 5}.
        p.push_back(have_number ? number : 0);
        number = 0;
        have_number = false;
      } else if (c >= 0x20 && c <= 0x2F) {
        intermediate.push_back(c);
      } else {
        break;
      }
    }
    // Stores the last number, which no semicolon follows. With neither digits nor semicolons the
    // list stays empty and the defaults apply.
    if (have_number || !p.empty()) p.push_back(have_number ? number : 0);
    const char final = pending_[j];
    // Missing and zero parameters both take the fallback: with {0, 5}, "H" goes to row 1, column
    // 5.
    const auto arg = [&p](std::size_t k, int fallback) { return k < p.size() && p[k] != 0 ? p[k] : fallback; };
    // Counts from the escape byte through the final byte: "ESC [ 12;40H" is 8 bytes.
    const std::size_t used = j - i + 1;
    if (private_mode || !intermediate.empty()) return used;  // modes, cursor shape: no cells
    // A repeat continues the printing, so after a glyph in the last column it must still find the
    // pending wrap; the other commands here cancel it.
    if (final != 'b') wrap_pending_ = false;
    switch (final) {
      case 'H':
      case 'f':
        // Parameters count from 1 and the cursor from 0; the clamp keeps a position beyond the
        // screen on its edge, so Cell is never indexed outside the grid by it.
        y_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
        x_ = std::clamp(arg(1, 1) - 1, 0, columns_ - 1);
        break;
      case 'd': y_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1); break;
      case 'G': x_ = std::clamp(arg(0, 1) - 1, 0, columns_ - 1); break;
      // A cursor at or below the region's top stops at that top; one that starts above the region
      // can go up to row 0. The next case mirrors this at the bottom.
      case 'A': y_ = std::max(y_ - arg(0, 1), y_ >= top_ ? top_ : 0); break;
      case 'B': y_ = std::min(y_ + arg(0, 1), y_ <= bottom_ ? bottom_ : rows_ - 1); break;
      case 'C': x_ = std::min(x_ + arg(0, 1), columns_ - 1); break;
      case 'D': x_ = std::max(x_ - arg(0, 1), 0); break;
      case 'm':
        // A bare "m" means reset, yet Sgr does nothing with an empty list, so the 0 is added here.
        if (p.empty()) p.push_back(0);
        Sgr(p);
        break;
      case 'J': {
        // Read from the list directly because 0 is a mode of its own here, not a request for a
        // default. The cursor does not move.
        const int mode = p.empty() ? 0 : p[0];
        for (int y = 0; y < rows_; ++y) {
          for (int x = 0; x < columns_; ++x) {
            const bool after = y > y_ || (y == y_ && x >= x_);
            if (mode == 2 || (mode == 0 && after) || (mode == 1 && !after)) Cell(x, y) = Blank();
          }
        }
        break;
      }
      case 'K': {
        const int mode = p.empty() ? 0 : p[0];
        for (int x = 0; x < columns_; ++x) {
          if (mode == 2 || (mode == 0 && x >= x_) || (mode == 1 && x <= x_)) Cell(x, y_) = Blank();
        }
        break;
      }
      case 'X':
        // Erases in place up to the end of the line; nothing shifts and the cursor stays.
        for (int x = x_; x < std::min(columns_, x_ + arg(0, 1)); ++x) Cell(x, y_) = Blank();
        break;
      case 'r':
        // Without parameters the region is the whole screen again. Setting it also sends the
        // cursor home, so a writer has to position it afresh.
        top_ = arg(0, 1) - 1;
        bottom_ = arg(1, rows_) - 1;
        x_ = 0;
        y_ = 0;
        break;
      case 'S': ScrollUp(top_, bottom_, arg(0, 1)); break;
      case 'T': ScrollDown(top_, bottom_, arg(0, 1)); break;
      case 'L':
        // Inserting lines is a downward scroll of the part from the cursor's row to the region's
        // bottom: rows above the cursor and below the region keep their contents. Outside the
        // region only the column changes.
        if (y_ >= top_ && y_ <= bottom_) ScrollDown(y_, bottom_, arg(0, 1));
        x_ = 0;
        break;
      case 'M':
        // Deleting lines pulls the rows below up to the cursor's row and blanks the region's last
        // rows.
        if (y_ >= top_ && y_ <= bottom_) ScrollUp(y_, bottom_, arg(0, 1));
        x_ = 0;
        break;
      case 'P':
        // Each pass moves the rest of the line one cell left and blanks its last cell, so text
        // centred in a wider terminal drags its right margin along.
        for (int k = 0; k < arg(0, 1); ++k) {
          for (int x = x_; x < columns_ - 1; ++x) Cell(x, y_) = Cell(x + 1, y_);
          Cell(columns_ - 1, y_) = Blank();
        }
        break;
      case '@':
        // Copies from the right so that no cell is overwritten before it is read; what passes the
        // last column is lost.
        for (int k = 0; k < arg(0, 1); ++k) {
          for (int x = columns_ - 1; x > x_; --x) Cell(x, y_) = Cell(x - 1, y_);
          Cell(x_, y_) = Blank();
        }
        break;
      case 'b':
        // A terminal limited to ASCII ignores the repeat of a wider glyph, leaving the cells as
        // they were. A console that relied on it would then fail the cell check.
        if (last_ < 0x80 || repeats_wide_) {
          for (int k = 0; k < arg(0, 1); ++k) Print(last_);
        }
        break;
      case 'h':
      case 'l':  // modes: insert / replace and the like
      case 'n':
        // The cursor position report is row first and counts from 1: x 4, y 2 is answered with
        // "3;5R". A silent terminal leaves the question open.
        if (arg(0, 0) == 6 && answers_) {
          answers_text_ += "\033[" + std::to_string(y_ + 1) + ";" + std::to_string(x_ + 1) + "R";
        }
        break;
      case 't':
      case 'c': break;
      default: unknown_ += std::string("CSI ") + final + "; ";
    }
    return used;
  }

  int columns_, rows_;
  bool bce_;
  bool repeats_wide_;
  bool answers_;
  std::string answers_text_;
  std::vector<ScreenCell> cells_;
  // Bytes received but not yet decoded, at most an unfinished sequence between two calls of Feed.
  std::string pending_;
  std::string unknown_;
  Pen pen_;
  int x_ = 0, y_ = 0, saved_x_ = 0, saved_y_ = 0;
  int top_ = 0, bottom_;
  // Set when the last column has just been filled; `x_` stays on that column until the next glyph
  // or a cursor command decides.
  bool wrap_pending_ = false;
  bool line_drawing_ = false;
  char32_t last_ = U' ';
};

// --- the frames: the program's screens on the scripted console --------------------------------

struct Frame {
  Grid grid;
  // Column first, then row, both counted from 1 as in Grid.
  std::optional<std::pair<int, int>> cursor;  // shown there, or hidden
};

// Runs the screens one after another with queued keys and keeps a copy of the grid and cursor at
// each read, when the program has finished drawing and waits for input.
std::vector<Frame> RecordedScreens() {
  platform::ScriptedConsole console;
  ui::Toolkit toolkit{console};
  ProgramState state;
  state.VersionText = "1.33S";
  state.ReleaseDateText = "March 29, 1994";
  std::vector<Frame> frames;
  console.on_read = [&frames](const platform::ScriptedConsole& c) {
    Frame frame{c.Screen(), std::nullopt};
    // The last cursor operation wins, so walking through them all ends with the state in force at
    // this read.
    for (const platform::ConsoleOp& op : c.OpsOf(platform::ConsoleOp::Kind::kCursor)) {
      frame.cursor = op.a == static_cast<int>(platform::CursorShape::kOff)
                         ? std::nullopt
                         : std::optional<std::pair<int, int>>({op.b, op.c});
    }
    frames.push_back(frame);
  };
  // The main menu: the highlight moves down and back.
  console.QueueKeys({key::kDown, key::kDown, key::kUp, 'E'});
  DrawMainScreen(toolkit);
  RunMainMenu(toolkit, state);
  // The instructions: line by line down and up, by pages, to the end and back.
  for (int i = 0; i < 6; ++i) console.QueueKey(key::kDown);
  for (int i = 0; i < 3; ++i) console.QueueKey(key::kUp);
  // Escape comes last in the queue because it closes the viewer; the keys queued later belong to
  // the editor.
  console.QueueKeys(
      {key::kPgDn, key::kDown, key::kPgDn, key::kPgUp, key::kCtrlPgDn, key::kUp, key::kCtrlPgUp, key::kEscape});
  ShowInstructions(toolkit, state);
  // The editor: overtyped, then Insert and typed in the middle of a line, a
  // word that wraps, Tab to the button and F10 to the options dialog.
  state.ZipFileName = "ARCHIVE.ZIP";
  state.DescriptionLines[0] = "The quick brown fox jumps over the lazy dog.";
  state.DescriptionLines[1] = "Second line of the text.";
  for (int i = 0; i < 10; ++i) console.QueueKey(key::kRight);
  console.QueueText("yy");
  console.QueueKey(key::kInsert);
  console.QueueText("xx wrapping words");
  // One queue serves two screens: F10 ends the editor, and the keys after it are read by the
  // options dialog that is called next.
  console.QueueKeys({key::kTab, key::kF10, 'S', key::kDown, key::kEscape});
  EditHistory history;
  (void)EditDescription(toolkit, state.DescriptionLines, state.DescriptionLineEnds, history, state.ZipFileName,
                        [] { return std::nullopt; });
  (void)ChooseProcessOptions(toolkit, state.ZipFileName);
  return frames;
}

// Grids of every byte in every attribute, changed at random (rows moved,
// a cell cut short with the ellipsis mark), the cursor here and there.
std::vector<Frame> RandomScreens() {
  // A fixed seed makes every run produce the same grids, so a failing frame number can be
  // reproduced.
  std::mt19937 random(32);
  std::vector<Frame> frames;
  Grid grid;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      grid.at(column, row) = platform::Cell{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
    }
  }
  for (int step = 0; step < 12; ++step) {
    // `top` is 1 to 10 and `bottom` 3 to 12 rows below it, so the moved block ends at row 22 at
    // the latest.
    const int top = 1 + static_cast<int>(random() % 10);
    const int bottom = top + 3 + static_cast<int>(random() % 10);
    // Steps take turns: 0 moves a block of rows up, 1 moves one down, 2 moves none. This gives the
    // console changes that resemble scrolling as well as scattered ones.
    if (step % 3 == 0) {
      for (int row = top; row < bottom; ++row) {
        for (int column = 1; column <= platform::kScreenColumns; ++column) {
          grid.at(column, row) = grid.at(column, row + 1);
        }
      }
    } else if (step % 3 == 1) {
      // From the bottom up, so that each row is copied before it is replaced; the row at `top`
      // remains and is then doubled below.
      for (int row = bottom; row > top; --row) {
        for (int column = 1; column <= platform::kScreenColumns; ++column) {
          grid.at(column, row) = grid.at(column, row - 1);
        }
      }
    }
    for (int k = 0; k < 40; ++k) {
      const int column = 1 + static_cast<int>(random() % platform::kScreenColumns);
      const int row = 1 + static_cast<int>(random() % platform::kScreenRows);
      const platform::Cell cell{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
      // The limit is drawn anew on every pass, so the run ends at the first draw not above `run`;
      // a first draw of 0 writes nothing. The column test keeps a run from passing the row's end.
      for (int run = 0; run < static_cast<int>(random() % 12) && column + run <= platform::kScreenColumns; ++run) {
        grid.at(column + run, row) = cell;
      }
    }
    // Written after the random runs so that they cannot cover it: each frame has the ellipsis mark
    // at this place.
    grid.at(45, 12) = platform::Cell{'>', 0x1F, true};
    std::optional<std::pair<int, int>> cursor;
    // Odd steps show the cursor, from (6,3) at step 1 to (56,23) at step 11; even steps hide it,
    // so every frame switches between the two.
    if (step % 2 == 1) cursor = std::pair<int, int>{1 + step * 5, 1 + step * 2};
    frames.push_back({grid, cursor});
  }
  return frames;
}

// --- showing them on a pseudo-terminal ---------------------------------------------

struct Terminal {
  const char* term;
  // The colours the test expects for this entry. It is not handed to the console, which gets just
  // the environment and the terminal.
  ColourMode mode;
  bool erase_in_colour;  // terminfo's bce
  int columns = 80;
  int rows = 25;
  // Sets NO_COLOR for the console; `mode` must then be monochrome, since Expected goes by `mode`
  // alone.
  bool no_color = false;
  bool dim = true;           // terminfo's dim: without it the rest of the look shows
  bool repeats_wide = true;  // false: repeats only ASCII characters, as tmux
  bool answers = true;       // tells the cursor's position when asked
};

// The cell a person sees for a grid cell on this terminal.
ScreenCell Expected(const platform::Cell& cell, ColourMode mode, bool has_dim) {
  const CellLook look = platform::LookOf(cell, mode);
  ScreenCell seen;
  // A look that is blank hides the glyph, even an ellipsis; the ellipsis in turn replaces the
  // cell's own character.
  seen.glyph = look.blank ? U' ' : cell.ellipsis ? U'…' : platform::cp437::ToUnicode(cell.character);
  seen.pen.bold = look.bold;
  seen.pen.reverse = look.reverse;
  seen.pen.underline = look.underline;
  seen.pen.dim = look.dim && has_dim;
  // In monochrome both colours stay -1, so any colour the console sends there shows up as a wrong
  // cell.
  if (mode != ColourMode::kMonochrome) {
    seen.pen.foreground = look.foreground;
    seen.pen.background = look.background;
  }
  return seen;
}

std::string Describe(const ScreenCell& cell) {
  std::string text;
  platform::AppendUtf8(text, cell.glyph);
  return "'" + text + "' fg " + std::to_string(cell.pen.foreground) + " bg " + std::to_string(cell.pen.background) +
         (cell.pen.bold ? " bold" : "") + (cell.pen.dim ? " dim" : "") + (cell.pen.underline ? " underline" : "") +
         (cell.pen.reverse ? " reverse" : "");
}

// The child's side of the test: presents one frame, reports it, and waits for the parent's check.
// It ends with 0 when all frames were shown, 2 when the console did not open and 3 when the
// exchange with the parent broke.
[[noreturn]] void ShowFrames(const std::vector<Frame>& frames, int report_fd, int ack_fd) {
  auto opened = platform::TerminalConsole::Open();
  if (!opened) std::_Exit(2);
  std::unique_ptr<platform::TerminalConsole> console = std::move(opened.value());
  char c = 0;
  for (const Frame& frame : frames) {
    if (frame.cursor) {
      console->SetCursor(platform::CursorShape::kNormal, frame.cursor->first, frame.cursor->second);
    } else {
      console->SetCursor(platform::CursorShape::kOff, 1, 1);
    }
    console->Present(frame.grid);
    (void)console->PollEvent();  // places the cursor, as before every wait for a key
    // The wait keeps the next frame's bytes off the terminal while the parent still compares this
    // one.
    if (::write(report_fd, "f", 1) != 1 || ::read(ack_fd, &c, 1) != 1) std::_Exit(3);
  }
  // `_Exit` runs no destructors, so the console has to be destroyed by hand first. `_Exit` itself
  // keeps the forked copy of the test program from running the exit handlers it inherited.
  console.reset();
  std::_Exit(0);
}

// Reads what the terminal has until quiet for `quiet_ms`.
void Drain(int master, int quiet_ms, std::string& out) {
  // Each read restarts the quiet time. With `quiet_ms` 0 it takes just what is already there; a
  // timeout, a hang-up without data or a failed read ends it.
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, quiet_ms) <= 0 || (p.revents & POLLIN) == 0) return;
    char buffer[65536];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// Shows `frames` on the terminal and checks every cell after each.
void ExpectFramesShownExactly(const Terminal& terminal, const std::vector<Frame>& frames) {
  // `report` carries a byte from the child per frame shown, `ack` a byte back per frame checked.
  // Each process closes the ends it does not use.
  int report[2];
  int ack[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(ack), 0);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(terminal.rows);
  size.ws_col = static_cast<unsigned short>(terminal.columns);
  int master = -1;
  // The child gets the pseudo-terminal as its standard input and output, already at the size under
  // test; the parent plays the terminal through `master`.
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(report[0]);
    ::close(ack[1]);
    ::setenv("TERM", terminal.term, 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("TMUX");  // a terminal of its own, not tmux's pane
    ::unsetenv("STY");
    // A NO_COLOR inherited from whoever runs the tests must go, or the colour entries would be
    // shown without colour.
    if (terminal.no_color) {
      ::setenv("NO_COLOR", "1", 1);
    } else {
      ::unsetenv("NO_COLOR");
    }
    ShowFrames(frames, report[1], ack[0]);
  }
  ::close(report[1]);
  ::close(ack[0]);

  ReferenceTerminal screen(terminal.columns, terminal.rows, terminal.erase_in_colour, terminal.repeats_wide,
                           terminal.answers);
  // On 24 rows the grid's last row is not shown, and the checks below leave it out.
  const int shown_rows = std::min(terminal.rows, platform::kScreenRows);
  // The grid is expected in the middle: 80 by 25 on a 100 by 30 terminal starts at x 10 and, with
  // the half rounded down, y 2.
  const int origin_x = (terminal.columns - platform::kScreenColumns) / 2;
  const int origin_y = (terminal.rows - shown_rows) / 2;
  std::string output;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    pollfd fds[2] = {{master, POLLIN, 0}, {report[0], POLLIN, 0}};
    char c = 0;
    // The terminal takes the bytes as they come, and answers at once.
    const auto take = [&](int quiet_ms) {
      Drain(master, quiet_ms, output);
      screen.Feed(output);
      output.clear();
      const std::string answers = screen.TakeAnswers();
      if (!answers.empty()) {
        ASSERT_EQ(::write(master, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
      }
    };
    // Keeps reading and answering while the child draws. Waiting for the report alone could block
    // both sides, with the child stuck on a full terminal buffer or on an unanswered cursor
    // question.
    for (;;) {
      ASSERT_GT(::poll(fds, 2, 30000), 0) << "the console stopped at frame " << f;
      if ((fds[0].revents & POLLIN) != 0) take(0);
      if ((fds[1].revents & POLLIN) != 0) break;
    }
    ASSERT_EQ(::read(report[0], &c, 1), 1);
    // The report travels by another channel than the output, so the frame's last bytes may still
    // be unread; 20 ms of quiet are taken as its end.
    take(20);
    // Counts every mismatch, margins included, but describes only the first five, which keeps a
    // wholly wrong frame from flooding the log.
    int wrong = 0;
    for (int row = 1; row <= shown_rows; ++row) {
      for (int column = 1; column <= platform::kScreenColumns; ++column) {
        const ScreenCell want = Expected(frames[f].grid.at(column, row), terminal.mode, terminal.dim);
        const ScreenCell& seen = screen.at(origin_x + column - 1, origin_y + row - 1);
        if (seen.glyph == want.glyph && seen.pen == want.pen) continue;
        if (++wrong <= 5) {
          ADD_FAILURE() << terminal.term << " frame " << f << " cell (" << column << "," << row << "): shows "
                        << Describe(seen) << ", should show " << Describe(want);
        }
      }
    }
    // The margins round the grid stay blank.
    for (int y = 0; y < terminal.rows; ++y) {
      for (int x = 0; x < terminal.columns; ++x) {
        if (x >= origin_x && x < origin_x + platform::kScreenColumns && y >= origin_y && y < origin_y + shown_rows) {
          continue;
        }
        if (screen.at(x, y).glyph != U' ' && ++wrong <= 5) ADD_FAILURE() << "margin (" << x << "," << y << ")";
      }
    }
    // A hidden cursor may be anywhere, and one on a row that is not shown has no place to compare
    // with.
    if (frames[f].cursor && frames[f].cursor->second <= shown_rows) {
      EXPECT_EQ(screen.cursor_x(), origin_x + frames[f].cursor->first - 1) << terminal.term << " frame " << f;
      EXPECT_EQ(screen.cursor_y(), origin_y + frames[f].cursor->second - 1) << terminal.term << " frame " << f;
    }
    // Stops at the first wrong frame, since later ones are drawn over it and would mostly repeat
    // the same errors.
    ASSERT_EQ(wrong, 0) << terminal.term << " frame " << f;
    ASSERT_EQ(::write(ack[1], "k", 1), 1);
  }
  EXPECT_EQ(screen.unknown(), "") << "sequences the reference terminal does not know";
  int status = 0;
  // Takes what the console writes while closing, so that the child is not held up by a full buffer
  // when waitpid waits for it.
  Drain(master, 100, output);
  ::waitpid(pid, &status, 0);
  ::close(master);
  ::close(report[0]);
  ::close(ack[1]);
  // Also fails when the child was ended by a signal, which the cell checks alone would not tell.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class FrameOutput : public ::testing::TestWithParam<Terminal> {};

TEST_P(FrameOutput, EveryCellOfTheProgramsScreensIsShownAsTheGridHasIt) {
  ExpectFramesShownExactly(GetParam(), RecordedScreens());
}

TEST_P(FrameOutput, EveryCellOfChangingRandomGridsIsShownAsTheGridHasIt) {
  ExpectFramesShownExactly(GetParam(), RandomScreens());
}

// The entries are filled by position, so a new field in Terminal belongs at its end; otherwise the
// values here would move to other fields.
INSTANTIATE_TEST_SUITE_P(
    Terms, FrameOutput,
    ::testing::Values(
        // rep, bce, scroll region and line insert / delete, 16 colours
        Terminal{"xterm-256color", ColourMode::kSixteenColours, true},
        // no rep, no bce
        Terminal{"screen-256color", ColourMode::kSixteenColours, false},
        // 8 colours, no rep
        Terminal{"linux", ColourMode::kEightColours, true}, Terminal{"screen", ColourMode::kEightColours, false},
        // no colours, a scroll region but no line insert / delete
        Terminal{"vt100", ColourMode::kMonochrome, false, 80, 25, false, false},
        Terminal{"xterm-256color", ColourMode::kMonochrome, true, 80, 25, true},
        // centred in a larger terminal, and the 24 rows the program can do with
        Terminal{"xterm-256color", ColourMode::kSixteenColours, true, 100, 30},
        Terminal{"xterm-256color", ColourMode::kSixteenColours, true, 80, 24},
        // an xterm entry on a terminal that repeats only ASCII, or that does not answer
        Terminal{"xterm-256color", ColourMode::kSixteenColours, true, 80, 25, false, true, false},
        Terminal{"xterm-256color", ColourMode::kSixteenColours, true, 80, 25, false, true, false, false}),
    [](const auto& param_info) {
      // Test names must be unique and may not hold a '-'. The TERM alone repeats, so each setting
      // that differs adds a suffix, as in "xterm_256color_100x30" or
      // "xterm_256color_repeating_ascii_only_silent".
      std::string name = param_info.param.term;
      for (char& c : name) {
        if (c == '-') c = '_';
      }
      if (param_info.param.no_color) name += "_no_color";
      if (!param_info.param.repeats_wide) name += "_repeating_ascii_only";
      if (!param_info.param.answers) name += "_silent";
      if (param_info.param.columns != 80 || param_info.param.rows != 25) {
        name += "_" + std::to_string(param_info.param.columns) + "x" + std::to_string(param_info.param.rows);
      }
      return name;
    });

}  // namespace
}  // namespace tavro
