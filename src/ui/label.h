#pragma once
// The label of a control: a text with "~" hot-key marks at a cell of its
// own, drawn in `FrameColours` (1st value, or the 3rd while the control it
// names has the focus; its hot-key letter in the 2nd or the 4th).

#include <string>

namespace tavro::ui {

class Toolkit;

class Label {
 public:
  void Set(int column, int row, std::string marked);
  // Draws nothing while the text is empty.
  void Draw(Toolkit& toolkit, bool focused) const;

  const std::string& text() const { return marked_; }

 private:
  int column_ = 0;
  int row_ = 0;
  std::string marked_;
};

}  // namespace tavro::ui
