#pragma once
// A framed toolkit window. Drawing it saves what lies beneath it and its
// shadow; removing it (or destroying it) puts that back.

#include <cstdint>
#include <optional>
#include <string>

#include "ui/control_colours.h"
#include "ui/screen.h"

namespace tavro::ui {

class Toolkit;

struct WindowSettings {
  Rect area;          // the frame's rectangle
  int frame_style = 1;
  std::string title;  // centred on the top border; empty for none
  WindowColours colours = kDefaultWindowColours;
  bool close_button = true;  // "[■]" at columns left+2 to left+4 of the top border
  bool shadow = true;
  bool restore_beneath = true;
};

class Window {
 public:
  Window(Toolkit& toolkit, WindowSettings settings);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Saves the cells beneath (once), then draws frame, title, close button,
  // blank body and shadow, and shows the mouse pointer.
  void Draw();
  // Puts back what lay beneath, when the window restores it.
  void Remove();

  const WindowSettings& settings() const { return settings_; }
  Rect interior() const;
  // Column of the title's first character on the top border.
  int TitleColumn() const;
  bool OnCloseButton(int column, int row) const;
  // Moves the window by (dx, dy), keeping it on the grid; redraws it over
  // what it lay on; the caller paints the body again.
  void MoveBy(int dx, int dy);

 private:
  Toolkit& toolkit_;
  WindowSettings settings_;
  std::optional<SavedArea> beneath_;
};

}  // namespace tavro::ui
