/*
 * Builds terminal control strings and sends them to standard output without going through curses'
 * screen. Callers expand capabilities into one string with AppendCapability, then hand the whole
 * string to WriteAll.
 */
#include "platform/terminal/terminal_output.h"

#include <curses.h>
#include <term.h>
// <term.h> defines a macro for every terminfo capability name.
#undef move

#include <unistd.h>

#include <cerrno>

namespace tavro::platform::terminal_output {

void WriteAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

const char* Capability(const char* name) {
  char* value = tigetstr(name);
  // tigetstr answers null for an absent capability and (char*)-1 for a name that is no string
  // capability; callers see nullptr for both.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

namespace {
// tputs passes its output function no context, so this pointer names the destination string while
// one call runs.
std::string* g_tputs_target = nullptr;
int AppendToTarget(int c) {
  g_tputs_target->push_back(static_cast<char>(c));
  return c;
}
}  // namespace

void AppendCapability(std::string& out, const char* value) {
  if (value == nullptr) return;
  g_tputs_target = &out;
  tputs(value, 1, AppendToTarget);
  g_tputs_target = nullptr;
}

}  // namespace tavro::platform::terminal_output
