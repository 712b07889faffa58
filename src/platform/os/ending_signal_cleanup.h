#pragma once
// Temporary files that an ending signal must not leave behind, for the
// batch mode, which has no terminal to restore: while Install is in force,
// SIGINT, SIGTERM and SIGHUP remove every file registered at that moment
// and end the process with 128 + the signal number at once. Registering and
// the handler share a fixed table and use only async-signal-safe calls, so a
// signal at any point removes exactly the files registered then. A signal
// the user's shell ignores (nohup, a background job) stays ignored.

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

}  // namespace tavro::platform::ending_signal_cleanup
