#pragma once
// The archiver's runs on the program's screen: the toolkit's teletype for
// the built-in archiver's lines, the terminal handed over to the command
// interpreter, and the pause after a failed run.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_updater.h"
#include "archive/archiver_output.h"
#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// A message in the screen's 80 columns: a longer line is broken at its last
// blank that fits (its leading blanks excepted) and goes on after two blanks;
// only a word longer than a line is cut, at the line's end.
std::vector<std::string> BreakAtBlanks(std::string_view text);

class ToolkitArchiverScreen : public ArchiverScreen {
 public:
  explicit ToolkitArchiverScreen(ui::Toolkit& toolkit) : toolkit_(toolkit) {}

  // One line of the report, broken as BreakAtBlanks breaks it.
  void WriteLine(std::string_view text) override;
  // Only while the terminal is handed over (inside HandOver).
  Result<platform::ChildOutcome> RunChild(const std::string& interpreter, const std::string& command_line) override;
  // The reason and the "Press any key" prompt on the handed-over terminal,
  // broken as BreakAtBlanks breaks it, waiting for a key there.
  void InterpreterFailed(const InterpreterFailure& failure) override;

  void BeginRuns() override;
  void Clear() override;
  void WriteTextLine(std::string_view text) override;
  void Beep() override;
  // The prompt under the output; any key or a mouse click goes on.
  void PauseAfterFailure() override;
  // The top line is written again on the terminal's own screen first.
  Status HandOver(const RunScreen& screen, const std::function<Status()>& run) override;

 private:
  ui::Toolkit& toolkit_;
};

// The archiver runs of a pass on the toolkit's screen (see run_archiver.h).
void RunArchiver(ui::Toolkit& toolkit, ProgramState& state, ArchiveUpdaterFactory& updaters);
// The same with the program's ZIP update engine behind the built-in archiver.
void RunArchiver(ui::Toolkit& toolkit, ProgramState& state);

}  // namespace tavro
