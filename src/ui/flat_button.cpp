/*
 * Draws a one-row button with its half-block shadow and tells whether a cell belongs to it. The
 * shadow's background is read from the screen at the first drawing after a move, then kept, so the
 * surface beneath must be painted before that drawing.
 */
#include "ui/flat_button.h"

#include <string>

#include "ui/toolkit.h"

namespace tavro::ui {
namespace {

constexpr char kLowerHalf = '\xDC';
constexpr char kUpperHalf = '\xDF';

}  // namespace

void FlatButton::SetPosition(int column, int row) {
  column_ = column;
  row_ = row;
  // The new place may have another background, so the next Draw reads it again.
  shadow_attribute_.reset();
}

bool FlatButton::Contains(int column, int row) const {
  // The shadow cells lie outside, so a click on them misses the button.
  return row == row_ && column >= column_ && column < column_ + width();
}

void FlatButton::Draw(bool focused) {
  const auto& colours = toolkit_.colours().ButtonColours;
  if (!shadow_attribute_) {
    const int below_column = column_ + 1;
    const int below_row = row_ + 1;
    const std::uint8_t beneath =
        Grid::Contains(below_column, below_row) ? toolkit_.grid().at(below_column, below_row).attribute : 0;
    shadow_attribute_ = static_cast<std::uint8_t>(beneath & 0xF0);  // black on that background
  }
  toolkit_.WriteHotKeyText(column_, row_, colours.text(focused), colours.hot(focused), text_);
  // Painted after writing: black on black is attribute 0, which a write would not set.
  toolkit_.Write(column_ + width(), row_, 0, std::string(1, kLowerHalf));
  toolkit_.Paint(column_ + width(), row_, 1, *shadow_attribute_);
  toolkit_.Write(column_ + 1, row_ + 1, 0, std::string(static_cast<std::size_t>(width()), kUpperHalf));
  toolkit_.Paint(column_ + 1, row_ + 1, width(), *shadow_attribute_);
}

}  // namespace tavro::ui
