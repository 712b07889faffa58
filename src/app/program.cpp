#include "app/program.h"

#include "app/farewell.h"
#include "app/main_screen.h"
#include "app/processing_loop.h"
#include "instructions/show_instructions.h"

namespace tavro {

int RunProgram(ui::Toolkit& toolkit, ProgramState& state) {
  state.VersionText = "1.33S";
  state.ReleaseDateText = "March 29, 1994";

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
