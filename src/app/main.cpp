// TAVRO: compose FILE_ID.DIZ / DESC.SDI descriptions and add them to ZIP archives.
//
// With no arguments the program runs full screen; `tavro add` is the same
// archive update for scripts, with no screen; --help and --version answer
// without touching the terminal.

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "app/batch_add.h"
#include "app/command_line.h"
#include "app/program.h"
#include "archive/zip_engine_updater.h"
#include "platform/runtime_error.h"
#include "platform/terminal_check.h"
#include "platform/terminal_console.h"
#include "state/program_state.h"
#include "ui/toolkit.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int RunFullScreen() {
  // Said before anything is written to the terminal.
  if (tavro::Status usable = tavro::platform::CheckTerminal(tavro::platform::CurrentTerminalFacts()); !usable) {
    std::fprintf(stderr, "tavro: %s\n", usable.message().c_str());
    return kExitFailure;
  }
  auto opened = tavro::platform::TerminalConsole::Open();
  if (!opened) {
    std::fprintf(stderr, "tavro: %s\n", opened.status().message().c_str());
    return kExitFailure;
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

}  // namespace

int main(int argc, char* argv[]) {
  tavro::Result<tavro::CommandLine> line = tavro::ParseCommandLine(argc, argv);
  if (!line) {
    std::fprintf(stderr, "tavro: %s\nTry 'tavro --help'.\n", line.status().message().c_str());
    return kExitUsage;
  }
  switch (line->mode) {
    case tavro::CommandLine::Mode::kHelp:
      std::fputs(tavro::HelpText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : kExitFailure;
    case tavro::CommandLine::Mode::kVersion:
      std::fputs(tavro::VersionText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : kExitFailure;
    case tavro::CommandLine::Mode::kAdd: {
      tavro::ZipEngineUpdaterFactory engine;
      tavro::RemoveTemporaryFilesOnEndingSignals();
      const int status = tavro::RunBatchAdd(line->add, engine, std::cout, std::cerr);
      std::cout.flush();
      return std::cout ? status : kExitFailure;
    }
    case tavro::CommandLine::Mode::kFullScreen: break;
  }
  return RunFullScreen();
}
