/*
 * Guesses from text alone which line ends are soft, and trims the blanks that would make a
 * non-flowing end read as soft. Both directions use one test of a line against the next, so
 * reading and writing cannot disagree. No state is kept between calls.
 */
#include "description/line_ends.h"

#include <string_view>

namespace tavro {

namespace {

bool IsBlank(char c) { return c == ' '; }

// The length of the line's first word with the blank after it, when the
// line starts with a non-blank and holds a blank between two non-blanks;
// 0 when it does not (it cannot continue a wrapped paragraph).
std::size_t ContinuationWord(std::string_view line) {
  if (line.empty() || IsBlank(line.front())) return 0;
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return 0;
  const std::size_t after = line.find_first_not_of(' ', blank);
  if (after == std::string_view::npos) return 0;
  // One blank counts with the word, matching how the text model's Fill measures a word before
  // moving it up.
  return blank + 1;
}

std::size_t WithoutTrailingBlanks(std::string_view line) {
  const std::size_t last = line.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : last + 1;
}

bool LooksWrapped(std::string_view line, std::string_view next) {
  if (line.empty() || !IsBlank(line.back())) return false;
  const std::size_t text = WithoutTrailingBlanks(line);
  if (text == 0) return false;
  const std::size_t word = ContinuationWord(next);
  // With a limit of 45, 40 characters of text before "across the" give 40 + 1 + 7 = 48, a wrap; 36
  // give 44, so the end stays hard.
  return word != 0 && text + 1 + word > kDescriptionLineLength;
}

}  // namespace

bool ReadsAsWrapped(const DescriptionLineArray& lines, int line) {
  if (line < 0 || line >= kDescriptionLineCount - 1) return false;
  const auto i = static_cast<std::size_t>(line);
  return LooksWrapped(lines[i].view(), lines[i + 1].view());
}

DescriptionLineEndArray LineEndsAsRead(const DescriptionLineArray& lines) {
  // Only soft ends are set below, so LineEnd's zero value must mean hard.
  DescriptionLineEndArray ends{};
  for (int i = 0; i < kDescriptionLineCount - 1; ++i) {
    if (ReadsAsWrapped(lines, i)) ends[static_cast<std::size_t>(i)] = LineEnd::kSoft;
  }
  return ends;
}

DescriptionLineArray LinesToWrite(const DescriptionLineArray& lines, const DescriptionLineEndArray& ends) {
  DescriptionLineArray written = lines;
  for (int i = kDescriptionLineCount - 2; i >= 0; --i) {
    const auto at = static_cast<std::size_t>(i);
    const std::string_view line = written[at].view();
    const bool flows = ends[at] == LineEnd::kSoft && !line.empty() && IsBlank(line.back());
    // Without a final blank the line fails LooksWrapped.
    if (!flows && ReadsAsWrapped(written, i)) written[at].Assign(line.substr(0, WithoutTrailingBlanks(line)));
  }
  return written;
}

}  // namespace tavro
