#pragma once
// The description buffer's files, FILE_ID.DIZ and DESC.SDI, in the current
// directory: loading the one that exists into DescriptionLines, and writing
// the ones that ProcessOptions asks for.
//
// Written form: each non-empty line, in order 1 to 10, as its bytes and CR
// LF; empty lines give nothing; no 0x1A at the end.
// Read form: a CR ends a text line (an LF right after it goes with it; an
// LF elsewhere is a character); 0x1A or the end of the data ends the text;
// the first 10 text lines give lines 1 to 10, each cut to 45 characters;
// lines the text does not reach become empty.
//
// A failed file operation throws platform::RuntimeError.

#include <string>
#include <string_view>

#include "state/program_state.h"

namespace tavro {

inline constexpr std::string_view kDizFileName = "FILE_ID.DIZ";
inline constexpr std::string_view kSdiFileName = "DESC.SDI";
inline constexpr std::string_view kDefaultFirstLine = "Compose your FILE_ID.DIZ/DESC.SDI text here.";

// Turns the bytes of a description file, fed in pieces of any size, into
// the ten description lines.
class DescriptionTextReader {
 public:
  // Takes the next bytes of the file. Returns false once the text has ended
  // (0x1A seen or ten lines complete), when further bytes change nothing.
  bool Feed(std::string_view bytes);
  // The ten lines, after the last Feed (the end of the data ends the text).
  DescriptionLineArray Finish();

 private:
  DescriptionLineArray lines_{};
  std::string current_;
  int line_index_ = 0;
  bool after_cr_ = false;
  bool ended_ = false;
};

DescriptionLineArray ReadDescriptionText(std::string_view bytes);
std::string FormatDescriptionText(const DescriptionLineArray& lines);

// Line 1 becomes the default first line; lines 2 to 10 stay.
void SetDefaultFirstLine(ProgramState& state);
// Replaces all ten lines with FILE_ID.DIZ, or with DESC.SDI when there is
// no FILE_ID.DIZ; does nothing when neither exists. A name that matches
// without regard to case counts (file_id.diz is found as FILE_ID.DIZ).
void LoadDescriptionFile(ProgramState& state);
// Unless ProcessAborted is 1: FILE_ID.DIZ when UseDizFormat is set, then
// DESC.SDI when UseSdiFormat is set; FILE_ID.DIZ when neither is.
void WriteDescriptionFiles(ProgramState& state);
// Writes the description into `file_name` in the current directory, over
// an existing entry that matches it without regard to case, so the
// directory never holds two case variants of one description file.
void WriteDescriptionFile(const ProgramState& state, std::string_view file_name);

}  // namespace tavro
