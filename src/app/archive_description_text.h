#pragma once
// The description an archive already holds (see ReadArchiveDescription),
// read by the rules of description files: the editor's start text when no
// description file lies here, and what F3 brings into the editor.

#include <optional>
#include <string_view>

#include "state/program_state.h"

namespace tavro {

// None when the archive `zip_file_name` holds no description that can be read.
std::optional<DescriptionLineArray> ArchiveDescriptionLines(std::string_view zip_file_name);

}  // namespace tavro
