#pragma once
// The terminal console's inner state, shared by its source files:
// terminal_console.cpp (start-up, shut-down, signals acted on, input
// events, time and tones) and terminal_handover.cpp (handing the terminal
// to a child, text written while it is handed over, the final screen).
// Drawing is terminal_display.*, input terminal_input.*, signal handling
// terminal_signals.*, and how bytes are shown terminal_glyphs.*.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_input.h"

namespace tavro::platform {

class TerminalConsole::Impl {
 public:
  static Impl* open_instance;

  Status Start();
  void ShutDown();
  void ReleaseCurses();

  void Present(const Grid& grid);
  void SetCursor(CursorShape shape, int column, int row);
  // The next event; without `wait`, only one that is already waiting.
  std::optional<InputEvent> NextEvent(bool wait);
  void Sleep(int milliseconds);
  void Tone(int frequency_hz, int duration_ms);
  void Beep();
  void Bell();
  bool mouse_present() const { return input_.mouse_present(); }
  const std::string& substitution_notice() const { return substitution_notice_; }
  int HandOver(bool clear_first, const std::function<int()>& body);
  void WriteHandedOver(std::string_view text);
  void WaitForKeyHandedOver(std::string_view prompt);
  void ShowFinalScreen(const Grid& grid, int last_row, int cursor_row);

 private:
  void ServiceSignals();
  // Esc, q, F10 or Ctrl+C on the notice of a terminal too small: the
  // terminal given back, the size needed said, status 1.
  [[noreturn]] void LeaveFromSizeNotice();
  void Suspend();
  void LeaveFullScreen();
  void ReturnToFullScreen();
  void Relayout(bool force);
  void PrepareEmergencyRestore();
  std::string ModesOn() const;
  std::string ModesOff() const;
  // The bell, and on the Linux console a tone of that pitch and length first.
  void Ring(std::optional<int> frequency_hz, int duration_ms);

  SCREEN* screen_ = nullptr;
  bool active_ = false;    // full-screen mode held (between Start and ShutDown)
  bool finished_ = false;  // the final screen was written
  bool handed_over_ = false;
  bool utf8_ = false;
  bool linux_console_ = false;  // pitch and length of the bell can be set
  std::string bell_;
  std::string substitution_notice_;  // TERM was unknown and a family's entry stood in
  std::optional<GlyphPolicy> glyphs_;
  TerminalDisplay display_;
  TerminalInput input_;
  MouseTracker mouse_;
};

}  // namespace tavro::platform
