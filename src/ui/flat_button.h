#pragma once
// A one-row button: its text (with a "~" hot-key mark) on one row, and a
// half-block shadow in black on the background beneath it: a lower half
// block in the column right of the text and a row of upper half blocks
// under the text, shifted one column to the right. Drawn in
// `ButtonColours`: text and hot-key mark in the 1st and 2nd values, or the
// 3rd and 4th while the button has the focus.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/hot_key_text.h"

namespace tavro::ui {

class Toolkit;

class FlatButton {
 public:
  explicit FlatButton(Toolkit& toolkit) : toolkit_(toolkit) {}

  void SetPosition(int column, int row);
  void SetText(std::string marked) { text_ = HotKeyText::Parse(marked); }
  // The key that presses the button from anywhere in its dialog (0: none).
  void SetHotKey(int code) { hot_key_ = code; }

  int hot_key() const { return hot_key_; }
  int column() const { return column_; }
  int row() const { return row_; }
  int width() const { return text_.width(); }
  bool Contains(int column, int row) const;

  void Draw(bool focused);

 private:
  Toolkit& toolkit_;
  int column_ = 1;
  int row_ = 1;
  HotKeyText text_;
  int hot_key_ = 0;
  // Taken from the cell below the second column before the shadow first covers it.
  std::optional<std::uint8_t> shadow_attribute_;
};

}  // namespace tavro::ui
