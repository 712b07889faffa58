#include "ui/message_box.h"

#include <algorithm>

#include "ui/flat_button.h"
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
  const platform::CursorShape cursor = toolkit_.cursor_shape();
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
  FlatButton ok(toolkit_);
  ok.SetText(kOkText);
  ok.SetPosition(ButtonColumn(), ButtonRow());
  ok.Draw(true);
  toolkit_.CursorOff();

  for (;;) {
    const Event event = toolkit_.ReadEvent();
    if (event.IsPress() && ok.Contains(event.column, event.row)) break;
    if (!event.IsKey()) continue;
    const int code = event.code;
    if (code == key::kEnter || code == key::kEscape || code == key::kSpace || HotKeyOf(code) == 'O' ||
        code == key::AltLetter('O')) {
      break;
    }
  }
  window.Remove();
  if (cursor == platform::CursorShape::kNormal) toolkit_.NormalCursor();
  if (cursor == platform::CursorShape::kInsert) toolkit_.InsertCursor();
}

}  // namespace tavro::ui
