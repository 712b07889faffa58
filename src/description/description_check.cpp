/*
 * Checks a description file's bytes against the bulletin-board rules and words the result for
 * people and for reports. CheckDescriptionText runs the description reader over the bytes, then
 * adds what the reader does not give: the full line count, the UTF-8 test and the SAUCE test. The
 * resulting DescriptionCheck holds plain findings; Breaches and Notes turn them into phrases on
 * each call and store nothing.
 */
#include "description/description_check.h"

#include <algorithm>

#include "platform/utf8.h"

namespace tavro {
namespace {

constexpr char kEndOfText = 0x1A;

// Valid UTF-8 with at least one sequence of two bytes or more. Code page 437
// text with line drawing or accents is almost never valid UTF-8.
bool IsMultiByteUtf8(std::string_view text) {
  bool multi_byte = false;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::optional<platform::Utf8Sequence> sequence = platform::DecodeUtf8At(text, i);
    // One bad sequence anywhere decides against UTF-8, even after good ones. Text of bytes below
    // 0x80 alone passes the loop but returns false, as nothing set multi_byte.
    if (!sequence) return false;
    multi_byte = true;
    i += sequence->length;
  }
  return multi_byte;
}

// What follows the end mark is a SAUCE record: "SAUCE00", or a "COMNT"
// block with the record after it.
bool IsSauceRecord(std::string_view after_mark) {
  constexpr std::string_view kSauce = "SAUCE00";
  return after_mark.starts_with(kSauce) ||
         (after_mark.starts_with("COMNT") && after_mark.find(kSauce) != std::string_view::npos);
}

// Every text line, the ones past the tenth too: each CR, LF or CR LF ends
// one, and an unended last line with text counts; the text ends at 0x1A.
int CountTextLines(std::string_view bytes) {
  // For "a", CR LF, CR LF, "b" the two line ends give 2 and the unended "b" makes it 3. Without
  // the final "b" the answer is 2, because a line end clears in_line.
  int lines = 0;
  bool in_line = false;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != kEndOfText; ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      ++lines;
      in_line = false;
      // Steps over the LF of a pair, which would otherwise count as a second, empty line.
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      in_line = true;
    }
  }
  return lines + (in_line ? 1 : 0);
}

}  // namespace

DescriptionCheck CheckDescriptionText(std::string_view bytes) {
  DescriptionTextReader reader;
  reader.Feed(bytes);
  const DescriptionLineArray lines = reader.Finish();
  const DescriptionTextTraits& traits = reader.traits();

  DescriptionCheck check;
  // Counted separately because the reader stops after the tenth line, while the breach text names
  // the real total.
  check.text_lines = CountTextLines(bytes);
  check.problems = reader.problems();
  check.control_line = traits.control_line;
  check.escape_line = traits.escape_line;
  // Lines the text never reached are empty too, so a file of no bytes counts as empty.
  check.empty = std::all_of(lines.begin(), lines.end(), [](const DescriptionLine& line) {
    return line.view().find_first_not_of(' ') == std::string_view::npos;
  });
  const std::size_t mark = bytes.find(kEndOfText);
  // With no end mark, mark is npos and substr takes all the bytes. A SAUCE record or other data
  // after the mark has no say in the UTF-8 test.
  check.utf8 = IsMultiByteUtf8(bytes.substr(0, mark));
  if (mark != std::string_view::npos && IsSauceRecord(bytes.substr(mark + 1))) {
    check.sauce = true;
    // The record is not text after the end mark.
    std::erase_if(check.problems, [](const DescriptionProblem& problem) {
      return problem.kind == DescriptionProblem::Kind::kEndMarkTooEarly;
    });
  }

  // Each comparison adds 0 or 1, so this counts the kinds of line end, not the ends: nine CR LF
  // and one LF give 2, which is mixed. With no line end at all, line_ends keeps kNone.
  const int kinds = (traits.crlf_ends > 0) + (traits.cr_ends > 0) + (traits.lf_ends > 0);
  using LineEnds = DescriptionCheck::LineEnds;
  if (kinds > 1) {
    check.line_ends = LineEnds::kMixed;
  } else if (traits.crlf_ends > 0) {
    check.line_ends = LineEnds::kCrLf;
  } else if (traits.cr_ends > 0) {
    check.line_ends = LineEnds::kCr;
  } else if (traits.lf_ends > 0) {
    check.line_ends = LineEnds::kLf;
  }
  return check;
}

std::vector<std::string> DescriptionCheck::Breaches() const {
  std::vector<std::string> breaches;
  if (empty) breaches.emplace_back("has no text");
  std::vector<int> long_lines;
  for (const DescriptionProblem& problem : problems) {
    // The reader notes this problem at most once per line and in reading order, so the numbers
    // come out rising and without repeats.
    if (problem.kind == DescriptionProblem::Kind::kLineTooLong) long_lines.push_back(problem.line);
  }
  if (!long_lines.empty()) {
    // "has line 3 over ...", "has lines 1, 2 and 5 over ..."
    std::string numbers = std::to_string(long_lines.front());
    for (std::size_t i = 1; i < long_lines.size(); ++i) {
      // The last number is joined by "and", the ones before it by a comma: for 1, 2 and 5, i = 1
      // adds ", 2" and i = 2 adds " and 5".
      numbers += (i + 1 == long_lines.size() ? " and " : ", ") + std::to_string(long_lines[i]);
    }
    breaches.push_back((long_lines.size() == 1 ? "has line " : "has lines ") + numbers + " over 45 characters");
  }
  for (const DescriptionProblem& problem : problems) {
    if (problem.kind == DescriptionProblem::Kind::kTooManyLines) {
      breaches.push_back("has " + std::to_string(text_lines) + " lines, 10 allowed");
    }
    if (problem.kind == DescriptionProblem::Kind::kEndMarkTooEarly) {
      breaches.push_back("has text after the end mark (0x1A) in line " + std::to_string(problem.line));
    }
  }
  // CR-only line ends are no breach, since DOS reads them as line ends; they show only through
  // LineEndsName.
  if (line_ends == LineEnds::kLf) breaches.emplace_back("has LF-only line ends");
  if (line_ends == LineEnds::kMixed) breaches.emplace_back("has mixed line ends");
  return breaches;
}

std::vector<std::string> DescriptionCheck::Notes() const {
  std::vector<std::string> notes;
  if (control_line != 0) notes.push_back("control bytes in line " + std::to_string(control_line));
  if (escape_line != 0) notes.push_back("ANSI escapes in line " + std::to_string(escape_line));
  if (utf8) notes.emplace_back("UTF-8 text: a BBS shows it as code page 437");
  if (sauce) notes.emplace_back("SAUCE record");
  return notes;
}

std::string_view LineEndsName(DescriptionCheck::LineEnds ends) {
  switch (ends) {
    case DescriptionCheck::LineEnds::kNone: return "none";
    case DescriptionCheck::LineEnds::kCrLf: return "crlf";
    case DescriptionCheck::LineEnds::kCr: return "cr";
    case DescriptionCheck::LineEnds::kLf: return "lf";
    case DescriptionCheck::LineEnds::kMixed: return "mixed";
  }
  // Reached only by a value outside the enumerators; a new kind of line end needs its own case
  // above.
  return "none";
}

}  // namespace tavro
