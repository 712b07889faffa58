/*
 * Reads and writes the description files. DescriptionTextReader is a byte-by-byte state machine
 * whose state lives in its members, so the text may arrive in pieces cut anywhere; Finish must
 * follow the last Feed to settle a pending CR, a pending ESC and an unended line.
 * LoadDescriptionFile drives it from disk into the program state, and the write functions go the
 * other way through FormatDescriptionText.
 */
#include "description/description_files.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/os/description_file_io.h"
#include "platform/os/files.h"
#include "platform/os/runtime_error.h"

namespace tavro {
namespace {

constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;
constexpr char kEndOfText = 0x1A;
constexpr char kEscape = 0x1B;

}  // namespace

std::string DescribeProblem(DescriptionProblem::Kind kind) {
  switch (kind) {
    case DescriptionProblem::Kind::kLineTooLong: return "line longer than 45 characters, cut";
    case DescriptionProblem::Kind::kTooManyLines: return "more than ten lines, the rest skipped";
    case DescriptionProblem::Kind::kEndMarkTooEarly: return "end-of-text mark (0x1A) before the end, the rest skipped";
  }
  return {};
}

// Needs line_index_ below ten. Feed calls it only while the text is still going, and the tenth
// call moves end_ on to kTenLines, so the index into lines_ stays in range.
void DescriptionTextReader::EndLine() {
  lines_[static_cast<std::size_t>(line_index_)].Assign(current_);
  current_.clear();
  cut_noted_ = false;
  if (++line_index_ == kDescriptionLineCount) end_ = End::kTenLines;
}

void DescriptionTextReader::NoteCharacter(char c) {
  const int line = line_index_ + 1;
  // Whether an ESC opens an ANSI escape or is a plain control byte depends on the byte after it,
  // so only its line is kept until Feed sees that byte.
  if (c == kEscape) {
    after_escape_ = true;
    escape_line_ = line;
    return;
  }
  const auto byte = static_cast<unsigned char>(c);
  if ((byte < 0x20 || byte == 0x7F) && traits_.control_line == 0) traits_.control_line = line;
}

bool DescriptionTextReader::Feed(std::string_view bytes) {
  for (const char c : bytes) {
    if (end_ == End::kDone) return false;
    if (after_escape_) {
      after_escape_ = false;
      int& first = c == '[' ? traits_.escape_line : traits_.control_line;
      if (first == 0) first = escape_line_;
    }
    // A CR has already ended its line; only its kind is settled here, so a CR LF split over two
    // Feed calls is still one end. This has to come before the test for ten lines, or the LF
    // closing the tenth line would be reported as text after it.
    if (after_cr_) {
      after_cr_ = false;
      if (c == kLf) {
        ++traits_.crlf_ends;
        continue;  // the LF of a CR LF
      }
      ++traits_.cr_ends;
    }
    if (end_ == End::kTenLines) {
      // A closing 0x1A after the tenth line is the usual end of a DOS file.
      if (c == kEndOfText) {
        end_ = End::kMark;
      } else {
        problems_.push_back({DescriptionProblem::Kind::kTooManyLines, line_index_ + 1});
        end_ = End::kDone;
      }
      continue;
    }
    if (end_ == End::kMark) {
      problems_.push_back(
          {DescriptionProblem::Kind::kEndMarkTooEarly, std::min(line_index_ + 1, kDescriptionLineCount)});
      end_ = End::kDone;
      continue;
    }
    if (c == kEndOfText) {
      end_ = End::kMark;
    } else if (c == kCr || c == kLf) {
      after_cr_ = c == kCr;
      if (c == kLf) ++traits_.lf_ends;
      EndLine();
    } else if (NoteCharacter(c); current_.size() < kDescriptionLineLength) {
      current_.push_back(c);
    } else if (!cut_noted_) {
      problems_.push_back({DescriptionProblem::Kind::kLineTooLong, line_index_ + 1});
      cut_noted_ = true;
    }
  }
  return end_ != End::kDone;
}

DescriptionLineArray DescriptionTextReader::Finish() {
  // line_index_ is the number of ended lines. Two ended lines and then "abc" give 3, while text
  // that stops right after a line end adds nothing.
  traits_.text_lines = line_index_;
  // The text line in progress when the text ends is the last one read.
  if (line_index_ < kDescriptionLineCount) {
    if (!current_.empty()) ++traits_.text_lines;
    lines_[static_cast<std::size_t>(line_index_)].Assign(current_);
    current_.clear();
  }
  // No byte followed the CR, so it was a line end of its own.
  if (after_cr_) {
    after_cr_ = false;
    ++traits_.cr_ends;
  }
  // An ESC as the very last byte starts no escape and counts as a control byte.
  if (after_escape_) {
    after_escape_ = false;
    if (traits_.control_line == 0) traits_.control_line = escape_line_;
  }
  return lines_;
}

DescriptionLineArray ReadDescriptionText(std::string_view bytes, std::vector<DescriptionProblem>* problems) {
  DescriptionTextReader reader;
  reader.Feed(bytes);
  DescriptionLineArray lines = reader.Finish();
  if (problems != nullptr) *problems = reader.problems();
  return lines;
}

std::string FormatDescriptionText(const DescriptionLineArray& lines, const DescriptionLineEndArray& ends) {
  const DescriptionLineArray written = LinesToWrite(lines, ends);
  // Up to the last line that holds text: an empty line before or between
  // text lines is a bare CR LF, so reading the file gives the same ten lines.
  const auto last = std::find_if(written.rbegin(), written.rend(), [](const DescriptionLine& l) { return !l.empty(); });
  std::string text;
  for (auto line = written.begin(); line != last.base(); ++line) {
    text += line->view();
    text += "\r\n";
  }
  return text;
}

std::string FormatDescriptionText(const DescriptionLineArray& lines) {
  return FormatDescriptionText(lines, LineEndsAsRead(lines));
}

void SetDefaultFirstLine(ProgramState& state) {
  state.DescriptionLines[0].Assign(kDefaultFirstLine);
  state.DescriptionLineEnds[0] = LineEnd::kHard;
}

bool LoadDescriptionFile(ProgramState& state) {
  std::optional<std::string> name = platform::FindDirectoryEntry(kDizFileName);
  if (!name) name = platform::FindDirectoryEntry(kSdiFileName);
  if (!name) return false;

  platform::ReadOnlyFile file(*name);
  DescriptionTextReader reader;
  // Ten lines of 45 characters need little; the rest of a long file is
  // never read.
  std::array<char, 512> buffer;
  std::size_t total = 0;
  for (;;) {
    // Whole reads of the buffer, which files of /proc need (pagemap takes 8-byte steps).
    const std::size_t n = file.Read(buffer.data(), buffer.size());
    if (n == 0) break;
    // total never passes the limit, so the subtraction cannot wrap. A file of exactly 1 MiB is
    // accepted, since the next read gives 0.
    const std::size_t within = std::min(n, kDescriptionReadLimit - total);
    total += within;
    // Tested before the size limit, so a huge file whose text ended early still loads.
    if (!reader.Feed(std::string_view(buffer.data(), within))) break;
    // The text is still going at the bound, and the file goes on past it.
    if (within < n) throw platform::RuntimeError(platform::kDosAccessDenied, "opening " + *name, "larger than 1 MiB");
  }
  file.Close();
  // The state is changed only after all reading has succeeded; a throw above leaves the old
  // description in place.
  state.DescriptionLines = reader.Finish();
  state.DescriptionLineEnds = LineEndsAsRead(state.DescriptionLines);
  return true;
}

void WriteDescriptionFiles(const ProgramState& state) {
  const ProcessOptionFlags& options = state.ProcessOptions;
  if (options.UseDizFormat != 0) WriteDescriptionFile(state, kDizFileName);
  if (options.UseSdiFormat != 0) WriteDescriptionFile(state, kSdiFileName);
  if (options.UseDizFormat == 0 && options.UseSdiFormat == 0) WriteDescriptionFile(state, kDizFileName);
}

void WriteDescriptionFile(const ProgramState& state, std::string_view file_name) {
  const std::string name = platform::FindDirectoryEntry(file_name).value_or(std::string(file_name));
  platform::ReplaceFileContents(name, FormatDescriptionText(state.DescriptionLines, state.DescriptionLineEnds));
}

}  // namespace tavro
