// What the terminal console costs: the bytes it writes for the first main
// screen and for one highlight move in the main menu, the time to compose
// and present a frame, and the CPU it uses while it waits for a key.
//
// Each TERM runs in a child process on a pseudo-terminal of 80 x 25; the
// parent reads and counts everything the child writes to the terminal. The
// child reports the end of each step on a pipe and waits for the parent to
// have counted that step's bytes before it goes on.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/terminal_console.h"
#include "support/pty_bench.h"

namespace {

using tavro::platform::Cell;
using tavro::platform::CursorShape;
using tavro::platform::Grid;
using tavro::platform::TerminalConsole;

// Divides both sides' totals: the child averages its times over it and the parent the bytes of the
// whole run.
constexpr int kFrames = 400;
// The parent sleeps this long outside NextReport, so the 30 s silence limit there does not run
// meanwhile.
constexpr int kIdleSeconds = 10;

// --- the main screen ---------------------------------------------------------------

void Write(Grid& grid, int column, int row, const std::string& text, std::uint8_t attribute) {
  for (char c : text) {
    // Clips cell by cell while the column keeps advancing, so text that starts left of the grid
    // still shows its tail in the right place.
    if (Grid::Contains(column, row)) grid.at(column, row) = Cell{static_cast<std::uint8_t>(c), attribute};
    ++column;
  }
}

// Frame characters: top-left, top, top-right, side, bottom-right, bottom-left, bottom.
void Frame(Grid& grid, int left, int top, int right, int bottom, std::uint8_t attribute, const char* chars,
           bool filled) {
  // Both bounds are inclusive, and unlike Write nothing is clipped here: the rectangle has to lie
  // inside the grid.
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      std::uint8_t c = ' ';
      if (row == top) {
        c = static_cast<std::uint8_t>(column == left ? chars[0] : column == right ? chars[2] : chars[1]);
      } else if (row == bottom) {
        c = static_cast<std::uint8_t>(column == left ? chars[5] : column == right ? chars[4] : chars[6]);
      } else if (column == left || column == right) {
        c = static_cast<std::uint8_t>(chars[3]);
      } else if (!filled) {
        // An unfilled frame leaves the cells inside it as they were.
        continue;
      }
      grid.at(column, row) = Cell{c, attribute};
    }
  }
}

// Changes attributes and leaves the characters, so the background pattern shows through darkened.
// For the box 22,20 to 58,22 that is columns 59-60 of rows 21-22, then columns 24-60 of row 23.
void Shadow(Grid& grid, int left, int top, int right, int bottom) {
  for (int row = top + 1; row <= bottom + 1; ++row) {
    for (int column = right + 1; column <= right + 2; ++column) {
      if (row <= bottom && Grid::Contains(column, row)) grid.at(column, row).attribute = 0x07;
    }
  }
  for (int column = left + 2; column <= right + 2; ++column) {
    if (Grid::Contains(column, bottom + 1)) grid.at(column, bottom + 1).attribute = 0x07;
  }
}

// All three are 24 characters wide, so a redrawn item covers its old bar completely without
// blanking first.
const char* const kItems[] = {" Start Program          ", " Instructions           ", " Exit Program           "};
const char* const kMessages[] = {" Start TAVRO Program Version 1.33S ", "  Display Instructions for TAVRO ",
                                 " Exit TAVRO Program Version 1.33S "};

// `item` must be 0-2: it indexes kItems and picks row 13, 14 or 15, inside the menu frame of rows
// 12-16. The first letter, in column 30 after the leading blank, gets its own colour, which has to
// follow Write because Write sets the attribute of the whole item.
void DrawItem(Grid& grid, int item, bool highlighted) {
  const int row = 13 + item;
  Write(grid, 29, row, kItems[item], highlighted ? 0x7F : 0x1A);
  grid.at(30, row).attribute = highlighted ? 0x1E : 0x1F;
}

void DrawMessage(Grid& grid, int item) {
  // The messages are 35, 33 and 34 characters long. Without the blanks, going from the first to
  // the second would leave the "S" of "1.33S" standing in column 56.
  Write(grid, 23, 21, std::string(35, ' '), 0x1F);
  Write(grid, 23, 21, kMessages[item], 0x1F);
}

// The main screen with the menu's item `highlighted` (0-2).
void ComposeMainScreen(Grid& grid, int highlighted) {
  // Painting order matters: the fill wipes the previous frame with its shadows, and the filled
  // boxes would erase a title, item or message drawn before them.
  grid.Fill(Cell{0xB2, 0x0F});
  Frame(grid, 22, 20, 58, 22, 0x1E, "\xDA\xC4\xBF\xB3\xD9\xC0\xC4", true);
  Shadow(grid, 22, 20, 58, 22);
  Frame(grid, 26, 12, 55, 16, 0x1F, "\xD5\xCD\xB8\xB3\xBE\xD4\xCD", true);
  Shadow(grid, 26, 12, 55, 16);
  Write(grid, 35, 12, " Main Menu ", 0x1F);
  for (int item = 0; item < 3; ++item) DrawItem(grid, item, item == highlighted);
  DrawMessage(grid, highlighted);
}

// --- the child: the console under test -----------------------------------------------------

using tavro::bench::AwaitAck;
using tavro::bench::Report;

long Microseconds(const timeval& t) { return t.tv_sec * 1000000L + t.tv_usec; }

// Runs in the forked process and leaves through _Exit on each path, so output the parent had
// buffered before the fork is not flushed a second time onto the measured terminal.
[[noreturn]] void Child(int report_fd, int ack_fd, bool idle) {
  auto opened = TerminalConsole::Open();
  if (!opened) {
    Report(report_fd, "error " + opened.status().message());
    std::_Exit(2);
  }
  std::unique_ptr<TerminalConsole> console = std::move(opened.value());
  console->SetCursor(CursorShape::kOff, 1, 1);
  // Each report closes a step: what was written to the terminal before it is counted under its
  // name, and the wait keeps the next step's bytes out.
  Report(report_fd, "opened");
  AwaitAck(ack_fd);

  Grid grid;
  ComposeMainScreen(grid, 0);
  console->Present(grid);
  Report(report_fd, "full");
  AwaitAck(ack_fd);

  // The menu moves its highlight: two items and the message line are drawn again.
  DrawItem(grid, 0, false);
  DrawItem(grid, 1, true);
  DrawMessage(grid, 1);
  console->Present(grid);
  Report(report_fd, "move");
  AwaitAck(ack_fd);

  // Whole frames composed from scratch, the highlight alternating.
  using Clock = std::chrono::steady_clock;
  Clock::duration compose{};
  Clock::duration present{};
  // The move step left item 1 highlighted and frame 0 highlights item 0, so each frame differs
  // from the one before it.
  for (int frame = 0; frame < kFrames; ++frame) {
    const auto start = Clock::now();
    ComposeMainScreen(grid, frame % 2);
    const auto composed = Clock::now();
    console->Present(grid);
    const auto presented = Clock::now();
    compose += composed - start;
    present += presented - composed;
  }
  // Average per frame in whole nanoseconds, rounded down: a total of 1,000,200 over 400 frames
  // gives 2500.
  const auto ns = [](Clock::duration d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count() / kFrames);
  };
  Report(report_fd, "frames " + ns(compose) + " " + ns(present));
  AwaitAck(ack_fd);

  if (!idle) {
    // _Exit runs no destructors, so the console is destroyed by hand first; what it writes in
    // closing is counted as shut-down.
    console.reset();
    std::_Exit(0);
  }
  rusage before{};
  rusage after{};
  getrusage(RUSAGE_SELF, &before);
  const auto idle_start = Clock::now();
  Report(report_fd, "idle");
  // No AwaitAck after "idle": the parent answers with a key on the terminal instead, and that ends
  // this read.
  console->ReadEvent();
  const auto idle_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - idle_start).count();
  getrusage(RUSAGE_SELF, &after);
  // Five differences in the order the parent's sscanf expects: user and system microseconds,
  // voluntary and involuntary switches, elapsed milliseconds.
  Report(report_fd, "woke " + std::to_string(Microseconds(after.ru_utime) - Microseconds(before.ru_utime)) + " " +
                        std::to_string(Microseconds(after.ru_stime) - Microseconds(before.ru_stime)) + " " +
                        std::to_string(after.ru_nvcsw - before.ru_nvcsw) + " " +
                        std::to_string(after.ru_nivcsw - before.ru_nivcsw) + " " + std::to_string(idle_ms));
  console.reset();
  std::_Exit(0);
}

// --- the parent: counting ----------------------------------------------------------------

struct Result {
  std::string term;
  std::size_t open_bytes = 0, full_bytes = 0, move_bytes = 0, frame_bytes = 0, exit_bytes = 0;
  long compose_ns = 0, present_ns = 0;
  // Stay zero for a TERM run without the idle step.
  long idle_user_us = 0, idle_sys_us = 0, idle_voluntary = 0, idle_involuntary = 0, idle_ms = 0;
  std::string error;
};

Result Run(const std::string& term, bool idle) {
  Result result;
  result.term = term;
  tavro::bench::PtyChild pty;
  if (!pty.Start(
          term, [idle](int report_fd, int ack_fd) { Child(report_fd, ack_fd, idle); }, &result.error)) {
    return result;
  }
  using Next = tavro::bench::PtyChild::Next;
  std::size_t counted = 0;  // bytes since the last step
  std::string line;
  // A good run ends when the child exits and its end of the report pipe closes, which NextReport
  // gives as kClosed; `done` is set just for a reported error.
  for (bool done = false; !done;) {
    const Next next = pty.NextReport(&line, &counted);
    if (next == Next::kSilent) result.error = "child stopped answering";
    if (next != Next::kLine) break;
    if (line.rfind("error ", 0) == 0) {
      result.error = line.substr(6);
      done = true;
    } else if (line == "opened") {
      result.open_bytes = counted;
    } else if (line == "full") {
      result.full_bytes = counted;
    } else if (line == "move") {
      result.move_bytes = counted;
    } else if (line.rfind("frames ", 0) == 0) {
      // `counted` holds the bytes of all the frames together, since the child reports once after
      // the last.
      result.frame_bytes = counted / kFrames;
      std::sscanf(line.c_str(), "frames %ld %ld", &result.compose_ns, &result.present_ns);
    } else if (line == "idle") {
      // Wait with the child blocked in ReadEvent, then press a key.
      std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
      counted += pty.Drain(0);
      if (::write(pty.master(), "q", 1) < 0) result.error = "key failed";
      // Skips the acknowledgement, as the child is in ReadEvent and not in AwaitAck, and keeps
      // `counted`, so bytes from the idle wait end up in exit_bytes.
      continue;
    } else if (line.rfind("woke ", 0) == 0) {
      std::sscanf(line.c_str(), "woke %ld %ld %ld %ld %ld", &result.idle_user_us, &result.idle_sys_us,
                  &result.idle_voluntary, &result.idle_involuntary, &result.idle_ms);
      continue;
    } else {
      continue;
    }
    // Reset before the acknowledgement, while the child is still held, so the next step starts
    // from zero.
    counted = 0;
    if (!done && !pty.Ack()) result.error = "ack failed";
  }
  // Drained before Finish, which closes the terminal and would lose whatever is still unread.
  result.exit_bytes = counted + pty.Drain(100);
  pty.Finish();
  return result;
}

}  // namespace

int main() {
  struct Term {
    const char* name;
    bool idle;  // also measure the wait for a key
  };
  const Term terms[] = {{"xterm-256color", true}, {"tmux-256color", true}, {"screen", false}, {"xterm", false}};
  std::printf("terminal console output through a pseudo-terminal, 80 x 25, UTF-8\n");
  std::printf("aims: highlight move < 400 bytes, full screen < 12,288 bytes, idle CPU ~0\n\n");
  std::printf("%-15s %8s %11s %10s %11s %11s %11s %9s\n", "TERM", "start-up", "full screen", "move", "frame bytes",
              "compose us", "present us", "shut-down");
  std::vector<Result> results;
  for (const Term& term : terms) {
    Result r = Run(term.name, term.idle);
    if (!r.error.empty()) {
      // A failed TERM gets an error line and the remaining ones still run.
      std::printf("%-15s error: %s\n", term.name, r.error.c_str());
      continue;
    }
    std::printf("%-15s %8zu %11zu %10zu %11zu %11.1f %11.1f %9zu\n", term.name, r.open_bytes, r.full_bytes,
                r.move_bytes, r.frame_bytes, static_cast<double>(r.compose_ns) / 1000.0,
                static_cast<double>(r.present_ns) / 1000.0, r.exit_bytes);
    // Kept for the second table, which is printed after the last TERM has run.
    if (term.idle) results.push_back(r);
  }
  std::printf("\nidle in ReadEvent for %d s (per TERM): CPU user+sys, voluntary / involuntary context switches\n",
              kIdleSeconds);
  for (const Result& r : results) {
    // CPU time is user plus system, from microseconds to milliseconds: 300 + 200 us prints as
    // 0.500 ms.
    std::printf("%-15s %6.3f ms over %ld ms, %ld / %ld switches\n", r.term.c_str(),
                static_cast<double>(r.idle_user_us + r.idle_sys_us) / 1000.0, r.idle_ms, r.idle_voluntary,
                r.idle_involuntary);
  }
  return 0;
}
