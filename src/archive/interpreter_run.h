#pragma once
// One archiver run handed to the command interpreter named by COMSPEC, as
// the full-screen mode and the batch mode both carry it out: the checked
// DOS command line, the child started through the output and waited for.

#include <string>

#include "archive/archiver_output.h"
#include "archive/archiver_run.h"
#include "state/status.h"

namespace tavro {

// The interpreter named by COMSPEC, or "" when it is unset or empty (the
// built-in archiver then carries the runs out).
std::string CommandInterpreter();

// Runs `run` through `interpreter` with the command line "/CPKZIP.EXE " +
// tail. A line that CheckedDosCommandLine refuses is not run; a failure
// (refused, not started, or ended other than with exit code 0) is told on
// `output` and returned.
Status RunThroughInterpreter(const std::string& interpreter, const ArchiverRun& run, ArchiverOutput& output);

}  // namespace tavro
