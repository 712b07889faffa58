#pragma once

#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// The Instructions item of the main menu: the built-in instructions in a
// read-only scrolling window over a light-shade backdrop, until the user
// closes it (Escape, F10 or the close button). On its way it asks for the
// fastest keyboard repeat and switches the key click on; both stay in force
// for the rest of the run. The window is gone when it returns, and the
// caller paints its own screen again.
void ShowInstructions(ui::Toolkit& toolkit, const ProgramState& state);

}  // namespace tavro
