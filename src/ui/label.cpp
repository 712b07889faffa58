/*
 * Keeps a marked text and its cell until Draw hands them to the toolkit; Set itself draws nothing,
 * so a change shows with the next Draw.
 */
#include "ui/label.h"

#include "ui/toolkit.h"

namespace tavro::ui {

void Label::Set(int column, int row, std::string marked) {
  column_ = column;
  row_ = row;
  marked_ = std::move(marked);
}

void Label::Draw(Toolkit& toolkit, bool focused) const {
  if (marked_.empty()) return;
  const ColourGroup& frame = toolkit.colours().FrameColours;
  toolkit.WriteHotKeyText(column_, row_, frame.text(focused), frame.hot(focused), marked_);
}

}  // namespace tavro::ui
