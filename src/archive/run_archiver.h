#pragma once
// The last step of a pass: the archiver runs that add the description files
// to the chosen archive and set its comment, on the program's screen.
//
// Each run goes to the command interpreter named by COMSPEC when it is set
// (not empty), with the DOS command line "/CPKZIP.EXE " + tail, the
// terminal handed to it; otherwise the built-in archiver carries it out on
// the program's own screen. A run that fails (the built-in archiver reports
// an error, the interpreter cannot be started, or it ends other than with
// exit code 0) keeps its output on the screen until a key is pressed; a run
// that succeeds goes straight on.

#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_updater.h"
#include "archive/archiver_output.h"
#include "archive/archiver_run.h"
#include "state/program_state.h"
#include "state/status.h"

namespace tavro {

inline constexpr std::string_view kPressAnyKey = "Press any key to continue . . .";

// Runs one child (or the built-in archiver) for `run`, then waits for a key
// when it failed; what follows starts on the line after the prompt.
// `added_before`: the files earlier runs of the pass added, which a failure
// of the built-in archiver names. Returns how the run went.
Status RunArchiverCommand(const ArchiverRun& run, ArchiveUpdaterFactory& updaters, ArchiverScreen& screen,
                          const RunScreen& run_screen, const std::vector<std::string>& added_before = {});

// The archiver's part of a pass (the processing loop calls it only when the
// user went on to Process): hides the mouse pointer, clears the screen, adds
// FILE_ID.DIZ (UseDizFormat) and DESC.SDI (UseSdiFormat) to ZipFileName, and
// for UseZipComment clears the screen again, writes the comment run's tail on
// the top line, sets the comment and beeps. A description that is empty or
// the untouched prompt alone is not added: lines say why, a key press is
// waited for, and no add run is made, by either archiver; the comment run
// follows all the same.
void RunArchiver(const ProgramState& state, ArchiverScreen& screen, ArchiveUpdaterFactory& updaters);

}  // namespace tavro
