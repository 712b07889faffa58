#pragma once
// Whether the full-screen mode can run here, asked before anything is
// written to the terminal: standard input and output must be a terminal,
// and TERM must name a terminal the terminfo database knows (itself or its
// family's entry), one that can place the cursor (so not "dumb").

#include <optional>
#include <string>
#include <string_view>

#include "state/status.h"

namespace tavro::platform {

struct TerminalFacts {
  bool input_is_terminal = false;
  bool output_is_terminal = false;
  std::string term;  // empty when TERM is unset
};

// The facts of this process: isatty on descriptors 0 and 1, and TERM.
TerminalFacts CurrentTerminalFacts();

// The terminfo entry of the family a terminal type names, for a TERM this
// host's terminfo lacks: xterm-* and *-256color, kitty, alacritty, foot and
// st give xterm-256color; screen.* screen; tmux-* tmux; rxvt-* rxvt;
// putty* xterm. Nothing for any other name.
std::optional<std::string> TerminalFamilyEntry(std::string_view term);

// The terminfo entry to run with: `term` itself when terminfo knows it, else
// its family's entry when terminfo knows that, else `term` (which then fails).
struct TerminalType {
  std::string entry;
  bool substituted = false;  // `entry` stands in for an unknown TERM
};
TerminalType ResolveTerminalType(const std::string& term);

// Said on standard error after a run that used a family's entry.
std::string SubstitutionNotice(const std::string& term, const std::string& entry);

// Ok, or a one-line reason (without the program's name) for the user.
tavro::Status CheckTerminal(const TerminalFacts& facts);

}  // namespace tavro::platform
