/*
 * Plays a scripted run of input to code that expects a real console, and notes what that code does
 * in return. The Queue calls append to one queue, and ReadEvent, PollEvent and
 * WaitForKeyHandedOver take from its front through NextEvent. Time is a simulated clock, now_ms_,
 * moved by pauses, arrival times, tones, beeps and sleeps, so nothing here really waits. Record
 * stamps operations with that clock, while presented grids go to shown_.
 */
#include "support/scripted_console.h"

#include <algorithm>
#include <cstdlib>

#include "platform/os/process.h"

#include <utility>

namespace tavro::platform {

// The arrival time is the value of arrival_ms_ when the key is queued. 0 means no set time, which
// leaves PollEvent to go by type_ahead_.
void ScriptedConsole::QueueKey(int code) { queue_.push_back({InputEvent::Key(code), 0, arrival_ms_}); }

void ScriptedConsole::QueueKeys(std::initializer_list<int> codes) {
  for (int code : codes) QueueKey(code);
}

void ScriptedConsole::QueueText(std::string_view text) {
  // Without the cast, bytes from 0x80 up would become negative codes where char is signed.
  for (char c : text) QueueKey(static_cast<unsigned char>(c));
}

void ScriptedConsole::QueuePress(int column, int row) {
  queue_.push_back({InputEvent::Mouse(EventKind::kMousePress, column, row), 0, arrival_ms_});
}

void ScriptedConsole::QueueDrag(int column, int row) {
  queue_.push_back({InputEvent::Mouse(EventKind::kMouseDrag, column, row), 0, arrival_ms_});
}

void ScriptedConsole::QueueRelease(int column, int row) {
  queue_.push_back({InputEvent::Mouse(EventKind::kMouseRelease, column, row), 0, arrival_ms_});
}

// The sign gives the direction and the size the number of events: -3 queues three kWheelUp, 0
// queues nothing.
void ScriptedConsole::QueueWheel(int column, int row, int notches) {
  const EventKind kind = notches < 0 ? EventKind::kWheelUp : EventKind::kWheelDown;
  for (int notch = 0; notch < std::abs(notches); ++notch)
    queue_.push_back({InputEvent::Mouse(kind, column, row), 0, arrival_ms_});
}

void ScriptedConsole::QueuePaste(std::string text) {
  InputEvent paste;
  paste.kind = EventKind::kPaste;
  paste.text = std::move(text);
  queue_.push_back({paste, 0, arrival_ms_});
}

void ScriptedConsole::QueueClick(int column, int row) {
  QueuePress(column, row);
  QueueRelease(column, row);
}

// The length must be above 0, since that is how NextEvent and PollEvent tell a pause from an
// event.
void ScriptedConsole::QueuePause(int milliseconds) { queue_.push_back({{}, milliseconds}); }

std::string ScriptedConsole::TextAt(int column, int row, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(shown_.at(column + i, row).character));
  return text;
}

std::vector<ConsoleOp> ScriptedConsole::OpsOf(ConsoleOp::Kind kind) const {
  std::vector<ConsoleOp> ops;
  for (const ConsoleOp& op : log_) {
    if (op.kind == kind) ops.push_back(op);
  }
  return ops;
}

void ScriptedConsole::Record(ConsoleOp::Kind kind, int a, int b, int c, std::string text) {
  log_.push_back({kind, now_ms_, a, b, c, std::move(text)});
}

void ScriptedConsole::Present(const Grid& grid) {
  if (finished_) throw std::logic_error("scripted console: presented after the final screen");
  shown_ = grid;
  ++present_count_;
  if (on_present) on_present(grid);
}

// Only a change of shape is logged; a mere move just updates the position.
void ScriptedConsole::SetCursor(CursorShape shape, int column, int row) {
  if (shape != cursor_shape_) Record(ConsoleOp::Kind::kCursor, static_cast<int>(shape), column, row);
  cursor_shape_ = shape;
  cursor_column_ = column;
  cursor_row_ = row;
}

// From clock 500, a pause of 300 and then a key arriving at 1000 give 800, then 1000; had the key
// arrived at 600, the clock would stay at 800.
InputEvent ScriptedConsole::NextEvent() {
  while (!queue_.empty() && queue_.front().pause_ms > 0) {
    now_ms_ += static_cast<std::uint64_t>(queue_.front().pause_ms);
    queue_.pop_front();
  }
  if (queue_.empty()) throw ScriptExhausted();
  now_ms_ = std::max(now_ms_, queue_.front().arrives_ms);  // waited for until it came
  InputEvent event = queue_.front().event;
  queue_.pop_front();
  return event;
}

InputEvent ScriptedConsole::ReadEvent() {
  // Runs before the event is taken, so the callback sees the result of the earlier events, even
  // when the script is exhausted.
  if (on_read) on_read(*this);
  return NextEvent();
}

// A pause at the front is never consumed here, so polling alone cannot get past it. An event
// stamped 500 is withheld at clock 400 and delivered after Sleep(100).
std::optional<InputEvent> ScriptedConsole::PollEvent() {
  if (queue_.empty() || queue_.front().pause_ms > 0) return std::nullopt;
  const std::uint64_t arrives = queue_.front().arrives_ms;
  if (arrives > 0 ? now_ms_ < arrives : !type_ahead_) return std::nullopt;
  return NextEvent();
}

void ScriptedConsole::Tone(int frequency_hz, int duration_ms) {
  // Logged before the clock moves, so the entry bears the tone's start time.
  Record(ConsoleOp::Kind::kTone, frequency_hz, duration_ms);
  now_ms_ += static_cast<std::uint64_t>(duration_ms);
}

void ScriptedConsole::KeyClick(int frequency_hz, int duration_ms) {
  Record(ConsoleOp::Kind::kKeyClick, frequency_hz, duration_ms);
}

void ScriptedConsole::Bell() { Record(ConsoleOp::Kind::kBell); }

void ScriptedConsole::Beep() {
  Record(ConsoleOp::Kind::kBeep);
  now_ms_ += 250;
}

void ScriptedConsole::Sleep(int milliseconds) {
  Record(ConsoleOp::Kind::kSleep, milliseconds);
  now_ms_ += static_cast<std::uint64_t>(milliseconds);
}

void ScriptedConsole::ShowPointer() { Record(ConsoleOp::Kind::kShowPointer); }
void ScriptedConsole::HidePointer() { Record(ConsoleOp::Kind::kHidePointer); }
void ScriptedConsole::PlacePointer(int column, int row) { Record(ConsoleOp::Kind::kPlacePointer, column, row); }

int ScriptedConsole::HandOver(bool clear_first, const std::function<int()>& body) {
  Record(ConsoleOp::Kind::kHandOverBegin, clear_first ? 1 : 0);
  handed_over_ = true;
  int result = 0;
  try {
    result = body();
  } catch (...) {
    // If the body throws, the flag is still cleared, but no kHandOverEnd is logged.
    handed_over_ = false;
    throw;
  }
  handed_over_ = false;
  Record(ConsoleOp::Kind::kHandOverEnd, result);
  return result;
}

void ScriptedConsole::WriteHandedOver(std::string_view text) {
  Record(ConsoleOp::Kind::kWriteHandedOver, 0, 0, 0, std::string(text));
  // The handed-over terminal of a test is its standard output, where the children write too.
  WriteToStandardOutput(text);
}

void ScriptedConsole::WaitForKeyHandedOver(std::string_view prompt) {
  // Takes the next event of whatever kind, without calling on_read.
  Record(ConsoleOp::Kind::kWaitKeyHandedOver, 0, 0, 0, std::string(prompt));
  (void)NextEvent();
}

void ScriptedConsole::ShowFinalScreen(const Grid& grid, int last_row, int cursor_row) {
  Record(ConsoleOp::Kind::kFinalScreen, last_row, cursor_row);
  // Set directly, so neither present_count_ nor on_present takes part; any later Present throws.
  shown_ = grid;
  finished_ = true;
}

}  // namespace tavro::platform
