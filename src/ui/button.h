#pragma once
// Buttons as form controls. A push button gives its result when it is
// pressed: by its hot key from anywhere in the form, by Enter while it has
// the focus, or by a left click. A button whose result is 4 (escape) ends
// the form at once on its hot key, as Escape does. A screen can give a
// button an action of its own in place of its result (`SetAction`).
//
// `Button` is the framed button of the forms: three rows high and two
// columns wider than its shown text, its text on the middle row one column
// right of the frame's left edge. Without the focus: frame style 1, frame
// and text in ButtonColours' 1st value, the hot-key mark in the 2nd; with
// the focus: frame style 5 in the 3rd value, the hot-key mark in the 4th.

#include <functional>
#include <string_view>

#include "ui/form.h"
#include "ui/hot_key_text.h"

namespace tavro::ui {

class PushButton : public Control {
 public:
  explicit PushButton(Toolkit& toolkit) : toolkit_(toolkit) {}

  // The text with "~" hot-key marks.
  void SetText(std::string_view marked) { text_ = HotKeyText::Parse(marked); }
  void SetResult(int result) { result_ = result; }
  // The key that presses the button from anywhere in the form (0: none);
  // a-z count as upper case.
  void SetHotKey(int code) { hot_key_ = HotKeyOf(code); }
  // What pressing does instead of ending the form with the result.
  void SetAction(std::function<void(Form&)> action) { action_ = std::move(action); }

  int result() const { return result_; }
  int hot_key() const { return hot_key_; }
  const HotKeyText& text() const { return text_; }

  // Gives the result (or runs the action).
  void Press(Form& form);

  HotKeyClaim ClaimHotKey(int key) const override;
  void HandleHotKey(int key, Form& form) override;
  bool HandleKey(int key, Form& form) override;
  bool HandleMouse(const Event& event, bool had_focus, Form& form) override;

 protected:
  Toolkit& toolkit_;
  HotKeyText text_;

 private:
  int result_ = 0;
  int hot_key_ = 0;
  std::function<void(Form&)> action_;
};

class Button : public PushButton {
 public:
  explicit Button(Toolkit& toolkit) : PushButton(toolkit) {}

  void SetPosition(int column, int row) {
    column_ = column;
    row_ = row;
  }
  Rect frame() const { return {column_, row_, column_ + text_.width() + 1, row_ + 2}; }

  void Draw(bool focused) override;
  bool Contains(int column, int row) const override { return frame().Contains(column, row); }

 private:
  int column_ = 1;
  int row_ = 1;
};

}  // namespace tavro::ui
