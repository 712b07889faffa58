/*
 * Draws a framed window over the composed screen and puts back the cells it covered. The saved
 * cells in beneath_ live from the first Draw until Remove, and moving by keys or by dragging goes
 * through MoveBy to SetArea, which restores, changes the area and draws again.
 */
#include "ui/window.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "ui/toolkit.h"

namespace tavro::ui {

Window::Window(Toolkit& toolkit, WindowSettings settings) : toolkit_(toolkit), settings_(std::move(settings)) {}

// Restores through the toolkit, so the toolkit must outlive the window. After an earlier Remove
// this does nothing.
Window::~Window() { Remove(); }

Rect Window::interior() const {
  const Rect& a = settings_.area;
  return {a.left + 1, a.top + 1, a.right - 1, a.bottom - 1};
}

int Window::TitleColumn() const {
  const Rect& a = settings_.area;
  return a.left + (a.width() - static_cast<int>(settings_.title.size())) / 2;
}

// These three cells are the ones where Draw writes the button.
bool Window::OnCloseButton(int column, int row) const {
  const Rect& a = settings_.area;
  return settings_.close_button && row == a.top && column >= a.left + 2 && column <= a.left + 4;
}

bool Window::OnDragBorder(int column, int row) const {
  const Rect& a = settings_.area;
  return row == a.top && column >= a.left && column <= a.right && !OnCloseButton(column, row);
}

void Window::Draw() {
  const Rect& a = settings_.area;
  // Saved before anything is drawn, and only when nothing is held, so a repeated Draw doesn't
  // capture the window itself. The shadow's cells are included.
  if (!beneath_ && settings_.restore_beneath) beneath_ = toolkit_.Save(WithShadow(a));
  const WindowColours& c = settings_.colours;
  toolkit_.FillArea(interior(), c.body, ' ');
  toolkit_.FrameBox(a, c.border, settings_.frame_style);
  if (!settings_.title.empty()) toolkit_.Write(TitleColumn(), a.top, c.title, settings_.title);
  if (settings_.close_button) {
    toolkit_.Write(a.left + 2, a.top, c.border, "[");
    toolkit_.Write(a.left + 3, a.top, c.close_button, "\xFE");
    toolkit_.Write(a.left + 4, a.top, c.border, "]");
  }
  if (paint_contents_) paint_contents_();
  if (settings_.shadow) toolkit_.Shadow(a);
  toolkit_.ShowPointer();
}

void Window::Remove() {
  if (!beneath_) return;
  toolkit_.Restore(*beneath_);
  beneath_.reset();
}

bool Window::MoveBy(int dx, int dy) {
  Rect a = settings_.area;
  // The frame stays on the screen, though its shadow may be clipped: with the right edge at 70, a
  // dx of 20 becomes 10. The area must fit the screen, or the clamp's bounds would cross.
  dx = std::clamp(dx, 1 - a.left, platform::kScreenColumns - a.right);
  dy = std::clamp(dy, 1 - a.top, platform::kScreenRows - a.bottom);
  if (dx == 0 && dy == 0) return false;
  a.left += dx;
  a.right += dx;
  a.top += dy;
  a.bottom += dy;
  SetArea(a);
  return true;
}

void Window::SetArea(const Rect& area) {
  // Must come before Draw, which would otherwise keep the old saved cells and leave the window's
  // former image behind.
  Remove();
  settings_.area = area;
  Draw();
}

// Enter and Escape both end the move and keep the position reached.
void Window::MoveByKeys() {
  for (;;) {
    const Event event = toolkit_.ReadEvent();
    if (!event.IsKey()) continue;
    switch (event.code) {
      case key::kLeft: MoveBy(-1, 0); break;
      case key::kRight: MoveBy(1, 0); break;
      case key::kUp: MoveBy(0, -1); break;
      case key::kDown: MoveBy(0, 1); break;
      case key::kEnter:
      case key::kEscape: return;
      default: break;
    }
  }
}

bool Window::HandleDrag(const Event& event) {
  switch (event.kind) {
    case Event::Kind::kMousePress:
      dragging_ = OnDragBorder(event.column, event.row);
      // Remembers where within the window the press fell. With left at 10, a press at column 15
      // gives 5; a drag to column 18 then moves by 18 - 5 - 10 = 3.
      grab_column_ = event.column - settings_.area.left;
      grab_row_ = event.row - settings_.area.top;
      return dragging_;
    case Event::Kind::kMouseDrag:
      if (!dragging_) return false;
      // The cell of the border that was grabbed follows the pointer as far
      // as the window can go.
      MoveBy(event.column - grab_column_ - settings_.area.left, event.row - grab_row_ - settings_.area.top);
      return true;
    case Event::Kind::kMouseRelease: {
      const bool was = dragging_;
      dragging_ = false;
      // True only for the release that ends a drag, so the caller can treat others as its own.
      return was;
    }
    default: return false;
  }
}

}  // namespace tavro::ui
