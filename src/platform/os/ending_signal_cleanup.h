#pragma once
// Temporary files that an ending signal must not leave behind. While
// Install is in force (the batch mode, which has no terminal to restore),
// every request to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1 ... the
// real-time signals: see signal_kinds.h) removes every file registered at
// that moment and ends the process with 128 + the signal number at once; a
// fault signal removes them and then ends the process as the signal does;
// SIGPIPE and SIGXFSZ make the write that raised them fail instead.
// Registering and the handler share a fixed table and use only
// async-signal-safe calls, so a signal at any point removes exactly the
// files registered then. A signal the user's shell ignores (nohup, a
// background job) stays ignored.
//
// The full-screen mode installs its own handlers (they restore the
// terminal) and calls RemoveRemembered from them.

#include <string_view>

namespace tavro::platform::ending_signal_cleanup {

// Installs the handlers (once; later calls do nothing).
void Install();

// Registers the file `name` relative to the directory `dirfd` (AT_FDCWD
// for the current directory). Returns a token for Forget, or -1 when the
// table is full or the name too long (the file then goes unregistered).
int Remember(int dirfd, std::string_view name);
// The file is gone or has become a file to keep: no longer removed.
void Forget(int token);

// Removes every file registered now; async-signal-safe.
void RemoveRemembered();

}  // namespace tavro::platform::ending_signal_cleanup
