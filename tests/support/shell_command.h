#pragma once
// Runs a command through /bin/sh and collects its standard output, for tests
// that check their results with tools nobody here wrote (unzip, zipinfo,
// Python's zipfile) or drive tmux.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tavro::testing {

struct CommandRun {
  std::string output;
  // The exit code; 128 + n when signal n ended it; -1 when it could not start.
  int exit_code = -1;
};

inline CommandRun RunShellCommand(const std::string& command) {
  CommandRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.exit_code = 128 + WTERMSIG(status);
  }
  return run;
}

// The output, with "<exit N>" after it when the command did not succeed, so
// that comparing it with the expected output also catches a failure.
inline std::string ShellOutput(const std::string& command) {
  const CommandRun run = RunShellCommand(command);
  if (run.exit_code == 0) return run.output;
  return run.output + "<exit " + std::to_string(run.exit_code) + ">";
}

}  // namespace tavro::testing
