/*
 * Runs a list of controls as a modal form. Opening picks the first control that can take the focus
 * and draws the list; the loop then hands over events until the form has ended. A key is offered
 * as a hot key to the focused control, then to the others in list order, and goes to the focused
 * control as ordinary input only if nobody claims it. Between leaving a control and focusing the
 * next, focused_ still names the old one and focus_left_ says that it no longer has the focus. The
 * form keys at the end are a table of bindings that end the form, move the focus or call a
 * function.
 */
#include "ui/form.h"

#include "ui/hot_key_text.h"
#include "ui/modal.h"

namespace tavro::ui {

int Form::Run() {
  ModalGuard guard(toolkit_);
  Open();
  return RunOpened();
}

// Open must have run before this: it clears the old result and picks the focus, which is not done
// here.
int Form::RunOpened() {
  RunModal(toolkit_, [this](const Event& event) {
    HandleEvent(event);
    return ended();
  });
  pressed_ = nullptr;
  return result_;
}

void Form::Open() {
  result_ = 0;
  pressed_ = nullptr;
  focus_left_ = false;
  focused_ = nullptr;
  for (Control* control : controls_) {
    if (control->CanTakeFocus()) {
      focused_ = control;
      break;
    }
  }
  if (focused_ != nullptr) focused_->TakeFocus();
  DrawAll();
  PlaceCursor();
}

void Form::DrawAll() {
  for (Control* control : controls_) control->Draw(HasFocus(*control));
}

void Form::PlaceCursor() {
  const std::optional<TextCursor> cursor = focused_ != nullptr && !focus_left_ ? focused_->Cursor() : std::nullopt;
  if (!cursor) {
    toolkit_.CursorOff();
    return;
  }
  toolkit_.SetCursorShape(cursor->shape);
  toolkit_.PlaceCursor(cursor->column, cursor->row);
}

void Form::LeaveFocused() {
  if (focused_ == nullptr || focus_left_) return;
  // Raised before the call, so that Leave runs once per loss of focus; focused_ stays set because
  // FocusStep starts from it.
  focus_left_ = true;
  focused_->Leave();
  focused_->Draw(false);
}

void Form::FocusTo(Control& control) {
  // A control that was left but is still focused_ passes this test and takes the focus again.
  if (&control == focused_ && !focus_left_) return;
  LeaveFocused();
  focused_ = &control;
  focus_left_ = false;
  control.TakeFocus();
  control.Draw(true);
}

void Form::FocusStep(int direction) {
  const auto count = static_cast<int>(controls_.size());
  if (count == 0) return;
  int from = 0;
  for (int i = 0; i < count; ++i) {
    if (controls_[static_cast<std::size_t>(i)] == focused_) from = i;
  }
  for (int step = 1; step <= count; ++step) {
    // The added count keeps the index positive, as % can give a negative result: with 5 controls,
    // going back from 0 gives (-1 + 5) % 5 = 4. The last step returns to the start, so a sole
    // focusable control is found again.
    Control* candidate = controls_[static_cast<std::size_t>(((from + direction * step) % count + count) % count)];
    if (candidate->CanTakeFocus()) {
      FocusTo(*candidate);
      return;
    }
  }
}

Control* Form::ControlAt(int column, int row) const {
  for (Control* control : controls_) {
    if (control->Contains(column, row)) return control;
  }
  return nullptr;
}

void Form::HandleEvent(const Event& event) {
  if (event.IsKey()) {
    HandleKeyEvent(event.code);
  } else if (event.IsPaste()) {
    if (focused_ != nullptr && !focus_left_) focused_->HandlePaste(event.text, *this);
  } else if (event.IsWheel()) {
    for (Control* control : controls_) {
      // The wheel goes by the pointer, not the focus; a control that declines it lets the search
      // go on to another one covering the same cell.
      if (control->Contains(event.column, event.row) && control->HandleWheel(event.wheel, *this)) break;
    }
  } else {
    HandleMouseEvent(event);
  }
  if (!ended()) PlaceCursor();
}

void Form::HandleKeyEvent(int key) {
  const int hot_key = HotKeyOf(key);
  Control* claimer = nullptr;
  HotKeyClaim claim = HotKeyClaim::kNone;
  if (focused_ != nullptr) {
    // The focused control is asked first, so its own claim wins over another control's claim to
    // the same key.
    claim = focused_->ClaimHotKey(hot_key);
    if (claim != HotKeyClaim::kNone) claimer = focused_;
  }
  for (auto it = controls_.begin(); claimer == nullptr && it != controls_.end(); ++it) {
    claim = (*it)->ClaimHotKey(hot_key);
    if (claim != HotKeyClaim::kNone) claimer = *it;
  }

  if (claimer == nullptr) {
    if (focused_ != nullptr) focused_->HandleKey(key, *this);
    return;
  }
  if (claim == HotKeyClaim::kAtOnce) {
    claimer->HandleHotKey(hot_key, *this);
    return;
  }
  Control* before = focused_;
  // The control leaves before the action runs, so whatever its Leave does has happened by the time
  // F10 ends the form.
  LeaveFocused();
  claimer->HandleHotKey(hot_key, *this);
  // A key that moved the focus nowhere gives it back where it was.
  if (!ended() && focus_left_ && focused_ == before && before != nullptr) {
    focus_left_ = false;
    before->TakeFocus();
    before->Draw(true);
  }
}

void Form::HandleMouseEvent(const Event& event) {
  if (event.kind != Event::Kind::kMousePress) {
    Control* pressed = pressed_;
    // Cleared before the handler runs, while the local copy still gets the release. Events between
    // press and release go to the pressed control even when the pointer is outside it.
    if (event.kind == Event::Kind::kMouseRelease) pressed_ = nullptr;
    if (pressed != nullptr) pressed->HandleMouse(event, HasFocus(*pressed), *this);
    return;
  }
  Control* control = ControlAt(event.column, event.row);
  pressed_ = control;
  if (control == nullptr) return;
  // Read before the focus moves, so the control can tell a click that brought it the focus from
  // one made while it already had it.
  const bool had_focus = HasFocus(*control);
  if (!had_focus && control->CanTakeFocus()) FocusTo(*control);
  control->HandleMouse(event, had_focus, *this);
}

// --- form keys ---

FormKeys::FormKeys()
    : bindings_({
          {key::kF10, Action::kFinish, nullptr, HotKeyClaim::kLeaveFocusFirst},
          {key::kTab, Action::kNext, nullptr, HotKeyClaim::kLeaveFocusFirst},
          {key::kShiftTab, Action::kPrevious, nullptr, HotKeyClaim::kLeaveFocusFirst},
          // Escape ends the form without telling the focused control.
          {key::kEscape, Action::kEscape, nullptr, HotKeyClaim::kAtOnce},
      }) {}

void FormKeys::Bind(Binding binding) {
  for (Binding& existing : bindings_) {
    if (existing.key == binding.key) {
      // Replacing keeps one binding per key, so a caller can give Escape or F10 another action.
      existing = std::move(binding);
      return;
    }
  }
  bindings_.push_back(std::move(binding));
}

const FormKeys::Binding* FormKeys::Find(int key) const {
  for (const Binding& binding : bindings_) {
    if (binding.key == key) return &binding;
  }
  return nullptr;
}

HotKeyClaim FormKeys::ClaimHotKey(int key) const {
  const Binding* binding = Find(key);
  return binding != nullptr ? binding->claim : HotKeyClaim::kNone;
}

void FormKeys::HandleHotKey(int key, Form& form) {
  const Binding* binding = Find(key);
  if (binding == nullptr) return;
  switch (binding->action) {
    case Action::kFinish: form.EndWith(kFormFinished); break;
    case Action::kEscape: form.EndWith(kFormEscaped); break;
    case Action::kNext: form.FocusNext(); break;
    case Action::kPrevious: form.FocusPrevious(); break;
    case Action::kCustom:
      if (binding->custom) binding->custom(form);
      break;
  }
}

}  // namespace tavro::ui
