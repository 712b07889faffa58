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

// What the editor says of the pass's archive besides its name.
struct EditorArchiveNote {
  bool new_archive = false;  // the archive does not exist yet: " (new)" after its name
  // The text is not the archive's own description, and the archive holds
  // one: row 20 says so ("GAME.ZIP holds its own description: F3 shows
  // it"). F3 that brings the archive's description clears it.
  bool other_text = false;
};

// One showing of the description editor screen: a form with the
// word-wrapping text control over `lines` and their `ends` (edited in
// place) and the process button, under a title naming `zip_file_name`.
// Processing stores the line under the cursor; after Escape, what was typed
// on the cursor line since it was last stored is gone (as a step in
// `history`, which the pass keeps for every showing, so Ctrl+Z brings it
// back), and the next showing starts at line 1, column 1, in overtype mode.
// F3 replaces the text with the archive's own description, or rings the
// bell when there is none. F2 shows the text's file listing entry
// (screens/listing_preview.h) and changes nothing.
EditorOutcome EditDescription(ui::Toolkit& toolkit, DescriptionLineArray& lines, DescriptionLineEndArray& ends,
                              EditHistory& history, std::string_view zip_file_name,
                              const ArchiveDescriptionSource& archive_description, EditorArchiveNote& note);
// The same with nothing to say of the archive.
EditorOutcome EditDescription(ui::Toolkit& toolkit, DescriptionLineArray& lines, DescriptionLineEndArray& ends,
                              EditHistory& history, std::string_view zip_file_name,
                              const ArchiveDescriptionSource& archive_description);

// The line of row 20 for `zip_file_name` while the text is another one than
// its own description.
std::string OtherTextNote(std::string_view zip_file_name);

}  // namespace tavro
