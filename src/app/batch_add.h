#pragma once
// The batch mode, `tavro add`: the description files and the comment of
// the full-screen mode added to any number of archives, with no screen.
//
// The description files are read once by the description reading rules
// (one warning line per place where a file breaks them) and written by the
// writing rules; the comment file must be a regular file of at most 65,535
// bytes. Every archive then gets one all-or-nothing update through the
// archive updater (the ZIP update engine in the program): a failing archive
// is reported and the rest are still processed. With COMSPEC set, the DOS
// archiver is run through it instead, as the full-screen mode does, after
// FILE_ID.DIZ / DESC.SDI have been written in the current directory.
//
// Archives are found by LookUpArchive (".zip" added, another letter case
// taken when unambiguous); one that does not exist is made only with
// --create. "-" for an input file is standard input.
//
// Standard output gets one line per archive ("GAME.ZIP: added FILE_ID.DIZ,
// comment"); standard error the warnings and errors, each starting with the
// program's name and naming the archive or file concerned. Every name is
// printed through ShownText, so no byte of it reaches the terminal as a
// control; --quiet leaves out everything but the errors.

#include <ostream>

#include "app/command_line.h"
#include "archive/archive_updater.h"

namespace tavro {

// From now on every signal that would end the program (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGUSR1 ... the real-time signals) ends it at once with
// 128 + the signal number, after removing the batch mode's temporary files
// (the staged description files and a named temporary archive), so an
// update ended that way leaves what a kill leaves: the original archive as
// it was. A fault signal removes them too and ends it as the signal does;
// SIGPIPE and SIGXFSZ make the write fail instead. What a run killed by
// SIGKILL left is removed by the next run (see staged_file.h).
void RemoveTemporaryFilesOnEndingSignals();

// Returns the exit status: 0 when every archive was updated (or, with
// dry_run, would be), 1 when any was not or an input file is unusable.
int RunBatchAdd(const BatchAddRequest& request, ArchiveUpdaterFactory& updaters, std::ostream& out, std::ostream& err);

}  // namespace tavro
