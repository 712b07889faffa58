#pragma once
// Writing to the terminal outside curses, and its terminfo strings: shared
// by the terminal console's parts.

#include <string>

namespace tavro::platform::terminal_output {

// Writes everything to standard output (gives up when the terminal fails).
void WriteAll(const std::string& bytes);
// A terminfo string capability, or nullptr when the terminal has none.
const char* Capability(const char* name);
// A capability with its padding processed, appended to `out`.
void AppendCapability(std::string& out, const char* value);

}  // namespace tavro::platform::terminal_output
