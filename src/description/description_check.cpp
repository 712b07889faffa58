#include "description/description_check.h"

namespace tavro {
namespace {

// Every text line, the ones past the tenth too: each CR, LF or CR LF ends
// one, and an unended last line with text counts; the text ends at 0x1A.
int CountTextLines(std::string_view bytes) {
  int lines = 0;
  bool in_line = false;
  for (std::size_t i = 0; i < bytes.size() && bytes[i] != '\x1a'; ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      ++lines;
      in_line = false;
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
  check.text_lines = CountTextLines(bytes);
  check.problems = reader.problems();
  check.control_line = traits.control_line;
  check.escape_line = traits.escape_line;
  check.empty = true;
  for (const DescriptionLine& line : lines) check.empty = check.empty && line.empty();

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
  if (empty) breaches.emplace_back("is empty");
  std::vector<int> long_lines;
  for (const DescriptionProblem& problem : problems) {
    if (problem.kind == DescriptionProblem::Kind::kLineTooLong) long_lines.push_back(problem.line);
  }
  if (!long_lines.empty()) {
    // "has line 3 over ...", "has lines 1, 2 and 5 over ..."
    std::string numbers = std::to_string(long_lines.front());
    for (std::size_t i = 1; i < long_lines.size(); ++i) {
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
  if (line_ends == LineEnds::kLf) breaches.emplace_back("has LF-only line ends");
  if (line_ends == LineEnds::kMixed) breaches.emplace_back("has mixed line ends");
  return breaches;
}

std::vector<std::string> DescriptionCheck::Notes() const {
  std::vector<std::string> notes;
  if (control_line != 0) notes.push_back("control bytes in line " + std::to_string(control_line));
  if (escape_line != 0) notes.push_back("ANSI escapes in line " + std::to_string(escape_line));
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
  return "none";
}

}  // namespace tavro
