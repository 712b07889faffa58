#pragma once
// Whether a description file's bytes keep the rules that bulletin-board
// importers rely on: at most ten lines of at most 45 characters, each ended
// by CR LF (or CR, as DOS reads it), no text after an end mark (0x1A), and
// some text (a character other than a blank). Control bytes, ANSI escapes,
// UTF-8 text and a SAUCE record are noted but break no rule: a SAUCE record
// (the bytes after the end mark starting with "SAUCE00", or with the "COMNT"
// block before one) is what ANSI editors put after the text. The bytes are
// read by the description files' own reader.

#include <string>
#include <string_view>
#include <vector>

#include "description/description_files.h"

namespace tavro {

struct DescriptionCheck {
  enum class LineEnds { kNone, kCrLf, kCr, kLf, kMixed };

  int text_lines = 0;                        // every one, those past the tenth too
  std::vector<DescriptionProblem> problems;  // as the reader noted them
  LineEnds line_ends = LineEnds::kNone;
  bool empty = false;    // no text: every line empty or blanks only after reading
  bool utf8 = false;     // the text is valid UTF-8 holding a character of two bytes or more
  bool sauce = false;    // a SAUCE record follows the end mark
  int control_line = 0;  // first line with a control byte other than CR and LF, or 0
  int escape_line = 0;   // first line with an ANSI escape, or 0

  // The rules broken, each a phrase that follows the file's name ("has
  // line 3 over 45 characters", "has LF-only line ends").
  std::vector<std::string> Breaches() const;
  bool KeepsTheRules() const { return Breaches().empty(); }
  // The notes that break no rule ("control bytes in line 2", "ANSI escapes
  // in line 4", "UTF-8 text: a BBS shows it as code page 437", "SAUCE record").
  std::vector<std::string> Notes() const;
};

DescriptionCheck CheckDescriptionText(std::string_view bytes);

// "crlf", "cr", "lf", "mixed" or "none", for machine-readable reports.
std::string_view LineEndsName(DescriptionCheck::LineEnds ends);

}  // namespace tavro
