/*
 * Fits a window to the title and lines, centres it and runs a form with one button until a result
 * comes. The button's place is derived from frame(), so title and lines have to be set before Run.
 */
#include "ui/message_box.h"

#include <algorithm>

#include "ui/flat_button.h"
#include "ui/form.h"
#include "ui/modal.h"
#include "ui/toolkit.h"

namespace tavro::ui {
namespace {

constexpr const char* kOkText = "   ~O~K   ";
constexpr int kOkWidth = 8;

}  // namespace

Rect MessageBox::frame() const {
  std::size_t widest = title_.size();
  for (const std::string& line : lines_) widest = std::max(widest, line.size());
  const int width = std::max(static_cast<int>(widest), kOkWidth + 2) + 2 * 2 + 2;
  // The six extra rows are the two frame lines, the blank row above the text, and the blank,
  // button and shadow rows below it.
  const int height = static_cast<int>(lines_.size()) + 6;
  const int left = (platform::kScreenColumns - width) / 2 + 1;
  const int top = (platform::kScreenRows - height) / 2 + 1;
  return {left, top, left + width - 1, top + height - 1};
}

int MessageBox::ButtonColumn() const {
  const Rect box = frame();
  return box.left + (box.width() - kOkWidth) / 2;
}

int MessageBox::ButtonRow() const { return frame().bottom - 2; }

void MessageBox::Run() {
  // Declared first and so destroyed last: its Present comes after window.Remove.
  ModalGuard guard(toolkit_);
  WindowSettings settings;
  settings.area = frame();
  settings.frame_style = 1;
  settings.title = title_;
  settings.colours = colours_;
  settings.close_button = false;
  Window window(toolkit_, settings);
  window.Draw();
  const Rect inside = window.interior();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    toolkit_.Write(inside.left + 2, inside.top + 1 + static_cast<int>(i), colours_.body, lines_[i]);
  }

  // The OK button, the only control, closes the box: Enter or a click on
  // it, its hot key O, and Escape, Space and Alt+O.
  FlatButton ok(toolkit_);
  ok.SetText(kOkText);
  ok.SetPosition(ButtonColumn(), ButtonRow());
  ok.SetHotKey('O');
  ok.SetResult(kFormFinished);
  FormKeys keys = FormKeys::Empty();
  for (int code : {key::kEscape, key::kSpace, key::AltLetter('O')}) {
    // kAtOnce closes the box without leaving the button first. Enter is not bound here, so it
    // reaches the focused button as an ordinary key.
    keys.Bind({code, FormKeys::Action::kFinish, nullptr, HotKeyClaim::kAtOnce});
  }
  Form form(toolkit_);
  form.Add(ok);
  form.Add(keys);
  form.Run();
  window.Remove();
}

}  // namespace tavro::ui
