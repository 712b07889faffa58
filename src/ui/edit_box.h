#pragma once
// A one-line edit box: a field of a fixed number of columns showing part of
// a text of at most a fixed number of characters, scrolling sideways to keep
// the cursor in view. Drawn in `EditColours` (1st value without the focus,
// 2nd with it). When the first key typed after the box gains the focus is a
// printable character, that character replaces the whole text.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavro::ui {

class Toolkit;

class EditBox {
 public:
  explicit EditBox(Toolkit& toolkit) : toolkit_(toolkit) {}

  void SetPosition(int column, int row);
  void SetWidth(int columns) { width_ = columns; }
  void SetMaxLength(std::size_t length);
  // Replaces the text (cut to the maximum) and puts the cursor after it.
  void SetText(std::string_view text);

  const std::string& text() const { return text_; }
  int column() const { return column_; }
  int row() const { return row_; }
  int width() const { return width_; }
  bool Contains(int column, int row) const;

  // Arms the replacement by the first printable key.
  void GainFocus() { replace_on_type_ = true; }
  // Editing keys: printable characters, Backspace, Delete, Left, Right,
  // Home, End. Returns whether the key was one of them.
  bool HandleKey(int code);
  // A click on the field puts the cursor on the clicked character (or after the text).
  void Click(int column);

  void Draw(bool focused);
  // The screen column of the text cursor.
  int CursorColumn() const { return column_ + static_cast<int>(cursor_ - first_shown_); }

 private:
  void KeepCursorInView();

  Toolkit& toolkit_;
  int column_ = 1;
  int row_ = 1;
  int width_ = 1;
  std::size_t max_length_ = 255;
  std::string text_;
  std::size_t cursor_ = 0;       // 0 .. text_.size()
  std::size_t first_shown_ = 0;  // index of the character in the first column
  bool replace_on_type_ = false;
};

}  // namespace tavro::ui
