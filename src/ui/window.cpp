#include "ui/window.h"

#include "ui/toolkit.h"

namespace tavro::ui {

Window::Window(Toolkit& toolkit, WindowSettings settings) : toolkit_(toolkit), settings_(std::move(settings)) {}

Window::~Window() { Remove(); }

Rect Window::interior() const {
  const Rect& a = settings_.area;
  return {a.left + 1, a.top + 1, a.right - 1, a.bottom - 1};
}

int Window::TitleColumn() const {
  const Rect& a = settings_.area;
  return a.left + (a.width() - static_cast<int>(settings_.title.size())) / 2;
}

bool Window::OnCloseButton(int column, int row) const {
  const Rect& a = settings_.area;
  return settings_.close_button && row == a.top && column >= a.left + 2 && column <= a.left + 4;
}

void Window::Draw() {
  const Rect& a = settings_.area;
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
  if (settings_.shadow) toolkit_.Shadow(a);
  toolkit_.ShowPointer();
}

void Window::Remove() {
  if (!beneath_) return;
  toolkit_.Restore(*beneath_);
  beneath_.reset();
}

void Window::MoveBy(int dx, int dy) {
  Rect a = settings_.area;
  if (a.left + dx < 1 || a.right + dx > platform::kScreenColumns || a.top + dy < 1 ||
      a.bottom + dy > platform::kScreenRows) {
    return;
  }
  Remove();
  a.left += dx;
  a.right += dx;
  a.top += dy;
  a.bottom += dy;
  settings_.area = a;
  Draw();
}

}  // namespace tavro::ui
