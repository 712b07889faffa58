#pragma once
// A one-row push button: its text (with a "~" hot-key mark) on one row, and
// a half-block shadow in black on the background beneath it: a lower half
// block in the column right of the text and a row of upper half blocks
// under the text, shifted one column to the right. Drawn in
// `ButtonColours`: text and hot-key mark in the 1st and 2nd values, or the
// 3rd and 4th while the button has the focus. It is pressed as every push
// button is (its hot key, Enter while focused, a click).

#include <cstdint>
#include <optional>

#include "ui/button.h"

namespace tavro::ui {

class FlatButton : public PushButton {
 public:
  explicit FlatButton(Toolkit& toolkit) : PushButton(toolkit) {}

  void SetPosition(int column, int row);

  int column() const { return column_; }
  int row() const { return row_; }
  int width() const { return text_.width(); }

  void Draw(bool focused) override;
  bool Contains(int column, int row) const override;

 private:
  int column_ = 1;
  int row_ = 1;
  // Taken from the cell below the second column before the shadow first covers it.
  std::optional<std::uint8_t> shadow_attribute_;
};

}  // namespace tavro::ui
