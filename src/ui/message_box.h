#pragma once
// A message box: a centred window with a title, lines of text and an OK
// button (a one-row button with its half-block shadow). It stays until the
// user presses the button (Enter, Escape, Space, O or Alt+O, or a click on
// it) and then gives back the cells it covered.

#include <string>
#include <vector>

#include "ui/screen.h"
#include "ui/window.h"

namespace tavro::ui {

class Toolkit;

class MessageBox {
 public:
  explicit MessageBox(Toolkit& toolkit) : toolkit_(toolkit) {}

  void SetTitle(std::string title) { title_ = std::move(title); }
  void AddLine(std::string line) { lines_.push_back(std::move(line)); }
  void SetColours(const WindowColours& colours) { colours_ = colours; }

  // The frame: two blank columns each side of the widest line; a blank row
  // above the lines, then a blank row, the button and its shadow row.
  Rect frame() const;
  int ButtonColumn() const;
  int ButtonRow() const;

  void Run();

 private:
  Toolkit& toolkit_;
  std::string title_;
  std::vector<std::string> lines_;
  WindowColours colours_ = kDefaultWindowColours;
};

}  // namespace tavro::ui
