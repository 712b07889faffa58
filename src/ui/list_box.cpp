#include "ui/list_box.h"

#include <algorithm>

#include "ui/toolkit.h"

namespace tavro::ui {
namespace {

constexpr std::uint8_t kArrowUp = 0x1E;
constexpr std::uint8_t kArrowDown = 0x1F;
constexpr std::uint8_t kTrack = 0xB0;
constexpr std::uint8_t kThumb = 0xFE;
constexpr char kCutMark = '\xAF';  // "»"

}  // namespace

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
  rows_ = std::max(rows, 1);
}

void ListBox::SetEntries(std::size_t count, EntryText text) {
  count_ = count;
  text_ = std::move(text);
  current_ = 0;
  top_ = 0;
}

std::optional<std::size_t> ListBox::current() const {
  if (count_ == 0) return std::nullopt;
  return current_;
}

bool ListBox::Contains(int column, int row) const {
  if (row < row_ || row >= row_ + rows_) return false;
  const int right = column_ + width_ - 1 + (HasScrollBar() ? 1 : 0);
  return column >= column_ && column <= right;
}

int ListBox::RowOf(std::size_t index) const {
  if (index < top_ || index >= top_ + static_cast<std::size_t>(rows_)) return 0;
  return row_ + static_cast<int>(index - top_);
}

std::size_t ListBox::MaxTop() const {
  const auto rows = static_cast<std::size_t>(rows_);
  return count_ > rows ? count_ - rows : 0;
}

void ListBox::SetFocus(bool focused) {
  focused_ = focused;
  if (count_ == 0) {
    DrawRow(0);
  } else if (const int row = RowOf(current_); row != 0) {
    DrawRow(row - row_);
  }
}

void ListBox::DrawRow(int row_index) {
  const auto& colours = toolkit_.colours().ListColours;
  const std::uint8_t current_colour = focused_ ? colours.focused : colours.normal_hot;
  const std::size_t index = top_ + static_cast<std::size_t>(row_index);
  const int row = row_ + row_index;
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

int ListBox::ThumbRow() const {
  const int track = rows_ - 2;
  if (track <= 0 || count_ <= 1) return row_ + 1;
  const auto offset = current_ * static_cast<std::size_t>(track - 1) / (count_ - 1);
  return row_ + 1 + static_cast<int>(offset);
}

void ListBox::DrawScrollBar() {
  const int column = column_ + width_;
  if (!HasScrollBar()) {
    for (int r = 0; r < rows_; ++r) toolkit_.Write(column, row_ + r, background_, " ");
    return;
  }
  const std::uint8_t attribute = toolkit_.colours().ListColours.normal;
  const int thumb = ThumbRow();
  for (int r = 0; r < rows_; ++r) {
    const int row = row_ + r;
    std::uint8_t mark = row == thumb ? kThumb : kTrack;
    if (r == 0) mark = kArrowUp;
    if (r == rows_ - 1) mark = kArrowDown;
    toolkit_.Write(column, row, attribute, std::string(1, static_cast<char>(mark)));
  }
}

void ListBox::Draw() {
  for (int r = 0; r < rows_; ++r) DrawRow(r);
  DrawScrollBar();
}

void ListBox::SetView(std::size_t current, std::size_t top) {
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
    for (int r = 0; r < rows_; ++r) DrawRow(r);
  } else if (old != current_) {
    if (const int row = RowOf(old); row != 0) DrawRow(row - row_);
    DrawRow(RowOf(current_) - row_);
  }
  if (HasScrollBar()) DrawScrollBar();
}

void ListBox::MoveTo(std::size_t index) { SetView(index, top_); }

void ListBox::MoveBy(long delta) {
  if (count_ == 0) return;
  if (delta < 0) {
    const auto back = static_cast<std::size_t>(-delta);
    MoveTo(current_ > back ? current_ - back : 0);
  } else {
    MoveTo(current_ + static_cast<std::size_t>(delta));
  }
}

bool ListBox::HandleKey(int code) {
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
    case key::kPgDn: SetView(current_ + rows, top_ + rows); return true;
    default: return false;
  }
}

ListBox::Hit ListBox::Press(int column, int row) {
  if (!Contains(column, row)) return Hit::kNothing;
  if (column == column_ + width_) {
    if (row == row_) {
      MoveBy(-1);
    } else if (row == row_ + rows_ - 1) {
      MoveBy(+1);
    } else if (row < ThumbRow()) {
      HandleKey(key::kPgUp);
    } else if (row > ThumbRow()) {
      HandleKey(key::kPgDn);
    }
    return Hit::kScrollBar;
  }
  const std::size_t index = top_ + static_cast<std::size_t>(row - row_);
  if (index < count_) MoveTo(index);
  return index < count_ ? Hit::kEntry : Hit::kEmptyRow;
}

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

}  // namespace tavro::ui
