// The terminal handed to a child and taken back, text written on it while
// it is handed over, and the last screen, written after full-screen mode
// has been left for good.
#include <curses.h>
#include <term.h>
// <term.h> defines a macro for every terminfo capability name; keep such
// names out of this file.
#undef move

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/terminal/terminal_console_impl.h"
#include "platform/terminal/terminal_signals.h"

namespace tavro::platform {

using terminal_output::AppendCapability;
using terminal_output::Capability;
using terminal_output::WriteAll;
using terminal_signals::TerminalState;

int TerminalConsole::Impl::HandOver(bool clear_first, const std::function<int()>& body) {
  if (finished_ || handed_over_ || !active_) return body();
  ServiceSignals();
  LeaveFullScreen();
  if (clear_first) {
    std::string bytes;
    AppendCapability(bytes, Capability("clear"));
    WriteAll(bytes);
  }
  // Stopping and resizing are the child's business now; an ending signal
  // still ends the program at once (the terminal is in the user's modes).
  terminal_signals::ReleaseJobControl();
  handed_over_ = true;
  struct TakeBack {
    Impl* impl;
    ~TakeBack() {
      impl->handed_over_ = false;
      terminal_signals::ReclaimJobControl();
      impl->ReturnToFullScreen();
    }
  } take_back{this};
  return body();
}

void TerminalConsole::Impl::WriteHandedOver(std::string_view text) {
  if (!glyphs_ || (active_ && !handed_over_)) return;  // never into the full screen behind curses' back
  WriteAll(glyphs_->Text(text));
}

void TerminalConsole::Impl::WaitForKeyHandedOver(std::string_view prompt) {
  WriteHandedOver(prompt);

  termios saved{};
  const bool have_modes = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (have_modes) {
    termios single = saved;
    single.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    single.c_cc[VMIN] = 1;
    single.c_cc[VTIME] = 0;
    terminal_signals::SetTerminalState(TerminalState::kRawModes);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &single);
  }
  char byte = 0;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n > 0) break;
    if (n < 0 && errno == EINTR) continue;
    terminal_signals::RequestTermination(SIGHUP);  // end of file or an error: the terminal is gone
    break;
  }
  // The rest of a function key's sequence belongs to the same key press.
  pollfd input{STDIN_FILENO, POLLIN, 0};
  while (terminal_signals::PendingTermination() == 0 && ::poll(&input, 1, 30) > 0 && (input.revents & POLLIN) != 0) {
    char rest[64];
    if (::read(STDIN_FILENO, rest, sizeof rest) <= 0) break;
  }
  if (have_modes) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  terminal_signals::SetTerminalState(TerminalState::kUser);
  ServiceSignals();
}

// --- the final screen --------------------------------------------------------------

namespace {

void AppendFinalCell(std::string& out, const Cell& cell, ColourMode mode, const GlyphPolicy& glyphs,
                     std::optional<CellLook>& current) {
  const CellLook look = LookOf(cell, mode);
  if (current != look) {
    current = look;
    AppendCapability(out, Capability("sgr0"));
    if (look.bold) AppendCapability(out, Capability("bold"));
    if (look.dim) AppendCapability(out, Capability("dim"));
    if (look.underline) AppendCapability(out, Capability("smul"));
    if (look.reverse) AppendCapability(out, Capability("rev"));
    if (mode != ColourMode::kMonochrome) {
      if (const char* setaf = Capability("setaf")) AppendCapability(out, tiparm(setaf, look.foreground));
      if (const char* setab = Capability("setab")) AppendCapability(out, tiparm(setab, look.background));
    }
  }
  glyphs.AppendCell(out, look.blank ? ' ' : cell.character);
}

}  // namespace

void TerminalConsole::Impl::ShowFinalScreen(const Grid& grid, int last_row, int cursor_row) {
  if (finished_) return;
  ServiceSignals();
  finished_ = true;
  if (!active_) return;
  ShutDown();
  std::string out;
  AppendCapability(out, Capability("clear"));
  out += glyphs_->Prelude();  // line drawing for the alternate character set
  const char* cup = Capability("cup");
  std::optional<CellLook> current;
  for (int row = 1; row <= std::clamp(last_row, 0, kScreenRows); ++row) {
    AppendCapability(out, tiparm(cup, row - 1, 0));
    for (int column = 1; column <= kScreenColumns; ++column) {
      AppendFinalCell(out, grid.at(column, row), display_.colour_mode(), *glyphs_, current);
    }
  }
  AppendCapability(out, Capability("sgr0"));
  AppendCapability(out, tiparm(cup, std::clamp(cursor_row, 1, kScreenRows) - 1, 0));
  WriteAll(out);
}

}  // namespace tavro::platform
