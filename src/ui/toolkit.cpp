#include "ui/toolkit.h"

#include <optional>
#include <utility>

namespace tavro::ui {

using platform::CursorShape;
using platform::EventKind;

void Toolkit::Present() {
  // The cursor first: the console then sends the frame and the cursor in one write.
  console_.SetCursor(cursor_shape_, cursor_column_, cursor_row_);
  console_.Present(grid());
}

Event Toolkit::ReadEvent() {
  // Input that is already waiting is handled before the screen is shown
  // again, so a held key leaves no backlog: the screen is shown once the
  // program has caught up with the keyboard.
  // An event the slide-in took comes first.
  std::optional<platform::InputEvent> waiting = std::exchange(taken_ahead_, std::nullopt);
  if (!waiting) waiting = console_.PollEvent();
  if (!waiting) Present();
  const platform::InputEvent input = waiting ? std::move(*waiting) : console_.ReadEvent();
  Event event;
  switch (input.kind) {
    case EventKind::kKey:
      event.kind = Event::Kind::kKey;
      event.code = input.key;
      break;
    case EventKind::kMousePress: {
      event.kind = Event::Kind::kMousePress;
      const std::uint64_t now = console_.NowMs();
      event.double_click = had_press_ && input.column == last_press_column_ && input.row == last_press_row_ &&
                           now - last_press_ms_ <= kDoubleClickMs;
      // A third press starts a new pair.
      had_press_ = !event.double_click;
      last_press_ms_ = now;
      last_press_column_ = input.column;
      last_press_row_ = input.row;
      button_held_ = true;
      break;
    }
    case EventKind::kMouseDrag: event.kind = Event::Kind::kMouseDrag; break;
    case EventKind::kMouseRelease:
      event.kind = Event::Kind::kMouseRelease;
      button_held_ = false;
      break;
    case EventKind::kPaste:
      event.kind = Event::Kind::kPaste;
      event.text = input.text;
      break;
    case EventKind::kWheelUp:
    case EventKind::kWheelDown:
      event.kind = Event::Kind::kWheel;
      event.wheel = input.kind == EventKind::kWheelUp ? -1 : +1;
      event.column = input.column;
      event.row = input.row;
      break;
  }
  if (event.IsMouse()) {
    event.code = key::kMouseClick;
    event.column = input.column;
    event.row = input.row;
  }
  if (key_click_ && (event.IsKey() || event.IsPress() || event.kind == Event::Kind::kMouseRelease)) {
    console_.KeyClick(50, 5);
  }
  return event;
}

void Toolkit::CursorOff() { cursor_shape_ = CursorShape::kOff; }
void Toolkit::NormalCursor() { cursor_shape_ = CursorShape::kNormal; }
void Toolkit::InsertCursor() { cursor_shape_ = CursorShape::kInsert; }

void Toolkit::PlaceCursor(int column, int row) {
  cursor_column_ = column;
  cursor_row_ = row;
}

void Toolkit::ShowPointer() {
  pointer_visible_ = true;
  console_.ShowPointer();
}

void Toolkit::HidePointer() {
  pointer_visible_ = false;
  console_.HidePointer();
}

void Toolkit::PlacePointer(int column, int row) { console_.PlacePointer(column, row); }

void Toolkit::Beep() {
  Present();
  console_.Beep();
}

void Toolkit::Bell() {
  Present();
  console_.Bell();
}

void Toolkit::Tone(int frequency_hz, int duration_ms) { console_.Tone(frequency_hz, duration_ms); }

void Toolkit::SlideIn(int column, int row, std::uint8_t attribute, std::string_view text) {
  for (std::size_t k = 1; k <= text.size(); ++k) {
    // A key (or click, or paste) cuts the effect short: the text stands
    // complete at once, and the event is kept for whoever reads next.
    if (!taken_ahead_) taken_ahead_ = console_.PollEvent();
    if (taken_ahead_) {
      Write(column, row, attribute, text);
      Present();
      return;
    }
    Write(column, row, attribute, text.substr(text.size() - k));
    Present();
    console_.Tone(500, 20);
    console_.Sleep(30);
  }
}

// Changes the composed screen and cursor position only; they become visible with the next Present.
void Toolkit::ClearScreen() {
  FillScreen(platform::kNormalAttribute, ' ');
  PlaceCursor(1, 1);
}

void Toolkit::ScrollUp() {
  Grid& g = grid();
  // Rows are copied from the top down, so each is read before it is overwritten. The cursor stays
  // where it was.
  for (int row = 1; row < platform::kScreenRows; ++row) {
    for (int column = 1; column <= platform::kScreenColumns; ++column) g.at(column, row) = g.at(column, row + 1);
  }
  for (int column = 1; column <= platform::kScreenColumns; ++column) {
    g.at(column, platform::kScreenRows) = {' ', platform::kNormalAttribute};
  }
}

void Toolkit::WriteTextLine(std::string_view text) {
  const std::uint8_t attribute = platform::kNormalAttribute;
  // On the bottom row the contents move up instead of the cursor moving down, which keeps the row
  // within the grid.
  auto new_line = [&] {
    cursor_column_ = 1;
    if (cursor_row_ == platform::kScreenRows) {
      ScrollUp();
    } else {
      ++cursor_row_;
    }
  };
  for (char c : text) {
    // Wrapping waits until another character needs a cell. A text of exactly 80 characters from
    // column 1 therefore leaves the column at 81, and the line end below moves down once, with no
    // empty row after it.
    if (cursor_column_ > platform::kScreenColumns) new_line();
    grid().at(cursor_column_, cursor_row_) = {static_cast<std::uint8_t>(c), attribute};
    ++cursor_column_;
  }
  new_line();
  Present();
}

}  // namespace tavro::ui
