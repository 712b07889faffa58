/*
 * Decides whether the full-screen mode can start, and which terminfo entry to start it with. Facts
 * about the process are gathered first and judged separately, so the verdict depends on the passed
 * facts and the terminfo database. An unknown TERM is mapped by its spelling to a family entry,
 * which counts only if terminfo has it. Lookups go through the curses global cur_term, so each
 * successful one puts the earlier terminal back and frees its own.
 */
#include "platform/terminal/terminal_check.h"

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
  // With a non-null error pointer setupterm reports failure here; with null it would print a
  // message and exit the process.
  int error = 0;
  TERMINAL* previous = cur_term;
  if (setupterm(term.c_str(), STDOUT_FILENO, &error) != OK) {
    if (error == -1) return tavro::Status::Fail("the terminfo database cannot be found; the full-screen mode needs it");
    return tavro::Status::Fail("TERM=" + term + " names a terminal the terminfo database does not know");
  }
  char cup_name[] = "cup";
  const char* cup = tigetstr(cup_name);
  // tigetstr returns null for an absent capability and (char*)-1 for a name that is not a string
  // capability. It reads cur_term, so it must run before the previous terminal is restored.
  const bool can_place_cursor = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  TERMINAL* looked_up = set_curterm(previous);
  del_curterm(looked_up);
  if (!can_place_cursor) {
    return tavro::Status::Fail("TERM=" + term +
                               " cannot place the cursor; the full-screen mode needs a terminal that can");
  }
  return tavro::Status::Ok();
}

bool Known(const std::string& term) {
  int error = 0;
  TERMINAL* previous = cur_term;
  if (setupterm(term.c_str(), STDOUT_FILENO, &error) != OK) return false;
  TERMINAL* looked_up = set_curterm(previous);
  del_curterm(looked_up);
  return true;
}

// The dash keeps short names from matching longer words: "st-direct" matches "st", "sterm" does
// not.
bool NameOrVariant(std::string_view term, std::string_view name) {
  return term == name || (term.size() > name.size() && term.starts_with(name) && term[name.size()] == '-');
}

}  // namespace

std::optional<std::string> TerminalFamilyEntry(std::string_view term) {
  // The suffix has 9 characters, so a bare "-256color" is refused. This test comes first, so
  // "tmux-256color" gives xterm-256color while "tmux-direct" gives tmux.
  if (term.starts_with("xterm-") || (term.ends_with("-256color") && term.size() > 9)) return "xterm-256color";
  for (std::string_view name : {"kitty", "alacritty", "foot", "st"}) {
    if (NameOrVariant(term, name)) return "xterm-256color";
  }
  if (term.starts_with("screen.")) return "screen";
  if (term.starts_with("tmux-")) return "tmux";
  if (term.starts_with("rxvt-")) return "rxvt";
  if (term.starts_with("putty")) return "xterm";
  return std::nullopt;
}

TerminalType ResolveTerminalType(const std::string& term) {
  // Empty and "dumb" come back unchanged without a lookup, leaving the refusal to the caller.
  if (term.empty() || term == "dumb" || Known(term)) return {term, false};
  if (std::optional<std::string> family = TerminalFamilyEntry(term); family && Known(*family)) {
    return {*family, true};
  }
  return {term, false};
}

std::string SubstitutionNotice(const std::string& term, const std::string& entry) {
  return "TERM=" + term + " is unknown here; used " + entry;
}

TerminalFacts CurrentTerminalFacts() {
  TerminalFacts facts;
  facts.input_is_terminal = isatty(STDIN_FILENO) == 1;
  facts.output_is_terminal = isatty(STDOUT_FILENO) == 1;
  // TERM may be unset, and a std::string cannot be assigned from null.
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
  return CheckTerminfo(ResolveTerminalType(facts.term).entry);
}

}  // namespace tavro::platform
