/*
 * Turns Enter, the hot key or a mouse press into a call of Press, which runs the action if one is
 * set and otherwise ends the form with the button's result.
 */
#include "ui/button.h"

namespace tavro::ui {

void PushButton::Press(Form& form) {
  if (action_) {
    action_(form);
  } else {
    form.EndWith(result_);
  }
}

HotKeyClaim PushButton::ClaimHotKey(int key) const {
  if (hot_key_ == 0 || key != hot_key_) return HotKeyClaim::kNone;
  // A button with an action never claims at once, even with the escape result, so the focus moves
  // to it before the action runs.
  return result_ == kFormEscaped && !action_ ? HotKeyClaim::kAtOnce : HotKeyClaim::kLeaveFocusFirst;
}

void PushButton::HandleHotKey(int key, Form& form) {
  (void)key;
  if (ClaimHotKey(hot_key_) == HotKeyClaim::kLeaveFocusFirst) form.FocusTo(*this);
  Press(form);
}

bool PushButton::HandleKey(int key, Form& form) {
  if (key != key::kEnter) return false;
  Press(form);
  return true;
}

bool PushButton::HandleMouse(const Event& event, bool had_focus, Form& form) {
  (void)had_focus;
  if (!event.IsPress()) return false;
  Press(form);
  return true;
}

void Button::Draw(bool focused) {
  const ColourGroup& colours = toolkit_.colours().ButtonColours;
  const std::uint8_t attribute = colours.text(focused);
  toolkit_.FilledBox(frame(), attribute, focused ? 5 : 1);
  toolkit_.WriteHotKeyText(column_ + 1, row_ + 1, attribute, colours.hot(focused), text_);
}

}  // namespace tavro::ui
