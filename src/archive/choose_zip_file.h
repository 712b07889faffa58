#pragma once

#include <string_view>

#include "state/program_state.h"
#include "ui/file_dialog.h"
#include "ui/toolkit.h"

namespace tavro {

// The ZIP file selection screen of every processing pass: paints the
// backdrop with the program's title sliding in, runs the file dialog on
// "*.ZIP" in the current directory and stores the chosen archive in
// ZipFileName. Cancelling, or ending with an empty name, sets ProcessAborted.
void ChooseZipFile(ui::Toolkit& toolkit, ProgramState& state);

// Sets the dialog and the control colours up for choosing a ZIP archive,
// in this order: start directory (empty: the current directory), mask
// "*.ZIP", attribute set 47; FrameColours, ListColours, EditColours and
// ButtonColours; title, rectangle (17,4)-(63,23), frame style 3, window
// colours; restore on close, no close button, not movable; names in
// descending order.
void SetUpZipFileDialog(ui::FileDialog& dialog, ui::Toolkit& toolkit, std::string_view start_directory);

// The first column of a title of `length` characters centred on the 80
// columns: (80 - length) / 2 rounded, an exact half away from zero.
int TitleStartColumn(int length);

}  // namespace tavro
