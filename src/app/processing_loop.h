#pragma once

#include "description/text_model.h"
#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// One pass per archive until the user aborts: choose the archive, edit the
// description, choose the options, write the description files and run the
// archiver. The loop alone sets ZipFileName, ProcessOptions and
// ProcessAborted from what the screens return. Returns when ProcessAborted
// is 1 at the test before a pass.
// `history` holds the editor's undo steps; a pass aborted in the options
// dialog hands them on with its text to the next pass, the next Start too.
void RunProcessingLoop(ui::Toolkit& toolkit, ProgramState& state, EditHistory& history);
// The same with undo steps of its own.
void RunProcessingLoop(ui::Toolkit& toolkit, ProgramState& state);

}  // namespace tavro
