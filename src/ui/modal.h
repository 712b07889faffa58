#pragma once
// Modal runs. Every modal screen (menus, message boxes, forms, dialogs, the
// archiver's pause) runs inside a ModalGuard, which gives back the text
// cursor's shape and place and the mouse pointer's visibility as they were
// before it, and reads its events through RunModal.

#include <functional>

#include "platform/console.h"
#include "ui/toolkit.h"

namespace tavro::ui {

class ModalGuard {
 public:
  // What the guard does with the screen when it gives everything back.
  enum class OnExit {
    kPresent,     // shows the screen and the cursor at once
    kLeaveShown,  // leaves the last screen showing until the next screen presents
  };
  explicit ModalGuard(Toolkit& toolkit, OnExit on_exit = OnExit::kPresent);
  ~ModalGuard();
  ModalGuard(const ModalGuard&) = delete;
  ModalGuard& operator=(const ModalGuard&) = delete;

 private:
  Toolkit& toolkit_;
  platform::CursorShape shape_;
  int column_;
  int row_;
  bool pointer_visible_;
  OnExit on_exit_;
};

// Reads events and hands each to `handle` until it returns true. The screen
// is shown before every read.
void RunModal(Toolkit& toolkit, const std::function<bool(const Event&)>& handle);

}  // namespace tavro::ui
