#pragma once
// A framed toolkit window. Drawing it saves what lies beneath it and its
// shadow; removing it (or destroying it) puts that back. A window can be
// moved: with the arrow keys after Ctrl+F5, or by dragging its top border.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/control_colours.h"
#include "ui/screen.h"

namespace tavro::ui {

class Toolkit;
struct Event;

struct WindowSettings {
  Rect area;  // the frame's rectangle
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

  // What the owner paints inside the frame; Draw calls it after the frame,
  // so a window drawn again (moved, say) shows its contents at once.
  void SetPaintContents(std::function<void()> paint) { paint_contents_ = std::move(paint); }

  // Saves the cells beneath (once), then draws frame, title, close button,
  // blank body, the owner's contents and shadow, and shows the mouse pointer.
  void Draw();
  // Puts back what lay beneath, when the window restores it.
  void Remove();

  const WindowSettings& settings() const { return settings_; }
  Rect interior() const;
  // Column of the title's first character on the top border.
  int TitleColumn() const;
  bool OnCloseButton(int column, int row) const;
  // The top border outside the close button: where a press starts a drag.
  bool OnDragBorder(int column, int row) const;

  // Puts the window on `area` (which the caller keeps on the grid): what it
  // uncovers comes back and it is drawn again there.
  void SetArea(const Rect& area);
  // Moves the window by (dx, dy), as far as it can go while its frame stays
  // on the grid; what it uncovers comes back and it is drawn again in its
  // new place. Returns whether it moved.
  bool MoveBy(int dx, int dy);
  // Moving by keys (after Ctrl+F5): each arrow key moves the window one
  // cell, until Enter or Escape; other keys and the mouse do nothing.
  void MoveByKeys();
  // Moving by the mouse: a press on the top border (outside the close
  // button) starts a drag, every drag event moves the window with the
  // pointer, and the release ends it. Returns whether the event was one of
  // the drag's; events of no drag are left to the caller.
  bool HandleDrag(const Event& event);
  bool dragging() const { return dragging_; }

 private:
  Toolkit& toolkit_;
  WindowSettings settings_;
  std::optional<SavedArea> beneath_;
  std::function<void()> paint_contents_;
  bool dragging_ = false;
  int grab_column_ = 0;  // the grabbed cell, relative to the window's top-left corner
  int grab_row_ = 0;
};

}  // namespace tavro::ui
