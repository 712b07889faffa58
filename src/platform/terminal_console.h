#pragma once
// The console on a real terminal, through ncursesw: the 80 x 25 grid drawn
// centred in the terminal in colour (or the monochrome mapping), code page
// 437 shown as Unicode, keys and the mouse decoded into the program's input
// events, and the terminal given back in every way the program can end.

#include <memory>
#include <string>

#include "platform/console.h"

namespace tavro::platform {

class TerminalConsole final : public Console {
 public:
  // Takes over the terminal on standard input and output. Returns nullptr
  // and a one-line message in `error` when they are not a terminal, TERM is
  // not set or not known to terminfo, the terminal cannot place the cursor,
  // or a terminal console is open already.
  static std::unique_ptr<TerminalConsole> Open(std::string* error);

  // Gives the terminal back: mouse reporting and cursor shape reset,
  // full-screen mode left, the start-up size requested back when it was
  // changed. The same shut-down runs from atexit, from std::terminate and
  // on SIGINT, SIGTERM, SIGHUP and SIGQUIT; a crash restores the terminal
  // modes and the normal screen.
  ~TerminalConsole() override;

  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void Present(const Grid& grid) override;
  void SetCursor(CursorShape shape, int column, int row) override;
  InputEvent ReadEvent() override;
  std::optional<InputEvent> PollEvent() override;
  void Tone(int frequency_hz, int duration_ms) override;
  void Beep() override;
  void Sleep(int milliseconds) override;
  std::uint64_t NowMs() override;
  bool MousePresent() const override;
  void ShowPointer() override {}
  void HidePointer() override {}
  void PlacePointer(int, int) override {}
  void SetFastKeyRepeat() override {}
  std::uint8_t NormalAttribute() const override { return 0x07; }
  int HandOver(bool clear_first, const std::function<int()>& body) override;
  void WaitForKeyHandedOver(std::string_view prompt) override;
  void ShowFinalScreen(const Grid& grid, int last_row, int cursor_row) override;

  class Impl;

 private:
  explicit TerminalConsole(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavro::platform
