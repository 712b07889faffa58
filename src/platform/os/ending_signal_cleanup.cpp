#include "platform/os/ending_signal_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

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

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnEndingSignal(int signal_number) {
  for (Slot& slot : g_slots) {
    if (slot.used.load(std::memory_order_acquire)) ::unlinkat(slot.dirfd, slot.name, 0);
  }
  ::_exit(128 + signal_number);
}

}  // namespace

void Install() {
  if (g_installed) return;
  g_installed = true;
  for (const int signal_number : kEndingSignals) {
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigfillset(&action.sa_mask);  // one handler at a time
    ::sigaction(signal_number, &action, nullptr);
  }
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

}  // namespace tavro::platform::ending_signal_cleanup
