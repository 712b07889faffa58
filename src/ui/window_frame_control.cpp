/*
 * Routes the form's events to the window: Contains and HandleMouse share the hit tests below, and
 * Ctrl+F5 goes through ClaimHotKey. The window pointer may be null, so each path checks it before
 * use.
 */
#include "ui/window_frame_control.h"

#include "platform/key_codes.h"
#include "ui/window.h"

namespace tavro::ui {

bool WindowFrameControl::OnCloseButton(int column, int row) const {
  return window_ != nullptr && close_result_ != 0 && window_->OnCloseButton(column, row);
}

bool WindowFrameControl::OnDragBorder(int column, int row) const {
  return window_ != nullptr && movable_ && window_->OnDragBorder(column, row);
}

HotKeyClaim WindowFrameControl::ClaimHotKey(int key) const {
  return key == key::kCtrlF5 && window_ != nullptr && movable_ ? HotKeyClaim::kAtOnce : HotKeyClaim::kNone;
}

void WindowFrameControl::HandleHotKey(int key, Form& form) {
  (void)form;
  // A claim other than kNone implies a window, so this call needs no null test of its own.
  if (ClaimHotKey(key) != HotKeyClaim::kNone) window_->MoveByKeys();
}

bool WindowFrameControl::Contains(int column, int row) const {
  return OnCloseButton(column, row) || OnDragBorder(column, row);
}

bool WindowFrameControl::HandleMouse(const Event& event, bool had_focus, Form& form) {
  (void)had_focus;
  if (window_ == nullptr) return false;
  if (event.IsPress()) {
    // Tested before the double click, so a double click on an active close button still ends the
    // form.
    if (OnCloseButton(event.column, event.row)) {
      form.EndWith(close_result_);
      return true;
    }
    if (on_double_click_ && event.double_click) {
      on_double_click_();
      return true;
    }
  }
  // Drags and the release after the press follow it here, on or off the border.
  return movable_ && window_->HandleDrag(event);
}

}  // namespace tavro::ui
