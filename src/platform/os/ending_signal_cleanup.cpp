#include "platform/os/ending_signal_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

#include "platform/os/signal_kinds.h"

namespace tavro::platform::ending_signal_cleanup {
namespace {

struct Slot {
  std::atomic<bool> used{false};  // set last when taken, cleared first when given back
  int dirfd = AT_FDCWD;
  char name[PATH_MAX] = {};
};
// A batch run holds a temporary file per description file and one archive
// at a time; the table leaves room to spare.
std::array<Slot, 16> g_slots;
std::atomic<bool> g_taking{false};  // guards choosing a free slot (never in the handler)
bool g_installed = false;

void OnEndRequest(int signal_number) {
  RemoveRemembered();
  ::_exit(128 + signal_number);
}

void OnFault(int signal_number) {
  RemoveRemembered();
  // SA_RESETHAND put the default action back: raising again ends the process as the signal would.
  ::raise(signal_number);
}

void Catch(int signal_number, void (*handler)(int), int flags) {
  struct sigaction previous {};
  if (::sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  // One request's handler at a time; a fault is handled where it happens.
  if ((flags & SA_RESETHAND) != 0) {
    sigemptyset(&action.sa_mask);
  } else {
    sigfillset(&action.sa_mask);
  }
  ::sigaction(signal_number, &action, nullptr);
}

}  // namespace

void Install() {
  if (g_installed) return;
  g_installed = true;
  for (const int signal_number : signal_kinds::EndRequests()) Catch(signal_number, OnEndRequest, 0);
  for (const int signal_number : signal_kinds::Faults()) Catch(signal_number, OnFault, SA_RESETHAND);
  signal_kinds::DropWriteSignals();
}

int Remember(int dirfd, std::string_view name) {
  if (name.empty() || name.size() >= PATH_MAX) return -1;
  while (g_taking.exchange(true, std::memory_order_acquire)) {}
  int token = -1;
  for (std::size_t i = 0; i < g_slots.size(); ++i) {
    Slot& slot = g_slots[i];
    if (slot.used.load(std::memory_order_relaxed)) continue;
    slot.dirfd = dirfd;
    std::memcpy(slot.name, name.data(), name.size());
    slot.name[name.size()] = '\0';
    slot.used.store(true, std::memory_order_release);
    token = static_cast<int>(i);
    break;
  }
  g_taking.store(false, std::memory_order_release);
  return token;
}

void Forget(int token) {
  if (token < 0 || token >= static_cast<int>(g_slots.size())) return;
  g_slots[static_cast<std::size_t>(token)].used.store(false, std::memory_order_release);
}

void RemoveRemembered() {
  for (Slot& slot : g_slots) {
    if (slot.used.exchange(false, std::memory_order_acq_rel)) ::unlinkat(slot.dirfd, slot.name, 0);
  }
}

}  // namespace tavro::platform::ending_signal_cleanup
