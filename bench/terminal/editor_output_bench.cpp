// What the description editor costs on a terminal: the bytes the terminal
// console writes for typing and for a paste, the time from a paste to its
// frame, the text model's re-wrap time, and memory over many showings.
//
// The terminal cases run the real editor (EditDescription on the terminal
// console) in a child process on a pseudo-terminal of 80 x 25; its input
// comes from a script instead of the keyboard. Before each scripted event
// the child flushes the cursor, reports to the parent on a pipe and waits
// until the parent has counted what the terminal received for the event
// before.
//
// Figures to beat, measured the same way for the editors users would
// otherwise reach for (TERM=xterm-256color): vim 9.0 writes 40 bytes for a
// character typed in the middle of a line, 496 for a character that re-wraps
// a full ten-line paragraph, 6,852 for a bracketed paste of 4 KB in 58
// lines; nano 7.2 writes 46, 118 and 830.
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "description/line_ends.h"
#include "description/text_model.h"
#include "platform/key_codes.h"
#include "platform/terminal/terminal_console.h"
#include "screens/choose_process_options.h"
#include "screens/edit_description.h"
#include "state/program_state.h"
#include "support/pty_bench.h"
#include "ui/toolkit.h"

namespace {

using tavro::platform::Console;
using tavro::platform::CursorShape;
using tavro::platform::EventKind;
using tavro::platform::Grid;
using tavro::platform::InputEvent;
namespace key = tavro::key;

using Clock = std::chrono::steady_clock;

struct Step {
  InputEvent event;
  std::string label;  // empty: not reported
};

Step Key(int code, std::string label = {}) { return {InputEvent::Key(code), std::move(label)}; }
Step Paste(std::string text, std::string label) {
  InputEvent event;
  event.kind = EventKind::kPaste;
  event.text = std::move(text);
  return {event, std::move(label)};
}

struct Scenario {
  std::string name;
  std::vector<std::string> lines;
  std::vector<Step> steps;
};

std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// Ten full 45-character lines of one paragraph.
std::vector<std::string> FullParagraph() {
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) lines.push_back(Repeat(std::string(4, static_cast<char>('a' + i)) + " ", 9));
  return lines;
}

// About 4 KB in 58 lines.
std::string PasteText() {
  std::string text;
  for (int i = 0; i < 58; ++i) {
    std::string line = "Line " + std::to_string(i + 1) + " of the pasted release notes, with words to wrap";
    line.resize(68, '.');
    text += line + "\n";
  }
  return text;
}

// The editor as a processing pass runs it: shown again after Escape, then
// the processing options dialog.
void RunEditorAsAPass(tavro::ui::Toolkit& toolkit, tavro::ProgramState& state) {
  tavro::EditHistory history;
  while (tavro::EditDescription(toolkit, state.DescriptionLines, state.DescriptionLineEnds, history, state.ZipFileName,
                                [] { return std::nullopt; }) == tavro::EditorOutcome::kShowAgain) {}
  (void)tavro::ChooseProcessOptions(toolkit, state.ZipFileName);
}

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> scenarios;
  {
    Scenario s{"typing", {"The quick brown fox jumps over the lazy dog.", "Second line of the text."}, {}};
    s.steps.push_back(Key(key::kInsert, "Insert (the cursor's shape)"));
    for (int i = 0; i < 10; ++i) s.steps.push_back(Key(key::kRight));
    s.steps.push_back(Key('x', "a character typed in insert mode, mid-line"));
    s.steps.push_back(Key(key::kInsert));
    s.steps.push_back(Key('y', "a character typed in overtype mode, mid-line"));
    s.steps.push_back(Key(key::kF10));
    scenarios.push_back(s);
  }
  {
    Scenario s{"re-wrap", FullParagraph(), {}};
    s.steps.push_back(Key(key::kInsert));
    s.steps.push_back(Key('X', "a character that re-wraps a full ten-line paragraph"));
    s.steps.push_back(Key(key::kF10));
    scenarios.push_back(s);
  }
  {
    Scenario s{"paste", {}, {}};
    s.steps.push_back(Key(key::kInsert));
    s.steps.push_back(Paste(PasteText(), "a bracketed paste of 4 KB in 58 lines"));
    s.steps.push_back(Key(key::kF10));
    scenarios.push_back(s);
  }
  return scenarios;
}

using tavro::bench::AwaitAck;
using tavro::bench::Report;

// The terminal console with its input taken from a script. Everything else
// goes to the real console.
class ScriptedInput : public Console {
 public:
  ScriptedInput(Console& real, std::vector<Step> steps, int report_fd, int ack_fd)
      : real_(real), steps_(std::move(steps)), report_fd_(report_fd), ack_fd_(ack_fd) {}

  void Present(const Grid& grid) override { real_.Present(grid); }
  void SetCursor(CursorShape shape, int column, int row) override { real_.SetCursor(shape, column, row); }
  InputEvent ReadEvent() override {
    real_.Sleep(0);  // the cursor goes where it is wanted, as a read does
    const auto now = Clock::now();
    std::string line = "step";
    if (next_ > 0) {
      line += " " + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now - delivered_).count());
    }
    Report(report_fd_, line);
    AwaitAck(ack_fd_);
    if (next_ >= steps_.size()) std::_Exit(4);
    delivered_ = Clock::now();
    return steps_[next_++].event;
  }
  // Nothing is typed ahead: every event is read, and measured, on its own.
  std::optional<InputEvent> PollEvent() override { return std::nullopt; }
  void Tone(int frequency_hz, int duration_ms) override { real_.Tone(frequency_hz, duration_ms); }
  void KeyClick(int frequency_hz, int duration_ms) override { real_.KeyClick(frequency_hz, duration_ms); }
  void Beep() override { real_.Beep(); }
  void Sleep(int milliseconds) override { real_.Sleep(milliseconds); }
  std::uint64_t NowMs() override { return real_.NowMs(); }
  bool MousePresent() const override { return real_.MousePresent(); }
  void ShowPointer() override { real_.ShowPointer(); }
  void HidePointer() override { real_.HidePointer(); }
  void PlacePointer(int column, int row) override { real_.PlacePointer(column, row); }
  int HandOver(bool clear_first, const std::function<int()>& body) override {
    return real_.HandOver(clear_first, body);
  }
  void WriteHandedOver(std::string_view text) override { real_.WriteHandedOver(text); }
  void WaitForKeyHandedOver(std::string_view prompt) override { real_.WaitForKeyHandedOver(prompt); }
  void ShowFinalScreen(const Grid& grid, int last_row, int cursor_row) override {
    real_.ShowFinalScreen(grid, last_row, cursor_row);
  }

 private:
  Console& real_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int report_fd_;
  int ack_fd_;
  Clock::time_point delivered_;
};

[[noreturn]] void Child(const Scenario& scenario, int report_fd, int ack_fd) {
  auto opened = tavro::platform::TerminalConsole::Open();
  if (!opened) {
    Report(report_fd, "error " + opened.status().message());
    std::_Exit(2);
  }
  std::unique_ptr<tavro::platform::TerminalConsole> console = std::move(opened.value());
  ScriptedInput input(*console, scenario.steps, report_fd, ack_fd);
  tavro::ui::Toolkit toolkit(input);
  tavro::ProgramState state;
  state.ZipFileName = "UPLOAD.ZIP";
  for (std::size_t i = 0; i < scenario.lines.size() && i < state.DescriptionLines.size(); ++i) {
    state.DescriptionLines[i].Assign(scenario.lines[i]);
  }
  RunEditorAsAPass(toolkit, state);
  Report(report_fd, "done");
  console.reset();
  std::_Exit(0);
}

// The bytes with escapes made visible (for TAVRO_BENCH_SHOW=1).
std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "\\e";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct Measured {
  std::string sent;
  std::size_t bytes = 0;
  long frame_us = 0;  // from the event's delivery to the next read, the frame shown
};

// Bytes per step: [0] the editor's first screen (with the console's start-up), then one per event.
std::vector<Measured> Run(const std::string& term, const Scenario& scenario, std::string* error) {
  std::vector<Measured> measured;
  tavro::bench::PtyChild pty;
  if (!pty.Start(
          term, [&scenario](int report_fd, int ack_fd) { Child(scenario, report_fd, ack_fd); }, error)) {
    return measured;
  }
  using Next = tavro::bench::PtyChild::Next;
  std::size_t counted = 0;
  std::string sent;
  std::string line;
  for (;;) {
    const Next next = pty.NextReport(&line, &counted, &sent);
    if (next == Next::kSilent) *error = "child stopped answering";
    if (next != Next::kLine) break;
    if (line.rfind("error ", 0) == 0) {
      *error = line.substr(6);
      break;
    }
    if (line == "done") break;
    Measured m;
    m.bytes = counted;
    m.sent.swap(sent);
    if (line.size() > 5) m.frame_us = std::atol(line.c_str() + 5);
    measured.push_back(m);
    counted = 0;
    if (!pty.Ack()) *error = "ack failed";
  }
  pty.Drain(100);
  pty.Finish();
  return measured;
}

// --- the model and memory, in this process -------------------------------------------

double RewrapNanoseconds() {
  // A full paragraph whose lines all have to move: ten lines of 40
  // characters, each ending with a blank, re-wrapped into full lines of 45
  // (the re-wrap after an edit of line 1).
  std::array<std::string, tavro::kDescriptionLineCount> start{};
  for (int i = 0; i < 10; ++i) {
    start[static_cast<std::size_t>(i)] = Repeat(std::string(4, static_cast<char>('a' + i)) + " ", 8);
  }
  constexpr int kRounds = 200000;
  long checksum = 0;
  Clock::duration total{};
  for (int round = 0; round < kRounds; ++round) {
    std::array<std::string, tavro::kDescriptionLineCount> lines = start;
    // One paragraph wrapped as typed: every end soft but line 10's.
    tavro::DescriptionLineEndArray ends{};
    ends.fill(tavro::LineEnd::kSoft);
    ends.back() = tavro::LineEnd::kHard;
    const auto begin = Clock::now();
    tavro::RewrapParagraph(lines, ends, 0);
    total += Clock::now() - begin;
    checksum += static_cast<long>(lines[0].size());
  }
  if (checksum != 45L * kRounds) std::printf("(unexpected re-wrap result)\n");
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(total).count()) / kRounds;
}

double PasteNanoseconds() {
  // A ten-line description pasted into an empty editor, as one undoable step.
  std::string text;
  for (int i = 0; i < 10; ++i) text += Repeat(std::string(4, static_cast<char>('a' + i)) + " ", 8) + "\r\n";
  constexpr int kRounds = 100000;
  Clock::duration total{};
  for (int round = 0; round < kRounds; ++round) {
    tavro::DescriptionLineArray lines{};
    tavro::DescriptionLineEndArray ends{};
    tavro::EditHistory history;
    tavro::TextModel model(lines, ends, history, 9);
    const auto begin = Clock::now();
    model.Paste(text);
    total += Clock::now() - begin;
  }
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(total).count()) / kRounds;
}

double TypedRewrapNanoseconds() {
  // A character typed in insert mode at the start of a full paragraph.
  tavro::DescriptionLineArray start{};
  const std::vector<std::string> full = FullParagraph();
  for (int i = 0; i < 10; ++i) start[static_cast<std::size_t>(i)].Assign(full[static_cast<std::size_t>(i)]);
  constexpr int kRounds = 200000;
  Clock::duration total{};
  for (int round = 0; round < kRounds; ++round) {
    tavro::DescriptionLineArray lines = start;
    tavro::DescriptionLineEndArray ends = tavro::LineEndsAsRead(lines);
    tavro::EditHistory history;
    tavro::TextModel model(lines, ends, history, 9);
    model.ToggleMode();
    const auto begin = Clock::now();
    model.Type('X');
    total += Clock::now() - begin;
  }
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(total).count()) / kRounds;
}

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A console that draws nowhere and answers Escape until the last showing.
class EscapingConsole : public Console {
 public:
  explicit EscapingConsole(int showings) : left_(showings) {}
  std::vector<std::pair<int, long>> samples;  // (showings so far, resident KB)

  void Present(const Grid&) override {}
  void SetCursor(CursorShape, int, int) override {}
  InputEvent ReadEvent() override {
    ++shown_;
    if (shown_ == 1 || shown_ == 100 || shown_ % 2500 == 0) samples.emplace_back(shown_, ResidentKilobytes());
    return InputEvent::Key(--left_ > 0 ? key::kEscape : key::kF10);
  }
  std::optional<InputEvent> PollEvent() override { return std::nullopt; }
  void Tone(int, int) override {}
  void KeyClick(int, int) override {}
  void Beep() override {}
  void Sleep(int) override {}
  std::uint64_t NowMs() override { return 0; }
  bool MousePresent() const override { return true; }
  void ShowPointer() override {}
  void HidePointer() override {}
  void PlacePointer(int, int) override {}
  int HandOver(bool, const std::function<int()>& body) override { return body(); }
  void WriteHandedOver(std::string_view) override {}
  void WaitForKeyHandedOver(std::string_view) override {}
  void ShowFinalScreen(const Grid&, int, int) override {}

 private:
  int left_;
  int shown_ = 0;
};

}  // namespace

int main() {
  std::printf("description editor through a pseudo-terminal, 80 x 25, UTF-8 (bytes the editor writes)\n");
  std::printf("to beat (xterm-256color): vim 9.0 40 / 496 / 6,852 bytes, nano 7.2 46 / 118 / 830 bytes\n\n");
  for (const char* term : {"xterm-256color", "tmux-256color", "screen"}) {
    std::printf("TERM=%s\n", term);
    for (const Scenario& scenario : Scenarios()) {
      std::string error;
      const std::vector<Measured> measured = Run(term, scenario, &error);
      if (!error.empty()) {
        std::printf("  %s: error: %s\n", scenario.name.c_str(), error.c_str());
        continue;
      }
      if (!measured.empty()) {
        std::printf("  %-52s %6zu bytes\n", ("first screen (" + scenario.name + ")").c_str(), measured[0].bytes);
      }
      for (std::size_t i = 0; i < scenario.steps.size() && i + 1 < measured.size(); ++i) {
        if (scenario.steps[i].label.empty()) continue;
        std::printf("  %-52s %6zu bytes, shown %ld us after delivery\n", scenario.steps[i].label.c_str(),
                    measured[i + 1].bytes, measured[i + 1].frame_us);
        if (std::getenv("TAVRO_BENCH_SHOW") != nullptr) std::printf("    %s\n", Visible(measured[i + 1].sent).c_str());
      }
    }
  }

  std::printf("\ntext model (in process)\n");
  std::printf("  whole-paragraph re-wrap of ten lines        %8.0f ns (aim: under 5,000)\n", RewrapNanoseconds());
  std::printf("  a typed character re-wrapping ten lines     %8.0f ns\n", TypedRewrapNanoseconds());
  std::printf("  a ten-line paste into an empty editor       %8.0f ns\n", PasteNanoseconds());

  constexpr int kShowings = 10000;
  EscapingConsole console(kShowings + 1);
  tavro::ui::Toolkit toolkit(console);
  tavro::ProgramState state;
  state.ZipFileName = "UPLOAD.ZIP";
  state.DescriptionLines[0] = "Compose your FILE_ID.DIZ/DESC.SDI text here.";
  RunEditorAsAPass(toolkit, state);
  std::printf("\nresident memory over %d editor showings (Escape in a loop)\n", kShowings);
  for (const auto& [shown, kb] : console.samples) std::printf("  after %5d showings  %6ld KB\n", shown, kb);
  return 0;
}
