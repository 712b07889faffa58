#pragma once
// The program's built-in instructions: a fixed text of lines of at most 65
// characters, in the order they are shown.

#include <cstddef>
#include <vector>

#include "state/bounded_text.h"

namespace tavro {

inline constexpr std::size_t kInstructionLineLength = 65;
using InstructionLine = BoundedText<kInstructionLineLength>;

// The instructions, filled afresh from the program's constants on every
// call: what the program is for, what a FILE_ID.DIZ is, the heading "HOW TO
// USE TAVRO" over its rule, the two steps, the suggestions and a closing
// rule, with one blank line between them. A blank line is an empty entry.
std::vector<InstructionLine> FillInstructionLines();

}  // namespace tavro
