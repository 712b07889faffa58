/*
 * Edits one line of text through two indexes, the cursor and the first character shown; the cursor
 * may stand one past the last character. Edit changes the text without drawing, and HandleKey and
 * HandleMouse draw the box afterwards. Whatever moves the cursor ends in KeepCursorInView, which
 * CursorColumn relies on for a column inside the field.
 */
#include "ui/edit_box.h"

#include <algorithm>

#include "ui/toolkit.h"

namespace tavro::ui {
namespace {

bool IsPrintable(int code) { return code >= 32 && code <= 255 && code != 127; }

}  // namespace

void EditBox::SetPosition(int column, int row) {
  column_ = column;
  row_ = row;
}

void EditBox::SetMaxLength(std::size_t length) {
  max_length_ = length;
  // SetText makes the cut and also moves the cursor to the new end, so it cannot point past the
  // shortened text.
  if (text_.size() > max_length_) SetText(text_);
}

void EditBox::SetLabel(int column, int row, std::string text) { label_.Set(column, row, std::move(text)); }

void EditBox::SetText(std::string_view text) {
  text_.assign(text.substr(0, std::min(text.size(), max_length_)));
  cursor_ = text_.size();
  first_shown_ = 0;
  KeepCursorInView();
}

bool EditBox::Contains(int column, int row) const {
  return row == row_ && column >= column_ && column < column_ + width_;
}

void EditBox::KeepCursorInView() {
  const auto columns = static_cast<std::size_t>(std::max(width_, 1));
  if (cursor_ < first_shown_) first_shown_ = cursor_;
  // Scrolls just far enough to put the cursor in the last column: with 30 columns, first_shown_ 0
  // and the cursor at 30, the first character shown becomes 1.
  if (cursor_ >= first_shown_ + columns) first_shown_ = cursor_ - columns + 1;
}

bool EditBox::Edit(int code) {
  const bool replace = replace_on_type_;
  // Any editing key uses up the replacement, so pressing Left first keeps the old text and later
  // characters are inserted into it.
  replace_on_type_ = false;
  if (IsPrintable(code)) {
    if (replace) {
      text_.clear();
      cursor_ = 0;
      first_shown_ = 0;
    }
    // A character typed into a full box is dropped but still counts as handled.
    if (text_.size() < max_length_) text_.insert(cursor_++, 1, static_cast<char>(code));
  } else {
    switch (code) {
      case key::kBackspace:
        if (cursor_ > 0) text_.erase(--cursor_, 1);
        break;
      case key::kDelete:
        if (cursor_ < text_.size()) text_.erase(cursor_, 1);
        break;
      case key::kLeft:
        if (cursor_ > 0) --cursor_;
        break;
      case key::kRight:
        if (cursor_ < text_.size()) ++cursor_;
        break;
      case key::kHome: cursor_ = 0; break;
      case key::kEnd: cursor_ = text_.size(); break;
      default:
        replace_on_type_ = replace;  // not typed into the box: the rule still holds
        return false;
    }
  }
  KeepCursorInView();
  return true;
}

void EditBox::Click(int column) {
  const auto offset = static_cast<std::size_t>(std::max(column - column_, 0));
  cursor_ = std::min(first_shown_ + offset, text_.size());
  KeepCursorInView();
}

void EditBox::Leave() {
  if (on_leave_) on_leave_();
}

bool EditBox::HandleKey(int key, Form& form) {
  if (key == key::kEnter) {
    if (on_enter_) on_enter_(form);
    // Without an Enter action the key is reported as not handled.
    return on_enter_ != nullptr;
  }
  if (!Edit(key)) return false;
  Draw(true);
  return true;
}

bool EditBox::HandleMouse(const Event& event, bool had_focus, Form& form) {
  (void)had_focus;
  (void)form;
  if (!event.IsPress()) return false;
  Click(event.column);
  Draw(true);
  return true;
}

std::optional<TextCursor> EditBox::Cursor() const {
  return TextCursor{platform::CursorShape::kNormal, CursorColumn(), row_};
}

void EditBox::Draw(bool focused) {
  label_.Draw(toolkit_, focused);
  const auto& colours = toolkit_.colours().EditColours;
  const auto columns = static_cast<std::size_t>(std::max(width_, 0));
  // The test keeps substr from throwing when the start lies beyond the text; the padding below
  // wipes characters left from a longer text.
  std::string shown = first_shown_ < text_.size() ? text_.substr(first_shown_, columns) : std::string();
  shown.resize(columns, ' ');
  toolkit_.Write(column_, row_, focused ? colours.normal_hot : colours.normal, shown);
}

}  // namespace tavro::ui
