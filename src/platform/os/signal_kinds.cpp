#include "platform/os/signal_kinds.h"

namespace tavro::platform::signal_kinds {
namespace {

void DropSignal(int) {}

}  // namespace

std::vector<int> EndRequests() {
  std::vector<int> signals = {SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,   SIGUSR2, SIGALRM,
                              SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSTKFLT, SIGXCPU};
  // The C library keeps the lowest real-time signals for its threads; SIGRTMIN is the first one left.
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

std::vector<int> Faults() { return {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}; }

std::vector<int> WriteSignals() { return {SIGPIPE, SIGXFSZ}; }

void DropWriteSignals(std::vector<struct sigaction>* previous) {
  struct sigaction drop {};
  drop.sa_handler = DropSignal;
  sigemptyset(&drop.sa_mask);
  drop.sa_flags = SA_RESTART;  // nothing else is to be interrupted by one
  for (const int s : WriteSignals()) {
    struct sigaction found {};
    ::sigaction(s, nullptr, &found);
    if (previous != nullptr) previous->push_back(found);
    if (found.sa_handler == SIG_IGN) continue;
    ::sigaction(s, &drop, nullptr);
  }
}

}  // namespace tavro::platform::signal_kinds
