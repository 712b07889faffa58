#pragma once

#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// The description editor screen: a form with the word-wrapping text control
// over DescriptionLines (edited in place) and the process button. F10, the
// button, or Enter on the focused button store the line under the cursor
// and open the processing options dialog; Escape builds and shows the editor
// again, the cursor back at line 1, column 1, in overtype mode, and what was
// typed on the cursor line since it was last stored is gone. Does nothing
// when ProcessAborted is 1.
void EditDescription(ui::Toolkit& toolkit, ProgramState& state);

}  // namespace tavro
