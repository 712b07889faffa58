#include "archive/run_archiver.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "archive/builtin_archiver.h"
#include "platform/os/display_name.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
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

bool AllLinesEmpty(const DescriptionLineArray& lines) {
  return std::all_of(lines.begin(), lines.end(), [](const DescriptionLine& line) { return line.empty(); });
}

std::string FailurePrompt(const Result<platform::ChildOutcome>& outcome, const std::string& interpreter) {
  std::string prompt;
  if (!outcome) {
    prompt = "Cannot start " + platform::NameForDisplay(interpreter) + ": " + outcome.status().message() + ". ";
  } else {
    prompt = "The archiver run ended with " + platform::DescribeOutcome(outcome.value()) + ". ";
  }
  prompt += kPressAnyKey;
  return prompt;
}

// The add runs refused: the lines that say why, then the failure pause.
void RefuseToAdd(ui::Toolkit& toolkit, const ProgramState& state) {
  const ProcessOptionFlags& options = state.ProcessOptions;
  // The archive's name, drawn decoded as every name on the screen.
  const std::string archive = ArchivePathWithExtension(state.ZipFileName);
  const std::string shown = platform::NameForDisplay(archive);
  const std::string why =
      AllLinesEmpty(state.DescriptionLines) ? "the description is empty." : "the description is still the prompt line.";
  for (const auto& [ticked, name] :
       {std::pair{options.UseDizFormat, kDizOperand}, {options.UseSdiFormat, kSdiOperand}}) {
    if (ticked != 0) toolkit.WriteTextLine(std::string(name) + " is not added to " + shown + ": " + why);
  }
  toolkit.WriteTextLine("  Type the description in the editor first; " + shown +
                        (platform::PathExists(archive) ? " was left as it was." : " was not created."));
  WaitForKeyAfterFailure(toolkit);
}

}  // namespace

bool RunArchiverCommand(ui::Toolkit& toolkit, const ArchiverRun& run, ArchiveUpdaterFactory& updaters,
                        const RunScreen& screen, const std::vector<std::string>& added_before) {
  const char* comspec = std::getenv(std::string(kInterpreterVariable).c_str());
  if (comspec == nullptr || *comspec == '\0') {
    if (RunBuiltInArchiver(toolkit, run, updaters, added_before)) return true;
    WaitForKeyAfterFailure(toolkit);
    return false;
  }

  const std::string interpreter(comspec);
  const Result<std::string> command_line = CheckedDosCommandLine(run);
  platform::Console& console = toolkit.console();
  return console.HandOver(screen.cleared, [&] {
    if (!screen.top_line.empty()) console.WriteHandedOver(screen.top_line + "\r\n");
    if (!command_line) {
      console.WaitForKeyHandedOver("Not run: " + command_line.status().message() + ". " + std::string(kPressAnyKey));
      return 1;
    }
    const Result<platform::ChildOutcome> outcome =
        platform::RunProgram(interpreter, {interpreter, command_line.value()});
    if (outcome && outcome.value().Succeeded()) return 0;
    console.WaitForKeyHandedOver(FailurePrompt(outcome, interpreter));
    console.WriteHandedOver("\r\n");  // the next run's output starts below the prompt
    return 1;
  }) == 0;
}

void RunArchiver(ui::Toolkit& toolkit, ProgramState& state, ArchiveUpdaterFactory& updaters) {
  if (state.ProcessAborted == 1) return;
  const ProcessOptionFlags& options = state.ProcessOptions;

  toolkit.HidePointer();
  toolkit.ClearScreen();
  toolkit.Present();
  RunScreen screen{true, {}};
  std::vector<std::string> added;  // by the runs of this pass, for a later failure to name
  // No archive gets an empty description, or the prompt as its description;
  // the comment is still set.
  if ((options.UseDizFormat != 0 || options.UseSdiFormat != 0) && DescriptionIsEmptyOrPrompt(state.DescriptionLines)) {
    RefuseToAdd(toolkit, state);
  } else {
    // Runs 1 and 2 share the cleared screen: the second's output follows the first's.
    if (options.UseDizFormat != 0) {
      if (RunArchiverCommand(toolkit, ArchiverRun::AddFile(state, kDizOperand), updaters, screen, added)) {
        added.emplace_back(kDizOperand);
      }
      screen.cleared = false;
    }
    if (options.UseSdiFormat != 0) {
      if (RunArchiverCommand(toolkit, ArchiverRun::AddFile(state, kSdiOperand), updaters, screen, added)) {
        added.emplace_back(kSdiOperand);
      }
      screen.cleared = false;
    }
  }
  if (options.UseZipComment != 0) {
    const ArchiverRun run = ArchiverRun::SetComment(state);
    const ArchiverCommandTail tail = run.Tail();
    // The archive's name in it is drawn decoded, as every name on the screen.
    const std::string shown_tail = platform::NameForDisplay(tail);
    toolkit.ClearScreen();
    toolkit.WriteTextLine(shown_tail);
    RunArchiverCommand(toolkit, run, updaters, RunScreen{true, shown_tail}, added);
    toolkit.Beep();
  }
}

}  // namespace tavro
