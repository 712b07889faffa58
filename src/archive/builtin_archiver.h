#pragma once
// The archiver the program carries in itself, used when no command
// interpreter is named: it does what PKZIP.EXE would do for a run and
// writes short archiver-style lines of it on an archiver output.
//
// Adding: the archive gets ".zip" when its name has no extension and is
// created when it does not exist; the file is found in the current
// directory as the DOS directory search finds it and stored under the name
// the run gives, replacing any entry of that name in any case. The
// authenticity switch cannot be honoured here: one line says so and the
// file is added all the same.
// Comment: the comment is the bytes of the file named by DIZCMT, stored as
// they are; DIZCMT unset or empty, the file missing, unreadable, too long or
// not a regular file (a FIFO is never waited on), and a missing archive are
// reported and change nothing.
// Either run first says which temporary files of killed earlier updates of
// the archive it removed.

#include <string>
#include <vector>

#include "archive/archive_updater.h"
#include "archive/archiver_output.h"
#include "archive/archiver_run.h"
#include "state/status.h"

namespace tavro {

inline constexpr std::size_t kMaxCommentBytes = 65535;

// Carries out `run`, writing its lines on `output`. Fails when the run
// failed, after saying why and what became of the archive: as it was, or,
// when `added_before` names the files that earlier runs of the same pass
// added to it, that those were added and this run's change was not made.
// Names are written decoded from the locale's encoding.
Status RunBuiltInArchiver(const ArchiverRun& run, ArchiveUpdaterFactory& updaters, ArchiverOutput& output,
                          const std::vector<std::string>& added_before = {});

}  // namespace tavro
