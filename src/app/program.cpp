#include "app/program.h"

#include "app/farewell.h"
#include "app/main_screen.h"
#include "app/processing_loop.h"
#include "app/version.h"
#include "instructions/show_instructions.h"

namespace tavro {

int RunProgram(ui::Toolkit& toolkit, ProgramState& state) {
  state.VersionText = kVersionText;
  state.ReleaseDateText = kReleaseDateText;

  while (state.MainMenuChoice != 3) {
    state.ProcessAborted = 0;
    DrawMainScreen(toolkit);
    state.MainMenuChoice = RunMainMenu(toolkit, state);
    switch (state.MainMenuChoice) {
      case 1: RunProcessingLoop(toolkit, state); break;
      case 2: ShowInstructions(toolkit, state); break;
      case 3: ShowFarewellScreen(toolkit); break;
      default: break;
    }
  }
  return 0;
}

}  // namespace tavro
