#pragma once
// Whether the full-screen mode can run here, asked before anything is
// written to the terminal: standard input and output must be a terminal,
// and TERM must name a terminal the terminfo database knows, one that can
// place the cursor (so not "dumb").

#include <string>

#include "state/status.h"

namespace tavro::platform {

struct TerminalFacts {
  bool input_is_terminal = false;
  bool output_is_terminal = false;
  std::string term;  // empty when TERM is unset
};

// The facts of this process: isatty on descriptors 0 and 1, and TERM.
TerminalFacts CurrentTerminalFacts();

// Ok, or a one-line reason (without the program's name) for the user.
tavro::Status CheckTerminal(const TerminalFacts& facts);

}  // namespace tavro::platform
