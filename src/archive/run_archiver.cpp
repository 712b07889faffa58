#include "archive/run_archiver.h"

#include <algorithm>
#include <utility>

#include "archive/builtin_archiver.h"
#include "archive/interpreter_run.h"
#include "platform/os/display_name.h"
#include "platform/os/files.h"

namespace tavro {
namespace {

bool AllLinesEmpty(const DescriptionLineArray& lines) {
  return std::all_of(lines.begin(), lines.end(), [](const DescriptionLine& line) { return line.empty(); });
}

// The add runs refused: the lines that say why, then the failure pause.
void RefuseToAdd(ArchiverScreen& screen, const ProgramState& state) {
  const ProcessOptionFlags& options = state.ProcessOptions;
  // The archive's name, drawn decoded as every name on the screen.
  const std::string archive = ArchivePathWithExtension(state.ZipFileName);
  const std::string shown = platform::NameForDisplay(archive);
  const std::string why =
      AllLinesEmpty(state.DescriptionLines) ? "the description is empty." : "the description is still the prompt line.";
  for (const auto& [ticked, name] :
       {std::pair{options.UseDizFormat, kDizOperand}, {options.UseSdiFormat, kSdiOperand}}) {
    if (ticked != 0) screen.WriteLine(std::string(name) + " is not added to " + shown + ": " + why);
  }
  screen.WriteLine("  Type the description in the editor first; " + shown +
                   (platform::PathExists(archive) ? " was left as it was." : " was not created."));
  screen.PauseAfterFailure();
}

}  // namespace

Status RunArchiverCommand(const ArchiverRun& run, ArchiveUpdaterFactory& updaters, ArchiverScreen& screen,
                          const RunScreen& run_screen, const std::vector<std::string>& added_before) {
  const std::string interpreter = CommandInterpreter();
  if (interpreter.empty()) {
    Status status = RunBuiltInArchiver(run, updaters, screen, added_before);
    if (!status) screen.PauseAfterFailure();
    return status;
  }
  return screen.HandOver(run_screen, [&] { return RunThroughInterpreter(interpreter, run, screen); });
}

void RunArchiver(const ProgramState& state, ArchiverScreen& screen, ArchiveUpdaterFactory& updaters) {
  const ProcessOptionFlags& options = state.ProcessOptions;

  screen.BeginRuns();
  RunScreen run_screen{true, {}};
  std::vector<std::string> added;  // by the runs of this pass, for a later failure to name
  // No archive gets an empty description, or the prompt as its description;
  // the comment is still set.
  if ((options.UseDizFormat != 0 || options.UseSdiFormat != 0) && DescriptionIsEmptyOrPrompt(state.DescriptionLines)) {
    RefuseToAdd(screen, state);
  } else {
    // Runs 1 and 2 share the cleared screen: the second's output follows the first's.
    for (const auto& [ticked, name] :
         {std::pair{options.UseDizFormat, kDizOperand}, {options.UseSdiFormat, kSdiOperand}}) {
      if (ticked == 0) continue;
      if (RunArchiverCommand(ArchiverRun::AddFile(state, name), updaters, screen, run_screen, added)) {
        added.emplace_back(name);
      }
      run_screen.cleared = false;
    }
  }
  if (options.UseZipComment != 0) {
    const ArchiverRun run = ArchiverRun::SetComment(state);
    // The archive's name in the tail is drawn decoded, as every name on the screen.
    const std::string shown_tail = platform::NameForDisplay(run.Tail());
    screen.Clear();
    screen.WriteTextLine(shown_tail);
    // A failed comment run has had its pause; the beep follows all the same.
    (void)RunArchiverCommand(run, updaters, screen, RunScreen{true, shown_tail}, added);
    screen.Beep();
  }
}

}  // namespace tavro
