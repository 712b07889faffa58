#pragma once
// The console on a real terminal, through ncursesw: the 80 x 25 grid drawn
// centred in the terminal in colour (or the monochrome mapping), code page
// 437 shown as Unicode, keys, the mouse and bracketed pastes decoded into
// the program's input events, and the terminal given back in every way the
// program can end.

#include <memory>
#include <string>

#include "platform/console.h"
#include "state/status.h"

namespace tavro::platform {

class TerminalConsole final : public Console {
 public:
  // Takes over the terminal on standard input and output. Fails with a
  // one-line message when they are not a terminal, TERM is not set or not
  // known to terminfo, the terminal cannot place the cursor, or a terminal
  // console is open already.
  // A failure quotes TERM as it is; whoever prints it escapes it.
  static Result<std::unique_ptr<TerminalConsole>> Open();

  // Gives the terminal back: mouse reporting, bracketed paste and cursor
  // shape reset, full-screen mode left, the start-up size requested back
  // when it was changed. The same shut-down runs from atexit, from
  // std::terminate and on SIGINT, SIGTERM, SIGHUP and SIGQUIT (which end
  // the program from any state with 128 + the signal number), and when the
  // terminal goes away; a crash restores the terminal modes and the normal
  // screen.
  ~TerminalConsole() override;

  // When terminfo lacked TERM and the entry of its family stood in, the
  // line to tell the user after the run (without the program's name);
  // empty otherwise.
  const std::string& SubstitutionNotice() const;

  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Present(const Grid& grid) override;
  void SetCursor(CursorShape shape, int column, int row) override;
  InputEvent ReadEvent() override;
  std::optional<InputEvent> PollEvent() override;
  // Tones of 50 ms and more ring the bell (on the Linux console at their
  // pitch); shorter ones are clicks, silent, that keep their time.
  void Tone(int frequency_hz, int duration_ms) override;
  // Silent, and takes no time.
  void KeyClick(int frequency_hz, int duration_ms) override;
  void Beep() override;
  void Bell() override;
  void Sleep(int milliseconds) override;
  std::uint64_t NowMs() override;
  bool MousePresent() const override;
  void ShowPointer() override {}
  void HidePointer() override {}
  void PlacePointer(int, int) override {}
  int HandOver(bool clear_first, const std::function<int()>& body) override;
  void WriteHandedOver(std::string_view text) override;
  void WaitForKeyHandedOver(std::string_view prompt) override;
  void ShowFinalScreen(const Grid& grid, int last_row, int cursor_row) override;

  class Impl;

 private:
  explicit TerminalConsole(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavro::platform
