#pragma once
// The program-wide variables. One object of this type lives for the whole
// run; every screen receives it by reference, so a test can build a fresh
// state and drive any screen with it. Everything starts at zero: empty
// texts, flags and numbers 0.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "state/bounded_text.h"

namespace tavro {

inline constexpr int kDescriptionLineCount = 10;
inline constexpr std::size_t kDescriptionLineLength = 45;

// One description line: 0 to 45 single-byte characters carrying its own
// length, so any byte (NUL included) is an ordinary character.
using DescriptionLine = BoundedText<kDescriptionLineLength>;
// Index 0 holds line 1, the top line of the description.
using DescriptionLineArray = std::array<DescriptionLine, kDescriptionLineCount>;

// How a description line ends. A hard end ends its paragraph; a soft end
// was made by wrapping, and the paragraph goes on in the next line while the
// line ends with a blank. Zero is hard, so a fresh state holds hard ends.
enum class LineEnd : std::uint8_t { kHard = 0, kSoft = 1 };
// Beside DescriptionLines: the end of each line, index 0 for line 1.
using DescriptionLineEndArray = std::array<LineEnd, kDescriptionLineCount>;

// The prompt that line 1 gets at the start of every pass (44 characters).
inline constexpr std::string_view kDefaultFirstLine = "Compose your FILE_ID.DIZ/DESC.SDI text here.";

// True when no description is there to be added: all ten lines are empty,
// or line 1 holds the untouched prompt and the other nine are empty.
inline bool DescriptionIsEmptyOrPrompt(const DescriptionLineArray& lines) {
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (!lines[i].empty()) return false;
  }
  return lines[0].empty() || lines[0].view() == kDefaultFirstLine;
}

// Titles are at most 255 characters.
using PathText = BoundedText<255>;

struct ProcessOptionFlags {
  std::uint8_t UseDizFormat = 0;
  std::uint8_t UseSdiFormat = 0;
  std::uint8_t UseAuthenticity = 0;
  std::uint8_t UseZipComment = 0;
};

struct ProgramState {
  DescriptionLineArray DescriptionLines{};
  DescriptionLineEndArray DescriptionLineEnds{};
  // The chosen archive, whole: a path is never cut, since a cut path names
  // another file.
  std::string ZipFileName;
  ProcessOptionFlags ProcessOptions;
  // 0 go on, 1 the user has aborted the processing loop; always tested against 1.
  std::uint8_t ProcessAborted = 0;
  // 1 when the last pass was aborted in the options dialog: the next pass
  // starts from DescriptionLines as the editor left them, not from a file.
  std::uint8_t DescriptionKept = 0;
  // 1 Start, 2 Instructions, 3 Exit; 0 before the first menu.
  std::uint8_t MainMenuChoice = 0;
  PathText VersionText;
  PathText ReleaseDateText;
};

}  // namespace tavro
