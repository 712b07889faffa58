// Description files on disk: the reading and writing rules byte by byte,
// which file is read and which are written, and atomic replacement.

#include "description/description_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace tavro {
namespace {

using namespace std::string_literals;
using testing::ScratchDirectory;

// Copies the held lines into plain strings, so that EXPECT_EQ can compare and print the whole
// description at once. Empty lines are copied too, so an expected list has to be padded to the
// same length, which Ten does.
std::vector<std::string> Lines(const ProgramState& state) {
  std::vector<std::string> lines;
  for (const DescriptionLine& line : state.DescriptionLines) lines.push_back(line.str());
  return lines;
}

// Ten lines: the given ones first, the rest empty.
std::vector<std::string> Ten(std::vector<std::string> given) {
  // Growing the vector adds empty strings. A longer list would be cut here without a word, so an
  // expected eleventh line would not be compared.
  given.resize(kDescriptionLineCount);
  return given;
}

// Gives each line the same text, so that a later check can tell a line that was emptied or
// overwritten from one that was left alone.
void FillWith(ProgramState& state, std::string_view text) {
  for (DescriptionLine& line : state.DescriptionLines) line.Assign(text);
}

// The bytes go to disk exactly as given. The expected lines may stop at the last one that matters,
// since the test pads them with Ten.
struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. A failing case is then shown by its description instead of a dump of the object's
// bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

// Holds no state of its own; it only ties the parameter type to the test body, which runs once for
// each ReadCase listed in the instantiation below.
class ReadingRules : public ::testing::TestWithParam<ReadCase> {};

// Each file is loaded over a description whose ten lines all hold old
// text, so a line the file does not reach must come back empty.
TEST_P(ReadingRules, LoadGivesTheseLines) {
  const ReadCase& c = GetParam();
  // The directory object has to exist before the first Put: Put is static and takes a bare file
  // name, and LoadDescriptionFile is given no directory either.
  ScratchDirectory dir;
  ScratchDirectory::Put("FILE_ID.DIZ", c.bytes);
  ProgramState state;
  FillWith(state, "old text");
  LoadDescriptionFile(state);
  EXPECT_EQ(Lines(state), Ten(c.lines)) << c.what;
}

// The digits count the columns, so a cut is easy to check by eye: the first 45 characters end in
// "5".
const std::string k60 = "123456789012345678901234567890123456789012345678901234567890";
// Built from k60, so it has to stay below it: objects in one source file are initialised in the
// order of their definitions.
const std::string k45 = k60.substr(0, 45);
// With 511 characters before it, a CR is byte 512 of the file and its LF is byte 513. The two
// cases that use this count on a read block ending after byte 512; with another block size they
// could still pass, but would no longer test the split.
const std::string k511(511, 'x');
const std::string kLfOnly = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\n";

// A CR and an LF pair up only in that order. In "d\n\re" the LF ends "d" and the CR then ends an
// empty line, which gives six lines for that case. In "b\r\r\n" the first CR ends "b", and the CR
// LF after it ends an empty line. The case with a NUL needs the s suffix, because a plain literal
// would be taken to end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingRules,
    ::testing::Values(
        ReadCase{"12 lines: the 11th and 12th are ignored",
                 "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n12\r\n",
                 {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        ReadCase{"a 60-character line gives its first 45", k60 + "\r\nnext\r\n", {k45, "next"}},
        ReadCase{"3 lines leave lines 4 to 10 empty", "a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        ReadCase{"an empty file empties every line", "", {}},
        ReadCase{"a leading 0x1A ends the text at once",
                 "\x1a"
                 "line\r\n",
                 {}},
        ReadCase{"the first text line empty makes line 1 empty", "\r\nsecond\r\n", {"", "second"}},
        ReadCase{"LF-only line ends (a Unix text file) end lines as CR LF does",
                 kLfOnly,
                 {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"}},
        ReadCase{"LF-only file of two lines", "one\ntwo\n", {"one", "two"}},
        ReadCase{"CR-only line ends (an old Mac text file)", "one\rtwo\r", {"one", "two"}},
        ReadCase{"mixed line ends: CR LF is one end, LF CR two", "a\r\nb\nc\rd\n\re", {"a", "b", "c", "d", "", "e"}},
        ReadCase{"0x1A inside line 3 ends it and the text",
                 "first\r\nsecond\r\nthi\x1ard\r\nfourth\r\n",
                 {"first", "second", "thi"}},
        ReadCase{"a CR without LF ends a line by itself; so does a lone LF",
                 "a\rb\r\r\nc\nd\r\n\n",
                 {"a", "b", "", "c", "d", ""}},
        ReadCase{"the last line needs no line end", "one\r\ntwo", {"one", "two"}},
        ReadCase{"NUL, tabs, control bytes and trailing blanks stay as they are",
                 "a\0b\tc  \r\n\x01\xb2\xff \r\n"s,
                 {"a\0b\tc  "s, "\x01\xb2\xff "}},
        ReadCase{"a line longer than a read block is cut and the rest skipped",
                 std::string(600, 'y') + "\r\nafter\r\n",
                 {std::string(45, 'y'), "after"}},
        ReadCase{"a CR as the last byte of a read block, its LF first of the next",
                 k511 + "\r\nnext\r\n",
                 {std::string(45, 'x'), "next"}},
        ReadCase{"a CR as the last byte of a read block, no LF after it",
                 k511 + "\rnext\r\n",
                 {std::string(45, 'x'), "next"}}));

// The bytes are the whole expected file. Lines not given stay as a new ProgramState has them, and
// the cases with a short list count on those being empty.
struct WriteCase {
  const char* what;
  std::vector<std::string> lines;
  std::string bytes;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class WritingRules : public ::testing::TestWithParam<WriteCase> {};

// Written over an older, longer file, which must be replaced whole.
TEST_P(WritingRules, WriteGivesTheseBytes) {
  const WriteCase& c = GetParam();
  ScratchDirectory dir;
  // The old file has 716 bytes, more than any case writes. Writing over it in place without
  // cutting it would leave its tail behind, and the comparison of bytes would show that.
  ScratchDirectory::Put("FILE_ID.DIZ", std::string(700, 'o') + "\r\nold old old\r\n\x1a");
  ProgramState state;
  // The index is not checked against the array, so a case may give at most ten lines.
  for (std::size_t i = 0; i < c.lines.size(); ++i) state.DescriptionLines[i].Assign(c.lines[i]);
  WriteDescriptionFile(state, "FILE_ID.DIZ");
  EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), c.bytes) << c.what;
  // Comparing the whole listing, and not just looking for the one name, is what reveals a leftover
  // file under whatever name it has.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"FILE_ID.DIZ"})) << c.what << ": a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Cases, WritingRules,
                         ::testing::Values(WriteCase{"empty lines 3 and 4 between text lines are bare line ends",
                                                     Ten({"one", "two", "", "", "five"}),
                                                     "one\r\ntwo\r\n\r\n\r\nfive\r\n"},
                                           WriteCase{"empty lines before the first text line are kept",
                                                     Ten({"", "", "three"}), "\r\n\r\nthree\r\n"},
                                           WriteCase{"empty lines after the last text line give nothing",
                                                     Ten({"Hello", "", "World"}), "Hello\r\n\r\nWorld\r\n"},
                                           WriteCase{"ten empty lines give 0 bytes", Ten({}), ""},
                                           WriteCase{"a line of blanks is written blanks and all", {"   "}, "   \r\n"},
                                           WriteCase{"bytes are written as held, NUL included, no 0x1A appended",
                                                     {"a\0b"s, k45, "\xb0\xb1\xb2\x1b[0m"},
                                                     "a\0b\r\n"s + k45 + "\r\n\xb0\xb1\xb2\x1b[0m\r\n"},
                                           WriteCase{"line 10 alone", Ten({"", "", "", "", "", "", "", "", "", "last"}),
                                                     "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nlast\r\n"}));

// Every line stays where it stood: writing and loading give back the ten
// lines the editor showed, whichever lines are empty.
TEST(DescriptionFiles, WrittenLinesComeBackWhereTheyStoodWhenLoaded) {
  const std::vector<std::vector<std::string>> texts = {
      Ten({"one", "two", "", "", "five"}),
      Ten({"Hello", "", "World"}),
      Ten({"", "", "", "Title", "", "First paragraph ends", "here.", "", "", "Uploaded by SysOp"}),
      Ten({"  indented", "-----", "", "trailing blanks   ", " "}),
      Ten({}),
  };
  // Each text gets a directory of its own. Loading prefers FILE_ID.DIZ, so DESC.SDI is read back
  // only because no such file is there.
  for (const auto& text : texts) {
    ScratchDirectory dir;
    ProgramState state;
    for (std::size_t i = 0; i < text.size(); ++i) state.DescriptionLines[i].Assign(text[i]);
    WriteDescriptionFile(state, "DESC.SDI");
    ProgramState loaded;
    // Old text in all the lines makes the empty ones count: for the text of ten empty lines the
    // file has 0 bytes, and loading it must still clear everything.
    FillWith(loaded, "old");
    LoadDescriptionFile(loaded);
    EXPECT_EQ(Lines(loaded), text);
  }
  // Random texts: any bytes but the three that end a line or the text, and
  // about half of the lines empty.
  std::mt19937 random(16);
  // The generator has a fixed seed, so the same 500 descriptions are made in each run, and a round
  // number in a failure message leads back to the same text.
  for (int round = 0; round < 500; ++round) {
    DescriptionLineArray lines{};
    for (DescriptionLine& line : lines) {
      if (random() % 2 == 0) continue;
      // The length runs from 0 to a full line, both included, so Assign has nothing to cut and the
      // text can come back whole.
      std::string text(random() % (kDescriptionLineLength + 1), ' ');
      for (char& c : text) {
        // Draws again until the byte is none of the three. A CR or LF would split the line in two,
        // and a 0x1A would end the text there, so neither could come back in its place.
        do {
          c = static_cast<char>(random() % 256);
        } while (c == '\r' || c == '\n' || c == '\x1a');
      }
      line.Assign(text);
    }
    // Formats and reads in memory, without a file, which leaves the two text rules alone to be
    // compared.
    EXPECT_EQ(ReadDescriptionText(FormatDescriptionText(lines)), lines) << "round " << round;
  }
}

// How a read line ends: soft only where the line looks like a wrap.
struct EndsCase {
  const char* what;
  std::vector<std::string> lines;
  std::vector<int> soft;  // 1-based lines read with soft ends
};
void PrintTo(const EndsCase& c, std::ostream* os) { *os << c.what; }

class LineEndsRead : public ::testing::TestWithParam<EndsCase> {};

// Lines beyond the given ones stay empty. The list must not be longer than the array, since the
// index is not checked.
DescriptionLineArray MakeLines(const std::vector<std::string>& given) {
  DescriptionLineArray lines{};
  for (std::size_t i = 0; i < given.size(); ++i) lines[i].Assign(given[i]);
  return lines;
}

TEST_P(LineEndsRead, SoftOnlyWhereTheLineLooksWrapped) {
  const EndsCase& c = GetParam();
  // The line ends are worked out from the text alone, as after a load. Collecting the numbers of
  // the soft lines lets a failure name the lines that differ, where a bare comparison of arrays
  // would not.
  const DescriptionLineEndArray ends = LineEndsAsRead(MakeLines(c.lines));
  std::vector<int> soft;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (ends[i] == LineEnd::kSoft) soft.push_back(static_cast<int>(i) + 1);
  }
  EXPECT_EQ(soft, c.soft) << c.what;
}

// 40 characters ending with a blank: a next word of 6 or more with its
// blank would not have fitted after its 39 characters and one blank.
const std::string kWrapped = "The quick brown fox jumps over the lazy ";

INSTANTIATE_TEST_SUITE_P(
    Cases, LineEndsRead,
    ::testing::Values(
        EndsCase{"a wrapped line: final blank, and the next word would not have fitted",
                 {kWrapped, "kittens and cats"},
                 {1}},
        EndsCase{"the next word would have fitted: hard", {kWrapped, "dog is"}, {}},
        EndsCase{"no final blank: hard", {"The quick brown fox jumps over the lazy", "kittens and cats"}, {}},
        EndsCase{"a title with a stray blank over a rule of line drawing: hard",
                 {"SUPER GAME v2.1" + std::string(30, ' '), std::string(45, '\xC4')},
                 {}},
        EndsCase{"a single long word below is no continuation", {kWrapped, "supercalifragilistic"}, {}},
        EndsCase{"a next line starting with a blank is no continuation", {kWrapped, " indented text"}, {}},
        EndsCase{"a line of blanks only: hard", {std::string(45, ' '), "kittens and cats"}, {}},
        EndsCase{"art padded with blanks to 45 columns: hard",
                 {"  /\\_/\\" + std::string(38, ' '), " ( o.o )" + std::string(37, ' ')},
                 {}},
        EndsCase{"an empty line ends the paragraph", {kWrapped, "", "kittens and cats"}, {}},
        EndsCase{"line 10 is hard", {"", "", "", "", "", "", "", "", kWrapped, "kittens and cats"}, {9}}));

TEST(DescriptionFiles, WritingDropsTrailingBlanksOnlyWhereALineWouldReadBackWrapped) {
  const DescriptionLineArray lines = MakeLines({kWrapped, "kittens and cats", kWrapped, "and more", "tail "});
  // As read: written back byte for byte.
  const std::string as_held = kWrapped + "\r\nkittens and cats\r\n" + kWrapped + "\r\nand more\r\ntail \r\n";
  EXPECT_EQ(FormatDescriptionText(lines), as_held);
  EXPECT_EQ(FormatDescriptionText(lines, LineEndsAsRead(lines)), as_held);
  // Line 1 made hard by the user (Enter after its blank): written without
  // its trailing blank, so it reads back hard; the rest as held.
  DescriptionLineEndArray ends = LineEndsAsRead(lines);
  ends[0] = LineEnd::kHard;
  const std::string written = FormatDescriptionText(lines, ends);
  EXPECT_EQ(written,
            "The quick brown fox jumps over the lazy\r\nkittens and cats\r\n" + kWrapped + "\r\nand more\r\ntail \r\n");
  // The reason for dropping the blank: with it, the file would read back soft and the user's Enter
  // would be lost.
  EXPECT_EQ(LineEndsAsRead(ReadDescriptionText(written))[0], LineEnd::kHard);
  // A soft end without its final blank does not flow and cannot read soft:
  // nothing to drop.
  DescriptionLineArray unblanked = lines;
  unblanked[0].Assign("The quick brown fox jumps over the lazy");
  ends[0] = LineEnd::kSoft;
  // The 39 characters and the CR LF make the 41 bytes compared here.
  EXPECT_EQ(FormatDescriptionText(unblanked, ends).substr(0, 41), "The quick brown fox jumps over the lazy\r\n");
}

TEST(DescriptionFiles, DefaultFirstLineReplacesLineOneOnly) {
  ProgramState state;
  FillWith(state, "kept");
  SetDefaultFirstLine(state);
  EXPECT_EQ(state.DescriptionLines[0], "Compose your FILE_ID.DIZ/DESC.SDI text here.");
  // One character under the limit of 45, so the default text is held uncut.
  EXPECT_EQ(state.DescriptionLines[0].size(), 44u);
  for (std::size_t i = 1; i < state.DescriptionLines.size(); ++i) EXPECT_EQ(state.DescriptionLines[i], "kept");
}

// Each block has its own directory and state, so that no file or line of one case can reach the
// next.
TEST(DescriptionFiles, WhichFileIsLoaded) {
  {
    ScratchDirectory dir;
    ScratchDirectory::Put("FILE_ID.DIZ", "from diz\r\n");
    ScratchDirectory::Put("DESC.SDI", "from sdi\r\n");
    ProgramState state;
    LoadDescriptionFile(state);
    EXPECT_EQ(state.DescriptionLines[0], "from diz") << "both present: FILE_ID.DIZ is read";
  }
  {
    ScratchDirectory dir;
    ScratchDirectory::Put("DESC.SDI", "from sdi\r\n");
    ProgramState state;
    LoadDescriptionFile(state);
    EXPECT_EQ(state.DescriptionLines[0], "from sdi") << "only DESC.SDI present";
  }
  {
    ScratchDirectory dir;
    ScratchDirectory::Put("file_id.diz", "lower case\r\n");
    ScratchDirectory::Put("DESC.SDI", "from sdi\r\n");
    ProgramState state;
    LoadDescriptionFile(state);
    EXPECT_EQ(state.DescriptionLines[0], "lower case") << "file_id.diz counts as FILE_ID.DIZ";
  }
  {
    ScratchDirectory dir;
    // One name has a letter too many and the other a letter too few, so a match on only the
    // beginning of a name would be caught.
    ScratchDirectory::Put("FILE_ID.DIZX", "not it\r\n");
    ScratchDirectory::Put("DESC.SD", "not it\r\n");
    ProgramState state;
    FillWith(state, "unchanged");
    SetDefaultFirstLine(state);
    const auto before = Lines(state);
    LoadDescriptionFile(state);
    EXPECT_EQ(Lines(state), before) << "neither present: nothing changes";
  }
}

TEST(DescriptionFiles, AnExistingCaseVariantIsWrittenOver) {
  ScratchDirectory dir;
  ScratchDirectory::Put("file_id.diz", "old\r\n");
  ScratchDirectory::Put("Desc.Sdi", "old\r\n");
  ProgramState state;
  state.DescriptionLines[0] = "new";
  state.ProcessOptions.UseDizFormat = 1;
  state.ProcessOptions.UseSdiFormat = 1;
  WriteDescriptionFiles(state);
  // Where the file system tells upper from lower case, writing under the standard names would add
  // two files beside the old ones. The listing shows that the existing spellings were used and
  // kept.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"file_id.diz", "Desc.Sdi"}));
  EXPECT_EQ(ScratchDirectory::Get("file_id.diz"), "new\r\n");
  EXPECT_EQ(ScratchDirectory::Get("Desc.Sdi"), "new\r\n");
}

// The set is the exact content of the directory after the write, so an extra file fails the case
// as well as an absent one.
struct FlagCase {
  std::uint8_t diz;
  std::uint8_t sdi;
  std::set<std::string> files;
};

TEST(DescriptionFiles, FormatFlagsChooseTheFiles) {
  // With both flags at 0 a FILE_ID.DIZ is still written, so a description is saved whatever the
  // options say.
  const FlagCase cases[] = {
      {1, 0, {"FILE_ID.DIZ"}},
      {0, 1, {"DESC.SDI"}},
      {1, 1, {"FILE_ID.DIZ", "DESC.SDI"}},
      {0, 0, {"FILE_ID.DIZ"}},
  };
  for (const FlagCase& c : cases) {
    ScratchDirectory dir;
    ProgramState state;
    state.DescriptionLines[0] = "text";
    state.ProcessOptions.UseDizFormat = c.diz;
    state.ProcessOptions.UseSdiFormat = c.sdi;
    // These two options are switched on to show that they neither add a file nor change the bytes
    // written here.
    state.ProcessOptions.UseAuthenticity = 1;
    state.ProcessOptions.UseZipComment = 1;
    WriteDescriptionFiles(state);
    // The flags are cast because a std::uint8_t would be printed as a character, and 0 and 1 are
    // not printable ones.
    EXPECT_EQ(dir.Names(), c.files) << "diz " << int(c.diz) << " sdi " << int(c.sdi);
    for (const std::string& name : c.files) EXPECT_EQ(ScratchDirectory::Get(name), "text\r\n") << name;
  }
}

TEST(DescriptionFiles, ModesOfNewAndReplacedFiles) {
  ScratchDirectory dir;
  // The mask belongs to the whole process, so it is put back right after the writes; otherwise
  // later tests would create their files under it.
  const mode_t old_mask = ::umask(027);
  ProgramState state;
  state.DescriptionLines[0] = "text";
  WriteDescriptionFile(state, "FILE_ID.DIZ");
  // The mode 0604 set next is one that the umask could not give: a new file would get 0640, and
  // 0604 passed through the mask would become 0600. Finding 0604 afterwards proves that it was
  // carried over from the old file.
  ScratchDirectory::Put("DESC.SDI", "old\r\n");
  ::chmod("DESC.SDI", 0604);
  WriteDescriptionFile(state, "DESC.SDI");
  ::umask(old_mask);
  struct stat diz {};
  struct stat sdi {};
  ASSERT_EQ(::stat("FILE_ID.DIZ", &diz), 0);
  ASSERT_EQ(::stat("DESC.SDI", &sdi), 0);
  EXPECT_EQ(diz.st_mode & 07777, 0640u) << "a new file: 0666 less the umask 027";
  EXPECT_EQ(sdi.st_mode & 07777, 0604u) << "an existing file keeps its mode";
  EXPECT_EQ(ScratchDirectory::Get("DESC.SDI"), "text\r\n");
}

TEST(DescriptionFiles, AReplacedFileKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file away";
  ScratchDirectory dir;
  ScratchDirectory::Put("FILE_ID.DIZ", "old\r\n");
  // A replacement made by the superuser would belong to user 0, so an owner of 65534 afterwards
  // shows that the ownership was handed on.
  ASSERT_EQ(::chown("FILE_ID.DIZ", 65534, 65534), 0);
  ProgramState state;
  state.DescriptionLines[0] = "new";
  WriteDescriptionFile(state, "FILE_ID.DIZ");
  struct stat st {};
  ASSERT_EQ(::stat("FILE_ID.DIZ", &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), "new\r\n");
}

TEST(DescriptionFiles, ASymbolicLinkIsReplacedByARegularFileAndItsTargetKept) {
  ScratchDirectory dir;
  std::filesystem::create_directory("elsewhere");
  // The target gets mode 0600, while a new file under the umask 022 gets 0644, so the check below
  // can tell which of the two modes was used.
  ScratchDirectory::Put("elsewhere/real.diz", "old\r\n");
  ::chmod("elsewhere/real.diz", 0600);
  std::filesystem::create_symlink("elsewhere/real.diz", "FILE_ID.DIZ");
  const mode_t old_mask = ::umask(022);
  ProgramState state;
  state.DescriptionLines[0] = "not through the link";
  WriteDescriptionFile(state, "FILE_ID.DIZ");
  ::umask(old_mask);
  struct stat st {};
  // lstat looks at the name itself. stat would follow a link and report a regular file even if the
  // link were still there.
  ASSERT_EQ(::lstat("FILE_ID.DIZ", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0644u) << "a new file, not the target's mode";
  EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), "not through the link\r\n");
  EXPECT_EQ(ScratchDirectory::Get("elsewhere/real.diz"), "old\r\n");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"FILE_ID.DIZ", "elsewhere"}));
}

}  // namespace
}  // namespace tavro

namespace tavro {
namespace {

// The problems are compared as a list, so their order and number count as well as their kinds.
// Line numbers start at 1.
struct ProblemCase {
  const char* what;
  std::string bytes;
  std::vector<DescriptionProblem> problems;
};

TEST(DescriptionProblems, TheReaderNotesWhereAFileBreaksTheRules) {
  using Kind = DescriptionProblem::Kind;
  const std::string k46(46, 'w');
  const ProblemCase cases[] = {
      {"a clean DOS file", "one\r\ntwo\r\n", {}},
      {"ten lines and a closing 0x1A", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n\x1a", {}},
      {"a closing 0x1A with nothing after it", "one\r\n\x1a", {}},
      {"line 3 too long, once however long", "a\nb\n" + k46 + k46 + "\nd\n", {{Kind::kLineTooLong, 3}}},
      {"an eleventh line", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", {{Kind::kTooManyLines, 11}}},
      {"0x1A inside line 2 with text after it", "one\ntw\x1ao\n", {{Kind::kEndMarkTooEarly, 2}}},
      {"two problems in order", k46 + "\n\x1arest", {{Kind::kLineTooLong, 1}, {Kind::kEndMarkTooEarly, 2}}},
  };
  for (const ProblemCase& c : cases) {
    // A new list for each case, so that the problems of one text are not counted with those of the
    // next.
    std::vector<DescriptionProblem> found;
    // The list is optional: the tests above call the same function without it when only the lines
    // matter.
    ReadDescriptionText(c.bytes, &found);
    EXPECT_EQ(found, c.problems) << c.what;
  }
  EXPECT_EQ(DescribeProblem(Kind::kLineTooLong), "line longer than 45 characters, cut");
}

}  // namespace
}  // namespace tavro
