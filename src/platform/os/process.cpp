/*
 * Runs one child program to its end and turns its wait status into an exit code or a signal
 * number. RunProgram builds the argument vector, enters a scope that adjusts this process's
 * signals, spawns, and waits for the child before the scope puts the signals back. DescribeOutcome
 * words the result for the user, and the last function writes bytes straight to the descriptor,
 * with no buffer between.
 */
#include "platform/os/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tavro::platform {
namespace {

// Ignores SIGQUIT and blocks SIGCHLD for its lifetime, keeping what was
// there before for the child and for afterwards. SIGINT keeps the caller's
// disposition: the program ends on it in every state, a child's run included.
class WaitingSignals {
 public:
  WaitingSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGQUIT, &ignore, &old_quit_);
    sigset_t block;
    sigemptyset(&block);
    // While SIGCHLD is blocked, a handler of the program cannot run and reap the child before
    // waitpid does.
    sigaddset(&block, SIGCHLD);
    ::sigprocmask(SIG_BLOCK, &block, &old_mask_);
  }
  ~WaitingSignals() {
    ::sigaction(SIGQUIT, &old_quit_, nullptr);
    ::sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  WaitingSignals(const WaitingSignals&) = delete;
  WaitingSignals& operator=(const WaitingSignals&) = delete;

  const sigset_t& old_mask() const { return old_mask_; }

 private:
  struct sigaction old_quit_ {};
  sigset_t old_mask_{};
};

}  // namespace

Result<ChildOutcome> RunProgram(const std::string& path, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow from `argv`, which must stay unchanged until the spawn returns.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  WaitingSignals signals;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  // An ignored signal stays ignored across exec, so the child would otherwise inherit the SIGQUIT
  // setting made above.
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &signals.old_mask());
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  const int started = ::posix_spawn(&pid, path.c_str(), nullptr, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error number itself, so errno is not consulted here.
  if (started != 0) return Status::Fail(std::strerror(started), started);

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Status::Fail(std::strerror(errno), errno);
  }
  // Called without options, waitpid reports only children that ended: one not signalled has
  // exited.
  if (WIFSIGNALED(status)) return ChildOutcome{ChildOutcome::Kind::kSignalled, WTERMSIG(status)};
  return ChildOutcome{ChildOutcome::Kind::kExited, WEXITSTATUS(status)};
}

std::string DescribeOutcome(const ChildOutcome& outcome) {
  switch (outcome.kind) {
    case ChildOutcome::Kind::kExited: return "exit code " + std::to_string(outcome.value);
    case ChildOutcome::Kind::kSignalled: {
      std::string text = "signal " + std::to_string(outcome.value);
      if (const char* name = ::strsignal(outcome.value)) {
        text += " (";
        text += name;
        text += ')';
      }
      return text;
    }
  }
  return {};
}

void WriteToStandardOutput(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to show it; the run goes on regardless
    // A write may take only part: after 4 of 10 bytes, the loop goes on with the other 6.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace tavro::platform
