#pragma once
// A window's frame as a participant of the form that runs inside it: its
// close button and moving the window. Added to the form before the
// controls, it takes the presses on the close button and the top border
// (which go to it before any control) and Ctrl+F5, and it never takes the
// focus:
// - a press on the close button ends the form with the close result;
// - a press on the top border outside the close button starts a drag that
//   moves the window with the pointer until the release (or, where a double
//   click is bound, a double click there does that instead);
// - Ctrl+F5 moves the window by the arrow keys until Enter or Escape.
// A window that is not movable takes neither drags nor Ctrl+F5.

#include <functional>

#include "ui/form.h"

namespace tavro::ui {

class Window;

class WindowFrameControl : public Control {
 public:
  // The window the frame belongs to; none (before the window is made)
  // takes nothing.
  void SetWindow(Window* window) { window_ = window; }
  void SetMovable(bool movable) { movable_ = movable; }
  // The form's result for a press on the close button (0: the button, if
  // the window shows one, does nothing).
  void SetCloseResult(int result) { close_result_ = result; }
  // What a double click on the top border does in place of starting a drag.
  void SetOnBorderDoubleClick(std::function<void()> action) { on_double_click_ = std::move(action); }

  void Draw(bool) override {}
  bool CanTakeFocus() const override { return false; }
  HotKeyClaim ClaimHotKey(int key) const override;
  void HandleHotKey(int key, Form& form) override;
  bool HandleKey(int, Form&) override { return false; }
  bool Contains(int column, int row) const override;
  bool HandleMouse(const Event& event, bool had_focus, Form& form) override;

 private:
  bool OnCloseButton(int column, int row) const;
  bool OnDragBorder(int column, int row) const;

  Window* window_ = nullptr;
  bool movable_ = true;
  int close_result_ = 0;
  std::function<void()> on_double_click_;
};

}  // namespace tavro::ui
