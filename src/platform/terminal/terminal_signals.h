#pragma once
// The terminal console's signal handling and its emergency restore.
//
// Every request to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2,
// SIGALRM, SIGXCPU ... and the real-time signals: see
// platform/os/signal_kinds.h) ends the program with 128 + the signal
// number, with the terminal restored, from wherever it is:
//   - while it waits in the console's input (WaitForInput), the handler
//     only records the signal; the console then shuts down in order;
//   - anywhere else (drawing, sleeping, reading or writing a file, waiting
//     for a child) the handler itself writes the prepared restore bytes,
//     puts the user's terminal modes back and calls _exit, so no blocked
//     system call can keep the program alive.
// Fault signals (SIGSEGV ... SIGSYS, SIGTRAP) restore the terminal the same
// way and then end the process as the signal would. Both remove the
// temporary files registered with ending_signal_cleanup. SIGPIPE and
// SIGXFSZ are caught and dropped, so the write that raised one fails with
// EPIPE / EFBIG and is reported as any failed write. SIGTSTP, SIGCONT and
// SIGWINCH only set flags that the console acts on.

#include <termios.h>

#include <string_view>

namespace tavro::platform::terminal_signals {

// What ending in a handler must undo.
enum class TerminalState {
  kUser,        // the user's own modes and screen: nothing
  kFullScreen,  // the restore bytes, then the user's modes
  kRawModes,    // the user's screen, but modes of the program's own: the user's modes
};

// The bytes that take the terminal out of full-screen mode (modes off,
// attributes reset, cursor shown, normal screen), and the user's modes.
void PrepareRestore(std::string_view bytes, const termios& user_modes);
void SetTerminalState(TerminalState state);

// Installs every handler; signals the user's shell ignores stay ignored.
void Install();
// Puts back the dispositions found by Install.
void Uninstall();
// While the terminal is handed over: stopping, continuing and resizing get
// their earlier dispositions back; the ending and crash handlers stay.
void ReleaseJobControl();
void ReclaimJobControl();

// Waits until `fd` is ready for `events` (poll events), `timeout_ms` has
// passed (-1: no limit) or a signal needs the console. Returns the poll
// revents, 0 on timeout or a signal. An ending signal that arrives during
// the wait is recorded for PendingTermination.
short WaitForInput(int fd, short events, int timeout_ms);

// The signal that asked the program to end, or 0.
int PendingTermination();
// Ends the program as that signal does, e.g. when the terminal is gone.
void RequestTermination(int signal_number);
bool TakeSuspendRequest();
bool TakeContinued();
bool TakeResized();

// Restores the terminal with async-signal-safe calls and ends the process
// with 128 + `signal_number`.
[[noreturn]] void EndNow(int signal_number);
// For the orderly shut-down after an ending signal: should writing to the
// terminal block (output stopped with Ctrl+S, a stuck terminal), the
// program still ends after a few seconds.
void ArmDeadline(int signal_number);

}  // namespace tavro::platform::terminal_signals
