#include "platform/terminal/terminal_frame.h"

#include <curses.h>
#include <term.h>
// <term.h> defines a macro for every terminfo capability name; keep such
// names (lines, columns ...) out of this file.
#undef move

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/terminal/terminal_output.h"
#include "platform/utf8.h"

namespace tavro::platform {

using terminal_output::AppendCapability;
using terminal_output::Capability;

namespace {

// A scroll must save this many cells written again, for its own bytes.
constexpr long kLeastScrollSaving = 12;
// Shorter tails cost less written again than moved.
constexpr int kShortestShiftedTail = 8;

// Consecutive "ESC [ ... m" in one: "ESC [ 9 6 m ESC [ 4 4 m" as "ESC [ 9 6 ; 4 4 m".
std::string MergedSgr(const std::string& text) {
  std::string out;
  std::string params;
  bool open = false;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    if (text.compare(i, 2, "\033[") == 0) {
      end = i + 2;
      while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
    }
    if (end > i && end < text.size() && text[end] == 'm') {
      const std::string these = text.substr(i + 2, end - i - 2);
      params += (open ? ";" : "") + (these.empty() ? std::string("0") : these);
      open = true;
      i = end + 1;
      continue;
    }
    if (open) {
      out += "\033[" + params + "m";
      params.clear();
      open = false;
    }
    out.push_back(text[i++]);
  }
  if (open) out += "\033[" + params + "m";
  return out;
}

std::string Processed(const char* value) {
  std::string out;
  AppendCapability(out, value);
  return out;
}

std::string Raw(const char* name) {
  const char* value = Capability(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A parametrised capability with its padding processed (empty when absent).
std::string With(const std::string& capability, int first) {
  if (capability.empty()) return {};
  return Processed(tiparm(capability.c_str(), first));
}
std::string With(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  return Processed(tiparm(capability.c_str(), first, second));
}

void Consider(std::string& best, std::string candidate) {
  if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) best = std::move(candidate);
}

std::size_t GlyphBytes(char32_t glyph) { return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4; }

}  // namespace

void FrameWriter::SetUp(bool repeat, bool colours) {
  colours_ = colours;
  sgr0_ = Processed(Capability("sgr0"));
  bold_ = Processed(Capability("bold"));
  rev_ = Processed(Capability("rev"));
  smul_ = Processed(Capability("smul"));
  dim_ = Processed(Capability("dim"));
  setaf_ = Raw("setaf");
  setab_ = Raw("setab");
  op_ = Processed(Capability("op"));
  cud1_ = Processed(Capability("cud1"));
  // A line feed moves straight down unless the terminal driver adds a carriage return.
  termios modes{};
  const bool adds_return =
      ::tcgetattr(STDOUT_FILENO, &modes) != 0 || ((modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0);
  newline_moves_down_ = cud1_.find('\n') == std::string::npos || !adds_return;
  pen_known_ = false;
  cup_ = Raw("cup");
  hpa_ = Raw("hpa");
  vpa_ = Raw("vpa");
  cuf_ = Raw("cuf");
  cub_ = Raw("cub");
  cuu_ = Raw("cuu");
  cud_ = Raw("cud");
  cuf1_ = Processed(Capability("cuf1"));
  cub1_ = Processed(Capability("cub1"));
  csr_ = Raw("csr");
  ind_ = Processed(Capability("ind"));
  ri_ = Processed(Capability("ri"));
  indn_ = Raw("indn");
  rin_ = Raw("rin");
  il1_ = Processed(Capability("il1"));
  dl1_ = Processed(Capability("dl1"));
  il_ = Raw("il");
  dl_ = Raw("dl");
  ich1_ = Processed(Capability("ich1"));
  dch1_ = Processed(Capability("dch1"));
  ich_ = Raw("ich");
  dch_ = Raw("dch");
  // `rep` as terminfo has it: the character, then the count; the character
  // is written here in its own (UTF-8) bytes, so the rest must not hold it.
  repeat_ = false;
  repeat_prefix_.clear();
  if (const char* rep = Capability("rep"); rep != nullptr && repeat) {
    const std::string sample = Processed(tiparm(rep, 'X', 5));
    repeat_ = sample.size() > 1 && sample[0] == 'X' && sample.find('X', 1) == std::string::npos;
  }
  wide_repeat_ = false;
  const bool margins_stop = tigetflag("am") <= 0 || tigetflag("xenl") > 0;
  usable_ = !cup_.empty() && margins_stop && !sgr0_.empty() && (!colours || (!setaf_.empty() && !setab_.empty()));
  if (ich1_.empty() && !ich_.empty()) ich1_ = With(ich_, 1);
  if (dch1_.empty() && !dch_.empty()) dch1_ = With(dch_, 1);
}

void FrameWriter::ProbeWideRepeat() {
  wide_repeat_ = false;
  // The one request whose answer is read here: the cursor's position, as "ESC [ row ; column R".
  const char* ask = Capability("u7");
  if (!repeat_ || ask == nullptr || std::string(ask) != "\033[6n") return;
  std::string probe = With(cup_, 0, 0);
  AppendUtf8(probe, U'\u2593');
  probe += Repeat(3) + ask;
  terminal_output::WriteAll(probe);

  constexpr int kWaitMs = 1000;  // a terminal that does not answer is taken not to repeat them
  std::string got;
  std::size_t answer = std::string::npos;
  std::size_t answer_end = 0;
  int row = 0;
  int column = 0;
  const auto start = std::chrono::steady_clock::now();
  while (answer == std::string::npos) {
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (waited >= kWaitMs) break;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, static_cast<int>(kWaitMs - waited)) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t at = got.find("\033["); at != std::string::npos && answer == std::string::npos;
         at = got.find("\033[", at + 1)) {
      int r = 0;
      int c = 0;
      int used = 0;
      if (std::sscanf(got.c_str() + at, "\033[%d;%dR%n", &r, &c, &used) == 2 && used > 0) {
        answer = at;
        answer_end = at + static_cast<std::size_t>(used);
        row = r;
        column = c;
      }
    }
  }
  if (answer != std::string::npos) {
    wide_repeat_ = row == 1 && column == 5;
    got.erase(answer, answer_end - answer);
  }
  // What else came (keys typed meanwhile) goes back to curses, in order.
  for (std::size_t i = got.size(); i-- > 0;) ungetch(static_cast<unsigned char>(got[i]));
}

void FrameWriter::Reset(int column_count, int row_count, const FrameCell& blank) {
  columns_ = column_count;
  rows_ = row_count;
  shown_.assign(static_cast<std::size_t>(column_count) * static_cast<std::size_t>(row_count), blank);
  cursor_known_ = false;
  at_wrap_ = false;
  pen_known_ = false;  // curses wrote last
  region_top_ = 0;
  region_bottom_ = row_count - 1;
}

void FrameWriter::Forget() {
  for (FrameCell& cell : shown_) cell.known = false;
  cursor_known_ = false;
  at_wrap_ = false;
}

void FrameWriter::HandBack(int screen_rows, std::string& out) {
  // Curses takes the terminal to be in its normal attributes and its whole
  // screen to scroll whenever it writes. (A terminal that was resized has
  // reset its region already: the whole screen is the new one.)
  if (region_top_ != 0 || region_bottom_ != rows_ - 1) {
    out += With(csr_, 0, screen_rows - 1);
    region_top_ = 0;
    region_bottom_ = rows_ - 1;
    cursor_known_ = false;
    at_wrap_ = false;
  }
  if (pen_known_ && pen_attributes_ == A_NORMAL && pen_foreground_ == -1 && pen_background_ == -1) return;
  out += sgr0_;
  if (colours_) out += op_;
  pen_known_ = false;
}

std::string FrameWriter::Colour(const std::string& capability, short colour) const { return With(capability, colour); }

void FrameWriter::SetLook(const FrameCell& cell, std::string& out) {
  short foreground = -1;
  short background = -1;
  if (colours_) pair_content(cell.pair, &foreground, &background);  // pair 0: -1 for the terminal's own colours
  if (pen_known_ && pen_attributes_ == cell.attributes && pen_foreground_ == foreground &&
      pen_background_ == background) {
    return;
  }
  std::string sgr;
  // An attribute turned off: all off, colours back to the terminal's own.
  if (!pen_known_ || (pen_attributes_ & ~cell.attributes) != 0) {
    sgr += sgr0_;
    pen_attributes_ = A_NORMAL;
    pen_foreground_ = -1;
    pen_background_ = -1;
  }
  const attr_t turned_on = cell.attributes & ~pen_attributes_;
  if ((turned_on & A_BOLD) != 0) sgr += bold_;
  if ((turned_on & A_DIM) != 0) sgr += dim_;
  if ((turned_on & A_UNDERLINE) != 0) sgr += smul_;
  if ((turned_on & A_REVERSE) != 0) sgr += rev_;
  if (colours_ && (foreground != pen_foreground_ || background != pen_background_)) {
    if (foreground == -1 || background == -1) {
      sgr += op_;
    } else {
      if (foreground != pen_foreground_) sgr += Colour(setaf_, foreground);
      if (background != pen_background_) sgr += Colour(setab_, background);
    }
  }
  out += MergedSgr(sgr);
  pen_known_ = true;
  pen_attributes_ = cell.attributes;
  pen_foreground_ = foreground;
  pen_background_ = background;
}

// The shortest of the terminal's ways from the cursor to (x, y): the
// absolute address, or a move down or up (or to the row) followed by one
// right or left (or to the column, or back to the start of the row).
std::string FrameWriter::MoveBytes(int x, int y) const {
  if (cursor_known_ && cursor_x_ == x && cursor_y_ == y) return {};
  std::string best = With(cup_, y, x);
  // From the end of the row just written the cursor goes back to the row's start first.
  const bool from_wrap = !cursor_known_ && at_wrap_ && cursor_y_ != region_bottom_;
  if (cursor_known_ || from_wrap) {
    const int from_x = from_wrap ? 0 : cursor_x_;
    std::vector<std::string> vertical;
    if (y == cursor_y_) {
      vertical.emplace_back();
    } else {
      vertical.push_back(With(vpa_, y));
      // Relative moves stop at the scroll region's margins, and a line
      // feed on its bottom margin scrolls it.
      const bool down_stops = cursor_y_ <= region_bottom_ && y > region_bottom_;
      const bool up_stops = cursor_y_ >= region_top_ && y < region_top_;
      if (y == cursor_y_ + 1 && !cud1_.empty() && newline_moves_down_ && !down_stops && cursor_y_ != region_bottom_) {
        vertical.push_back(cud1_);
      }
      if (y > cursor_y_ && !down_stops) vertical.push_back(With(cud_, y - cursor_y_));
      if (y < cursor_y_ && !up_stops) vertical.push_back(With(cuu_, cursor_y_ - y));
    }
    std::vector<std::string> horizontal;
    if (x == from_x) {
      horizontal.emplace_back();
    } else {
      horizontal.push_back(With(hpa_, x));
      if (x == 0) horizontal.emplace_back("\r");
      if (x > from_x) horizontal.push_back(x == from_x + 1 && !cuf1_.empty() ? cuf1_ : With(cuf_, x - from_x));
      if (x < from_x) horizontal.push_back(x == from_x - 1 && !cub1_.empty() ? cub1_ : With(cub_, from_x - x));
      if (x > 0) horizontal.push_back("\r" + (x == 1 && !cuf1_.empty() ? cuf1_ : With(cuf_, x)));
    }
    const std::string start = from_wrap ? "\r" : "";
    for (const std::string& down : vertical) {
      if (down.empty() && y != cursor_y_) continue;
      for (const std::string& across : horizontal) {
        if (across.empty() && x != from_x) continue;
        Consider(best, start + down + across);
      }
    }
  }
  return best;
}

void FrameWriter::Move(int x, int y, std::string& out) {
  out += MoveBytes(x, y);
  cursor_known_ = true;
  at_wrap_ = false;
  cursor_x_ = x;
  cursor_y_ = y;
}

std::string FrameWriter::Repeat(int extra) const {
  const std::string sample = Processed(tiparm(Capability("rep"), 'X', extra + 1));
  return sample.substr(1);
}

// Writes `cell` `count` times from the cursor on, and moves the cursor past them.
void FrameWriter::Put(const FrameCell& cell, int count, std::string& out) {
  SetLook(cell, out);
  std::string glyph;
  AppendUtf8(glyph, cell.glyph);
  out += glyph;
  if (count > 1) {
    std::string repeated = (repeat_ && (cell.glyph < 0x80 || wide_repeat_)) ? Repeat(count - 1) : std::string();
    if (repeated.empty() || repeated.size() >= glyph.size() * static_cast<std::size_t>(count - 1)) {
      for (int i = 1; i < count; ++i) out += glyph;
    } else {
      out += repeated;
    }
  }
  for (int i = 0; i < count; ++i) {
    FrameCell& shown = Shown(cursor_x_ + i, cursor_y_);
    shown = cell;
    shown.known = true;
  }
  cursor_x_ += count;
  // On the last column the cursor waits to wrap: from there only an
  // absolute move is safe.
  if (cursor_x_ >= columns_) {
    cursor_known_ = false;
    at_wrap_ = true;
  }
}

// --- rows moved up or down ---------------------------------------------------------

int FrameWriter::RowDifference(const std::vector<FrameCell>& frame, int new_row, int old_row) const {
  int different = 0;
  const FrameCell* wanted = &frame[static_cast<std::size_t>(new_row * columns_)];
  for (int x = 0; x < columns_; ++x) {
    const FrameCell& shown = Shown(x, old_row);
    if (!shown.known || !(shown == wanted[x])) ++different;
  }
  return different;
}

// The band of rows and the shift that save the most cells written again.
FrameWriter::Scroll FrameWriter::BestScroll(const std::vector<FrameCell>& frame) const {
  Scroll best;
  if (csr_.empty() && (il1_.empty() || dl1_.empty())) return best;
  std::vector<int> in_place(static_cast<std::size_t>(rows_));
  for (int y = 0; y < rows_; ++y) in_place[static_cast<std::size_t>(y)] = RowDifference(frame, y, y);
  for (const int shift : {1, -1, 2, -2, 3, -3}) {
    const int n = shift > 0 ? shift : -shift;
    // gain[y]: cells saved on row y when it shows the row `shift` away.
    std::vector<long> gain(static_cast<std::size_t>(rows_), 0);
    for (int y = 0; y < rows_; ++y) {
      const int from = y + shift;
      if (from < 0 || from >= rows_) continue;
      gain[static_cast<std::size_t>(y)] = in_place[static_cast<std::size_t>(y)] - RowDifference(frame, y, from);
    }
    // sums[y]: the gains of the rows above y.
    std::vector<long> sums(static_cast<std::size_t>(rows_) + 1, 0);
    std::vector<long> blank_sums(static_cast<std::size_t>(rows_) + 1, 0);
    for (int y = 0; y < rows_; ++y) {
      sums[static_cast<std::size_t>(y) + 1] = sums[static_cast<std::size_t>(y)] + gain[static_cast<std::size_t>(y)];
      blank_sums[static_cast<std::size_t>(y) + 1] =
          blank_sums[static_cast<std::size_t>(y)] + in_place[static_cast<std::size_t>(y)] - columns_;
    }
    const auto sum = [](const std::vector<long>& of, int from, int to) {  // rows from..to
      return of[static_cast<std::size_t>(to) + 1] - of[static_cast<std::size_t>(from)];
    };
    for (int top = 0; top < rows_; ++top) {
      for (int bottom = top + n; bottom < rows_; ++bottom) {
        // The rows that take a moved row, and the `n` rows that come in blank.
        const long saving = shift > 0 ? sum(sums, top, bottom - n) + sum(blank_sums, bottom - n + 1, bottom)
                                      : sum(sums, top + n, bottom) + sum(blank_sums, top, top + n - 1);
        if (saving > best.saving) best = {shift, top, bottom, saving};
      }
    }
  }
  if (best.saving < kLeastScrollSaving) best = Scroll{};
  return best;
}

void FrameWriter::ScrollRows(const Scroll& scroll, std::string& out) {
  const int n = scroll.shift > 0 ? scroll.shift : -scroll.shift;
  const auto times = [n](const std::string& one) {
    std::string all;
    for (int i = 0; i < n; ++i) all += one;
    return all;
  };
  const bool full_region = region_top_ == 0 && region_bottom_ == rows_ - 1;
  // A scroll region and index / reverse index on its margin. The region
  // stays set for the next scroll of the same rows (HandBack resets it).
  std::string region;
  const int margin = scroll.shift > 0 ? scroll.bottom : scroll.top;
  if (!csr_.empty() && !(scroll.shift > 0 ? ind_ : ri_).empty()) {
    if (region_top_ == scroll.top && region_bottom_ == scroll.bottom) {
      region = MoveBytes(0, margin);
    } else {
      region = With(csr_, scroll.top, scroll.bottom) + With(cup_, margin, 0);  // setting it homes the cursor
    }
    std::string steps = times(scroll.shift > 0 ? ind_ : ri_);
    Consider(steps, With(scroll.shift > 0 ? indn_ : rin_, n));
    region += steps;
  }
  // Or delete lines above, insert lines below (or the other way round):
  // the rows under the band end where they were.
  std::string by_lines;
  const std::string deleted = n == 1 && !dl1_.empty() ? dl1_ : With(dl_, n).empty() ? times(dl1_) : With(dl_, n);
  const std::string inserted = n == 1 && !il1_.empty() ? il1_ : With(il_, n).empty() ? times(il1_) : With(il_, n);
  if (!deleted.empty() && !inserted.empty()) {
    by_lines = full_region ? std::string() : With(csr_, 0, rows_ - 1);
    if (scroll.shift > 0) {
      by_lines += With(cup_, scroll.top, 0) + deleted + With(cup_, scroll.bottom - n + 1, 0) + inserted;
    } else {
      by_lines += With(cup_, scroll.bottom - n + 1, 0) + deleted + With(cup_, scroll.top, 0) + inserted;
    }
  }
  if (!region.empty() && (by_lines.empty() || region.size() <= by_lines.size())) {
    out += region;
    region_top_ = scroll.top;
    region_bottom_ = scroll.bottom;
    // Index and reverse index leave the cursor where it was, on the margin.
    cursor_known_ = true;
    cursor_x_ = 0;
    cursor_y_ = margin;
  } else {
    out += by_lines;
    region_top_ = 0;
    region_bottom_ = rows_ - 1;
    cursor_known_ = false;
  }
  at_wrap_ = false;

  // The same in the record: rows move, the rows that come in are unknown.
  const auto row_at = [this](int y) { return shown_.begin() + static_cast<std::ptrdiff_t>(y * columns_); };
  if (scroll.shift > 0) {
    std::copy(row_at(scroll.top + n), row_at(scroll.bottom + 1), row_at(scroll.top));
    for (auto cell = row_at(scroll.bottom - n + 1); cell != row_at(scroll.bottom + 1); ++cell) cell->known = false;
  } else {
    std::copy_backward(row_at(scroll.top), row_at(scroll.bottom - n + 1), row_at(scroll.bottom + 1));
    for (auto cell = row_at(scroll.top); cell != row_at(scroll.top + n); ++cell) cell->known = false;
  }
}

// A character inserted in a line moves the rest of it one cell to the right:
// delete the cell that falls off the end of the moved span (the cells after
// it come one to the left), insert a blank at its start (they go back, and
// the span moves right), and only the new cell is left to write.
void FrameWriter::ShiftTailsRight(const std::vector<FrameCell>& frame, std::string& out) {
  if (ich1_.empty() || dch1_.empty()) return;
  for (int y = 0; y < rows_; ++y) {
    const FrameCell* wanted = &frame[static_cast<std::size_t>(y * columns_)];
    int first = -1;
    int last = -1;
    for (int x = 0; x < columns_; ++x) {
      if (Shown(x, y) == wanted[x]) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0 || last - first < kShortestShiftedTail || last + 1 >= columns_) continue;
    bool shifted = true;
    for (int x = first + 1; x <= last && shifted; ++x) shifted = Shown(x - 1, y).known && wanted[x] == Shown(x - 1, y);
    if (!shifted) continue;
    Move(last, y, out);
    out += dch1_;
    Move(first, y, out);
    out += ich1_;
    for (int x = last; x > first; --x) Shown(x, y) = Shown(x - 1, y);
    Shown(first, y).known = false;
  }
}

// --- the frame -----------------------------------------------------------------------

void FrameWriter::Update(const std::vector<FrameCell>& frame, bool place_cursor, int cursor_x, int cursor_y,
                         std::string& out) {
  // The rows a scroll brings in first: they begin where the last frame
  // ended, in the backdrop's look, with the cursor beside them.
  std::vector<int> order;
  if (const Scroll scroll = BestScroll(frame); scroll.shift != 0) {
    ScrollRows(scroll, out);
    const int n = scroll.shift > 0 ? scroll.shift : -scroll.shift;
    const int first_blank = scroll.shift > 0 ? scroll.bottom - n + 1 : scroll.top;
    for (int y = first_blank; y < first_blank + n; ++y) order.push_back(y);
  }
  for (int y = 0; y < rows_; ++y) {
    if (std::find(order.begin(), order.end(), y) == order.end()) order.push_back(y);
  }
  ShiftTailsRight(frame, out);
  for (const int y : order) {
    const FrameCell* wanted = &frame[static_cast<std::size_t>(y * columns_)];
    for (int x = 0; x < columns_;) {
      if (Shown(x, y) == wanted[x]) {
        ++x;
        continue;
      }
      // A run of the same cell, through cells that show it already.
      int run = 1;
      while (x + run < columns_ && wanted[x + run] == wanted[x]) ++run;
      // Without a repeat, cells that show it already are not written again.
      if (!(repeat_ && (wanted[x].glyph < 0x80 || wide_repeat_))) {
        int changed = 1;
        while (changed < run && !(Shown(x + changed, y) == wanted[x + changed])) ++changed;
        run = changed;
      }
      // A gap of a cell or two already right in the look just set costs
      // less written again than stepped over.
      if (cursor_known_ && cursor_y_ == y && x > cursor_x_ && x - cursor_x_ <= 2) {
        bool same = true;
        std::size_t bytes = 0;
        for (int g = cursor_x_; g < x && same; ++g) {
          same = Shown(g, y) == wanted[g] && wanted[g].attributes == wanted[x].attributes &&
                 wanted[g].pair == wanted[x].pair;
          bytes += GlyphBytes(wanted[g].glyph);
        }
        std::string step;
        Consider(step, With(cuf_, x - cursor_x_));
        if (x - cursor_x_ == 1) Consider(step, cuf1_);
        if (same && bytes <= step.size()) {
          for (int g = cursor_x_; g < x; ++g) Put(wanted[g], 1, out);
        }
      }
      Move(x, y, out);
      Put(wanted[x], run, out);
      x += run;
    }
  }
  if (place_cursor) Move(cursor_x, cursor_y, out);
}

void FrameWriter::PlaceCursor(int x, int y, std::string& out) { Move(x, y, out); }

}  // namespace tavro::platform
