/*
 * Collects what the process can tell about its terminal and turns it into Ok or a one-line reason
 * to refuse. CurrentTerminalFacts reads the process, while CheckTerminal judges the facts passed
 * to it, so the two can be used apart. The plain tests run first, and the terminfo lookup comes
 * last because it needs a non-empty TERM.
 */
#include "platform/terminal_check.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace tavro::platform {
namespace {

constexpr const char* kForScripts = " (for scripts, see 'tavro add')";

// Looks TERM up in the terminfo database without writing anything, and
// asks whether the entry can move the cursor.
tavro::Status CheckTerminfo(const std::string& term) {
  int error = 0;
  // setupterm replaces curses' global cur_term, so the old value is kept and put back after the
  // lookup.
  TERMINAL* previous = cur_term;
  if (setupterm(term.c_str(), STDOUT_FILENO, &error) != OK) {
    if (error == -1) return tavro::Status::Fail("the terminfo database cannot be found; the full-screen mode needs it");
    return tavro::Status::Fail("TERM=" + term + " names a terminal the terminfo database does not know");
  }
  char cup_name[] = "cup";
  const char* cup = tigetstr(cup_name);
  // tigetstr returns null for an absent capability and -1 for a name that is not a string
  // capability. The answer becomes a bool here because del_curterm frees the entry that cup points
  // into.
  const bool can_place_cursor = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  // set_curterm hands back the entry setupterm made, which is the one to free.
  TERMINAL* looked_up = set_curterm(previous);
  del_curterm(looked_up);
  if (!can_place_cursor) {
    return tavro::Status::Fail("TERM=" + term +
                               " cannot place the cursor; the full-screen mode needs a terminal that can");
  }
  return tavro::Status::Ok();
}

}  // namespace

TerminalFacts CurrentTerminalFacts() {
  TerminalFacts facts;
  facts.input_is_terminal = isatty(STDIN_FILENO) == 1;
  facts.output_is_terminal = isatty(STDOUT_FILENO) == 1;
  // An unset TERM leaves the string empty, so CheckTerminal treats unset and empty alike.
  if (const char* term = std::getenv("TERM")) facts.term = term;
  return facts;
}

tavro::Status CheckTerminal(const TerminalFacts& facts) {
  if (!facts.input_is_terminal) {
    return tavro::Status::Fail(std::string("standard input is not a terminal; the full-screen mode needs one") +
                               kForScripts);
  }
  if (!facts.output_is_terminal) {
    return tavro::Status::Fail(std::string("standard output is not a terminal; the full-screen mode needs one") +
                               kForScripts);
  }
  if (facts.term.empty()) return tavro::Status::Fail("TERM is not set, so the terminal's type is unknown");
  if (facts.term == "dumb") {
    return tavro::Status::Fail(std::string("TERM=dumb cannot show the full-screen mode") + kForScripts);
  }
  return CheckTerminfo(facts.term);
}

}  // namespace tavro::platform
