// The text model of the description editor: the paragraph rules, every key
// of the text control, the working copy of the cursor line, and invariants
// under long random key sequences.

#include "description/text_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "description/description_files.h"
#include "platform/key_codes.h"

namespace tavro {
namespace {

using Plain = std::array<std::string, kDescriptionLineCount>;

// Builds text of an exact length from a short piece. The cases use it mostly with five-character
// words: Repeat("abcd ", 9) is 45 characters, exactly one full line ending in a blank, so one more
// character overflows it. Zero times gives an empty string, which the random tests rely on when
// they draw a length of 0.
std::string Repeat(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// Fills the fixed ten-line array from as many lines as a case gives. Lines past the end of the
// given list stay empty, and entries past the tenth are left out, so a short list is a complete
// text. A DescriptionLine holds no more than 45 characters, so cases that need a longer line go
// through PlainLines instead.
DescriptionLineArray MakeLines(const std::vector<std::string>& given) {
  DescriptionLineArray lines{};
  for (std::size_t i = 0; i < given.size() && i < lines.size(); ++i) lines[i].Assign(given[i]);
  return lines;
}

std::vector<std::string> Ten(std::vector<std::string> given) {
  given.resize(kDescriptionLineCount);
  return given;
}

std::vector<std::string> Shown(const TextModel& model) {
  std::vector<std::string> shown;
  for (int i = 1; i <= kDescriptionLineCount; ++i) shown.emplace_back(model.Line(i));
  return shown;
}

// Copies what the caller's array holds at this moment. Typed text that is still in the working
// copy is missing here and present in Shown, so comparing the two results tells whether a key
// stored its change.
std::vector<std::string> Stored(const DescriptionLineArray& lines) {
  std::vector<std::string> stored;
  for (const DescriptionLine& line : lines) stored.push_back(line.str());
  return stored;
}

// Prints the non-empty lines for a failure message, numbered from 1 as in the cases. The quotes
// and the length make trailing blanks visible, which decide whether a line flows: "abc" (3) and
// "abc " (4) behave differently.
std::string Describe(const std::vector<std::string>& lines) {
  std::ostringstream os;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].empty()) os << "\n  " << (i + 1) << ": \"" << lines[i] << "\" (" << lines[i].size() << ")";
  }
  return os.str();
}

// A key sequence: texts are typed character by character, numbers are key codes.
using Step = std::variant<int, std::string>;
// Flattens a key sequence to the int codes HandleKey takes. The variant keeps key codes and text
// apart, so a case can mix them: {"abc", kUp} becomes four codes, the three letters and then the
// arrow.
std::vector<int> Codes(const std::vector<Step>& steps) {
  std::vector<int> codes;
  for (const Step& step : steps) {
    if (const int* code = std::get_if<int>(&step)) {
      codes.push_back(*code);
    } else {
      // Goes through unsigned char because plain char may be signed: the byte 0xFF would then
      // become -1, which is no key of the control, instead of the character 255.
      for (char c : std::get<std::string>(step)) codes.push_back(static_cast<unsigned char>(c));
    }
  }
  return codes;
}

// ---------------------------------------------------------------------------
// The paragraph rules on plain lines.

struct RewrapCase {
  const char* what;
  std::vector<std::string> lines;
  // The leading lines expected afterwards. Ten fills the list up, so the lines not given here are
  // checked to be empty.
  std::vector<std::string> expected;
  bool lost = false;  // characters were lost
  // Lines (1-based) with soft ends, before and after; `as_read`: the ends
  // before are those a file read gives.
  std::vector<int> soft = {};
  // Soft ends expected after the re-wrap, in ascending order because SoftLines reports them that
  // way. Empty means all ten ends must be hard.
  std::vector<int> expected_soft = {};
  // When set, the soft list is not looked at: the ends are worked out from the text by
  // LineEndsAsRead, as for a file just loaded.
  bool as_read = false;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing parameter is printed as raw bytes instead of the case's description.
void PrintTo(const RewrapCase& c, std::ostream* os) { *os << c.what; }

// The ends a file read gives these lines (lines longer than 45 judged by
// their first 45 characters).
DescriptionLineEndArray EndsOf(const std::vector<std::string>& given) { return LineEndsAsRead(MakeLines(given)); }

// Soft ends at these lines (1-based), hard ends elsewhere.
DescriptionLineEndArray SoftAt(const std::vector<int>& soft) {
  // Value initialisation sets each end to the enumerator with value 0, and the helper relies on
  // that being the hard end; the loop then marks just the listed lines as soft.
  DescriptionLineEndArray ends{};
  for (int line : soft) ends.at(static_cast<std::size_t>(line - 1)) = LineEnd::kSoft;
  return ends;
}

// The reverse of SoftAt: gives the 1-based numbers of the soft ends in ascending order, so that a
// failure shows line numbers such as {1, 3} and not ten enumerators.
std::vector<int> SoftLines(const DescriptionLineEndArray& ends) {
  std::vector<int> soft;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (ends[i] == LineEnd::kSoft) soft.push_back(static_cast<int>(i) + 1);
  }
  return soft;
}

// Like MakeLines, but in plain strings of any length, so a 50-character line arrives at the
// re-wrap whole. Through MakeLines its last five characters would be gone before the function
// under test saw them.
Plain PlainLines(const std::vector<std::string>& given) {
  Plain lines{};
  for (std::size_t i = 0; i < given.size() && i < lines.size(); ++i) lines[i] = given[i];
  return lines;
}

// The control's set-up: the text as it is held.
class WholeTextRewrap : public ::testing::TestWithParam<RewrapCase> {};

// Runs RewrapWholeText on copies, since it changes both the lines and their ends in place, and
// checks all three results: the lines, the ends and the returned flag for lost characters. The
// ends matter as much as the text, because they decide what a later edit may pull up.
TEST_P(WholeTextRewrap, GivesTheseLines) {
  const RewrapCase& c = GetParam();
  Plain lines = PlainLines(c.lines);
  DescriptionLineEndArray ends = c.as_read ? EndsOf(c.lines) : SoftAt(c.soft);
  EXPECT_EQ(RewrapWholeText(lines, ends), c.lost) << c.what;
  // Copied to a vector so that it can be compared with Ten's result and handed to Describe, which
  // both work on vectors of strings.
  const std::vector<std::string> got(lines.begin(), lines.end());
  EXPECT_EQ(got, Ten(c.expected)) << c.what << Describe(got);
  EXPECT_EQ(SoftLines(ends), c.expected_soft) << c.what;
}

// The re-wrap after an edit of line 1.
class ParagraphRewrap : public ::testing::TestWithParam<RewrapCase> {};

// The same checks for RewrapParagraph, which unlike the set-up also fills lines by taking words
// up. The pair {"one ", "two three four"} with a soft first end shows the difference: the
// whole-text re-wrap leaves it as two lines, this one makes it "one two three four".
TEST_P(ParagraphRewrap, GivesTheseLines) {
  const RewrapCase& c = GetParam();
  Plain lines = PlainLines(c.lines);
  DescriptionLineEndArray ends = c.as_read ? EndsOf(c.lines) : SoftAt(c.soft);
  EXPECT_EQ(RewrapParagraph(lines, ends, 0), c.lost) << c.what;
  const std::vector<std::string> got(lines.begin(), lines.end());
  EXPECT_EQ(got, Ten(c.expected)) << c.what << Describe(got);
  EXPECT_EQ(SoftLines(ends), c.expected_soft) << c.what;
}

// Exactly one full line without a blank, so there is no place for a word break in it.
const std::string kA45(45, 'a');
// Five characters more than a line holds and no blank: the break has to fall after character 45
// and leaves "aaaaa", the rest the expected lines show.
const std::string kA50(50, 'a');
// A rule across the full width. It fills its line to the last column, so it checks that a full
// line is not taken for one that was wrapped.
const std::string kDashes(45, '-');

// Description files written by other tools: one line per row.
const std::vector<std::string> kForeignFiles[] = {
    {"SUPER GAME v2.1", "A text adventure.", "Requires FOSSIL."},
    {"  ** MEGA DEMO **", "   by The Group", "", "  Best viewed on a VGA"},
    {"SUPER GAME v2.1", kDashes, "A text adventure", "-----", "Requires FOSSIL"},
    {"Padded with blanks   ", "   and more   ", "last line "},
    {std::string(44, 'x') + "y", "Next line", "", "", "", "", "", "", "", "Line ten"},
};

// Each text is expected back exactly as given, with no soft end anywhere. The empty expected_soft
// lists therefore check two things at once: that reading finds no flowing line in such files, and
// that the set-up makes none. The padded text is the critical one, because its lines end with
// blanks and still must not flow.
INSTANTIATE_TEST_SUITE_P(
    Foreign, WholeTextRewrap,
    ::testing::Values(
        RewrapCase{"short lines", kForeignFiles[0], kForeignFiles[0], false, {}, {}, true},
        RewrapCase{"indented lines and an empty line", kForeignFiles[1], kForeignFiles[1], false, {}, {}, true},
        RewrapCase{"rules of dashes", kForeignFiles[2], kForeignFiles[2], false, {}, {}, true},
        RewrapCase{"lines padded with blanks are not filled", kForeignFiles[3], kForeignFiles[3], false, {}, {}, true},
        RewrapCase{"a 45-character line and line 10", kForeignFiles[4], kForeignFiles[4], false, {}, {}, true}));

INSTANTIATE_TEST_SUITE_P(
    Rules, WholeTextRewrap,
    ::testing::Values(
        RewrapCase{"abc / def ghi stay two lines", {"abc", "def ghi"}, {"abc", "def ghi"}},
        RewrapCase{"the set-up fills nothing, even across a soft end",
                   {"one ", "two three four"},
                   {"one ", "two three four"},
                   false,
                   {1},
                   {1}},
        RewrapCase{"a 50-character line without a blank is cut after its 45th character, both ends hard",
                   {kA50},
                   {kA45, "aaaaa"}},
        RewrapCase{"a word longer than a line never flows, even from a soft end",
                   {kA50 + " ", "next"},
                   {kA45, "aaaaa ", "next"},
                   false,
                   {1}},
        RewrapCase{"a broken-off part of a flowing line goes in front of the next line",
                   {Repeat("abcd ", 9) + "efgh ", "next"},
                   {Repeat("abcd ", 9), "efgh next"},
                   false,
                   {1},
                   {1}},
        RewrapCase{"a broken-off part of a hard line is a line of its own, which takes the hard end",
                   {Repeat("abcd ", 9) + "efgh ", "next"},
                   {Repeat("abcd ", 9), "efgh ", "next"},
                   false,
                   {},
                   {1}},
        RewrapCase{"the break keeps the paragraph gap after it", {kA50, "", "second"}, {kA45, "aaaaa", "", "second"}},
        RewrapCase{"the break is after the last blank at a position of at most 45",
                   {Repeat("abcd ", 9) + "efgh"},
                   {Repeat("abcd ", 9), "efgh"},
                   false,
                   {},
                   {1}},
        RewrapCase{"a blank at position 46 is no break point",
                   {std::string(40, 'x') + " bbbb "},
                   {std::string(40, 'x') + " ", "bbbb "},
                   false,
                   {},
                   {1}},
        RewrapCase{"blanks alone past column 45 are padding, dropped", {kA45 + " "}, {kA45}},
        RewrapCase{"padded art keeps its lines: only the padding pushed past column 45 goes",
                   {"ab  /\\_/\\" + std::string(38, ' '), "  (o.o)" + std::string(38, ' ')},
                   {"ab  /\\_/\\" + std::string(36, ' '), "  (o.o)" + std::string(38, ' ')}},
        RewrapCase{"a new line takes the place of an empty line next to another one, and line 10 stays",
                   {kA50, "", "", "x", "", "y", "", "z", "", "ten"},
                   {kA45, "aaaaa", "", "x", "", "y", "", "z", "", "ten"}},
        RewrapCase{"the lowest such empty line is the one that goes",
                   {kA50, "", "", "x", "", "", "y", "", "", "ten"},
                   {kA45, "aaaaa", "", "", "x", "", "", "y", "", "ten"}},
        RewrapCase{"with no empty line that can go, line 10's text is lost",
                   {kA50, "", "x", "", "y", "", "z", "", "w", "v"},
                   {kA45, "aaaaa", "", "x", "", "y", "", "z", "", "w"},
                   true},
        RewrapCase{"line 10 keeps its first 45 characters",
                   {"1", "", "3", "", "5", "", "7", "", "9", std::string(50, 'z')},
                   {"1", "", "3", "", "5", "", "7", "", "9", std::string(45, 'z')},
                   true}));

// Filling goes on while the upper line has a soft end, ends with a blank and has room for the next
// word. {"a ", "b ", "c"} with soft ends 1 and 2 becomes "a b c": the emptied line is removed and
// its end passes to the line that took its text. Forty x and a blank leave 4 columns, too few for
// "abcdef", so nothing moves. Pushing down works the same way on: 45 characters and "e " put the
// "e " in front of "f ", and "g" then follows.
INSTANTIATE_TEST_SUITE_P(
    Rules, ParagraphRewrap,
    ::testing::Values(
        RewrapCase{"abc / def ghi stay two lines", {"abc", "def ghi"}, {"abc", "def ghi"}},
        RewrapCase{"a hard end is never filled across, blank or not", {"abc ", "def ghi"}, {"abc ", "def ghi"}},
        RewrapCase{"a soft end that ends with a blank takes the next line's words",
                   {"abc ", "def ghi"},
                   {"abc def ghi"},
                   false,
                   {1}},
        RewrapCase{"a soft end without its final blank does not flow: the words stay apart",
                   {"abc", "def ghi"},
                   {"abc", "def ghi"},
                   false,
                   {1},
                   {1}},
        RewrapCase{"words move up while they fit", {"one ", "two three four"}, {"one two three four"}, false, {1}},
        RewrapCase{"a leading blank moves up on its own", {"abc ", " def"}, {"abc  def"}, false, {1}},
        RewrapCase{"filling removes an emptied line, takes its end and goes on while that flows",
                   {"a ", "b ", "c", "", "d"},
                   {"a b c", "", "d"},
                   false,
                   {1, 2}},
        RewrapCase{
            "a taken last word without a blank ends the paragraph", {"a ", "b", "c d"}, {"a b", "c d"}, false, {1}},
        RewrapCase{"a first word that does not fit stays",
                   {std::string(40, 'x') + " ", "abcdef ghi"},
                   {std::string(40, 'x') + " ", "abcdef ghi"},
                   false,
                   {1},
                   {1}},
        RewrapCase{"a full line takes nothing", {kA45, "b"}, {kA45, "b"}, false, {1}, {1}},
        RewrapCase{"an empty line stops filling", {"abc ", "", "def"}, {"abc ", "", "def"}, false, {1}},
        RewrapCase{"the re-wrap stops at the paragraph's hard end",
                   {"one ", "two", "three ", "four"},
                   {"one two", "three ", "four"},
                   false,
                   {1, 3},
                   {2}},
        RewrapCase{"a pushed-down word goes on through the paragraph",
                   {Repeat("abcd ", 9) + "e ", "f ", "g"},
                   {Repeat("abcd ", 9), "e f g"},
                   false,
                   {1, 2},
                   {1}}));

// ---------------------------------------------------------------------------
// Keys on the model.

struct KeyCase {
  const char* what;
  // The text as stored before the model is built. Missing lines are empty, and a line can hold at
  // most 45 characters here.
  std::vector<std::string> start;
  bool rewrap_at_start;  // the control's set-up re-wrap first
  int line, column;      // where the cursor is put before the keys (a click)
  // The mode the keys are typed in. It is reached with ToggleMode from overtype, the mode a new
  // model starts in, so kInsert in a case means one switch.
  TypingMode mode;
  // Keys given in order. A string stands for its single characters, so "XYZ" is three separate
  // keys, each with its own chance to wrap the line.
  std::vector<Step> keys;
  // The lines as displayed, with the working copy of the cursor line. Whether the array holds the
  // same is what the stored flag says.
  std::vector<std::string> expected;
  // Both count from 1. A column one past the line's length is valid and means the cursor stands
  // after the last character, so 46 is the highest one.
  int expected_line, expected_column;
  int expected_top = 0;        // 0: not checked
  bool stored = true;          // whether the lines hold what is shown
  bool lost = false;           // whether the last key lost characters
  std::vector<int> soft = {};  // lines (1-based) whose ends are soft; else the ends as read
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

// One fixture for typing, editing, movement and line-end cases alike, so each of them checks text,
// cursor, storing and the bell together and not just the effect it is named after.
class Keys : public ::testing::TestWithParam<KeyCase> {};

// Plays the keys on a fresh model and checks the end state only. The set-up order matters: the
// re-wrap comes before MoveTo because it can move text between lines, which would leave the cursor
// on another character than the case names.
TEST_P(Keys, GiveTheseLinesAndCursor) {
  const KeyCase& c = GetParam();
  DescriptionLineArray lines = MakeLines(c.start);
  // An empty soft list does not mean hard ends: it asks for the ends LineEndsAsRead derives from
  // the text. A case that depends on a flowing line whose text would not be read that way has to
  // name it, as the {1} at the end of several cases does.
  DescriptionLineEndArray ends = c.soft.empty() ? LineEndsAsRead(lines) : SoftAt(c.soft);
  EditHistory history;
  TextModel model(lines, ends, history, 9);
  if (c.rewrap_at_start) model.RewrapAll();
  model.MoveTo(c.line, c.column);
  if (c.mode == TypingMode::kInsert) model.ToggleMode();
  for (int code : Codes(c.keys)) EXPECT_TRUE(model.HandleKey(code)) << c.what << ": " << key::KeyName(code);
  const std::vector<std::string> shown = Shown(model);
  EXPECT_EQ(shown, Ten(c.expected)) << c.what << Describe(shown);
  EXPECT_EQ(model.cursor().line, c.expected_line) << c.what;
  EXPECT_EQ(model.cursor().column, c.expected_column) << c.what;
  if (c.expected_top != 0) {
    EXPECT_EQ(model.cursor().view_top, c.expected_top) << c.what;
  }
  // Compares without calling Store first, because the point is whether the last key stored by
  // itself. Typing letters leaves the array behind the display, while a move to another line, a
  // Delete or a wrap brings them level.
  EXPECT_EQ(Stored(lines) == shown, c.stored) << c.what << Describe(Stored(lines));
  EXPECT_EQ(model.LostText(), c.lost) << c.what;
}

using K = KeyCase;
constexpr TypingMode kOver = TypingMode::kOvertype;
constexpr TypingMode kIns = TypingMode::kInsert;
constexpr int kEnter = key::kEnter;
constexpr int kDel = key::kDelete;
constexpr int kBs = key::kBackspace;
constexpr int kUp = key::kUp;
constexpr int kDown = key::kDown;
constexpr int kEnd = key::kEnd;
constexpr int kToEnd = key::kCtrlPgDn;

// Ten full lines of one paragraph, the words of line n made of its letter.
std::vector<std::string> FullParagraph() {
  std::vector<std::string> lines;
  for (char c = 'a'; c < 'a' + 10; ++c) lines.push_back(Repeat(std::string(4, c) + " ", 9));
  return lines;
}
std::vector<std::string> FullParagraphAfterX() {
  std::vector<std::string> lines = {"X" + Repeat("aaaa ", 8)};
  for (char c = 'a'; c < 'a' + 9; ++c) {
    lines.push_back(std::string(4, c) + " " + Repeat(std::string(4, static_cast<char>(c + 1)) + " ", 8));
  }
  return lines;
}

// All 45 characters are different, so a character that is lost, doubled or moved shows up in the
// comparison. A line of equal letters would hide a shift by one.
const std::string kAlpha45 = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHI";
// Four words of ten letters with three blanks: 43 characters and no blank at the end. Two more
// characters still fit and the third forces a wrap at the blank in position 33.
const std::string kWords43 = "abcdefghij abcdefghij abcdefghij abcdefghij";

INSTANTIATE_TEST_SUITE_P(
    Typing, Keys,
    ::testing::Values(
        K{"typing on the untouched prompt replaces it whole",
          {"Compose your FILE_ID.DIZ/DESC.SDI text here."},
          true,
          1,
          1,
          kOver,
          {"My"},
          {"My"},
          1,
          3,
          1,
          false},
        K{"insert puts the character before the cursor", {"abc"}, true, 1, 2, kIns, {"X"}, {"aXbc"}, 1, 3, 1, false},
        K{"overtype past the end appends", {"abc"}, true, 1, 4, kOver, {"de"}, {"abcde"}, 1, 6, 1, false},
        K{"typing without a blank is kept in the working copy only",
          {"", "", "", "", "line5"},
          true,
          5,
          6,
          kOver,
          {"abc"},
          {"", "", "", "", "line5abc"},
          5,
          9,
          1,
          false},
        K{"moving to another line stores the working copy",
          {"", "", "", "", "line5"},
          true,
          5,
          6,
          kOver,
          {"abc", kUp},
          {"", "", "", "", "line5abc"},
          4,
          1,
          1,
          true},
        K{"the cursor follows its word onto the next line",
          {kWords43},
          true,
          1,
          44,
          kOver,
          {"XYZ"},
          {"abcdefghij abcdefghij abcdefghij ", "abcdefghijXYZ"},
          2,
          14,
          1,
          true},
        K{"a full paragraph of ten lines: insert on line 1 loses text past line 10",
          FullParagraph(),
          true,
          1,
          1,
          kIns,
          {"X"},
          FullParagraphAfterX(),
          1,
          2,
          1,
          true,
          true},
        K{"a typed blank that ends the upper line takes the cursor to the next line",
          {kA45},
          true,
          1,
          41,
          kIns,
          {" "},
          {std::string(40, 'a') + " ", "aaaaa"},
          2,
          1,
          1,
          true},
        K{"a first blank re-wraps from the line above",
          {std::string(39, 'x') + " ", "abcdefgh ijkl"},
          true,
          2,
          3,
          kOver,
          {" "},
          {std::string(39, 'x') + " ab ", "defgh ijkl"},
          2,
          1,
          1,
          true},
        K{"a blank with another blank before it is not the first",
          {std::string(39, 'x') + " ", "abcdefgh ijkl"},
          true,
          2,
          12,
          kOver,
          {" "},
          {std::string(39, 'x') + " ", "abcdefgh ij l"},
          2,
          13,
          1,
          false},
        K{"a first blank on the view's top row does not re-wrap",
          {"Hello ", kAlpha45},
          false,
          10,
          1,
          kOver,
          {kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, key::kHome, key::kRight, key::kRight, " "},
          {"Hello ", "ab" + std::string(" ") + kAlpha45.substr(3)},
          2,
          4,
          2,
          false},
        K{"the same blank below the top row re-wraps",
          {"Hello ", kAlpha45},
          false,
          2,
          3,
          kOver,
          {" "},
          {"Hello ab ", kAlpha45.substr(3)},
          2,
          1,
          1,
          true,
          false,
          {1}},
        K{"the cursor follows its characters up to the line above",
          {"Hi ", "ab " + kAlpha45.substr(0, 42)},
          false,
          2,
          3,
          kIns,
          {"X"},
          {"Hi abX ", kAlpha45.substr(0, 42)},
          1,
          7,
          1,
          true,
          false,
          {1}},
        K{"line 10: nothing is typed past column 45",
          {"", "", "", "", "", "", "", "", "", kA45},
          true,
          10,
          46,
          kOver,
          {"z"},
          {"", "", "", "", "", "", "", "", "", kA45},
          10,
          46,
          2,
          true,
          true},
        K{"line 10: an insert into a full line cuts it to 45",
          {"", "", "", "", "", "", "", "", "", kAlpha45},
          true,
          10,
          1,
          kIns,
          {"-"},
          {"", "", "", "", "", "", "", "", "", "-" + kAlpha45.substr(0, 44)},
          10,
          2,
          2,
          true,
          true},
        K{"a long line typed on line 1 takes the place of an empty line, and line 10 stays",
          {"", "", "", "", "", "", "", "", "", "Uploaded by SysOp"},
          true,
          1,
          1,
          kOver,
          {Repeat("word ", 9) + "more"},
          {Repeat("word ", 9), "more", "", "", "", "", "", "", "", "Uploaded by SysOp"},
          2,
          5,
          1,
          false},
        K{"typing at the end of a paragraph's last line breaks onto a line of its own",
          {kWords43, "next"},
          true,
          1,
          44,
          kOver,
          {"XYZ"},
          {"abcdefghij abcdefghij abcdefghij ", "abcdefghijXYZ", "next"},
          2,
          14,
          1,
          true}));

INSTANTIATE_TEST_SUITE_P(
    EnterAndDelete, Keys,
    ::testing::Values(
        K{"Hello, World and Enter at the end of line 1; line 10 keeps its text while empty lines can go",
          {"", "", "", "", "", "", "", "", "", "tenth"},
          true,
          1,
          1,
          kOver,
          {"Hello", kDown, "World", kUp, kEnd, kEnter},
          {"Hello", "", "World", "", "", "", "", "", "", "tenth"},
          3,
          1,
          1,
          true},
        K{"Title, Down, Hello and a blank stay two lines",
          {},
          true,
          1,
          1,
          kOver,
          {"Title", kDown, "Hello "},
          {"Title", "Hello "},
          2,
          7,
          1,
          true},
        K{"Enter in the middle: a cut-off part that ends no paragraph gets a line of its own",
          {"abc def", "ghi"},
          false,
          1,
          5,
          kOver,
          {kEnter},
          {"abc ", "", "def", "ghi"},
          3,
          1,
          1,
          true},
        K{"Enter: the cut-off part is a line of its own that keeps the line's hard end",
          {"aa bbb ", "ccc"},
          false,
          1,
          4,
          kOver,
          {kEnter},
          {"aa ", "", "bbb ", "ccc"},
          3,
          1,
          1,
          true},
        K{"Enter inside a flowing paragraph: the cut-off part flows on into the next line",
          {"aa bbb ", "ccc"},
          false,
          1,
          4,
          kOver,
          {kEnter},
          {"aa ", "", "bbb ccc"},
          3,
          1,
          1,
          true,
          false,
          {1}},
        K{"Enter with no room for its lines changes nothing and rings the bell",
          {"1", "2", "3", "4", "5", "6", "7", "eight", "9", "10"},
          false,
          8,
          3,
          kOver,
          {kEnter},
          {"1", "2", "3", "4", "5", "6", "7", "eight", "9", "10"},
          8,
          3,
          1,
          true,
          true},
        K{"Enter at a line's end needs one line: an empty line 10 gives way",
          {"1", "2", "3", "4", "5", "6", "7", "eight", "9"},
          false,
          8,
          6,
          kOver,
          {kEnter},
          {"1", "2", "3", "4", "5", "6", "7", "eight", "", "9"},
          10,
          1,
          2,
          true},
        K{"Enter on line 9 changes nothing",
          {"", "", "", "", "", "", "", "", "nine", "ten"},
          false,
          9,
          2,
          kOver,
          {kEnter},
          {"", "", "", "", "", "", "", "", "nine", "ten"},
          9,
          2,
          1,
          true},
        K{"Enter on line 10 changes nothing",
          {"", "", "", "", "", "", "", "", "", "ten"},
          true,
          10,
          2,
          kOver,
          {kEnter},
          {"", "", "", "", "", "", "", "", "", "ten"},
          10,
          2,
          2,
          true},
        K{"Delete removes the character under the cursor", {"abcd"}, true, 1, 2, kOver, {kDel}, {"acd"}, 1, 2, 1, true},
        K{"Delete at the start brings the line's first word up, with the cursor",
          {"Hello ", "xab " + std::string(41, 'c')},
          false,
          2,
          1,
          kOver,
          {kDel},
          {"Hello ab ", std::string(41, 'c')},
          1,
          7,
          1,
          true,
          false,
          {1}},
        K{"Delete past the end joins the next line's first word when it fits",
          {"Hello ", "world again"},
          false,
          1,
          7,
          kOver,
          {kDel},
          {"Hello world again"},
          1,
          7,
          1,
          true},
        K{"Delete past the end of a line without a final blank is the user's own join",
          {"Hello", "world again", "next"},
          false,
          1,
          6,
          kOver,
          {kDel},
          {"Helloworld again", "next"},
          1,
          6,
          1,
          true},
        K{"Backspace at a paragraph's start, then Delete, joins the lines and loses nothing",
          {"TITLE", "", "Hello world"},
          false,
          3,
          1,
          kOver,
          {kBs, kDel},
          {"TITLEHello world"},
          1,
          6,
          1,
          true},
        K{"Delete inside a line re-wraps only its paragraph",
          {"one two ", "three", "four"},
          false,
          1,
          1,
          kOver,
          {kDel},
          {"ne two three", "four"},
          1,
          1,
          1,
          true,
          false,
          {1}},
        K{"Delete on an empty line removes it; the cursor goes past the end of the line above",
          {"aaa", "", "", "bbb"},
          true,
          2,
          1,
          kOver,
          {kDel},
          {"aaa", "", "bbb"},
          1,
          4,
          1,
          true},
        K{"Delete on an empty line on the view's top row: the cursor stays",
          {"top", "", "x", "", "", "", "", "", "", "ten"},
          true,
          10,
          1,
          kOver,
          {kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kDel},
          {"top", "x", "", "", "", "", "", "", "ten"},
          2,
          1,
          2,
          true},
        K{"Delete on an empty line 1 removes it", {"", "two"}, true, 1, 1, kOver, {kDel}, {"two"}, 1, 1, 1, true},
        K{"Backspace at column 1 of line 2 below an empty line 1 removes line 1",
          {"", "two"},
          true,
          2,
          1,
          kOver,
          {kBs},
          {"two"},
          1,
          1,
          1,
          true},
        K{"Delete on the view's top row re-wraps from the line above, out of sight",
          {"Hello ", "xab " + std::string(41, 'c'), "", "", "", "", "", "", "", "ten"},
          false,
          10,
          1,
          kOver,
          {kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kDel},
          {"Hello ab ", std::string(41, 'c'), "", "", "", "", "", "", "", "ten"},
          1,
          7,
          1,
          true,
          false,
          {1}},
        K{"Backspace deletes the character before the cursor",
          {"abcd"},
          true,
          1,
          3,
          kOver,
          {kBs},
          {"acd"},
          1,
          2,
          1,
          true},
        K{"Backspace at column 1 joins the line to the one above when its word fits",
          {"Hello ", "world"},
          false,
          2,
          1,
          kOver,
          {kBs},
          {"Hello world"},
          1,
          7,
          1,
          true},
        K{"Backspace at line 1, column 1 does nothing", {"abc"}, true, 1, 1, kOver, {kBs}, {"abc"}, 1, 1, 1, true}));

INSTANTIATE_TEST_SUITE_P(
    Movement, Keys,
    ::testing::Values(K{"Left at column 1 goes past the end of the line above",
                        {"abc", "de"},
                        false,
                        2,
                        1,
                        kOver,
                        {key::kLeft},
                        {"abc", "de"},
                        1,
                        4,
                        1,
                        true},
                      K{"Right past the end goes to column 1 of the next line",
                        {"abc", "de"},
                        false,
                        1,
                        4,
                        kOver,
                        {key::kRight},
                        {"abc", "de"},
                        2,
                        1,
                        1,
                        true},
                      K{"Left at line 1, column 1 and Right past the end of line 10 stay",
                        {},
                        true,
                        1,
                        1,
                        kOver,
                        {key::kLeft, kToEnd, key::kRight},
                        {},
                        10,
                        1,
                        2,
                        true},
                      K{"Up and Down keep the column, or go past the end of a shorter line",
                        {"abcdef", "ab", "abcdefgh"},
                        false,
                        1,
                        5,
                        kOver,
                        {kDown, kDown},
                        {"abcdef", "ab", "abcdefgh"},
                        3,
                        3,
                        1,
                        true},
                      K{"Home and End", {"abcdef"}, false, 1, 3, kOver, {kEnd}, {"abcdef"}, 1, 7, 1, true},
                      K{"Down past the ninth row scrolls the view", {}, true, 9, 1, kOver, {kDown}, {}, 10, 1, 2, true},
                      K{"Up above the view's top row scrolls it back",
                        {},
                        true,
                        10,
                        1,
                        kOver,
                        {kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp, kUp},
                        {},
                        1,
                        1,
                        1,
                        true},
                      K{"PgDn from the first page puts line 10 on the top row, with the cursor",
                        {},
                        true,
                        3,
                        1,
                        kOver,
                        {key::kPgDn},
                        {},
                        10,
                        1,
                        10,
                        true},
                      K{"PgUp after PgDn returns to the first page",
                        {},
                        true,
                        3,
                        1,
                        kOver,
                        {key::kPgDn, key::kPgUp},
                        {},
                        1,
                        1,
                        1,
                        true},
                      K{"PgDn when line 10 is shown goes to line 10",
                        {},
                        true,
                        1,
                        1,
                        kOver,
                        {kDown, kToEnd, kUp, kUp, key::kPgDn},
                        {},
                        10,
                        1,
                        2,
                        true},
                      K{"PgUp moves the view up, the cursor keeping its row",
                        {},
                        true,
                        10,
                        1,
                        kOver,
                        {key::kPgUp},
                        {},
                        9,
                        1,
                        1,
                        true},
                      K{"PgUp on the first page goes to its top row",
                        {"abc", "abcdef"},
                        false,
                        2,
                        5,
                        kOver,
                        {key::kPgUp},
                        {"abc", "abcdef"},
                        1,
                        4,
                        1,
                        true},
                      K{"Ctrl+PgUp goes to line 1, column 1",
                        {"abc", "abcdef"},
                        false,
                        2,
                        5,
                        kOver,
                        {key::kCtrlPgUp},
                        {"abc", "abcdef"},
                        1,
                        1,
                        1,
                        true},
                      K{"Ctrl+PgDn goes to line 10", {}, true, 1, 1, kOver, {kToEnd}, {}, 10, 1, 2, true},
                      K{"Insert twice is overtype again",
                        {"abc"},
                        false,
                        1,
                        1,
                        kOver,
                        {key::kInsert, key::kInsert, "X"},
                        {"Xbc"},
                        1,
                        2,
                        1,
                        false}));

// Line ends are the user's: typing, blanks and edits never pull one line
// into another, and lines of art stay where they are.
const std::string kEight = "aaaa bbbb cccc dddd eeee ffff gggg hhhh ";  // 40 characters
// Fills a line of art with blanks to the full 45 columns, as drawing tools leave it. The text must
// not be longer than 45 characters: the subtraction is unsigned and would wrap to a huge count.
std::string Padded(const std::string& text) { return text + std::string(45 - text.size(), ' '); }

// A blank at the end of a line is not enough to let it flow; its end must be soft too. The title
// case: 16 characters and a tail of 37 make 53, the last blank that fits is at position 43, so
// "space duel" gets its own line and the hard line below is untouched. In the wrapped paragraph
// kEight and "nine new " make 49, "nine " ends at 45, and "new " goes in front of "iiii". On
// padded art the two inserted characters push two padding blanks out, which is no loss.
INSTANTIATE_TEST_SUITE_P(
    LineEnds, Keys,
    ::testing::Values(
        K{"a long tail typed after a title wraps onto a line of its own, in overtype",
          {"SPACEWAR 3D v1.2", "Two-player space combat"},
          true,
          1,
          17,
          kOver,
          {" - the ultimate two-player space duel"},
          {"SPACEWAR 3D v1.2 - the ultimate two-player ", "space duel", "Two-player space combat"},
          2,
          11,
          1,
          false},
        K{"the same in insert mode",
          {"SPACEWAR 3D v1.2", "Two-player space combat"},
          true,
          1,
          17,
          kIns,
          {" - the ultimate two-player space duel"},
          {"SPACEWAR 3D v1.2 - the ultimate two-player ", "space duel", "Two-player space combat"},
          2,
          11,
          1,
          false},
        K{"a blank typed at the end of a hard line does not join the next line",
          {"Intro", "Title", "Body text"},
          true,
          2,
          6,
          kOver,
          {" "},
          {"Intro", "Title ", "Body text"},
          2,
          7,
          1,
          true},
        K{"a character typed after a wrapped line's final blank stops it flowing: shortened, it takes nothing",
          {kEight, "iiii jjjj"},
          true,
          1,
          41,
          kOver,
          {"x", key::kHome, kDel},
          {kEight.substr(1) + "x", "iiii jjjj"},
          1,
          1,
          1,
          true,
          false,
          {1}},
        K{"words added at the end of a wrapped line flow on into its paragraph",
          {kEight, "iiii jjjj"},
          true,
          1,
          41,
          kOver,
          {"nine new "},
          {kEight + "nine ", "new iiii jjjj"},
          2,
          5,
          1,
          true,
          false,
          {1}},
        K{"a title with a trailing blank over a rule is read as hard lines: an edit moves nothing",
          {"SUPER GAME ", "-----", "Body"},
          true,
          1,
          1,
          kOver,
          {kDel},
          {"UPER GAME ", "-----", "Body"},
          1,
          1,
          1,
          true},
        K{"Backspace at column 1 below a flowing line deletes its final blank: the words stay apart",
          {"aaaa bbbb ", "cccc dddd"},
          true,
          2,
          1,
          kOver,
          {kBs},
          {"aaaa bbbb", "cccc dddd"},
          1,
          10,
          1,
          true,
          false,
          {1}},
        K{"Backspace at column 1 below a hard end joins the two lines",
          {"abc", "def"},
          true,
          2,
          1,
          kOver,
          {kBs},
          {"abcdef"},
          1,
          4,
          1,
          true},
        K{"Delete past the end of a line joins the next one with nothing between",
          {"abc ", "def"},
          true,
          1,
          5,
          kOver,
          {kDel},
          {"abc def"},
          1,
          5,
          1,
          true},
        K{"padded art: two characters inserted shift only their own line",
          {Padded("  /\\_/\\"), Padded(" ( o.o )"), Padded("  > ^ <")},
          true,
          2,
          1,
          kIns,
          {"XY"},
          {Padded("  /\\_/\\"), Padded("XY ( o.o )"), Padded("  > ^ <")},
          2,
          3,
          1,
          true},
        K{"padded art: Delete takes one character and pulls nothing up",
          {Padded("  /\\_/\\"), Padded(" ( o.o )"), Padded("  > ^ <")},
          true,
          2,
          1,
          kOver,
          {kDel},
          {Padded("  /\\_/\\"), Padded(" ( o.o )").substr(1), Padded("  > ^ <")},
          2,
          1,
          1,
          true},
        K{"Delete on the untouched prompt only takes it away",
          {std::string(kDefaultFirstLine), "", "Body"},
          true,
          1,
          10,
          kOver,
          {kDel},
          {"", "", "Body"},
          1,
          1,
          1,
          true},
        K{"Backspace anywhere on the untouched prompt only takes it away",
          {std::string(kDefaultFirstLine)},
          true,
          1,
          20,
          kOver,
          {kBs},
          {},
          1,
          1,
          1,
          true},
        K{"Enter on the untouched prompt takes it away, then works",
          {std::string(kDefaultFirstLine)},
          true,
          1,
          20,
          kOver,
          {kEnter},
          {},
          3,
          1,
          1,
          true}));

// Changing any line takes the placeholder away, and that removal has to belong to the same undo
// step as the change. If it were a step of its own, one Ctrl+Z would leave the user with an empty
// first line.
TEST(TextModelUndo, TheUntouchedPromptComesBackWithUndo) {
  DescriptionLineArray lines = MakeLines({std::string(kDefaultFirstLine)});
  DescriptionLineEndArray ends{};
  EditHistory history;
  TextModel model(lines, ends, history, 9);
  model.Down();
  model.Paste("Hello");
  EXPECT_EQ(Shown(model), Ten({"", "Hello"}));
  model.Undo();
  EXPECT_EQ(Shown(model), Ten({std::string(kDefaultFirstLine)}));
  // Moving the cursor and F3's text leave no placeholder behind to remove.
  model.Down();
  model.Up();
  EXPECT_EQ(Shown(model), Ten({std::string(kDefaultFirstLine)}));
}

// The undo history lives outside the model, so it can connect two showings of the editor over the
// same text. Dropping the working copy is itself recorded as a step, which is how text given up
// with Escape can be fetched back later.
TEST(TextModelUndo, WhatEscapeDropsComesBackInTheNextShowing) {
  DescriptionLineArray lines = MakeLines({"Title", "", "", "", "body"});
  DescriptionLineEndArray ends{};
  EditHistory history;
  {
    // The inner block ends this model's life before the second one is made, while lines, ends and
    // history stay. That is the situation of closing the editor and opening it again.
    TextModel model(lines, ends, history, 9);
    // Column 5 is just past "body", so the three letters are appended. None of them is a blank, so
    // they stay in the working copy and the array keeps "body".
    model.MoveTo(5, 5);
    for (char c : std::string("abc")) model.Type(static_cast<std::uint8_t>(c));
    model.DropWorkingCopy();  // Escape
    EXPECT_EQ(Shown(model)[4], "body");
  }
  // The array must not have seen the letters at all: leaving with Escape means the caller's text
  // is what it was before the typing.
  EXPECT_EQ(lines[4], "body");
  TextModel again(lines, ends, history, 9);
  // The first undo takes back the drop and not the typing, so the letters reappear with the cursor
  // behind them at column 5 + 3 = 8. The second undo then takes back the typing run itself, and
  // nothing is left.
  again.Undo();
  EXPECT_EQ(Shown(again)[4], "bodyabc");
  EXPECT_EQ(again.cursor(), (EditCursor{5, 8, 1}));
  again.Undo();
  EXPECT_EQ(Shown(again)[4], "body");
  EXPECT_FALSE(again.CanUndo());
}

// Overtyping B with B changes no text, so a model that opened a step at the first visible change
// would start it at the Y. Undo would then put the cursor at column 3 instead of column 1.
TEST(TextModelUndo, ATypingRunIsOneStepEvenWhenItsFirstKeyOvertypesTheSameCharacter) {
  DescriptionLineArray lines = MakeLines({"BBS", "x"});
  DescriptionLineEndArray ends{};
  EditHistory history;
  TextModel model(lines, ends, history, 9);
  model.MoveTo(2, 2);
  // Makes an earlier step on another line first. Without it the test could not tell a correctly
  // started run from one that was wrongly added to the step before it.
  model.Type('Q');
  model.MoveTo(1, 1);
  for (char c : std::string("BBY")) model.Type(static_cast<std::uint8_t>(c));
  EXPECT_EQ(Shown(model), Ten({"BBY", "xQ"}));
  model.Undo();
  EXPECT_EQ(Shown(model), Ten({"BBS", "xQ"}));
  // The cursor is the real check here, since the text would be "BBS" either way: it has to return
  // to where the first key of the run was struck.
  EXPECT_EQ(model.cursor(), (EditCursor{1, 1, 1}));
  model.Undo();
  EXPECT_EQ(Shown(model), Ten({"BBS", "x"}));
}

TEST(TextModel, AHardEndIsNeverMadeSoftByTypingOrDeleting) {
  // Every key on every cell of lines with hard ends: an end that was hard
  // stays hard unless a wrap put it further down with its text.
  const std::vector<std::string> start = {"Title ", "-----", "", "Body text ", "more"};
  for (int line = 1; line <= 5; ++line) {
    for (int column = 1; column <= 11; ++column) {
      // The character literals are written as int because the list must have one element type for
      // the loop, and the key constants are int.
      for (int code : {int{' '}, int{'x'}, kDel, kBs}) {
        // Built anew for each key, so that a failure names the single key and position that caused
        // it and does not depend on the keys before.
        DescriptionLineArray lines = MakeLines(start);
        DescriptionLineEndArray ends{};
        EditHistory history;
        TextModel model(lines, ends, history, 9);
        model.MoveTo(line, column);
        model.HandleKey(code);
        for (int i = 1; i <= kDescriptionLineCount; ++i) {
          EXPECT_EQ(model.End(i), LineEnd::kHard) << key::KeyName(code) << " at " << line << "," << column;
        }
      }
    }
  }
}

// MoveTo accepts whatever a mouse position works out to and returns the cursor it really set. It
// corrects the line first and then the column against that line's length: column 30 on "ab"
// becomes 3.
TEST(TextModel, AClickGoesToTheLineAndColumnOrPastTheEndOfAShorterLine) {
  DescriptionLineArray lines = MakeLines({"abcdef", "ab"});
  DescriptionLineEndArray ends = LineEndsAsRead(lines);
  EditHistory history;
  TextModel model(lines, ends, history, 9);
  EXPECT_EQ(model.MoveTo(1, 4), (EditCursor{1, 4, 1}));
  EXPECT_EQ(model.MoveTo(2, 30), (EditCursor{2, 3, 1}));
  // Outside the text: brought to the nearest line and column.
  EXPECT_EQ(model.MoveTo(-5, -5), (EditCursor{1, 1, 1}));
  EXPECT_EQ(model.MoveTo(99, 99), (EditCursor{10, 1, 2}));
}

TEST(TextModel, KeysThatAreNotTheControlsChangeNothing) {
  DescriptionLineArray lines = MakeLines({"abc"});
  DescriptionLineEndArray ends = LineEndsAsRead(lines);
  EditHistory history;
  TextModel model(lines, ends, history, 9);
  model.MoveTo(1, 2);
  // Keys that other parts of a dialog may want, and numbers on both sides of the character range:
  // 31 is just below the first character, 256 just above the last, -1 is negative. None may be
  // taken as typed text.
  for (int code : {key::kTab, key::kShiftTab, key::kEscape, key::kF10, key::kF1, 0, 7, 31, 256, 600, -1}) {
    // The false result is what lets the caller pass the key on. Returning true here would make Tab
    // or Escape vanish in the text control.
    EXPECT_FALSE(model.HandleKey(code)) << key::KeyName(code);
  }
  EXPECT_EQ(model.cursor(), (EditCursor{1, 2, 1}));
  EXPECT_EQ(model.Line(1), "abc");
  EXPECT_EQ(model.mode(), TypingMode::kOvertype);
}

TEST(TextModel, EveryByteFrom32To255IsAnOrdinaryCharacter) {
  DescriptionLineArray lines{};
  DescriptionLineEndArray ends = LineEndsAsRead(lines);
  EditHistory history;
  TextModel model(lines, ends, history, 9);
  std::string expected;
  // Goes through HandleKey with plain int codes, so the upper half of the character set arrives as
  // 128 to 255. A conversion to signed char on the way would make those codes negative and lose
  // them.
  for (int c = 32; c <= 255; ++c) {
    if (c == ' ') continue;  // no re-wrap wanted here
    model.HandleKey(c);
    expected += static_cast<char>(c);
  }
  // Brings the last line's working copy into the array. The lines completed by a wrap are there
  // already, but the characters typed since the last one are not.
  model.Store();
  // 223 characters without a blank: five lines of 45 and the rest.
  for (int i = 0; i < 5; ++i) {
    // substr stops at the end of the string, so the fifth line is compared with what is left after
    // four full ones: 223 - 180 = 43 characters.
    EXPECT_EQ(lines[static_cast<std::size_t>(i)].str(), expected.substr(static_cast<std::size_t>(i) * 45, 45));
  }
}

// ---------------------------------------------------------------------------
// Pastes.

struct PasteCase {
  const char* what;
  std::vector<std::string> start;
  int line, column;
  TypingMode mode;
  // Raw text as it comes from a clipboard, with any kind of line end, tabs and control characters,
  // and of any length.
  std::string text;
  std::vector<std::string> expected;
  // Where the cursor stands after the paste, behind the last pasted character. A re-wrap can move
  // that place, so it is not always on the last pasted line.
  int expected_line, expected_column;
  // Whether some of the text, pasted or already there, found no room in the ten lines.
  bool lost = false;
  std::vector<int> soft = {};  // lines (1-based) whose ends are soft; else the ends as read
};
void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.what; }

class Pastes : public ::testing::TestWithParam<PasteCase> {};

// Applies one Paste to a model that has not been re-wrapped, so the lines are exactly as the case
// gives them and each change seen comes from the paste.
TEST_P(Pastes, GiveTheseLinesAndCursor) {
  const PasteCase& c = GetParam();
  DescriptionLineArray lines = MakeLines(c.start);
  DescriptionLineEndArray ends = c.soft.empty() ? LineEndsAsRead(lines) : SoftAt(c.soft);
  EditHistory history;
  TextModel model(lines, ends, history, 9);
  model.MoveTo(c.line, c.column);
  // The mode is varied although a paste is meant to insert in both: "X\nY" pasted in overtype
  // before "def" gives "Ydef", with no character overwritten.
  if (c.mode == TypingMode::kInsert) model.ToggleMode();
  model.Paste(c.text);
  const std::vector<std::string> shown = Shown(model);
  EXPECT_EQ(shown, Ten(c.expected)) << c.what << Describe(shown);
  EXPECT_EQ(model.cursor().line, c.expected_line) << c.what;
  EXPECT_EQ(model.cursor().column, c.expected_column) << c.what;
  EXPECT_EQ(model.LostText(), c.lost) << c.what;
  // Unlike typed letters, a paste may touch many lines and leaves nothing in the working copy: the
  // array has to match the display at once, without a Store.
  EXPECT_EQ(Stored(lines), shown) << c.what << " (a paste stores what it changed)";
}

// Uses all ten lines, so one wrap or line break too many would push the last line out. It mixes
// what could go wrong: a full 45-column rule, indented lines, an empty line and one ending with a
// blank. The last line has 43 characters, hence the cursor at column 44.
const std::vector<std::string> kTenLines = {"SUPER GAME v2.1",
                                            std::string(45, '='),
                                            "  A text adventure for BBS doors,",
                                            "  written in Turbo Pascal.",
                                            "",
                                            "Features:",
                                            " - 40 rooms",
                                            " - ANSI graphics ",
                                            "-----",
                                            "Requires FOSSIL driver. Registered version."};

// Puts the line end after the last line as well, as a text file has it. The case without a final
// line end takes the one "\n" off again.
std::string JoinedBy(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Paste, Pastes,
    ::testing::Values(PasteCase{"a ten-line description lands line for line in an empty editor",
                                {},
                                1,
                                1,
                                kOver,
                                JoinedBy(kTenLines, "\r\n"),
                                kTenLines,
                                10,
                                44},
                      PasteCase{"the same with LF line ends and none after the last line",
                                {},
                                1,
                                1,
                                kIns,
                                JoinedBy(kTenLines, "\n").substr(0, JoinedBy(kTenLines, "\n").size() - 1),
                                kTenLines,
                                10,
                                44},
                      PasteCase{"three lines at line 8: the last one ends on line 10, before the text that followed",
                                {"top", "", "", "", "", "", "", "old"},
                                8,
                                1,
                                kOver,
                                "Line A\r\nLine B\r\nLine C",
                                {"top", "", "", "", "", "", "", "Line A", "Line B", "Line Cold"},
                                10,
                                7},
                      PasteCase{
                          "a line end on line 9 makes room as Enter does: line 10's text is lost when nothing can go",
                          {"", "", "", "", "", "", "", "", "", "ten"},
                          9,
                          1,
                          kOver,
                          "nine\nmore",
                          {"", "", "", "", "", "", "", "", "nine", "more"},
                          10,
                          5,
                          true},
                      PasteCase{"a line end on line 10 drops the rest of the paste",
                                {},
                                10,
                                1,
                                kOver,
                                "last\r\nmore",
                                {"", "", "", "", "", "", "", "", "", "last"},
                                10,
                                5,
                                true},
                      PasteCase{"a line end on line 10 with nothing after it loses nothing",
                                {},
                                10,
                                1,
                                kOver,
                                "last\r\n\r\n",
                                {"", "", "", "", "", "", "", "", "", "last"},
                                10,
                                5},
                      PasteCase{"a paste inserts in overtype mode; the rest of the line follows the last pasted line",
                                {"abcdef"},
                                1,
                                4,
                                kOver,
                                "X\nY",
                                {"abcX", "Ydef"},
                                2,
                                2},
                      PasteCase{"two line ends in a row leave one empty line; CR LF, LF and CR are one line end each",
                                {},
                                1,
                                1,
                                kOver,
                                "a\r\n\r\nb\n\nc\r\rd",
                                {"a", "", "b", "", "c", "", "d"},
                                7,
                                2},
                      PasteCase{"a Tab is a blank and other control characters are left out",
                                {},
                                1,
                                1,
                                kOver,
                                "one\ttwo\x1b\x01!",
                                {"one two!"},
                                1,
                                9},
                      PasteCase{"pasted lines are not filled from the text after them",
                                {"", "following"},
                                1,
                                1,
                                kOver,
                                "one\ntwo",
                                {"one", "two", "following"},
                                2,
                                4},
                      PasteCase{"the last pasted line takes the old line's hard end: nothing is filled across it",
                                {"", "following"},
                                1,
                                1,
                                kOver,
                                "one\ntwo ",
                                {"one", "two ", "following"},
                                2,
                                5},
                      PasteCase{"lines ending with blanks pasted under a hard line ending with a blank stay lines",
                                {"abc ", "def"},
                                2,
                                1,
                                kOver,
                                "x1 \nx2 \n",
                                {"abc ", "x1 ", "x2 ", "def"},
                                4,
                                1},
                      PasteCase{"a paste at the end of a wrapped line flows on through its paragraph",
                                {"one two ", "three four"},
                                1,
                                9,
                                kOver,
                                "zz ",
                                {"one two zz three four"},
                                1,
                                12,
                                false,
                                {1}},
                      PasteCase{"a long pasted line is broken, its rest on a line of its own",
                                {"", "next"},
                                1,
                                1,
                                kOver,
                                kA50,
                                {kA45, "aaaaa", "next"},
                                2,
                                6},
                      PasteCase{"the re-wrap starts at the line above when that one flows into it",
                                {"Hello ", "world"},
                                2,
                                1,
                                kOver,
                                "big ",
                                {"Hello big world"},
                                1,
                                11,
                                false,
                                {1}},
                      PasteCase{"a line above that does not flow takes nothing",
                                {"Hello ", "world"},
                                2,
                                1,
                                kOver,
                                "big ",
                                {"Hello ", "big world"},
                                2,
                                5},
                      PasteCase{"a paste over the untouched prompt takes it away first",
                                {std::string(kDefaultFirstLine)},
                                1,
                                12,
                                kOver,
                                "Hello",
                                {"Hello"},
                                1,
                                6},
                      PasteCase{"a huge paste keeps what fits and loses the rest",
                                {},
                                1,
                                1,
                                kOver,
                                std::string(100000, 'x'),
                                {std::string(45, 'x'), std::string(45, 'x'), std::string(45, 'x'), std::string(45, 'x'),
                                 std::string(45, 'x'), std::string(45, 'x'), std::string(45, 'x'), std::string(45, 'x'),
                                 std::string(45, 'x'), std::string(45, 'x')},
                                10,
                                46,
                                true}));

// ---------------------------------------------------------------------------
// Undo and redo.

struct State {
  // The display and the array are kept side by side because undo has to restore both: a step may
  // begin while typed text is still in the working copy, and then the two differ.
  std::vector<std::string> shown;
  std::vector<std::string> stored;
  EditCursor cursor;
  // Compares all three members, the cursor with its view top included, so a state that shows the
  // right text from the wrong row is not equal.
  friend bool operator==(const State&, const State&) = default;
};
// Takes copies, so a state captured before an edit can still be compared after it.
State StateOf(const TextModel& model, const DescriptionLineArray& lines) {
  return {Shown(model), Stored(lines), model.cursor()};
}
// Prints the cursor and the displayed lines but not the stored ones. If a failure shows two equal
// printouts, the difference is in the stored lines.
void PrintTo(const State& s, std::ostream* os) {
  *os << "cursor " << s.cursor.line << "," << s.cursor.column << " top " << s.cursor.view_top << Describe(s.shown);
}

struct UndoCase {
  const char* what;
  std::vector<std::string> start;
  int line, column;
  // The edit to take back, as a function so that a case can make several calls. Together they must
  // count as a single undo step, because the test undoes once and then expects nothing more.
  std::function<void(TextModel&)> change;
};
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.what; }

class Undo : public ::testing::TestWithParam<UndoCase> {};

// Goes through the key codes for Ctrl+Z and Ctrl+Y, so the key handling is covered along with the
// history. The first state is taken after MoveTo, since undo has to bring the cursor back to where
// the change was made.
TEST_P(Undo, TakesTheChangeBackAndRedoMakesItAgain) {
  const UndoCase& c = GetParam();
  DescriptionLineArray lines = MakeLines(c.start);
  DescriptionLineEndArray ends = LineEndsAsRead(lines);
  EditHistory history;
  TextModel model(lines, ends, history, 9);
  model.MoveTo(c.line, c.column);
  const State before = StateOf(model, lines);
  c.change(model);
  const State after = StateOf(model, lines);
  // Stops a case that does nothing. Without this check a change that was ignored would pass,
  // because the state before and after would be equal anyway.
  ASSERT_NE(after.shown, before.shown) << c.what << ": the change changed nothing";
  EXPECT_TRUE(model.HandleKey(key::kCtrlZ));
  EXPECT_EQ(StateOf(model, lines), before) << c.what;
  // One undo must have used up the history. A change recorded in two steps could still restore the
  // text after the second one, but would make the user press the key twice.
  EXPECT_FALSE(model.CanUndo()) << c.what << ": more than one step";
  EXPECT_TRUE(model.HandleKey(key::kCtrlY));
  EXPECT_EQ(StateOf(model, lines), after) << c.what;
  EXPECT_FALSE(model.CanRedo()) << c.what;
}

DescriptionLineArray ForeignFile() { return MakeLines(kForeignFiles[2]); }

// One case for each kind of edit that records a step. Those that do more than one thing inside are
// the ones to watch: a paste with line ends and a 50-letter word, or Backspace at column 1, which
// moves the cursor before it deletes.
INSTANTIATE_TEST_SUITE_P(
    Steps, Undo,
    ::testing::Values(
        UndoCase{"characters typed in a row on one line",
                 {"Hello"},
                 1,
                 6,
                 [](TextModel& m) {
                   // The text has two blanks in it. A typed blank can trigger a re-wrap and a
                   // store, and neither may split the run into several steps.
                   for (char c : std::string(" wide world")) m.Type(static_cast<std::uint8_t>(c));
                 }},
        UndoCase{"typing that re-wraps a paragraph",
                 {kWords43, "xyz"},
                 1,
                 44,
                 [](TextModel& m) {
                   for (char c : std::string("QQQ")) m.Type(static_cast<std::uint8_t>(c));
                 }},
        UndoCase{"Delete inside a line", {"one two ", "three"}, 1, 1, [](TextModel& m) { m.Delete(); }},
        UndoCase{
            "Delete past the end, the user's own join", {"Hello", "world"}, 1, 6, [](TextModel& m) { m.Delete(); }},
        UndoCase{"Delete of an empty line", {"a", "", "", "b"}, 2, 1, [](TextModel& m) { m.Delete(); }},
        UndoCase{"Enter", {"abc def", "ghi", "", "", "", "", "", "", "", "ten"}, 1, 5, [](TextModel& m) { m.Enter(); }},
        UndoCase{"Backspace at column 1", {"TITLE", "", "Hello world"}, 3, 1, [](TextModel& m) { m.Backspace(); }},
        UndoCase{"a paste", {"abcdef", "", "x"}, 1, 4, [](TextModel& m) { m.Paste("one\r\ntwo\r\n" + kA50); }},
        UndoCase{"replacing the whole text", {"old", "", "", "", "", "", "", "", "", "ten"}, 10, 2, [](TextModel& m) {
                   m.ReplaceText(ForeignFile());
                 }}));

// A run ends when another key comes in between, even a plain cursor movement, or when the line
// changes. The three undos then go back one run at a time, each with the cursor where that run
// began.
TEST(TextModelUndo, ATypedRunEndsWithAnyOtherKeyOrAnotherLine) {
  DescriptionLineArray lines{};
  DescriptionLineEndArray ends = LineEndsAsRead(lines);
  EditHistory history;
  TextModel model(lines, ends, history, 9);
  // Insert mode is needed for the middle step: after Left the cursor stands on b, and overtype
  // would replace it where this text expects "acb".
  model.ToggleMode();
  for (char c : std::string("ab")) model.Type(static_cast<std::uint8_t>(c));
  model.Left();
  model.Type('c');  // a step of its own: a key came between
  model.Down();
  model.Type('d');  // another line: another step
  EXPECT_EQ(Shown(model), Ten({"acb", "d"}));
  model.Undo();
  EXPECT_EQ(Shown(model), Ten({"acb"}));
  EXPECT_EQ(model.cursor(), (EditCursor{2, 1, 1}));
  model.Undo();
  EXPECT_EQ(Shown(model), Ten({"ab"}));
  EXPECT_EQ(model.cursor(), (EditCursor{1, 2, 1}));
  model.Undo();
  // The letters a and b go together, because nothing separated them, and the text is empty again
  // after three steps in all.
  EXPECT_EQ(Shown(model), Ten({}));
  EXPECT_FALSE(model.CanUndo());
  // With nothing left to undo the keys still belong to the control and change nothing.
  EXPECT_TRUE(model.HandleKey(key::kCtrlZ));
  EXPECT_EQ(model.cursor(), (EditCursor{1, 1, 1}));
}

TEST(TextModelUndo, KeepsTheLastHundredStepsAndANewChangeEndsRedo) {
  DescriptionLineArray lines = MakeLines({"start"});
  DescriptionLineEndArray ends = LineEndsAsRead(lines);
  EditHistory history;
  TextModel model(lines, ends, history, 9);
  // Holds the text after each number of steps, the untouched start at index 0, so it grows to 121
  // entries and texts[120 - k] is the text after k undos.
  std::vector<std::vector<std::string>> texts = {Shown(model)};
  std::vector<EditCursor> cursors;  // where each step began
  for (int i = 0; i < 120; ++i) {
    // The lines go round from 1 to 9, so two steps in a row are never on the same line. The
    // returned cursor is kept, as it is the position undo has to come back to.
    cursors.push_back(model.MoveTo(1 + i % 9, 1));  // a move between keeps the steps apart
    // Overtypes column 1 with a letter that moves on by nine each time the same line comes round,
    // so each step really changes the text and no two neighbouring snapshots are equal.
    model.Type(static_cast<std::uint8_t>('a' + i % 26));
    texts.push_back(Shown(model));
  }
  const State last = StateOf(model, lines);
  for (std::size_t k = 1; k <= 100; ++k) {
    ASSERT_TRUE(model.CanUndo()) << k;
    model.Undo();
    // ASSERT stops at the first wrong step; after one error the later comparisons would all be off
    // by the same amount and say nothing new.
    ASSERT_EQ(Shown(model), texts[120 - k]) << "after " << k << " undos";
    ASSERT_EQ(model.cursor(), cursors[120 - k]) << "after " << k << " undos";
  }
  // 120 steps were made and 100 undone, so the first 20 have dropped out of the history. The text
  // now is texts[20], not the start.
  EXPECT_FALSE(model.CanUndo());
  for (int k = 1; k <= 100; ++k) model.Redo();
  // Includes the stored lines, so a hundred redos must also restore what was in the array and what
  // was still in the working copy.
  EXPECT_EQ(StateOf(model, lines), last);
  model.Undo();
  // Typed after one undo, while a redo is possible. The undone step no longer fits the changed
  // text, so it has to be discarded.
  model.Type('!');
  EXPECT_FALSE(model.CanRedo());
}

TEST(TextModel, ReplaceTextShowsTheLinesAsTheyAreFromTheTop) {
  DescriptionLineArray lines = MakeLines({"old text", "", "", "", "", "", "", "", "", "ten"});
  DescriptionLineEndArray ends = LineEndsAsRead(lines);
  EditHistory history;
  TextModel model(lines, ends, history, 9);
  model.LastLine();
  model.Type('x');
  const DescriptionLineArray replacement = MakeLines(kForeignFiles[1]);
  EXPECT_EQ(model.ReplaceText(replacement), (EditCursor{1, 1, 1}));
  EXPECT_EQ(Shown(model), Ten(kForeignFiles[1]));
  EXPECT_EQ(Stored(lines), Ten(kForeignFiles[1]));
  EXPECT_FALSE(model.LostText());
}

// ---------------------------------------------------------------------------
// Invariants under random keys.

// The text as a string of characters, lines joined without separators (the
// re-wrap only moves characters between lines and loses them at the end).
std::string Joined(const TextModel& model) {
  // No separator is put between the lines, so moving a word from one line to the next leaves this
  // string unchanged. That makes it the measure for whether a re-wrap lost or reordered anything.
  std::string s;
  for (int i = 1; i <= kDescriptionLineCount; ++i) s += model.Line(i);
  return s;
}

std::size_t TextOffset(const TextModel& model) {
  std::size_t offset = 0;
  for (int i = 1; i < model.cursor().line; ++i) offset += model.Line(i).size();
  return offset + static_cast<std::size_t>(model.cursor().column - 1);
}

::testing::AssertionResult Invariants(const TextModel& model, const DescriptionLineArray& lines) {
  // Checks the array as well as the display, because a line that is too long could sit in one
  // while the other is still within 45.
  for (int i = 1; i <= kDescriptionLineCount; ++i) {
    if (model.Line(i).size() > 45) return ::testing::AssertionFailure() << "line " << i << " is too long";
    if (lines[static_cast<std::size_t>(i - 1)].size() > 45) return ::testing::AssertionFailure() << "stored line";
  }
  const EditCursor c = model.cursor();
  // Comes before the column check, which asks for the length of this very line and needs a valid
  // number.
  if (c.line < 1 || c.line > 10) return ::testing::AssertionFailure() << "cursor line " << c.line;
  if (c.column < 1 || c.column > static_cast<int>(model.Line(c.line).size()) + 1) {
    return ::testing::AssertionFailure() << "cursor column " << c.column;
  }
  // The view may leave rows below line 10 empty (after PgDn), never start below it.
  if (c.view_top < 1 || c.view_top > 10 || c.line < c.view_top || c.line >= c.view_top + model.visible_rows()) {
    return ::testing::AssertionFailure() << "view " << c.view_top << " for line " << c.line;
  }
  return ::testing::AssertionSuccess();
}

// Blanks may be dropped as padding when a line is cut, so texts are compared without them. The
// other characters have to survive in their order.
std::string NonBlank(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c != ' ') s += c;
  }
  return s;
}

// The text as shown, written as a description file and read back: the same
// lines, but for the trailing blanks writing drops from a line that does not
// flow, and every end that acts as hard (hard, or soft without a final
// blank) reads back hard.
::testing::AssertionResult ReadsBackAsShown(const TextModel& model) {
  // Rebuilds lines and ends from what the model shows instead of using the array, so text still in
  // the working copy takes part in the round trip.
  DescriptionLineArray shown{};
  DescriptionLineEndArray ends{};
  for (int i = 1; i <= kDescriptionLineCount; ++i) {
    shown[static_cast<std::size_t>(i - 1)].Assign(model.Line(i));
    ends[static_cast<std::size_t>(i - 1)] = model.End(i);
  }
  const DescriptionLineArray read = ReadDescriptionText(FormatDescriptionText(shown, ends));
  const DescriptionLineEndArray read_ends = LineEndsAsRead(read);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const std::string_view line = shown[i].view();
    // A soft end counts only together with a final blank. Without the blank nothing would flow, so
    // such a line is treated here like one with a hard end.
    const bool flows = ends[i] == LineEnd::kSoft && !line.empty() && line.back() == ' ';
    // Works for a blank or empty line too: find_last_not_of then returns npos, adding 1 wraps it
    // to 0, and the trimmed text is empty.
    const std::string_view trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
    // A line that flows must come back exactly, because its final blank carries the meaning. Any
    // other line may also come back without its trailing blanks.
    if (read[i].view() != line && (flows || read[i].view() != trimmed)) {
      return ::testing::AssertionFailure()
             << "line " << (i + 1) << " \"" << line << "\" reads back as \"" << read[i].view() << "\"";
    }
    // Checked in one direction: a line that does not flow must not begin to do so after saving and
    // loading, or the next edit would pull lines together that the user had kept apart.
    if (!flows && read_ends[i] != LineEnd::kHard) {
      return ::testing::AssertionFailure() << "line " << (i + 1) << " \"" << line << "\" reads back with a soft end";
    }
  }
  return ::testing::AssertionSuccess();
}

// Plays random keys and, beside the model, works out on a plain string what each key should do to
// the characters. It does not predict where lines break, just that no character is lost, added or
// reordered. Undo, redo and pastes are left out, as this simple string could not follow them.
TEST(TextModel, InvariantsHoldUnderLongRandomKeySequences) {
  // A fixed seed, and plain remainders instead of the library's distributions: the generator's
  // sequence is set by the C++ standard, so a failure reported for a round and step comes back on
  // another platform.
  std::mt19937 random(20261223);
  const std::vector<int> keys = {key::kEnter, key::kBackspace, key::kDelete,   key::kLeft,  key::kRight,
                                 key::kUp,    key::kDown,      key::kHome,     key::kEnd,   key::kPgUp,
                                 key::kPgDn,  key::kCtrlPgUp,  key::kCtrlPgDn, key::kInsert};
  // Any character from 32 to 255. With blanks asked for, a quarter of the draws are blanks, which
  // keeps the words short enough for many breaks and fills.
  auto byte = [&](bool blanks) {
    if (blanks && random() % 4 == 0) return ' ';
    return static_cast<char>(32 + random() % 224);
  };
  int steps = 0;
  for (int round = 0; round < 300; ++round) {
    DescriptionLineArray lines{};
    for (DescriptionLine& line : lines) {
      std::string text;
      // A third of the lines are made empty on purpose, since empty lines end paragraphs and make
      // room for new ones; the others have 0 to 45 characters.
      const int length = random() % 3 == 0 ? 0 : static_cast<int>(random() % 46);
      for (int i = 0; i < length; ++i) text += byte(true);
      line.Assign(text);
    }
    // Views of 1 to 10 rows. With one row the cursor line is always the top row, with ten nothing
    // ever needs to scroll for it, and both ends are where view errors would show.
    const int rows = 1 + static_cast<int>(random() % 10);
    DescriptionLineEndArray ends = LineEndsAsRead(lines);
    EditHistory history;
    TextModel model(lines, ends, history, rows);
    model.RewrapAll();
    ASSERT_TRUE(Invariants(model, lines)) << "after set-up, round " << round;
    for (int step = 0; step < 1500; ++step, ++steps) {
      // The cursor, the text, the mode and the past-the-end test are all taken before the key,
      // because afterwards the cursor has moved and the wrap may have shifted the text.
      const EditCursor c0 = model.cursor();
      const std::string before = Joined(model);
      const std::size_t at = TextOffset(model);
      const bool insert = model.mode() == TypingMode::kInsert;
      const bool past_end = c0.column > static_cast<int>(model.Line(c0.line).size());
      const int choice = static_cast<int>(random() % 10);
      // What the key does to the characters, before any re-wrap.
      std::string expected = before;
      std::string what;
      if (choice < 5) {
        const char c = byte(true);
        model.Type(static_cast<std::uint8_t>(c));
        what = std::string("type '") + c + "'";
        if (c0.line == 10 && c0.column > 45) {
          // ignored
        } else if (insert || past_end) {
          // In overtype mode, too, a character typed past the end of a line is added. Replacing
          // expected[at] there would hit the first character of the next line, which has the same
          // index.
          expected.insert(at, 1, c);
        } else {
          expected[at] = c;
        }
      } else if (choice < 9) {
        const int code = keys[random() % keys.size()];
        model.HandleKey(code);
        what = key::KeyName(code);
        // Past the end Delete takes no character away; it can only join lines, which this string
        // does not show.
        if (code == key::kDelete && !past_end) expected.erase(at, 1);
        // Left then Delete; at column 1 that lands past the end of the line above.
        if (code == key::kBackspace && c0.column > 1) expected.erase(at - 1, 1);
      } else {
        // Lines from -2 to 11 and columns from -2 to 49, so clicks outside the text on each side
        // are included.
        const int line = static_cast<int>(random() % 14) - 2;
        const int column = static_cast<int>(random() % 52) - 2;
        model.MoveTo(line, column);
        what = "click";
      }
      ASSERT_TRUE(Invariants(model, lines)) << what << " at step " << step << " of round " << round;
      ASSERT_TRUE(ReadsBackAsShown(model)) << what << " at step " << step << " of round " << round;
      // Characters are only ever moved between lines, or lost at the end of
      // the text with the bell; blanks alone may go as padding. What is left
      // is the start of what the key made, and all of it without the bell.
      const std::string after = NonBlank(Joined(model));
      expected = NonBlank(expected);
      ASSERT_TRUE(after.size() <= expected.size() && expected.compare(0, after.size(), after) == 0)
          << what << " at step " << step << " of round " << round << "\nexpected " << expected << "\n     got "
          << after;
      // Text may disappear only when the model reports it. Without that report the two strings
      // must be equal, so a silent loss of a single character fails here.
      if (!model.LostText()) {
        ASSERT_EQ(after, expected) << what << " lost text without the bell, at step " << step << " of round " << round;
      }
    }
  }
  // Confirms that the loops ran in full, so the test cannot pass by having checked less than it
  // claims.
  EXPECT_EQ(steps, 300 * 1500);
}

// Does not follow the text as the test before does, but checks after each edit that undo and redo
// are exact opposites from whatever state the edits have led to, stored lines and cursor included.
TEST(TextModel, PastesUndoAndRedoUnderRandomEditsKeepTheInvariantsAndGiveBackEachState) {
  std::mt19937 random(20261225);
  const std::vector<int> keys = {key::kEnter, key::kBackspace, key::kDelete, key::kLeft, key::kRight,
                                 key::kUp,    key::kDown,      key::kPgUp,   key::kPgDn, key::kInsert,
                                 key::kHome,  key::kEnd,       key::kCtrlZ,  key::kCtrlY};
  // Chosen to collide when put together: "\r" followed by "\n" forms one line end out of two
  // pieces, and two pieces of 30 letters make a word longer than a line.
  const std::string pieces[] = {"word ", "long-word", " ", "\r\n", "\n", "\r", "\t", "\x1b", std::string(30, 'p')};
  for (int round = 0; round < 100; ++round) {
    DescriptionLineArray lines{};
    for (DescriptionLine& line : lines) {
      // At most fifteen times three characters, so a line never exceeds 45. About half of the
      // lines stay empty, and the blanks at the ends give lines that could flow.
      if (random() % 2 == 0) line.Assign(Repeat("ab ", static_cast<int>(random() % 16)));
    }
    DescriptionLineEndArray ends = LineEndsAsRead(lines);
    EditHistory history;
    TextModel model(lines, ends, history, 1 + static_cast<int>(random() % 10));
    model.RewrapAll();
    for (int step = 0; step < 400; ++step) {
      const int choice = static_cast<int>(random() % 10);
      std::string what;
      if (choice < 4) {
        model.Type(static_cast<std::uint8_t>(random() % 3 == 0 ? ' ' : 'a' + random() % 26));
        what = "type";
      } else if (choice < 8) {
        const int code = keys[random() % keys.size()];
        model.HandleKey(code);
        what = key::KeyName(code);
      } else {
        std::string text;
        // From none to seven pieces, so an empty paste is among them. It must leave the history as
        // consistent as a real one.
        for (int n = static_cast<int>(random() % 8); n > 0; --n) text += pieces[random() % std::size(pieces)];
        model.Paste(text);
        what = "paste";
      }
      ASSERT_TRUE(Invariants(model, lines)) << what << " at step " << step << " of round " << round;
      // Undo then Redo, and Redo then Undo, come back to the same state.
      const State now = StateOf(model, lines);
      // The probe returns the model to the state it found, so the random sequence goes on from
      // there and not from a step back.
      if (model.CanUndo()) {
        model.Undo();
        ASSERT_TRUE(Invariants(model, lines)) << "undo after " << what;
        model.Redo();
        ASSERT_EQ(StateOf(model, lines), now) << "undo and redo after " << what << " at step " << step;
      }
      // There is something to redo mainly after a random Ctrl+Z, which is why that key is in the
      // list. Going forward and back again must also end in the captured state.
      if (model.CanRedo()) {
        model.Redo();
        ASSERT_TRUE(Invariants(model, lines)) << "redo after " << what;
        model.Undo();
        ASSERT_EQ(StateOf(model, lines), now) << "redo and undo after " << what << " at step " << step;
      }
    }
  }
}

TEST(TextModel, EveryKeyOnEveryCellKeepsTheInvariants) {
  // Every key with the cursor on every position of a varied text and both modes.
  const std::vector<std::string> start = {
      "Hello ", "", "abc def " + std::string(37, 'g'), kA45, " x", "", "", std::string(44, 'y'), "z", kAlpha45};
  // The movement and editing keys, Insert, and three characters: a blank, which can trigger a
  // re-wrap, an ordinary letter and 255, the highest code.
  std::vector<int> codes = {
      key::kEnter, key::kBackspace, key::kDelete, key::kLeft,     key::kRight,    key::kUp, key::kDown, key::kHome,
      key::kEnd,   key::kPgUp,      key::kPgDn,   key::kCtrlPgUp, key::kCtrlPgDn, ' ',      'q',        0xFF};
  for (int line = 1; line <= 10; ++line) {
    // Goes to 46, the place after the last character of a full line. On shorter lines the larger
    // columns are brought back to the line's end, so those positions are simply tried several
    // times.
    for (int column = 1; column <= 46; ++column) {
      for (int code : codes) {
        for (bool insert : {false, true}) {
          // All of the state is built anew for each of the 10 x 46 x 16 x 2 combinations, so each
          // result depends on one key alone and the message names the key, line and column that
          // failed.
          DescriptionLineArray lines = MakeLines(start);
          DescriptionLineEndArray ends = LineEndsAsRead(lines);
          EditHistory history;
          TextModel model(lines, ends, history, 9);
          model.RewrapAll();
          model.MoveTo(line, column);
          if (insert) model.ToggleMode();
          model.HandleKey(code);
          ASSERT_TRUE(Invariants(model, lines)) << key::KeyName(code) << " at " << line << "," << column;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavro
