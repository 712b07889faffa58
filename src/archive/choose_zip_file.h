#pragma once

#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// The ZIP file selection screen of every processing pass: paints the
// backdrop with the program's title sliding in, runs the file dialog on
// "*.ZIP" in the current directory and stores the chosen archive in
// ZipFileName. Cancelling, or ending with an empty name, sets ProcessAborted.
void ChooseZipFile(ui::Toolkit& toolkit, ProgramState& state);

// The first column of a title of `length` characters centred on the 80
// columns: (80 - length) / 2 rounded, an exact half away from zero.
int TitleStartColumn(int length);

}  // namespace tavro
