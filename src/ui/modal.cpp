/*
 * Saves the cursor and pointer state when a guard is made and restores it when the guard goes, and
 * provides the loop that feeds events to a handler.
 */
#include "ui/modal.h"

namespace tavro::ui {

ModalGuard::ModalGuard(Toolkit& toolkit, OnExit on_exit)
    : toolkit_(toolkit),
      shape_(toolkit.cursor_shape()),
      column_(toolkit.cursor_column()),
      row_(toolkit.cursor_row()),
      pointer_visible_(toolkit.pointer_visible()),
      on_exit_(on_exit) {}

ModalGuard::~ModalGuard() {
  if (toolkit_.pointer_visible() != pointer_visible_) {
    if (pointer_visible_) {
      toolkit_.ShowPointer();
    } else {
      toolkit_.HidePointer();
    }
  }
  toolkit_.SetCursorShape(shape_);
  toolkit_.PlaceCursor(column_, row_);
  // Comes last, so that the screen is shown with the cursor and pointer already restored.
  if (on_exit_ == OnExit::kPresent) toolkit_.Present();
}

void RunModal(Toolkit& toolkit, const std::function<bool(const Event&)>& handle) {
  while (!handle(toolkit.ReadEvent())) {}
}

}  // namespace tavro::ui
