#pragma once
// The processing options dialog, shown after the description editor: four
// check boxes choose what the pass produces (FILE_ID.DIZ, DESC.SDI, the
// authenticity switch, the ZIP comment), the Process button (or F10) takes
// them, the Abort button (or Escape) ends the processing loop.

#include <optional>
#include <string_view>

#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// Shows the dialog for the archive `zip_file_name` (marked as new when
// `new_archive`) with item 1 checked and
// items 2 to 4 unchecked, whatever an earlier pass chose. Result 3 (Process,
// F10) returns the four flags from the items' states; any other way out
// returns none (the pass is aborted).
std::optional<ProcessOptionFlags> ChooseProcessOptions(ui::Toolkit& toolkit, std::string_view zip_file_name,
                                                       bool new_archive = false);

}  // namespace tavro
