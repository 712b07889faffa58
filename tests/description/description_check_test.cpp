// Whether a description text keeps the rules importers rely on, as the
// description reader sees it: a table of texts against the rules broken,
// the notes and the line ends, and the same texts fed a byte at a time.

#include "description/description_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro {
namespace {

using namespace std::string_literals;
using Strings = std::vector<std::string>;
using LineEnds = DescriptionCheck::LineEnds;

struct CheckCase {
  const char* what;
  std::string bytes;
  Strings breaches;
  Strings notes;
  LineEnds line_ends;
  int text_lines;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

std::string Lines(int count, const std::string& end = "\r\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + end;
  return text;
}

const std::string k46(46, 'x');

const CheckCase kCases[] = {
    {"ten CR LF lines", Lines(10), {}, {}, LineEnds::kCrLf, 10},
    {"a closing 0x1A after the tenth line", Lines(10) + "\x1a", {}, {}, LineEnds::kCrLf, 10},
    {"no line end at all", "one line", {}, {}, LineEnds::kNone, 1},
    {"CR alone, as DOS reads it", Lines(3, "\r"), {}, {}, LineEnds::kCr, 3},
    {"45 characters exactly", std::string(45, 'x') + "\r\n", {}, {}, LineEnds::kCrLf, 1},
    {"tabs, BEL and DEL are noted, not broken",
     "a\tb\r\nc\x07\x7f\r\n",
     {},
     {"control bytes in line 1"},
     LineEnds::kCrLf,
     2},
    {"ANSI colour apart from other controls",
     "\x1b[1;31mred\r\nplain\r\n\x1b(B\r\n",
     {},
     {"control bytes in line 3", "ANSI escapes in line 1"},
     LineEnds::kCrLf,
     3},
    {"an ESC at the very end is a control byte", "end\r\nx\x1b", {}, {"control bytes in line 2"}, LineEnds::kCrLf, 2},
    {"0 bytes", "", {"has no text"}, {}, LineEnds::kNone, 0},
    {"blank line ends only", "\r\n\r\n", {"has no text"}, {}, LineEnds::kCrLf, 2},
    {"lines of blanks only", "   \r\n\r\n \r\n", {"has no text"}, {}, LineEnds::kCrLf, 3},
    {"one character among blanks is text", "   \r\n  .\r\n", {}, {}, LineEnds::kCrLf, 2},
    // UTF-8 "Café" shows on a board as "Caf├⌐"; code page 437 accents and
    // line drawing are not valid UTF-8, and plain ASCII is both.
    {"UTF-8 text", "Caf\xc3\xa9\r\n", {}, {"UTF-8 text: a BBS shows it as code page 437"}, LineEnds::kCrLf, 1},
    {"code page 437 accent and line drawing", "Caf\x82 \xc4\xc4\xcd\r\n", {}, {}, LineEnds::kCrLf, 1},
    {"UTF-8 after the end mark is not the text",
     "Cafe\r\n\x1a\xc3\xa9",
     {"has text after the end mark (0x1A) in line 2"},
     {},
     LineEnds::kCrLf,
     1},
    // A SAUCE record, with or without its comment block, is what ANSI
    // editors write after the end mark.
    {"a SAUCE record after the end mark",
     Lines(2) + "\x1a" + "SAUCE00" + std::string(121, ' '),
     {},
     {"SAUCE record"},
     LineEnds::kCrLf,
     2},
    {"a COMNT block and a SAUCE record",
     Lines(10) + "\x1a" + "COMNT" + std::string(64, 'c') + "SAUCE00" + std::string(121, ' '),
     {},
     {"SAUCE record"},
     LineEnds::kCrLf,
     10},
    {"SAUCE not at the start of what follows",
     Lines(1) + "\x1a" + "x SAUCE00",
     {"has text after the end mark (0x1A) in line 2"},
     {},
     LineEnds::kCrLf,
     1},
    {"eleven lines", Lines(11), {"has 11 lines, 10 allowed"}, {}, LineEnds::kCrLf, 11},
    // every line is counted, an unended last one too, up to the end mark
    {"fifteen lines", Lines(14) + "last", {"has 15 lines, 10 allowed"}, {}, LineEnds::kCrLf, 15},
    {"twelve lines, then the end mark and more",
     Lines(12) + "\x1a" + Lines(5),
     {"has 12 lines, 10 allowed"},
     {},
     LineEnds::kCrLf,
     12},
    {"an empty eleventh line", Lines(10) + "\r\n", {"has 11 lines, 10 allowed"}, {}, LineEnds::kCrLf, 11},
    {"a 46-character line", "ok\r\n" + k46 + "\r\n", {"has line 2 over 45 characters"}, {}, LineEnds::kCrLf, 2},
    {"three long lines in one phrase",
     k46 + "\r\n" + k46 + "\r\nok\r\n" + k46,
     {"has lines 1, 2 and 4 over 45 characters"},
     {},
     LineEnds::kCrLf,
     4},
    {"LF-only", Lines(3, "\n"), {"has LF-only line ends"}, {}, LineEnds::kLf, 3},
    {"CR LF and LF mixed", "a\r\nb\nc\r\n", {"has mixed line ends"}, {}, LineEnds::kMixed, 3},
    {"CR and CR LF mixed", "a\rb\r\n", {"has mixed line ends"}, {}, LineEnds::kMixed, 2},
    {"0x1A inside line 2",
     "a\r\nb\x1a"
     "c\r\n",
     {"has text after the end mark (0x1A) in line 2"},
     {},
     LineEnds::kCrLf,
     2},
    // What follows the end mark or the tenth line is not the text: its line
    // ends and control bytes count for nothing.
    {"LF and controls after the end mark",
     "a\r\n\x1a\x07x\ny\n",
     {"has text after the end mark (0x1A) in line 2"},
     {},
     LineEnds::kCrLf,
     1},
    {"an eleventh LF-only line", Lines(10) + "x\n", {"has 11 lines, 10 allowed"}, {}, LineEnds::kCrLf, 11},
};

class DescriptionRules : public ::testing::TestWithParam<CheckCase> {};

TEST_P(DescriptionRules, BreachesNotesAndLineEnds) {
  const CheckCase& c = GetParam();
  const DescriptionCheck check = CheckDescriptionText(c.bytes);
  EXPECT_EQ(check.Breaches(), c.breaches);
  EXPECT_EQ(check.KeepsTheRules(), c.breaches.empty());
  EXPECT_EQ(check.Notes(), c.notes);
  EXPECT_EQ(check.line_ends, c.line_ends);
  EXPECT_EQ(check.text_lines, c.text_lines);
}

// The reader takes an entry in pieces of any size: a CR LF or an ESC [
// split between two pieces is still one line end or one escape.
TEST_P(DescriptionRules, TheSameFedAByteAtATime) {
  const CheckCase& c = GetParam();
  DescriptionTextReader reader;
  for (const char byte : c.bytes) reader.Feed(std::string_view(&byte, 1));
  reader.Finish();
  const DescriptionTextTraits whole = [&] {
    DescriptionTextReader at_once;
    at_once.Feed(c.bytes);
    at_once.Finish();
    return at_once.traits();
  }();
  const DescriptionTextTraits& split = reader.traits();
  EXPECT_EQ((std::vector<int>{split.text_lines, split.crlf_ends, split.lf_ends, split.cr_ends, split.control_line,
                              split.escape_line}),
            (std::vector<int>{whole.text_lines, whole.crlf_ends, whole.lf_ends, whole.cr_ends, whole.control_line,
                              whole.escape_line}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DescriptionRules, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace tavro
