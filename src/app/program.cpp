/*
 * Copies the version texts into the shared state, then alternates the main screen and its menu
 * until Exit is chosen, with one edit history outliving the separate processing passes.
 */
#include "app/program.h"

#include "app/processing_loop.h"
#include "app/version.h"
#include "screens/farewell.h"
#include "screens/main_screen.h"
#include "screens/show_instructions.h"

namespace tavro {

int RunMainMenuLoop(ui::Toolkit& toolkit, ProgramState& state) {
  state.VersionText = kVersionText;
  state.ReleaseDateText = kReleaseDateText;

  // The editor's undo steps, handed on with a text an aborted pass kept.
  EditHistory history;
  // A state that arrives with the choice already at Exit skips the loop, farewell screen included.
  while (state.MainMenuChoice != static_cast<std::uint8_t>(MenuChoice::kExit)) {
    state.ProcessAborted = 0;
    DrawMainScreen(toolkit);
    const MenuChoice choice = RunMainMenu(toolkit, state);
    state.MainMenuChoice = static_cast<std::uint8_t>(choice);
    switch (choice) {
      case MenuChoice::kStart: RunProcessingLoop(toolkit, state, history); break;
      case MenuChoice::kInstructions: ShowInstructions(toolkit, state); break;
      case MenuChoice::kExit: ShowFarewellScreen(toolkit); break;
    }
  }
  return 0;
}

}  // namespace tavro
