/*
 * Writes the archiver's report lines through the toolkit and, while the terminal is handed over,
 * runs the command interpreter and shows its failures there. Long messages on both paths go
 * through BreakAtBlanks, so they wrap alike. RunArchiver wraps the toolkit in a
 * ToolkitArchiverScreen and passes it to the run loop, which calls back into these methods.
 * RunChild and InterpreterFailed belong inside the body given to HandOver, because they use the
 * terminal itself and not the toolkit's screen.
 */
#include "screens/archiver_screen.h"

#include <algorithm>

#include "archive/run_archiver.h"
#include "archive/zip_engine_updater.h"
#include "platform/os/display_name.h"
#include "platform/os/process.h"
#include "ui/modal.h"

namespace tavro {

std::vector<std::string> BreakAtBlanks(std::string_view text) {
  constexpr std::size_t kWidth = platform::kScreenColumns;
  constexpr std::string_view kIndent = "  ";
  std::vector<std::string> lines;
  std::string line(text);
  // The blanks a line starts with (its own indent, or the continuation's)
  // are no place to break it.
  auto text_start = [](const std::string& l) { return std::min(l.find_first_not_of(' '), l.size()); };
  while (line.size() > kWidth) {
    const std::size_t start = text_start(line);
    // The search includes index 80, one past the last column: a blank there means the 80
    // characters before it fill the line exactly. With a 100-character text and its blank at index
    // 80, the first line takes 0 to 79 and the second is two blanks plus the remaining 19.
    std::size_t blank = line.rfind(' ', kWidth);
    std::size_t rest;
    if (blank == std::string::npos || blank < start) {
      // A word longer than the line: the only thing that is cut.
      blank = kWidth;
      rest = kWidth;
    } else {
      rest = line.find_first_not_of(' ', blank);
      while (blank > start && line[blank - 1] == ' ') --blank;  // no trailing blanks
    }
    lines.push_back(line.substr(0, blank));
    // A run of blanks up to the end of the text leaves rest at npos, and substr throws for a start
    // beyond the size, hence the clamp.
    line = std::string(kIndent) + line.substr(std::min(rest, line.size()));
  }
  lines.push_back(std::move(line));
  return lines;
}

void ToolkitArchiverScreen::WriteLine(std::string_view text) {
  for (const std::string& line : BreakAtBlanks(text)) toolkit_.WriteTextLine(line);
}

namespace {

// A message on the handed-over terminal, broken as the screen's lines are.
std::string BrokenForTerminal(std::string_view text) {
  std::string out;
  const std::vector<std::string> lines = BreakAtBlanks(text);
  // The carriage return brings each continuation back to column one even where the terminal does
  // not turn a bare line feed into both.
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i == 0 ? "" : "\r\n") + lines[i];
  return out;
}

}  // namespace

Result<platform::ChildOutcome> ToolkitArchiverScreen::RunChild(const std::string& interpreter,
                                                               const std::string& command_line) {
  return platform::RunProgram(interpreter, {interpreter, command_line});
}

void ToolkitArchiverScreen::InterpreterFailed(const InterpreterFailure& failure) {
  platform::Console& console = toolkit_.console();
  switch (failure.kind) {
    // This case returns at once, so unlike the other two it writes no line break after the prompt.
    case InterpreterFailure::Kind::kNotRun:
      console.WaitForKeyHandedOver(BrokenForTerminal("Not run: " + failure.reason + ". " + std::string(kPressAnyKey)));
      return;
    case InterpreterFailure::Kind::kCannotStart:
      console.WaitForKeyHandedOver(BrokenForTerminal("Cannot start " + platform::NameForDisplay(failure.interpreter) +
                                                     ": " + failure.reason + ". " + std::string(kPressAnyKey)));
      break;
    case InterpreterFailure::Kind::kEnded:
      console.WaitForKeyHandedOver(BrokenForTerminal("The archiver run ended with " +
                                                     platform::DescribeOutcome(failure.outcome) + ". " +
                                                     std::string(kPressAnyKey)));
      break;
  }
  console.WriteHandedOver("\r\n");  // the next run's output starts below the prompt
}

void ToolkitArchiverScreen::BeginRuns() {
  toolkit_.HidePointer();
  toolkit_.ClearScreen();
  toolkit_.Present();
}

void ToolkitArchiverScreen::Clear() { toolkit_.ClearScreen(); }

void ToolkitArchiverScreen::WriteTextLine(std::string_view text) { toolkit_.WriteTextLine(text); }

void ToolkitArchiverScreen::Beep() { toolkit_.Beep(); }

void ToolkitArchiverScreen::PauseAfterFailure() {
  toolkit_.WriteTextLine(kPressAnyKey);
  // The output goes on below the prompt afterwards.
  ui::ModalGuard guard(toolkit_);
  ui::RunModal(toolkit_, [](const ui::Event& event) { return event.IsKey() || event.IsPress(); });
}

Status ToolkitArchiverScreen::HandOver(const RunScreen& screen, const std::function<Status()>& run) {
  platform::Console& console = toolkit_.console();
  // The handed-over body can return only an int, so the full Status leaves through this captured
  // variable. It stays Ok if the body is not called.
  Status status = Status::Ok();
  console.HandOver(screen.cleared, [&] {
    if (!screen.top_line.empty()) console.WriteHandedOver(screen.top_line + "\r\n");
    status = run();
    return status ? 0 : 1;
  });
  return status;
}

void RunArchiver(ui::Toolkit& toolkit, ProgramState& state, ArchiveUpdaterFactory& updaters) {
  ToolkitArchiverScreen screen(toolkit);
  // The argument types select the overload that takes the state first, so this is no recursion.
  RunArchiver(state, screen, updaters);
}

void RunArchiver(ui::Toolkit& toolkit, ProgramState& state) {
  ZipEngineUpdaterFactory engine;
  RunArchiver(toolkit, state, engine);
}

}  // namespace tavro
