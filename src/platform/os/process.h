#pragma once
// Child programs: start one with the program's own environment, wait for it
// to end, and say how it ended.

#include <string>
#include <string_view>
#include <vector>

#include "state/status.h"

namespace tavro::platform {

// How a child that was started ended.
struct ChildOutcome {
  enum class Kind {
    kExited,     // `value` is the exit code
    kSignalled,  // `value` is the signal that ended it
  };
  Kind kind = Kind::kExited;
  int value = 0;

  bool Succeeded() const { return kind == Kind::kExited && value == 0; }
};

// Starts the program at `path` (no search of PATH, no shell) with the
// argument vector `argv` (argv[0] first) and the environment unchanged, and
// waits until it ends. While it runs, this process ignores the terminal's
// quit signal (Ctrl+\ ends the child alone), as a shell does, and keeps its
// own disposition of the interrupt signal; the child gets the default
// dispositions of both and the caller's signal mask. A program that cannot
// be started gives a failure with the system's reason ("No such file or
// directory") and its errno.
Result<ChildOutcome> RunProgram(const std::string& path, const std::vector<std::string>& argv);

// One line of what ended the child, for the user: "exit code 3",
// "signal 9 (Killed)".
std::string DescribeOutcome(const ChildOutcome& outcome);

// Writes raw bytes on standard output (the terminal while it is handed over).
void WriteToStandardOutput(std::string_view text);

}  // namespace tavro::platform
