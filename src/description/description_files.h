#pragma once
// The description buffer's files, FILE_ID.DIZ and DESC.SDI, in the current
// directory: loading the one that exists into DescriptionLines, and writing
// the ones that ProcessOptions asks for.
//
// Written form: lines 1 to 10 in order up to the last one that holds text,
// each as its bytes and CR LF, so an empty line before or between text lines
// is a bare CR LF; the empty lines after the last text line give nothing;
// no 0x1A at the end. Reading the written file gives the same ten lines.
// Read form: a CR, an LF or a CR LF ends a text line (text written on DOS
// and on Unix keeps its lines); 0x1A or the end of the data ends the text;
// the first 10 text lines give lines 1 to 10, each cut to 45 characters;
// lines the text does not reach become empty.
//
// A failed file operation throws platform::RuntimeError.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "description/line_ends.h"
#include "state/program_state.h"

namespace tavro {

inline constexpr std::string_view kDizFileName = "FILE_ID.DIZ";
inline constexpr std::string_view kSdiFileName = "DESC.SDI";
// Ten lines need far less: a description file whose text has not ended
// within this many bytes is refused rather than read without end (an
// endless /proc file, a huge sparse file).
inline constexpr std::size_t kDescriptionReadLimit = std::size_t{1} << 20;

// Where a file breaks the reading rules; the lines are still read as the
// rules give them. `line` is the 1-based text line concerned.
struct DescriptionProblem {
  enum class Kind {
    kLineTooLong,      // cut to 45 characters
    kTooManyLines,     // text after the tenth line, skipped
    kEndMarkTooEarly,  // 0x1A with text after it, which is skipped
  };
  Kind kind;
  int line;
  friend bool operator==(const DescriptionProblem&, const DescriptionProblem&) = default;
};
// "line longer than 45 characters, cut", and so on.
std::string DescribeProblem(DescriptionProblem::Kind kind);

// What the reader saw of the text besides its lines, for telling whether it
// is written as description files are (CR LF line ends, printable text).
// Only the text counts: nothing after an end mark or the tenth line.
struct DescriptionTextTraits {
  int text_lines = 0;  // text lines read, at most ten (an unended last one included)
  int crlf_ends = 0;   // line ends of each kind
  int lf_ends = 0;
  int cr_ends = 0;
  // The first text line (1-based) holding a control byte other than CR and
  // LF (0x00-0x1F, 0x7F), an ANSI escape aside; 0 when none does.
  int control_line = 0;
  // The first text line holding an ANSI escape (ESC [); 0 when none does.
  int escape_line = 0;
};

// Turns the bytes of a description file, fed in pieces of any size, into
// the ten description lines, noting where the file breaks the rules.
class DescriptionTextReader {
 public:
  // Takes the next bytes of the file. Returns false once further bytes can
  // change nothing (the text has ended and what follows it has been seen).
  bool Feed(std::string_view bytes);
  // The ten lines, after the last Feed (the end of the data ends the text).
  DescriptionLineArray Finish();
  // In the order found; each kind at most once per line.
  const std::vector<DescriptionProblem>& problems() const { return problems_; }
  // Complete after Finish.
  const DescriptionTextTraits& traits() const { return traits_; }

 private:
  enum class End { kNotYet, kTenLines, kMark, kDone };
  void EndLine();
  void NoteCharacter(char c);

  DescriptionLineArray lines_{};
  std::string current_;
  int line_index_ = 0;
  bool after_cr_ = false;
  bool cut_noted_ = false;
  bool after_escape_ = false;  // an ESC whose next byte tells whether it starts an ANSI escape
  int escape_line_ = 0;        // the line of that ESC
  End end_ = End::kNotYet;
  std::vector<DescriptionProblem> problems_;
  DescriptionTextTraits traits_;
};

DescriptionLineArray ReadDescriptionText(std::string_view bytes, std::vector<DescriptionProblem>* problems = nullptr);

// The file's bytes for the lines as held. A line whose end does not flow
// (hard, or soft without a final blank) but would read back as soft is
// written without its trailing blanks, decided from the last line up; the
// rest is written as held, so a description read from a file and written
// again gives the same bytes. Without `ends`, the ends as read.
std::string FormatDescriptionText(const DescriptionLineArray& lines, const DescriptionLineEndArray& ends);
std::string FormatDescriptionText(const DescriptionLineArray& lines);

// Line 1 becomes the default first line, with a hard end; lines 2 to 10 stay.
void SetDefaultFirstLine(ProgramState& state);
// Replaces all ten lines (and their ends, as read) with FILE_ID.DIZ, or with DESC.SDI when there is
// no FILE_ID.DIZ; does nothing when neither exists. A name that matches
// without regard to case counts (file_id.diz is found as FILE_ID.DIZ).
// Returns whether a description file was found (and so loaded). Reading
// stops once the ten lines are read; a file whose text goes on past
// kDescriptionReadLimit bytes fails with DOS error 5 at "opening NAME
// (larger than 1 MiB)".
bool LoadDescriptionFile(ProgramState& state);
// FILE_ID.DIZ when UseDizFormat is set, then DESC.SDI when UseSdiFormat is
// set; FILE_ID.DIZ when neither is.
void WriteDescriptionFiles(const ProgramState& state);
// Writes the description into `file_name` in the current directory, over
// an existing entry that matches it without regard to case, so the
// directory never holds two case variants of one description file.
void WriteDescriptionFile(const ProgramState& state, std::string_view file_name);

}  // namespace tavro
