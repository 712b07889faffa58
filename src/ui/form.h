#pragma once
// Forms: a set of controls run modally until one of them gives a result.
//
// The protocol between a form and its controls:
//
// - Controls are added in order; that order is the Tab order and the order
//   of the hot-key lookup. The form does not own them.
// - Running: the form draws every control (the focused one focused) and
//   gives the focus to the first control that can take it. Then, for each
//   event until a result is given:
//   * A key is first offered as a hot key: the focused control is asked
//     (ClaimHotKey), then every control in order of adding; a-z are passed
//     upper-cased. The first claim wins. A claim kAtOnce runs the control's
//     HandleHotKey with the focused control untouched (Escape ends a form
//     so, without the focused control storing anything). A claim
//     kLeaveFocusFirst makes the form leave the focused control first
//     (Leave, then Draw unfocused); if the control's HandleHotKey moves the
//     focus nowhere and gives no result, the same control takes it again.
//   * A key nobody claims goes to the focused control's HandleKey.
//   * A paste goes to the focused control's HandlePaste, whole.
//   * A left-button press goes to the first control that Contains the cell.
//     When that control has the focus it handles the press (HandleMouse with
//     had_focus true). Otherwise the focused control is left, the pressed
//     one takes the focus and then handles the press (had_focus false): a
//     button gives its result, a check-box list toggles the item, a text
//     control only takes the focus. Drags and the release go to the control
//     that took the press. A press on no control does nothing.
//   * A notch of the mouse wheel goes to the controls under the pointer
//     (HandleWheel), focused or not, in order of adding until one uses it;
//     elsewhere it does nothing.
//   * After every event the text cursor is put where the focused control
//     says (TextCursor), or switched off.
// - A result (EndWith) ends the run; Run returns it.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "ui/toolkit.h"

namespace tavro::ui {

class Form;

// Form results.
inline constexpr int kFormFinished = 3;  // F10, or a button with result 3
inline constexpr int kFormEscaped = 4;   // Escape, or a button with result 4

enum class HotKeyClaim {
  kNone,
  kLeaveFocusFirst,  // the focused control is left before the key is handled
  kAtOnce,           // handled with the focused control untouched
};

// Where a control wants the text cursor while it has the focus.
struct TextCursor {
  platform::CursorShape shape = platform::CursorShape::kNormal;
  int column = 1;
  int row = 1;
};

class Control {
 public:
  virtual ~Control() = default;

  // Draws the control in its focused or unfocused look.
  virtual void Draw(bool focused) = 0;
  // Whether Tab, a click or a hot key can give the control the focus.
  virtual bool CanTakeFocus() const { return true; }
  // The focus arrives; the form draws the control focused right after.
  virtual void TakeFocus() {}
  // The focus goes; the form draws the control unfocused right after.
  virtual void Leave() {}

  // `key` with a-z upper-cased.
  virtual HotKeyClaim ClaimHotKey(int key) const {
    (void)key;
    return HotKeyClaim::kNone;
  }
  virtual void HandleHotKey(int key, Form& form) {
    (void)key;
    (void)form;
  }
  // A key no control claimed, while this control has the focus. Returns
  // whether the control used it.
  virtual bool HandleKey(int key, Form& form) = 0;
  // Pasted text while this control has the focus. Returns whether it was used.
  virtual bool HandlePaste(std::string_view text, Form& form) {
    (void)text;
    (void)form;
    return false;
  }

  // The cells a left click on which goes to this control.
  virtual bool Contains(int column, int row) const {
    (void)column;
    (void)row;
    return false;
  }
  // A press on the control (`had_focus`: it had the focus before the
  // press), or a drag or release after a press on it. Returns whether the
  // control used it.
  virtual bool HandleMouse(const Event& event, bool had_focus, Form& form) {
    (void)event;
    (void)had_focus;
    (void)form;
    return false;
  }

  // `notches` of the mouse wheel with the pointer on the control (negative:
  // up). Returns whether the control used them.
  virtual bool HandleWheel(int notches, Form& form) {
    (void)notches;
    (void)form;
    return false;
  }
  // Where the text cursor stands while the control has the focus; none
  // switches it off.
  virtual std::optional<TextCursor> Cursor() const { return std::nullopt; }
};

class Form {
 public:
  explicit Form(Toolkit& toolkit) : toolkit_(toolkit) {}
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  Toolkit& toolkit() { return toolkit_; }

  void Add(Control& control) { controls_.push_back(&control); }

  // Runs until a control gives a result; returns it. The cursor shape and
  // place and the pointer are as they were afterwards.
  int Run();

  // --- what controls (and the screen that owns the form) can do while it runs ---

  // Ends the run with `result`.
  void EndWith(int result) { result_ = result; }
  bool ended() const { return result_ != 0; }
  // The result given so far (0: none).
  int result() const { return result_; }
  // Moves the focus on or back in the order of adding, wrapping around and
  // skipping controls that cannot take the focus.
  void FocusNext() { FocusStep(+1); }
  void FocusPrevious() { FocusStep(-1); }
  // Gives `control` the focus: the focused control is left (unless it has
  // already been left), `control` takes the focus and is drawn focused.
  void FocusTo(Control& control);
  Control* focused() const { return focused_; }
  bool HasFocus(const Control& control) const { return focused_ == &control && !focus_left_; }
  // Draws every control in its look.
  void DrawAll();

  // Handles one event as Run does; for screens that read events themselves.
  void HandleEvent(const Event& event);
  // Puts the text cursor where the focused control says.
  void PlaceCursor();
  // Draws every control and gives the first one that can take it the focus.
  void Open();
  // Runs a form that is open (inside the caller's ModalGuard, for screens
  // that draw more around the form before it runs) until a result; returns it.
  int RunOpened();

 private:
  void FocusStep(int direction);
  void LeaveFocused();
  void HandleKeyEvent(int key);
  void HandleMouseEvent(const Event& event);
  Control* ControlAt(int column, int row) const;

  Toolkit& toolkit_;
  std::vector<Control*> controls_;
  Control* focused_ = nullptr;
  bool focus_left_ = false;     // the focused control has been left and not yet given the focus again
  Control* pressed_ = nullptr;  // the control that took the last press, while the button is held
  int result_ = 0;
};

// A control that draws nothing and cannot take the focus: it maps keys of
// its own to form actions. The standard set: F10 finishes (result 3), Tab
// and Shift+Tab move the focus, Escape escapes (result 4).
class FormKeys : public Control {
 public:
  enum class Action { kFinish, kEscape, kNext, kPrevious, kCustom };
  struct Binding {
    int key = 0;
    Action action = Action::kFinish;
    std::function<void(Form&)> custom;  // kCustom: what the key does
    HotKeyClaim claim = HotKeyClaim::kLeaveFocusFirst;
  };

  // F10, Tab, Shift+Tab and Escape.
  FormKeys();
  // No keys: bind them with Bind.
  static FormKeys Empty() { return FormKeys(std::vector<Binding>{}); }
  explicit FormKeys(std::vector<Binding> bindings) : bindings_(std::move(bindings)) {}

  void Bind(Binding binding);

  void Draw(bool) override {}
  bool CanTakeFocus() const override { return false; }
  HotKeyClaim ClaimHotKey(int key) const override;
  void HandleHotKey(int key, Form& form) override;
  bool HandleKey(int, Form&) override { return false; }

 private:
  const Binding* Find(int key) const;
  std::vector<Binding> bindings_;
};

}  // namespace tavro::ui
