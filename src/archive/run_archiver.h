#pragma once
// The last step of a pass: the archiver runs that add the description files
// to the chosen archive and set its comment.
//
// Each run goes to the command interpreter named by COMSPEC when it is set
// (not empty), with the DOS command line "/CPKZIP.EXE " + tail, the
// terminal handed to it; otherwise the built-in archiver carries it out on
// the program's own screen. A run that fails (the built-in archiver reports
// an error, the interpreter cannot be started, or it ends other than with
// exit code 0) keeps its output on the screen until a key is pressed; a run
// that succeeds goes straight on.

#include <string>
#include <vector>

#include "archive/archive_updater.h"
#include "archive/archiver_run.h"
#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

inline constexpr std::string_view kPressAnyKey = "Press any key to continue . . .";

// How the screen stands as a run begins, for a run handed to the command
// interpreter, which writes on the terminal's own screen rather than on the
// program's: whether the screen has been cleared since the last run, and
// the line the program wrote at its top since (the comment run's tail).
struct RunScreen {
  bool cleared = false;
  std::string top_line;
};

// Runs one child (or the built-in archiver) for `run`, then waits for a key
// when it failed; what follows starts on the line after the prompt.
// `added_before`: the files earlier runs of the pass added, which a failure
// of the built-in archiver names. Returns whether the run succeeded.
bool RunArchiverCommand(ui::Toolkit& toolkit, const ArchiverRun& run, ArchiveUpdaterFactory& updaters,
                        const RunScreen& screen, const std::vector<std::string>& added_before = {});

// Does nothing while ProcessAborted is 1. Otherwise hides the mouse
// pointer, clears the screen, adds FILE_ID.DIZ (UseDizFormat) and DESC.SDI
// (UseSdiFormat) to ZipFileName, and for UseZipComment clears the screen
// again, writes the comment run's tail on the top line, sets the comment and
// beeps. A description that is empty or the untouched prompt alone is not
// added: lines say why, a key press is waited for, and no add run is made,
// by either archiver; the comment run follows all the same.
void RunArchiver(ui::Toolkit& toolkit, ProgramState& state, ArchiveUpdaterFactory& updaters);
// The same with the program's ZIP update engine behind the built-in archiver.
void RunArchiver(ui::Toolkit& toolkit, ProgramState& state);

}  // namespace tavro
