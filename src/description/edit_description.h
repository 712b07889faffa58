#pragma once

#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// The description editor screen, which also leads into the processing
// options dialog. The editor is not part of the program yet: the pass goes
// on with the description as loaded and with ProcessOptions as they stand.
void EditDescription(ui::Toolkit& toolkit, ProgramState& state);

}  // namespace tavro
