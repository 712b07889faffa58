// What scrolling the instructions costs on a real terminal: the bytes
// written for one line down, one page down and one page up, and what
// happens when a key is held: Down at 30 keys a second (the fastest
// keyboard repeat) and a burst of keys that arrive together.
//
// The program's viewer runs in a child process on a pseudo-terminal of
// 80 x 25; the parent types the keys and counts everything the child
// writes, waiting after each key until the terminal has been quiet a while.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/terminal_console.h"
#include "screens/show_instructions.h"
#include "state/program_state.h"
#include "support/pty_bench.h"
#include "ui/toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQuietMs = 60;

[[noreturn]] void Child() {
  auto opened = tavro::platform::TerminalConsole::Open();
  if (!opened) {
    std::fprintf(stderr, "cannot open the terminal console: %s\n", opened.status().message().c_str());
    std::_Exit(2);
  }
  std::unique_ptr<tavro::platform::TerminalConsole> console = std::move(opened.value());
  tavro::ui::Toolkit toolkit(*console);
  tavro::ProgramState state;
  state.VersionText = "1.33S";
  tavro::ShowInstructions(toolkit, state);
  console.reset();
  std::_Exit(0);
}

// The bytes the screen takes for `keys`.
std::size_t Cost(tavro::bench::PtyChild& pty, const std::string& keys) {
  pty.Type(keys);
  return pty.Drain(kQuietMs);
}

struct Result {
  std::size_t first = 0, down = 0, page_down = 0, page_up = 0;
  std::size_t held_bytes = 0, burst_bytes = 0;
  long held_lag_ms = 0, burst_lag_ms = 0;
  bool closed = false;
};

Result Measure(const char* term) {
  Result r;
  tavro::bench::PtyChild pty;
  std::string error;
  if (!pty.Start(
          term, [](int, int) { Child(); }, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  r.first = pty.Drain(300);

  // Keypad keys as the terminal sends them in keypad-transmit mode.
  const std::string down = "\x1bOB", page_down = "\x1b[6~", page_up = "\x1b[5~", to_top = "\x1b[5;5~";
  constexpr int kDowns = 30;
  std::size_t total = 0;
  for (int i = 0; i < kDowns; ++i) total += Cost(pty, down);
  r.down = total / kDowns;
  Cost(pty, to_top);
  constexpr int kPages = 10;
  std::size_t downs = 0, ups = 0;
  for (int i = 0; i < kPages; ++i) {
    downs += Cost(pty, page_down);
    ups += Cost(pty, page_up);
  }
  r.page_down = downs / kPages;
  r.page_up = ups / kPages;

  // Down held: one key every 33 ms from line 1 to the last line; how long
  // after the last key the screen is still being written.
  Cost(pty, to_top);
  constexpr int kHeld = 58;
  Clock::time_point last_key;
  for (int i = 0; i < kHeld; ++i) {
    pty.Type(down);
    last_key = Clock::now();
    const auto next = last_key + std::chrono::milliseconds(33);
    while (Clock::now() < next) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
      r.held_bytes += pty.Drain(static_cast<int>(std::max<long>(left, 0)));
    }
  }
  r.held_bytes += pty.Drain(kQuietMs);
  r.held_lag_ms =
      std::max<long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(pty.last_output() - last_key).count());

  // A burst: the same 58 keys at once, as a backlog would deliver them.
  Cost(pty, to_top);
  std::string burst;
  for (int i = 0; i < kHeld; ++i) burst += down;
  pty.Type(burst);
  const auto burst_sent = Clock::now();
  // Every key clicks for 5 ms, so the burst takes a while before the screen is shown.
  r.burst_bytes = pty.Drain(1000);
  r.burst_lag_ms = std::chrono::duration_cast<std::chrono::milliseconds>(pty.last_output() - burst_sent).count();

  pty.Type("\x1b");
  pty.Drain(200);
  int status = 0;
  for (int i = 0; i < 50 && ::waitpid(pty.pid(), &status, WNOHANG) == 0; ++i) {
    pty.Drain(20);
  }
  r.closed = ::waitpid(pty.pid(), &status, WNOHANG) != 0 || WIFEXITED(status);
  pty.Close();
  return r;
}

}  // namespace

int main() {
  std::printf("instructions viewer output through a pseudo-terminal, 80 x 25, UTF-8 (bytes per key)\n");
  std::printf("aims: a one-line scroll writes only the cells that change; a held key leaves no backlog\n\n");
  std::printf("%-15s %7s %6s %6s %6s | %-24s | %-24s\n", "TERM", "opening", "Down", "PgDn", "PgUp",
              "Down held, 58 at 30/s", "58 Downs at once");
  for (const char* term : {"xterm-256color", "tmux-256color", "xterm"}) {
    const Result r = Measure(term);
    std::printf("%-15s %7zu %6zu %6zu %6zu | %6zu bytes, lag %4ld ms | %6zu bytes, done %4ld ms%s\n", term, r.first,
                r.down, r.page_down, r.page_up, r.held_bytes, r.held_lag_ms, r.burst_bytes, r.burst_lag_ms,
                r.closed ? "" : "  (viewer did not close)");
  }
  return 0;
}
