#include "archive/run_archiver.h"

#include <cstdlib>

#include "archive/builtin_archiver.h"
#include "platform/process.h"
#include "ui/modal.h"

namespace tavro {
namespace {

// The pause after a failed run of the built-in archiver: any key or a
// mouse click goes on.
void WaitForKeyAfterFailure(ui::Toolkit& toolkit) {
  toolkit.WriteTextLine(kPressAnyKey);
  // The output goes on below the prompt afterwards.
  ui::ModalGuard guard(toolkit);
  ui::RunModal(toolkit, [](const ui::Event& event) { return event.IsKey() || event.IsPress(); });
}

std::string FailurePrompt(const Result<platform::ChildOutcome>& outcome, const std::string& interpreter) {
  std::string prompt;
  if (!outcome) {
    prompt = "Cannot start " + interpreter + ": " + outcome.status().message() + ". ";
  } else {
    prompt = "The archiver run ended with " + platform::DescribeOutcome(outcome.value()) + ". ";
  }
  prompt += kPressAnyKey;
  return prompt;
}

}  // namespace

void RunArchiverCommand(ui::Toolkit& toolkit, const ArchiverRun& run, ArchiveUpdaterFactory& updaters,
                        const RunScreen& screen) {
  const char* comspec = std::getenv(std::string(kInterpreterVariable).c_str());
  if (comspec == nullptr || *comspec == '\0') {
    if (!RunBuiltInArchiver(toolkit, run, updaters)) WaitForKeyAfterFailure(toolkit);
    return;
  }

  const std::string interpreter(comspec);
  const Result<std::string> command_line = CheckedDosCommandLine(run);
  platform::Console& console = toolkit.console();
  console.HandOver(screen.cleared, [&] {
    if (!screen.top_line.empty()) console.WriteHandedOver(screen.top_line + "\r\n");
    if (!command_line) {
      console.WaitForKeyHandedOver("Not run: " + command_line.status().message() + ". " + std::string(kPressAnyKey));
      return 1;
    }
    const Result<platform::ChildOutcome> outcome =
        platform::RunProgram(interpreter, {interpreter, command_line.value()});
    if (outcome && outcome.value().Succeeded()) return 0;
    console.WaitForKeyHandedOver(FailurePrompt(outcome, interpreter));
    return 1;
  });
}

void RunArchiver(ui::Toolkit& toolkit, ProgramState& state, ArchiveUpdaterFactory& updaters) {
  if (state.ProcessAborted == 1) return;
  const ProcessOptionFlags& options = state.ProcessOptions;

  toolkit.HidePointer();
  toolkit.ClearScreen();
  toolkit.Present();
  RunScreen screen{true, {}};
  // Runs 1 and 2 share the cleared screen: the second's output follows the first's.
  if (options.UseDizFormat != 0) {
    RunArchiverCommand(toolkit, ArchiverRun::AddFile(state, kDizOperand), updaters, screen);
    screen.cleared = false;
  }
  if (options.UseSdiFormat != 0) {
    RunArchiverCommand(toolkit, ArchiverRun::AddFile(state, kSdiOperand), updaters, screen);
    screen.cleared = false;
  }
  if (options.UseZipComment != 0) {
    const ArchiverRun run = ArchiverRun::SetComment(state);
    const ArchiverCommandTail tail = run.Tail();
    toolkit.ClearScreen();
    toolkit.WriteTextLine(tail);
    RunArchiverCommand(toolkit, run, updaters, RunScreen{true, tail});
    toolkit.Beep();
  }
}

}  // namespace tavro
