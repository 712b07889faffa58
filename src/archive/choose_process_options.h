#pragma once
// The processing options dialog, opened from the description editor: four
// check boxes choose what the pass produces (FILE_ID.DIZ, DESC.SDI, the
// authenticity switch, the ZIP comment), the Process button (or F10) takes
// them, the Abort button (or Escape) ends the processing loop.

#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// Shows the dialog with item 1 checked and items 2 to 4 unchecked, whatever
// an earlier pass chose. Result 3 (Process, F10) writes the four flags of
// ProcessOptions together from the items' states; any other result sets
// ProcessAborted and leaves ProcessOptions as they were.
void ChooseProcessOptions(ui::Toolkit& toolkit, ProgramState& state);

}  // namespace tavro
