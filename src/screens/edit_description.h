#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// How one showing of the editor ended.
enum class EditorOutcome {
  kProcess,   // F10, the button, or Enter on the focused button
  kShowAgain  // Escape: the editor is built and shown again
};

// The description that the chosen archive holds, asked for when the user
// presses F3; none when it holds none.
using ArchiveDescriptionSource = std::function<std::optional<DescriptionLineArray>()>;

// One showing of the description editor screen: a form with the
// word-wrapping text control over `lines` (edited in place) and the process
// button, under a title naming `zip_file_name`. Processing stores the line
// under the cursor; after Escape, what was typed on the cursor line since
// it was last stored is gone, and the next showing starts at line 1,
// column 1, in overtype mode. F3 replaces the text with the archive's own
// description, or rings the bell when there is none. F2 shows the text's
// file listing entry (screens/listing_preview.h) and changes nothing.
EditorOutcome EditDescription(ui::Toolkit& toolkit, DescriptionLineArray& lines, std::string_view zip_file_name,
                              const ArchiveDescriptionSource& archive_description);

}  // namespace tavro
