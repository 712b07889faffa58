#pragma once

#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// Start-up and the outer loop: the main screen and menu again and again
// until the user chooses Exit. Returns the exit code, 0.
int RunMainMenuLoop(ui::Toolkit& toolkit, ProgramState& state);

}  // namespace tavro
