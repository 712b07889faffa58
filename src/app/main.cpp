// TAVRO: compose FILE_ID.DIZ / DESC.SDI descriptions and add them to ZIP archives.
//
// With no arguments the program runs full screen; `tavro add` is the same
// archive update for scripts, with no screen; `tavro check`, `tavro show`
// and `tavro list` read archives and change nothing; --help and --version answer
// without touching the terminal.

#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "app/archive_commands.h"
#include "app/archive_list.h"
#include "app/batch_add.h"
#include "app/command_line.h"
#include "app/program.h"
#include "app/shown_text.h"
#include "archive/zip_engine_updater.h"
#include "platform/os/output_stream.h"
#include "platform/os/runtime_error.h"
#include "platform/terminal/terminal_check.h"
#include "platform/terminal/terminal_console.h"
#include "state/program_state.h"
#include "ui/toolkit.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

int RunFullScreen() {
  // Said before anything is written to the terminal. The messages quote
  // TERM, which may hold any byte: they are shown escaped, as every message is.
  if (tavro::Status usable = tavro::platform::CheckTerminal(tavro::platform::CurrentTerminalFacts()); !usable) {
    std::fprintf(stderr, "tavro: %s\n", tavro::ShownText(usable.message()).c_str());
    return kExitFailure;
  }
  auto opened = tavro::platform::TerminalConsole::Open();
  if (!opened) {
    std::fprintf(stderr, "tavro: %s\n", tavro::ShownText(opened.status().message()).c_str());
    return kExitFailure;
  }
  std::unique_ptr<tavro::platform::TerminalConsole> console = std::move(opened.value());
  const std::string notice = tavro::ShownText(console->SubstitutionNotice());
  // Said once the terminal is the user's again.
  const auto tell_notice = [&notice] {
    if (!notice.empty()) std::fprintf(stderr, "tavro: %s\n", notice.c_str());
  };
  try {
    tavro::ProgramState state;
    tavro::ui::Toolkit toolkit(*console);
    const int status = tavro::RunMainMenuLoop(toolkit, state);
    console.reset();
    tell_notice();
    return status;
  } catch (const tavro::platform::RuntimeError& failure) {
    // A failed description-file operation stops the program at once; the
    // report goes on the user's screen after the terminal is restored.
    console.reset();
    std::printf("%s\n", failure.Message().c_str());
    std::fflush(stdout);
    tell_notice();
    return failure.Number();
  }
}

// `status`, or a failure once a write to standard output has failed
// (reported as GNU programs report it: "tavro: write error: REASON").
int CheckedOutput(tavro::platform::StandardOutput& out, int status) {
  if (const int error = out.Finish(); error != 0) {
    std::fprintf(stderr, "tavro: write error: %s\n", std::strerror(error));
    return kExitFailure;
  }
  return status;
}

}  // namespace

int main(int argc, char* argv[]) {
  tavro::Result<tavro::CommandLine> line = tavro::ParseCommandLine(argc, argv);
  if (!line) {
    std::fprintf(stderr, "tavro: %s\nTry 'tavro --help'.\n", tavro::ShownText(line.status().message()).c_str());
    return kExitUsage;
  }
  tavro::platform::StandardOutput out;
  switch (line->mode) {
    case tavro::CommandLine::Mode::kHelp: out.stream() << tavro::HelpText(); return CheckedOutput(out, 0);
    case tavro::CommandLine::Mode::kVersion: out.stream() << tavro::VersionText(); return CheckedOutput(out, 0);
    case tavro::CommandLine::Mode::kAdd: {
      tavro::ZipEngineUpdaterFactory engine;
      tavro::RemoveTemporaryFilesOnEndingSignals();
      const int status = tavro::RunBatchAdd(line->add, engine, out.stream(), std::cerr);
      return CheckedOutput(out, status);
    }
    case tavro::CommandLine::Mode::kCheck: {
      const int status = tavro::RunCheck(line->check, out.stream());
      return CheckedOutput(out, status);
    }
    case tavro::CommandLine::Mode::kShow: {
      std::setlocale(LC_CTYPE, "");
      const int status = tavro::RunShow(line->show, tavro::GlyphsForLocale(), out.stream(), std::cerr);
      return CheckedOutput(out, status);
    }
    case tavro::CommandLine::Mode::kList: {
      const int status = tavro::RunList(line->list, out.stream(), std::cerr);
      return CheckedOutput(out, status);
    }
    case tavro::CommandLine::Mode::kFullScreen: break;
  }
  return RunFullScreen();
}
