#pragma once
// The signals whose default action ends the process, sorted by what the
// program does about them, for the full-screen mode's terminal restore and
// the batch mode's clean-up alike:
//   - requests to end: sent by someone else (Ctrl+C, kill, a timer, a
//     resource limit, a queued real-time signal); the program ends with
//     128 + the number;
//   - faults: raised by the program's own failure (or as if it were); after
//     the clean-up the signal's default action ends the process;
//   - write signals, SIGPIPE and SIGXFSZ: they stop a write, not the
//     program. Caught by a handler that does nothing, the write that raised
//     one fails with EPIPE or EFBIG and goes the way of any write error; a
//     handler (unlike SIG_IGN) is reset when a child program is started,
//     so the child gets the default.
// SIGKILL and SIGSTOP cannot be caught; stopping, continuing, resizing and
// the signals ignored by default are not in these lists.

#include <signal.h>

#include <vector>

namespace tavro::platform::signal_kinds {

// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
// SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGXCPU and SIGRTMIN..SIGRTMAX.
std::vector<int> EndRequests();
// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP.
std::vector<int> Faults();
// SIGPIPE, SIGXFSZ.
std::vector<int> WriteSignals();

// Catches the write signals with a handler that does nothing; one the
// user's shell ignores stays ignored. `previous` (when not null) gets the
// dispositions found, in the order of WriteSignals().
void DropWriteSignals(std::vector<struct sigaction>* previous = nullptr);

}  // namespace tavro::platform::signal_kinds
