#pragma once

#include <string>
#include <string_view>

#include "state/program_state.h"
#include "ui/file_dialog.h"
#include "ui/toolkit.h"

namespace tavro {

// What the user chose on the ZIP file selection screen: the name the
// dialog ended with (also when cancelled), and whether the pass goes on.
struct ZipChoice {
  std::string name;
  // The dialog was cancelled, or ended with an empty name.
  bool cancelled = true;
};

// The ZIP file selection screen of every processing pass: paints the
// backdrop with the program's title sliding in, runs the file dialog on
// "*.ZIP" in the current directory and returns the chosen archive.
ZipChoice ChooseZipFile(ui::Toolkit& toolkit, const ProgramState& state);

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
