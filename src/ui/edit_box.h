#pragma once
// A one-line edit box, a form control: a field of a fixed number of
// columns showing part of a text of at most a fixed number of characters,
// scrolling sideways to keep the cursor in view. Drawn in `EditColours`
// (1st value without the focus, 2nd with it); an optional label is drawn in
// `FrameColours` (1st value, or the 3rd while the box has the focus). When
// the first key typed after the box gains the focus is a printable
// character, that character replaces the whole text. The normal text
// cursor stands in the box while it has the focus.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "ui/form.h"
#include "ui/label.h"

namespace tavro::ui {

class EditBox : public Control {
 public:
  explicit EditBox(Toolkit& toolkit) : toolkit_(toolkit) {}

  void SetPosition(int column, int row);
  void SetWidth(int columns) { width_ = columns; }
  void SetMaxLength(std::size_t length);
  void SetLabel(int column, int row, std::string text);
  // Replaces the text (cut to the maximum) and puts the cursor after it.
  void SetText(std::string_view text);
  // What Enter does while the box has the focus.
  void SetOnEnter(std::function<void(Form&)> on_enter) { on_enter_ = std::move(on_enter); }
  // Runs when the focus leaves the box, before it is drawn unfocused.
  void SetOnLeave(std::function<void()> on_leave) { on_leave_ = std::move(on_leave); }

  const std::string& text() const { return text_; }
  int column() const { return column_; }
  int row() const { return row_; }
  int width() const { return width_; }

  // Editing keys: printable characters, Backspace, Delete, Left, Right,
  // Home, End. Returns whether the key was one of them; draws nothing.
  bool Edit(int code);
  // A click on the field puts the cursor on the clicked character (or after the text).
  void Click(int column);
  // The screen column of the text cursor.
  int CursorColumn() const { return column_ + static_cast<int>(cursor_ - first_shown_); }

  // --- Control ---
  void Draw(bool focused) override;
  // Arms the replacement by the first printable key.
  void TakeFocus() override { replace_on_type_ = true; }
  void Leave() override;
  bool HandleKey(int key, Form& form) override;
  bool Contains(int column, int row) const override;
  bool HandleMouse(const Event& event, bool had_focus, Form& form) override;
  std::optional<TextCursor> Cursor() const override;

 private:
  void KeepCursorInView();

  Toolkit& toolkit_;
  int column_ = 1;
  int row_ = 1;
  int width_ = 1;
  std::size_t max_length_ = 255;
  Label label_;
  std::string text_;
  std::size_t cursor_ = 0;       // 0 .. text_.size()
  std::size_t first_shown_ = 0;  // index of the character in the first column
  bool replace_on_type_ = false;
  std::function<void(Form&)> on_enter_;
  std::function<void()> on_leave_;
};

}  // namespace tavro::ui
