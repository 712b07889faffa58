/*
 * Shows a view of rows_ entries, starting at top_, and asks a callback for the text of an entry
 * when its row is drawn. Moves by key, wheel, press or drag end in SetView, which limits the
 * request to the list, redraws what changed and then calls on_move_. SetEntries and SetArea draw
 * nothing, so a Draw has to follow them.
 */
#include "ui/list_box.h"

#include <algorithm>

#include "ui/hot_key_text.h"
#include "ui/toolkit.h"

namespace tavro::ui {
namespace {

constexpr ScrollBarGlyphs kListScrollGlyphs = {.up = 0x1E, .down = 0x1F, .track = 0xB0, .thumb = 0xFE};
constexpr char kCutMark = '\xAF';  // "»"

}  // namespace

ListBox::ListBox(Toolkit& toolkit) : toolkit_(toolkit) { bar_.SetGlyphs(kListScrollGlyphs); }

// With width 5, "abcdef" becomes " abc»" and "abc" becomes " abc ". A width of 1 leaves just the
// blank without a cut mark, and 0 or less gives an empty text.
std::string ListBox::Fit(std::string_view text, int width) {
  const auto columns = static_cast<std::size_t>(std::max(width, 0));
  std::string shown = " ";
  shown.append(text);
  if (shown.size() > columns) {
    shown.resize(columns);
    if (columns > 1) shown.back() = kCutMark;
  }
  shown.resize(columns, ' ');
  return shown;
}

void ListBox::SetArea(int column, int row, int width, int rows) {
  column_ = column;
  row_ = row;
  width_ = width;
  // At least one row: HandleWheel subtracts 1 from the end of the view, and rows_ is cast to an
  // unsigned type in several places.
  rows_ = std::max(rows, 1);
  bar_.SetPlace(column_ + width_, row_, rows_);
}

void ListBox::SetLabel(int column, int row, std::string text) { label_.Set(column, row, std::move(text)); }

void ListBox::SetEntries(std::size_t count, EntryText text) {
  count_ = count;
  text_ = std::move(text);
  current_ = 0;
  top_ = 0;
  // Ends a drag begun on the old entries, so that it cannot move through the new ones.
  tracking_ = false;
}

std::optional<std::size_t> ListBox::current() const {
  if (count_ == 0) return std::nullopt;
  return current_;
}

bool ListBox::Contains(int column, int row) const {
  if (row < row_ || row >= row_ + rows_) return false;
  // At column 10 with width 20 the entries take columns 10 to 29 and the scroll bar, when there is
  // one, column 30.
  const int right = column_ + width_ - 1 + (HasScrollBar() ? 1 : 0);
  return column >= column_ && column <= right;
}

int ListBox::RowOf(std::size_t index) const {
  if (index < top_ || index >= top_ + static_cast<std::size_t>(rows_)) return 0;
  return row_ + static_cast<int>(index - top_);
}

// The highest top that still fills the view: 10 entries in 4 rows give 6, so the last view shows
// entries 6 to 9. A list that fits cannot scroll.
std::size_t ListBox::MaxTop() const {
  const auto rows = static_cast<std::size_t>(rows_);
  return count_ > rows ? count_ - rows : 0;
}

// --- drawing ---

void ListBox::Draw(bool focused) {
  // Remembered because SetView redraws single rows later and needs the right colour for the
  // current entry.
  focused_ = focused;
  label_.Draw(toolkit_, focused);
  DrawRows();
  DrawScrollBar();
}

void ListBox::DrawRows() {
  for (int r = 0; r < rows_; ++r) DrawRow(r);
}

void ListBox::DrawRow(int row_index) {
  const auto& colours = toolkit_.colours().ListColours;
  const std::uint8_t current_colour = focused_ ? colours.focused : colours.normal_hot;
  const std::size_t index = top_ + static_cast<std::size_t>(row_index);
  const int row = row_ + row_index;
  // text_ is called for existing entries alone; an empty list shows its placeholder in the first
  // row, and rows past the last entry are blanked.
  if (count_ == 0) {
    const bool placeholder = row_index == 0 && !empty_text_.empty();
    toolkit_.Write(column_, row, placeholder ? current_colour : colours.normal,
                   Fit(placeholder ? std::string_view(empty_text_) : std::string_view(), width_));
  } else if (index < count_) {
    toolkit_.Write(column_, row, index == current_ ? current_colour : colours.normal, Fit(text_(index), width_));
  } else {
    toolkit_.Write(column_, row, colours.normal, std::string(static_cast<std::size_t>(std::max(width_, 0)), ' '));
  }
}

int ListBox::Thumb() const { return ScrollBar::ThumbForPosition(current_, count_, bar_.track_length()); }

void ListBox::DrawScrollBar() {
  if (HasScrollBar()) {
    bar_.Draw(toolkit_, toolkit_.colours().ListColours.normal, Thumb());
  } else {
    bar_.DrawBlank(toolkit_, background_);
  }
}

// --- moving ---

void ListBox::SetView(std::size_t current, std::size_t top) {
  // Without this, count_ - 1 below would wrap around to a huge index.
  if (count_ == 0) return;
  current = std::min(current, count_ - 1);
  top = std::min(top, MaxTop());
  const auto rows = static_cast<std::size_t>(rows_);
  if (current < top) top = current;
  if (current >= top + rows) top = current - rows + 1;
  const std::size_t old = current_;
  current_ = current;
  if (top != top_) {
    top_ = top;
    DrawRows();
  } else if (old != current_) {
    // The old entry can be outside the view when SetArea has reduced the rows since; RowOf then
    // gives 0 and there is nothing to redraw.
    if (const int row = RowOf(old); row != 0) DrawRow(row - row_);
    DrawRow(RowOf(current_) - row_);
  }
  if (HasScrollBar()) DrawScrollBar();
  // Called last, so the callback finds the new current entry set and drawn. It is not called when
  // the view scrolls but the current entry stays.
  if (old != current_ && on_move_) on_move_();
}

void ListBox::MoveTo(std::size_t index) { SetView(index, top_); }

void ListBox::MoveBy(long delta) {
  if (count_ == 0) return;
  if (delta < 0) {
    // The indexes are unsigned, so a step back past the start must stop at 0 before the
    // subtraction; a step past the end is limited in SetView.
    const auto back = static_cast<std::size_t>(-delta);
    MoveTo(current_ > back ? current_ - back : 0);
  } else {
    MoveTo(current_ + static_cast<std::size_t>(delta));
  }
}

bool ListBox::Move(int code) {
  const auto rows = static_cast<std::size_t>(rows_);
  switch (code) {
    case key::kUp: MoveBy(-1); return true;
    case key::kDown: MoveBy(+1); return true;
    case key::kHome: SetView(0, 0); return true;
    case key::kEnd: SetView(count_ == 0 ? 0 : count_ - 1, MaxTop()); return true;
    case key::kPgUp:
      // A page back: the view and the current entry move together.
      SetView(current_ > rows ? current_ - rows : 0, top_ > rows ? top_ - rows : 0);
      return true;
    // With 10 entries in 4 rows, current 1 and top 0, the first page down gives 5 and 4, the
    // second 9 and 6, as the top stops at MaxTop.
    case key::kPgDn: SetView(current_ + rows, top_ + rows); return true;
    default: return false;
  }
}

// The next entry after the current one (wrapping around) whose search name
// starts with the typed letter or digit, letters without regard to case.
bool ListBox::Search(int code) {
  if (!search_names_ || count_ == 0 || code <= ' ' || code >= 127) return false;
  // The last step comes back to the current entry, so a letter that fits it alone counts as used
  // without moving.
  for (std::size_t step = 1; step <= count_; ++step) {
    const std::size_t entry = (current_ + step) % count_;
    const std::string_view name = search_names_(entry);
    if (!name.empty() && HotKeyOf(static_cast<unsigned char>(name.front())) == HotKeyOf(code)) {
      MoveTo(entry);
      return true;
    }
  }
  return false;
}

bool ListBox::HandleKey(int key, Form& form) {
  if (key == key::kEnter) {
    if (count_ != 0 && on_choose_) on_choose_(current_, form);
    return true;
  }
  return Move(key) || Search(key);
}

// --- the mouse ---

ListBox::Hit ListBox::Press(int column, int row) {
  if (!Contains(column, row)) return Hit::kNothing;
  const ScrollPress press = bar_.Press(column, row, Thumb());
  if (HasScrollBar() && press.kind != ScrollPress::Kind::kNone) {
    switch (press.kind) {
      case ScrollPress::Kind::kLineUp: MoveBy(-1); break;
      case ScrollPress::Kind::kLineDown: MoveBy(+1); break;
      case ScrollPress::Kind::kPageUp: Move(key::kPgUp); break;
      case ScrollPress::Kind::kPageDown: Move(key::kPgDn); break;
      // A press on the thumb moves nothing but still reports kScrollBar, so HandleMouse starts no
      // drag from it.
      case ScrollPress::Kind::kThumb:
      case ScrollPress::Kind::kNone: break;
    }
    return Hit::kScrollBar;
  }
  const std::size_t index = top_ + static_cast<std::size_t>(row - row_);
  if (index < count_) MoveTo(index);
  return index < count_ ? Hit::kEntry : Hit::kEmptyRow;
}

// The column is ignored, so the drag goes on when the pointer slips off sideways. Over the empty
// rows below a short list MoveTo settles on the last entry.
void ListBox::Drag(int column, int row) {
  (void)column;
  if (row < row_) {
    MoveBy(-1);
  } else if (row >= row_ + rows_) {
    MoveBy(+1);
  } else {
    MoveTo(top_ + static_cast<std::size_t>(row - row_));
  }
}

bool ListBox::HandleWheel(int notches, Form& form) {
  (void)form;
  if (count_ == 0) return false;
  // Signed arithmetic, as notches upwards are negative and can lead below 0 before the clamp.
  const long wanted = static_cast<long>(top_) + static_cast<long>(notches) * kWheelEntries;
  const std::size_t top = static_cast<std::size_t>(std::clamp(wanted, 0L, static_cast<long>(MaxTop())));
  const std::size_t last_shown = std::min(top + static_cast<std::size_t>(rows_), count_) - 1;
  // The current entry moves only if it would leave the view. With 20 entries in 5 rows, one notch
  // down from the start gives top 3, shows entries 3 to 7 and makes 3 current.
  SetView(std::clamp(current_, top, last_shown), top);
  return true;
}

bool ListBox::HandleMouse(const Event& event, bool had_focus, Form& form) {
  (void)had_focus;
  switch (event.kind) {
    case Event::Kind::kMousePress: {
      const Hit hit = Press(event.column, event.row);
      tracking_ = hit == Hit::kEntry && !event.double_click;
      // Press has already made the clicked entry current, so current_ is the one chosen. A double
      // click starts no drag.
      if (hit == Hit::kEntry && event.double_click && on_choose_) on_choose_(current_, form);
      return hit != Hit::kNothing;
    }
    case Event::Kind::kMouseDrag:
      if (tracking_) Drag(event.column, event.row);
      return tracking_;
    case Event::Kind::kMouseRelease: tracking_ = false; return true;
    default: return false;
  }
}

}  // namespace tavro::ui
