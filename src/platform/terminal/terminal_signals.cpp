/*
 * Turns signals into flags that the console collects, and gives the terminal back to the user when
 * the process must end at once. PrepareRestore stores what a handler needs in fixed memory, and
 * SetTerminalState tells how much of it has to be undone. The wake-up signals are blocked while
 * WaitForInput looks at the flags and let through again inside ppoll, so none is missed in
 * between. Install saves the dispositions it replaces for Uninstall to put back; ReleaseJobControl
 * and ReclaimJobControl do the same for stop, continue and resize alone.
 */
#include "platform/terminal/terminal_signals.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/os/ending_signal_cleanup.h"
#include "platform/os/signal_kinds.h"

namespace tavro::platform::terminal_signals {
namespace {

// Zero means no request. The first signal number noted is kept and never cleared here, unlike the
// three flags below, which their Take functions reset.
volatile std::sig_atomic_t g_terminate_signal = 0;
volatile std::sig_atomic_t g_suspend_requested = 0;
volatile std::sig_atomic_t g_continued = 0;
volatile std::sig_atomic_t g_resized = 0;
// Set only while the console waits in ppoll with the wake-up signals let through.
volatile std::sig_atomic_t g_waiting_for_input = 0;
// Decides what RestoreTerminal undoes: kFullScreen needs the stored bytes and the user's modes,
// kUser nothing, and any other state the modes alone.
volatile std::sig_atomic_t g_state = static_cast<int>(TerminalState::kUser);
volatile std::sig_atomic_t g_deadline_signal = 0;

// A fixed array, since a handler must not allocate; PrepareRestore cuts longer input at this size.
char g_restore_bytes[1024];
std::size_t g_restore_length = 0;
struct termios g_user_modes;
bool g_have_user_modes = false;

constexpr int kDeadlineSeconds = 3;

// The signals handled, found by Install: requests to end and faults (see
// signal_kinds.h), and the dispositions they had before.
std::array<int, NSIG> g_end_requests{};
std::size_t g_end_request_count = 0;
std::array<int, NSIG> g_faults{};
std::size_t g_fault_count = 0;
std::array<struct sigaction, NSIG> g_old{};
std::vector<struct sigaction> g_old_write;

bool g_installed = false;
struct sigaction g_old_tstp {
}, g_old_cont{}, g_old_winch{};

// Async-signal-safe: write(2), tcsetattr(3).
void RestoreTerminal() {
  const int state = g_state;
  // Cleared before any byte goes out, so a signal that interrupts the write finds kUser and does
  // not start the restore a second time.
  g_state = static_cast<int>(TerminalState::kUser);
  if (state == static_cast<int>(TerminalState::kFullScreen)) {
    std::size_t done = 0;
    while (done < g_restore_length) {
      const ssize_t n = ::write(STDOUT_FILENO, g_restore_bytes + done, g_restore_length - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  if (state != static_cast<int>(TerminalState::kUser) && g_have_user_modes) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_user_modes);
  }
}

// The exit status follows the shell's convention: SIGTERM, 15, gives 143.
void OnDeadline(int) { ::_exit(128 + g_deadline_signal); }

// During the ppoll wait the first request is only noted. At any other moment, or with a request
// already noted, the process ends here, because the loop may not get to look at the flag.
void OnTerminateSignal(int signal_number) {
  if (g_waiting_for_input != 0 && g_terminate_signal == 0) {
    g_terminate_signal = signal_number;  // the console's input loop shuts down in order
    return;
  }
  EndNow(signal_number);
}
void OnSuspendSignal(int) { g_suspend_requested = 1; }
void OnContinueSignal(int) { g_continued = 1; }
void OnResizeSignal(int) { g_resized = 1; }
void OnCrashSignal(int signal_number) {
  RestoreTerminal();
  ending_signal_cleanup::RemoveRemembered();
  // SA_RESETHAND put the default action back: raising again ends the process as the signal would.
  ::raise(signal_number);
}

bool AnySignalPending() {
  return g_terminate_signal != 0 || g_suspend_requested != 0 || g_continued != 0 || g_resized != 0;
}

sigset_t WakeUpSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (std::size_t i = 0; i < g_end_request_count; ++i) sigaddset(&set, g_end_requests[i]);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigaddset(&set, SIGWINCH);
  return set;
}

struct sigaction Handler(void (*function)(int), int flags) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // never SA_RESTART: a signal ends the wait for input
  action.sa_handler = function;
  return action;
}

// Each call overwrites the saved dispositions, so two calls without UninstallJobControl between
// them would save these handlers as the old ones.
void InstallJobControl() {
  struct sigaction action = Handler(OnSuspendSignal, 0);
  sigaction(SIGTSTP, &action, &g_old_tstp);
  action = Handler(OnContinueSignal, 0);
  sigaction(SIGCONT, &action, &g_old_cont);
  action = Handler(OnResizeSignal, 0);
  sigaction(SIGWINCH, &action, &g_old_winch);
}

void UninstallJobControl() {
  sigaction(SIGTSTP, &g_old_tstp, nullptr);
  sigaction(SIGCONT, &g_old_cont, nullptr);
  sigaction(SIGWINCH, &g_old_winch, nullptr);
}

}  // namespace

void PrepareRestore(std::string_view bytes, const termios& user_modes) {
  // Changed only with the ending signals blocked, so a handler never sees half of it.
  const sigset_t wake = WakeUpSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &wake, &previous);
  g_restore_length = std::min(bytes.size(), sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, bytes.data(), g_restore_length);
  g_user_modes = user_modes;
  g_have_user_modes = true;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void SetTerminalState(TerminalState state) { g_state = static_cast<int>(state); }

void Install() {
  if (g_installed) return;
  g_installed = true;
  const auto keep = [](std::array<int, NSIG>& kept, std::size_t& count, const std::vector<int>& signals) {
    count = 0;
    for (const int s : signals) {
      // The numbers index arrays of NSIG entries, so anything outside 1 to NSIG - 1 is left out.
      if (s > 0 && s < NSIG) kept[count++] = s;
    }
  };
  keep(g_end_requests, g_end_request_count, signal_kinds::EndRequests());
  keep(g_faults, g_fault_count, signal_kinds::Faults());
  struct sigaction ending = Handler(OnTerminateSignal, 0);
  // One at a time: a second request never cuts the first one's restore short.
  for (std::size_t i = 0; i < g_end_request_count; ++i) sigaddset(&ending.sa_mask, g_end_requests[i]);
  for (std::size_t i = 0; i < g_end_request_count; ++i) {
    const int s = g_end_requests[i];
    struct sigaction& old = g_old[static_cast<std::size_t>(s)];
    sigaction(s, &ending, &old);
    // A signal the user's shell ignores for the program (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) sigaction(s, &old, nullptr);
  }
  InstallJobControl();
  const struct sigaction crash = Handler(OnCrashSignal, SA_RESETHAND);
  for (std::size_t i = 0; i < g_fault_count; ++i) {
    sigaction(g_faults[i], &crash, &g_old[static_cast<std::size_t>(g_faults[i])]);
  }
  g_old_write.clear();
  signal_kinds::DropWriteSignals(&g_old_write);
}

void Uninstall() {
  if (!g_installed) return;
  g_installed = false;
  for (std::size_t i = 0; i < g_end_request_count; ++i) {
    sigaction(g_end_requests[i], &g_old[static_cast<std::size_t>(g_end_requests[i])], nullptr);
  }
  UninstallJobControl();
  for (std::size_t i = 0; i < g_fault_count; ++i) {
    sigaction(g_faults[i], &g_old[static_cast<std::size_t>(g_faults[i])], nullptr);
  }
  // Saved actions are paired with signals by position, so this list must have the order
  // DropWriteSignals saved them in.
  const std::vector<int> write_signals = signal_kinds::WriteSignals();
  for (std::size_t i = 0; i < g_old_write.size() && i < write_signals.size(); ++i) {
    sigaction(write_signals[i], &g_old_write[i], nullptr);
  }
}

void ReleaseJobControl() {
  // Before Install the saved dispositions are still zeroed, and putting them back would reset the
  // signals to their defaults.
  if (g_installed) UninstallJobControl();
}

void ReclaimJobControl() {
  if (g_installed) InstallJobControl();
}

// Returns 0 on a timeout, on an error, after a signal, or at once when a flag is already set, so
// callers must look at the flags themselves. A negative timeout waits without limit; 1500 ms
// becomes 1 s and 500000000 ns.
short WaitForInput(int fd, short events, int timeout_ms) {
  const sigset_t wake = WakeUpSignals();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &wake, &previous);
  short revents = 0;
  if (!AnySignalPending()) {
    pollfd input{fd, events, 0};
    timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
    g_waiting_for_input = 1;
    // ppoll swaps in the caller's mask and waits in one step; unblocking first would let a signal
    // arrive just before the wait and leave it sleeping.
    const int ready = ::ppoll(&input, 1, timeout_ms < 0 ? nullptr : &limit, &previous);
    g_waiting_for_input = 0;
    if (ready > 0) revents = input.revents;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return revents;
}

int PendingTermination() { return g_terminate_signal; }

void RequestTermination(int signal_number) {
  // A request already noted wins, so the first cause is the one reported.
  if (g_terminate_signal == 0) g_terminate_signal = signal_number;
}

bool TakeSuspendRequest() {
  // Several signals before this call count as one request.
  if (g_suspend_requested == 0) return false;
  g_suspend_requested = 0;
  return true;
}

bool TakeContinued() {
  if (g_continued == 0) return false;
  g_continued = 0;
  return true;
}

bool TakeResized() {
  if (g_resized == 0) return false;
  g_resized = 0;
  return true;
}

void EndNow(int signal_number) {
  // Armed first because the write to the terminal can block; after kDeadlineSeconds the alarm ends
  // the process with the same status.
  ArmDeadline(signal_number);
  RestoreTerminal();
  ending_signal_cleanup::RemoveRemembered();
  ::_exit(128 + signal_number);
}

void ArmDeadline(int signal_number) {
  g_deadline_signal = signal_number;
  struct sigaction deadline = Handler(OnDeadline, 0);
  sigaction(SIGALRM, &deadline, nullptr);
  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  // The caller may have SIGALRM blocked, and then the deadline would never fire.
  sigprocmask(SIG_UNBLOCK, &alarm_only, nullptr);
  ::alarm(kDeadlineSeconds);
}

}  // namespace tavro::platform::terminal_signals
