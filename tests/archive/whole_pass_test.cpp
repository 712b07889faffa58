// Whole passes from the options dialog on, for all sixteen combinations of
// the four check boxes: the dialog driven by its keys, the description files
// written, then the archiver runs, once through a command interpreter that
// records how it was called, once with the built-in archiver, whose archives
// are checked with readers nobody here wrote (unzip, zipinfo, Python's
// zipfile).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>

#include <cstdio>
#include <functional>
#include <sstream>

#include "archive/archiver_fixture.h"
#include "description/description_files.h"
#include "screens/choose_process_options.h"
#include "support/shell_command.h"

namespace tavro {
namespace {

using platform::ConsoleOp;
using testing::ScratchDirectory;
using testing::ShellOutput;

// The description of every pass: blank lines between text lines stay as
// bare line ends, code page 437 bytes go in as they are.
constexpr const char* kLines[] = {"TAVRO Demo 2.0 \xb0\xb1\xb2", "", "Ten lines of 45 columns.", "", "", "-- end"};
// Every line, blank or not, ends in CR LF: six lines give six pairs, three of them in a row before
// "-- end". The unused lines of the state after the sixth add nothing.
constexpr char kWritten[] = "TAVRO Demo 2.0 \xb0\xb1\xb2\r\n\r\nTen lines of 45 columns.\r\n\r\n\r\n-- end\r\n";

// The fields are 0 or 1, so that they can be summed to count the ticked boxes and compared
// directly with the flags of the dialog.
struct Combination {
  int diz, sdi, authenticity, comment;
};
std::vector<Combination> AllCombinations() {
  std::vector<Combination> all;
  // The shift binds tighter than the `&`, so each term picks one bit, with diz the highest. For
  // example, 5 is binary 0101 and gives sdi and comment, which Name() turns into "SdiComment".
  for (int bits = 0; bits < 16; ++bits) all.push_back({bits >> 3 & 1, bits >> 2 & 1, bits >> 1 & 1, bits & 1});
  return all;
}
// These texts become parts of test names, which must be unique, non-empty and made of letters,
// digits or underscores. That is why the combination with no box ticked needs a word of its own.
std::string Name(const Combination& c) {
  return std::string(c.diz ? "Diz" : "") + (c.sdi ? "Sdi" : "") + (c.authenticity ? "Auth" : "") +
         (c.comment ? "Comment" : "") + (c.diz + c.sdi + c.authenticity + c.comment == 0 ? "Nothing" : "");
}

void PrintTo(const Combination& c, std::ostream* os) { *os << Name(c); }

std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // The cast matters where char is signed: \xb0 would be negative and index before the table. As
    // unsigned it gives "b0", the same lower-case form as Python's hex(), so both sides can be
    // compared as text.
    hex += digits[static_cast<unsigned char>(c) >> 4];
    hex += digits[static_cast<unsigned char>(c) & 0xF];
  }
  return hex;
}

class WholePass : public testing::ArchiverFixture {
 protected:
  // The fixture's description files are removed so that a file found after a pass can only have
  // been written by that pass. The archive path is absolute and therefore appears in full in
  // command lines and printed rows.
  WholePass() {
    std::filesystem::remove("FILE_ID.DIZ");
    std::filesystem::remove("DESC.SDI");
    for (std::size_t i = 0; i < std::size(kLines); ++i) state.DescriptionLines[i] = kLines[i];
    archive = (dir.path() / "DEMO.ZIP").string();  // as the file dialog gives a picked file
    state.ZipFileName = archive;
  }

  // The options dialog, ticked with its hot keys and left with F10 (item 1
  // starts checked, the others unchecked), then the rest of the pass;
  // `meanwhile` runs between the dialog and the writing of the files.
  void Pass(const Combination& c, const std::function<void()>& meanwhile = nullptr) {
    // Each hot key toggles its box, so a key is sent only where the wanted state differs from the
    // starting one. For the first box that means when it is to be off.
    if (c.diz == 0) console.QueueKey('d');
    if (c.sdi == 1) console.QueueKey('S');
    if (c.authenticity == 1) console.QueueKey('e');
    if (c.comment == 1) console.QueueKey('I');
    console.QueueKey(key::kF10);
    const std::optional<ProcessOptionFlags> chosen = ChooseProcessOptions(toolkit, state.ZipFileName);
    ASSERT_TRUE(chosen.has_value());
    state.ProcessOptions = *chosen;
    const ProcessOptionFlags& f = state.ProcessOptions;
    // Checked before anything is written, so that a key which hit the wrong box shows up as a
    // dialog failure and not as a puzzling archive later on.
    ASSERT_EQ((std::vector<int>{f.UseDizFormat, f.UseSdiFormat, f.UseAuthenticity, f.UseZipComment}),
              (std::vector<int>{c.diz, c.sdi, c.authenticity, c.comment}));
    if (meanwhile) meanwhile();
    // The files must be written before the runs, which add them from the current directory.
    WriteDescriptionFiles(state);
    RunArchiver(toolkit, state);
  }

  // The description files in the directory: FILE_ID.DIZ for its flag, or
  // when neither format is chosen; DESC.SDI for its flag.
  void ExpectDescriptionFiles(const Combination& c) const {
    // With neither format ticked, FILE_ID.DIZ is still written although no run adds it. With sdi
    // alone it must be absent.
    EXPECT_EQ(std::filesystem::exists("FILE_ID.DIZ"), c.diz == 1 || c.sdi == 0);
    EXPECT_EQ(std::filesystem::exists("DESC.SDI"), c.sdi == 1);
    if (std::filesystem::exists("FILE_ID.DIZ")) {
      EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), kWritten);
    }
    if (c.sdi == 1) {
      EXPECT_EQ(ScratchDirectory::Get("DESC.SDI"), kWritten);
    }
  }

  std::string archive;
};

// --- through the command interpreter ---

class ThroughInterpreter : public WholePass, public ::testing::WithParamInterface<std::tuple<Combination, bool>> {
 protected:
  ThroughInterpreter() {
    interpreter = (dir.path() / "record.sh").string();
    // The script appends one line per run: the argument count, the first argument, and DIZCMT.
    // `${DIZCMT-unset}` has no colon, so only a truly unset variable prints "unset"; an empty one
    // would print as empty. The file has to be made executable before COMSPEC can name it.
    ScratchDirectory::Put(interpreter,
                          "#!/bin/sh\n"
                          "printf '%s|%s|%s\\n' \"$#\" \"$1\" \"${DIZCMT-unset}\" >> calls.log\n");
    ::chmod(interpreter.c_str(), 0755);
    ::setenv("COMSPEC", interpreter.c_str(), 1);
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    // No log means that no run was started, which is the expected result when nothing is ticked or
    // authenticity stands alone.
    if (!std::filesystem::exists("calls.log")) return calls;
    std::istringstream log(ScratchDirectory::Get("calls.log"));
    for (std::string line; std::getline(log, line);) calls.push_back(line);
    return calls;
  }
  std::string interpreter;
};

TEST_P(ThroughInterpreter, TheCommandLinesInOrderTheClearsAndTheBeep) {
  const auto& [c, with_dizcmt] = GetParam();
  // The fixture has already set DIZCMT to comment.txt, so only the unset half of the cases needs a
  // change.
  if (!with_dizcmt) ::unsetenv("DIZCMT");
  Pass(c);

  // Each run as the command interpreter receives it: one argument, the DOS
  // command line; DIZCMT is left to the interpreter, set or not.
  const std::string env = with_dizcmt ? "comment.txt" : "unset";
  const std::string switch_text = c.authenticity ? "-! " : "";
  std::vector<std::string> expected;
  // The leading 1 shows that the whole command line arrived as a single argument, `/C` included.
  // `<` and `%DIZCMT%` stay literal in the comment run, since redirecting and expanding are the
  // interpreter's work. The authenticity switch goes to adding runs only.
  if (c.diz) expected.push_back("1|/CPKZIP.EXE -a " + switch_text + archive + " FILE_ID.DIZ|" + env);
  if (c.sdi) expected.push_back("1|/CPKZIP.EXE -a " + switch_text + archive + " DESC.SDI|" + env);
  if (c.comment) expected.push_back("1|/CPKZIP.EXE " + archive + " -z < %DIZCMT%|" + env);
  EXPECT_EQ(Calls(), expected);

  // The terminal is cleared before the first adding run and before the
  // comment run; the beep follows the comment run only.
  using K = ConsoleOp::Kind;
  std::vector<std::pair<K, int>> expected_ops;
  if (c.diz) expected_ops.insert(expected_ops.end(), {{K::kHandOverBegin, 1}, {K::kHandOverEnd, 0}});
  // The number with a hand-over's beginning is 1 when the terminal is cleared first. The DESC.SDI
  // run clears only if no FILE_ID.DIZ run came before it, so that the output of that run stays
  // visible. With diz, sdi and comment ticked, the three beginnings carry 1, 0 and 1.
  if (c.sdi) expected_ops.insert(expected_ops.end(), {{K::kHandOverBegin, c.diz ? 0 : 1}, {K::kHandOverEnd, 0}});
  if (c.comment) {
    expected_ops.insert(expected_ops.end(), {{K::kHandOverBegin, 1}, {K::kHandOverEnd, 0}, {K::kBeep, 0}});
  }
  std::vector<std::pair<K, int>> ops;
  for (const ConsoleOp& op : console.Log()) {
    // A wait for a key is never expected here, but it is collected all the same, so that an
    // unwanted pause makes the comparison fail.
    if (op.kind == K::kHandOverBegin || op.kind == K::kHandOverEnd || op.kind == K::kBeep ||
        op.kind == K::kWaitKeyHandedOver) {
      ops.emplace_back(op.kind, op.a);
    }
  }
  EXPECT_EQ(ops, expected_ops);

  // The program's own screen: the dialog cleared away, the comment run's
  // tail on the top line.
  EXPECT_EQ(Rows(), c.comment ? std::vector<std::string>{archive + " -z < %DIZCMT%"} : std::vector<std::string>{});
  ExpectPlainScreen();
  ExpectDescriptionFiles(c);
  EXPECT_FALSE(std::filesystem::exists(archive)) << "the interpreter alone touches the archive";
}

// Adds the second parameter to the name, as in "DizCommentWithDizcmt", to keep the 16 combinations
// times 2 settings apart.
std::string InterpreterCaseName(const ::testing::TestParamInfo<std::tuple<Combination, bool>>& param_info) {
  return Name(std::get<0>(param_info.param)) + (std::get<1>(param_info.param) ? "WithDizcmt" : "WithoutDizcmt");
}

INSTANTIATE_TEST_SUITE_P(All, ThroughInterpreter,
                         ::testing::Combine(::testing::ValuesIn(AllCombinations()), ::testing::Bool()),
                         InterpreterCaseName);

// --- with the built-in archiver ---

// What Python's zipfile reads: the archive passes its own test, then each
// entry as name=hex, then the comment in hex.
std::string ZipfileView(const std::string& zip) {
  // Standard error is folded into the result, so an archive Python rejects fails the comparison
  // with the traceback in view. The line breaks are part of the script: a `for` statement can't
  // follow others on one line. Double quotes are used inside because the shell holds the script in
  // single ones.
  return ShellOutput(
      "python3 -c 'import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "assert z.testzip() is None\n"
      "for i in z.infolist(): print(i.filename + \"=\" + z.read(i).hex())\n"
      "print(\"comment=\" + z.comment.hex())' '" +
      zip + "' 2>&1");
}

// An archive made by Info-ZIP zip, holding README.TXT.
class BuiltInArchive : public WholePass {
 protected:
  BuiltInArchive() {
    ScratchDirectory::Put("README.TXT", std::string(3000, 'r') + "\n");
    // Quiet mode prints nothing on success, so any output is an error. It is EXPECT and not ASSERT
    // because the latter returns from the function, which a constructor doesn't allow.
    EXPECT_EQ(ShellOutput("zip -q -X '" + archive + "' README.TXT"), "");
    // Taken after zip has finished, these bytes are what the tests of untouched archives compare
    // with, so even a rewrite with equal entries but different headers would be noticed.
    before = ScratchDirectory::Get(archive);
  }
  std::string before;
};

class WithBuiltInArchiver : public BuiltInArchive, public ::testing::WithParamInterface<Combination> {};

TEST_P(WithBuiltInArchiver, TheArchiveHoldsWhatWasTickedOnceEach) {
  const Combination& c = GetParam();
  Pass(c);
  ExpectDescriptionFiles(c);
  // The dialog's keys are used up and no run paused for one more. The built-in archiver works
  // inside the program, so the terminal is never handed over either.
  EXPECT_EQ(console.PendingEvents(), 0u);
  EXPECT_TRUE(console.OpsOf(ConsoleOp::Kind::kHandOverBegin).empty());
  EXPECT_EQ(console.OpsOf(ConsoleOp::Kind::kBeep).size(), c.comment ? 1u : 0u);

  // Authenticity is left out of the sum because it only modifies adding runs; ticked alone, it
  // starts none, and the archive must stay the same byte for byte.
  if (c.diz + c.sdi + c.comment == 0) {
    EXPECT_EQ(ScratchDirectory::Get(archive), before) << "nothing asked, nothing changed";
    EXPECT_TRUE(Rows().empty()) << "the screen is cleared all the same";
    return;
  }
  EXPECT_EQ(ShellOutput("unzip -tqq '" + archive + "' 2>&1"), "");
  // README.TXT stays first and new entries follow in the order of the runs. The lists are compared
  // as whole strings, so a duplicate, a missing entry or a changed order fails.
  std::string names = "README.TXT\n";
  std::string view = "README.TXT=" + Hex(std::string(3000, 'r') + "\n") + "\n";
  if (c.diz) {
    names += "FILE_ID.DIZ\n";
    view += "FILE_ID.DIZ=" + Hex(kWritten) + "\n";
  }
  if (c.sdi) {
    names += "DESC.SDI\n";
    view += "DESC.SDI=" + Hex(kWritten) + "\n";
  }
  view += "comment=" + (c.comment ? Hex(testing::kComment) : "") + "\n";
  EXPECT_EQ(ShellOutput("zipinfo -1 '" + archive + "'"), names);
  if (c.diz) {
    EXPECT_EQ(ShellOutput("unzip -p '" + archive + "' FILE_ID.DIZ"), kWritten);
  }
  if (c.sdi) {
    EXPECT_EQ(ShellOutput("unzip -p '" + archive + "' DESC.SDI"), kWritten);
  }
  EXPECT_EQ(ZipfileView(archive), view);

  const std::vector<std::string> rows = Rows();
  ASSERT_FALSE(rows.empty());
  // The comment run clears the screen and with it whatever the adding runs printed. The
  // authenticity notice can therefore be looked for only when no comment was asked for.
  if (c.comment) {
    EXPECT_EQ(rows[0], archive + " -z < %DIZCMT%");
  } else {
    const bool said =
        std::find(rows.begin(), rows.end(),
                  "  Authenticity verification (-!) is not available here; adding without it.") != rows.end();
    EXPECT_EQ(said, c.authenticity == 1 && c.diz + c.sdi > 0);
  }
}

std::string BuiltInCaseName(const ::testing::TestParamInfo<Combination>& param_info) { return Name(param_info.param); }

INSTANTIATE_TEST_SUITE_P(All, WithBuiltInArchiver, ::testing::ValuesIn(AllCombinations()), BuiltInCaseName);

TEST_F(WholePass, ASecondPassReplacesTheDescriptionFilesAndTheComment) {
  ScratchDirectory::Put("README.TXT", "read me\n");
  ASSERT_EQ(ShellOutput("zip -q -X '" + archive + "' README.TXT"), "");
  Pass({1, 1, 0, 1});
  // Emptied first, or lines two to six of the first description would remain below the new text.
  state.DescriptionLines = {};
  state.DescriptionLines[0] = "Second pass";
  ScratchDirectory::Put("comment.txt", "New comment\r\n");
  // The dialog isn't given the flags of the first pass, so it starts from the same boxes and Pass
  // can use the same keys. Authenticity is on this time, to show that it doesn't stop the
  // replacing.
  Pass({1, 1, 1, 1});
  EXPECT_EQ(ShellOutput("zipinfo -1 '" + archive + "'"), "README.TXT\nFILE_ID.DIZ\nDESC.SDI\n");
  EXPECT_EQ(ZipfileView(archive), "README.TXT=" + Hex("read me\n") + "\nFILE_ID.DIZ=" + Hex("Second pass\r\n") +
                                      "\nDESC.SDI=" + Hex("Second pass\r\n") + "\ncomment=" + Hex("New comment\r\n") +
                                      "\n");
}

// --- what goes wrong between the dialog and the runs ---

struct BadInput {
  const char* what;
  Combination options;
  // The path is passed in because the cases are built before any fixture exists, and each test has
  // its own directory.
  std::function<void(const std::string& archive)> meanwhile;
  // Each failed run pauses once, so this is also the number of keys to queue. The read-only
  // archive fails all three of its runs, FILE_ID.DIZ, DESC.SDI and comment; the other cases have
  // the comment run alone.
  int failed_runs;
  std::string reason;  // what the error line names
};
void PrintTo(const BadInput& b, std::ostream* os) { *os << b.what; }

class BadInputs : public BuiltInArchive, public ::testing::WithParamInterface<BadInput> {};

// Each failed run says why, pauses for a key and leaves the archive as it
// was; none of them waits for anything but that key.
TEST_P(BadInputs, AClearMessageThePauseAndAnUntouchedArchive) {
  const BadInput& b = GetParam();
  Pass(b.options, [&] {
    b.meanwhile(archive);
    // Queued only after the dialog has closed, since keys queued earlier would go to the dialog
    // and leave the pauses without any.
    for (int i = 0; i < b.failed_runs; ++i) console.QueueKey(key::kSpace);
  });
  EXPECT_EQ(console.PendingEvents(), 0u) << "one pause per failed run";
  // Gives back the write permission that the read-only case took away; `add` leaves the other bits
  // alone.
  std::filesystem::permissions(archive, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  EXPECT_EQ(ScratchDirectory::Get(archive), before);
  std::set<std::string> names = dir.Names();
  names.erase("FILE_ID.DIZ");
  names.erase("DESC.SDI");
  // These are the names that the fixture and the cases create themselves. What remains, such as a
  // temporary file of a failed run, counts as left behind.
  for (const char* mine : {"DEMO.ZIP", "README.TXT", "comment.txt", "big.txt", "folder", "fifo"}) names.erase(mine);
  // The message is evaluated only when the check fails, that is, when the set has a first element
  // to print.
  EXPECT_TRUE(names.empty()) << "left beside the archive: " << *names.begin();

  const std::vector<std::string> rows = Rows();
  // Guards the indexing from the end below, where a shorter list would make the unsigned
  // subtraction wrap. Counting from the end checks the last failed run, whatever is printed above
  // it.
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[rows.size() - 1], "Press any key to continue . . .");
  EXPECT_EQ(rows[rows.size() - 2], "  " + archive + " was left as it was.");
  EXPECT_EQ(rows[rows.size() - 3].rfind("  Error: ", 0), 0u) << rows[rows.size() - 3];
  EXPECT_NE(rows[rows.size() - 3].find(b.reason), std::string::npos) << rows[rows.size() - 3];
  EXPECT_EQ(console.OpsOf(ConsoleOp::Kind::kBeep).size(), b.options.comment ? 1u : 0u)
      << "the comment run beeps, failed or not";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputs,
                         ::testing::Values(BadInput{"the comment file is missing",
                                                    {0, 0, 0, 1},
                                                    [](const std::string&) { ::setenv("DIZCMT", "gone.txt", 1); },
                                                    1,
                                                    "gone.txt"},
                                           BadInput{"the comment file is a directory",
                                                    {0, 0, 0, 1},
                                                    [](const std::string&) {
                                                      std::filesystem::create_directory("folder");
                                                      ::setenv("DIZCMT", "folder", 1);
                                                    },
                                                    1,
                                                    "folder"},
                                           BadInput{"the comment file is one byte too long",
                                                    {0, 0, 0, 1},
                                                    [](const std::string&) {
                                                      // One byte above the limit of 65,535.
                                                      ScratchDirectory::Put("big.txt", std::string(65536, 'x'));
                                                      ::setenv("DIZCMT", "big.txt", 1);
                                                    },
                                                    1,
                                                    "big.txt"},
                                           BadInput{"the comment file is a FIFO with no writer",
                                                    {0, 0, 0, 1},
                                                    [](const std::string&) {
                                                      // Opening a FIFO for reading normally blocks until a
                                                      // writer appears, and here none ever does, so a run
                                                      // that opened it in the plain way would hang the
                                                      // test.
                                                      ASSERT_EQ(::mkfifo("fifo", 0600), 0);
                                                      ::setenv("DIZCMT", "fifo", 1);
                                                    },
                                                    1,
                                                    "fifo"},
                                           BadInput{"the archive was made read-only after it was chosen",
                                                    {1, 1, 0, 1},
                                                    [](const std::string& zip) { ::chmod(zip.c_str(), 0444); },
                                                    3,
                                                    "DEMO.ZIP"}));

// The comment run clears the screen, so its failure says what the pass had
// added to the archive before it, rather than that the archive is as it was.
TEST_F(BuiltInArchive, AFailedCommentSaysWhatThePassAddedBeforeIt) {
  // All three cases use the same archive one after another. The last still expects "left as it
  // was" although earlier passes have added entries, because the line speaks only of the current
  // pass. The line break in the second text is where the screen wraps it.
  const std::pair<Combination, std::string> cases[] = {
      {{1, 0, 0, 1}, "  FILE_ID.DIZ was added; the comment was not set: DIZCMT is not set."},
      {{1, 1, 0, 1}, "  FILE_ID.DIZ and DESC.SDI were added; the comment was not set: DIZCMT is not\n  set."},
      {{0, 0, 0, 1}, "  " + archive + " was left as it was."},
  };
  for (const auto& [options, said] : cases) {
    SCOPED_TRACE(said);
    ::unsetenv("DIZCMT");
    Pass(options, [&] { console.QueueKey(key::kSpace); });
    EXPECT_EQ(console.PendingEvents(), 0u);
    const std::vector<std::string> rows = Rows();
    ASSERT_GE(rows.size(), 3u);
    const std::size_t said_rows = said.find('\n') == std::string::npos ? 1 : 2;
    ASSERT_GE(rows.size(), 2 + said_rows);
    // The error stands directly above the closing text, which takes one or two rows. With four
    // rows and a text of two, the error is row 0, the text rows 1 and 2, and the prompt row 3.
    EXPECT_EQ(rows[rows.size() - 2 - said_rows], "  Error: DIZCMT is not set, so there is no comment file to read.");
    EXPECT_EQ(said_rows == 1 ? rows[rows.size() - 2] : rows[rows.size() - 3] + "\n" + rows[rows.size() - 2], said);
    EXPECT_EQ(rows[rows.size() - 1], "Press any key to continue . . .");
  }
}

TEST_F(BuiltInArchive, AnArchiveRemovedAfterItWasChosenIsCreatedAnew) {
  // The first adding run creates the archive and the later runs update it. README.TXT is missing
  // from the result, as it was only in the deleted archive; the file on disk isn't added again.
  Pass({1, 1, 0, 1}, [&] { std::filesystem::remove(archive); });
  EXPECT_EQ(console.PendingEvents(), 0u);
  EXPECT_EQ(ZipfileView(archive), "FILE_ID.DIZ=" + Hex(kWritten) + "\nDESC.SDI=" + Hex(kWritten) +
                                      "\ncomment=" + Hex(testing::kComment) + "\n");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"DEMO.ZIP", "FILE_ID.DIZ", "DESC.SDI", "README.TXT", "comment.txt"}));
}

TEST_F(BuiltInArchive, ACommentOfTheLargestSizeIsStoredWhole) {
  std::string largest(65535, ' ');
  // Since 7 and 256 share no factor, the pattern 0, 7, 14 and so on passes through all 256 byte
  // values before repeating. Zero bytes and line ends are therefore included, and a reader that
  // stopped at one or converted it would be caught.
  for (std::size_t i = 0; i < largest.size(); ++i) largest[i] = static_cast<char>(i * 7 % 256);
  ScratchDirectory::Put("comment.txt", largest);
  Pass({0, 0, 0, 1});
  EXPECT_EQ(console.PendingEvents(), 0u);
  EXPECT_EQ(ZipfileView(archive),
            "README.TXT=" + Hex(std::string(3000, 'r') + "\n") + "\ncomment=" + Hex(largest) + "\n");
}

}  // namespace
}  // namespace tavro
