// TAVRO: compose FILE_ID.DIZ / DESC.SDI descriptions and add them to ZIP archives.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "app/program.h"
#include "platform/runtime_error.h"
#include "platform/terminal_console.h"
#include "state/program_state.h"
#include "ui/toolkit.h"

int main() {
  auto opened = tavro::platform::TerminalConsole::Open();
  if (!opened) {
    std::fprintf(stderr, "tavro: %s\n", opened.status().message().c_str());
    return 2;
  }
  std::unique_ptr<tavro::platform::TerminalConsole> console = std::move(opened.value());
  try {
    tavro::ProgramState state;
    tavro::ui::Toolkit toolkit(*console);
    return tavro::RunProgram(toolkit, state);
  } catch (const tavro::platform::RuntimeError& failure) {
    // A failed description-file operation stops the program at once; the
    // report goes on the user's screen after the terminal is restored.
    console.reset();
    std::printf("%s\n", failure.Message().c_str());
    std::fflush(stdout);
    return failure.Number();
  }
}
