#pragma once
// A console for tests: input comes from a queue, the presented grid can be
// read cell by cell, and every tone, beep, cursor change and pointer
// operation is logged with the time of a fake clock that only sleeps and
// tones advance.

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"

namespace tavro::platform {

// Thrown by ReadEvent when the script has no events left, so that a test
// whose screen waits for more input than it was given fails instead of hanging.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("scripted console: no input events left") {}
};

struct ConsoleOp {
  enum class Kind {
    kTone,
    kKeyClick,
    kBeep,
    kBell,
    kSleep,
    kCursor,
    kShowPointer,
    kHidePointer,
    kPlacePointer,
    kHandOverBegin,
    kHandOverEnd,
    kWaitKeyHandedOver,
    kFinalScreen,
    kWriteHandedOver,
  };
  Kind kind;
  std::uint64_t at_ms = 0;  // fake clock when the operation began
  // tone, key click: a Hz, b ms; sleep: a ms; cursor: a shape, b column, c row;
  // place pointer: a column, b row; hand-over begin: a clear_first; end: a result;
  // final screen: a last_row, b cursor_row.
  int a = 0;
  int b = 0;
  int c = 0;
  std::string text;  // WaitForKeyHandedOver's prompt, WriteHandedOver's text
};

class ScriptedConsole : public Console {
 public:
  // --- scripting ---
  void QueueKey(int code);
  void QueueKeys(std::initializer_list<int> codes);
  void QueueText(std::string_view text);  // one key per byte
  void QueuePress(int column, int row);
  void QueueDrag(int column, int row);
  void QueueRelease(int column, int row);
  // A bracketed paste of code page 437 bytes, delivered as one event.
  void QueuePaste(std::string text);
  // Notches of the mouse wheel on a cell: negative up, positive down.
  void QueueWheel(int column, int row, int notches);
  // A press and a release on the same cell.
  void QueueClick(int column, int row);
  // Advances the fake clock when the event is read (for double clicks).
  void QueuePause(int milliseconds);
  // The events queued after this call come in when the clock reaches
  // `at_ms` (typed while the program is busy): from then PollEvent hands
  // them out, typed ahead or not, and ReadEvent waits for them until then
  // (the clock moves on to `at_ms`). 0: waited for as usual.
  void ArriveAt(std::uint64_t at_ms) { arrival_ms_ = at_ms; }
  std::size_t PendingEvents() const { return queue_.size(); }
  // Off (the default): every event is waited for, so the screen is shown
  // before each one. On: the queued events up to the next pause count as
  // typed ahead, and PollEvent hands them out without a wait.
  void SetTypeAhead(bool on) { type_ahead_ = on; }
  void SetMousePresent(bool present) { mouse_present_ = present; }

  // --- inspection ---
  const Grid& Screen() const { return shown_; }
  const Cell& CellAt(int column, int row) const { return shown_.at(column, row); }
  // The characters of `length` cells of a row, as bytes.
  std::string TextAt(int column, int row, int length) const;
  const std::vector<ConsoleOp>& Log() const { return log_; }
  std::vector<ConsoleOp> OpsOf(ConsoleOp::Kind kind) const;
  void ClearLog() { log_.clear(); }
  CursorShape Cursor() const { return cursor_shape_; }
  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }
  int PresentCount() const { return present_count_; }
  bool HandedOver() const { return handed_over_; }
  // Called by ReadEvent before each event is delivered (for assertions mid-script).
  std::function<void(const ScriptedConsole&)> on_read;
  // Called with every presented grid (to follow animations frame by frame).
  std::function<void(const Grid&)> on_present;

  // --- Console ---
  void Present(const Grid& grid) override;
  void SetCursor(CursorShape shape, int column, int row) override;
  InputEvent ReadEvent() override;
  std::optional<InputEvent> PollEvent() override;
  void Tone(int frequency_hz, int duration_ms) override;
  // Logged; takes no time, as on a terminal.
  void KeyClick(int frequency_hz, int duration_ms) override;
  void Beep() override;
  void Bell() override;
  void Sleep(int milliseconds) override;
  std::uint64_t NowMs() override { return now_ms_; }
  bool MousePresent() const override { return mouse_present_; }
  void ShowPointer() override;
  void HidePointer() override;
  void PlacePointer(int column, int row) override;
  int HandOver(bool clear_first, const std::function<int()>& body) override;
  // Recorded, and written as it is on standard output (the children's terminal in tests).
  void WriteHandedOver(std::string_view text) override;
  void WaitForKeyHandedOver(std::string_view prompt) override;
  void ShowFinalScreen(const Grid& grid, int last_row, int cursor_row) override;
  bool finished() const { return finished_; }

 private:
  struct Scripted {
    InputEvent event;
    int pause_ms = 0;              // >0: not an event, only advances the clock
    std::uint64_t arrives_ms = 0;  // see ArriveAt
  };
  void Record(ConsoleOp::Kind kind, int a = 0, int b = 0, int c = 0, std::string text = {});
  InputEvent NextEvent();

  std::deque<Scripted> queue_;
  std::vector<ConsoleOp> log_;
  Grid shown_;
  std::uint64_t now_ms_ = 0;
  std::uint64_t arrival_ms_ = 0;
  CursorShape cursor_shape_ = CursorShape::kNormal;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  int present_count_ = 0;
  bool mouse_present_ = true;
  bool handed_over_ = false;
  bool finished_ = false;
  bool type_ahead_ = false;
};

}  // namespace tavro::platform
