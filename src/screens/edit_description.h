#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "description/text_model.h"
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
// word-wrapping text control over `lines` and their `ends` (edited in
// place) and the process button, under a title naming `zip_file_name`.
// Processing stores the line under the cursor; after Escape, what was typed
// on the cursor line since it was last stored is gone (as a step in
// `history`, which the pass keeps for every showing, so Ctrl+Z brings it
// back), and the next showing starts at line 1, column 1, in overtype mode.
// F3 replaces the text with the archive's own description, or rings the
// bell when there is none.
EditorOutcome EditDescription(ui::Toolkit& toolkit, DescriptionLineArray& lines, DescriptionLineEndArray& ends,
                              EditHistory& history, std::string_view zip_file_name,
                              const ArchiveDescriptionSource& archive_description);

}  // namespace tavro
