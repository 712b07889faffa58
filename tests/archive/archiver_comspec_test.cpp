// Runs handed to the command interpreter named by COMSPEC. The interpreter
// is a small script that records how it was called; the terminal it writes
// on is this process's standard output, captured in a file.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <cstdio>

#include "archive/archiver_fixture.h"

namespace tavro {
namespace {

using platform::ConsoleOp;
using testing::ScratchDirectory;

// Standard output goes to a file while the object lives.
class CapturedOutput {
 public:
  // Redirects descriptor 1 itself rather than the stdio stream, so child processes inherit the
  // file as their standard output too. O_TRUNC makes each capture start empty, even when an
  // earlier one in the same directory left its file behind.
  CapturedOutput() {
    // Text still buffered belongs to the real output; without this flush it would come out in the
    // capture file.
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    const int fd = ::open("terminal.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
  // Covers a test that leaves early through a failed ASSERT, so later output does not stay
  // redirected.
  ~CapturedOutput() { Stop(); }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  // Restores standard output and returns what was captured. Calling it again is harmless: the
  // second call finds saved_ at -1 and only reads the file. The tests call it before their checks,
  // so failure messages go to the real output.
  std::string Stop() {
    if (saved_ >= 0) {
      // Flushed while descriptor 1 is still the file, so buffered text ends up in the capture.
      std::fflush(stdout);
      ::dup2(saved_, STDOUT_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
    return ScratchDirectory::Get("terminal.out");
  }

 private:
  // Duplicate of the original standard output, owned by this object; -1 once it has been restored.
  int saved_ = -1;
};

class ArchiverComspec : public testing::ArchiverFixture {
 protected:
  ArchiverComspec() {
    interpreter = (dir.path() / "interp.sh").string();
    WriteInterpreter(interpreter);
    ::setenv("COMSPEC", interpreter.c_str(), 1);
    ::setenv("TAVRO_MARK", "passed on", 1);
    ::unsetenv("INTERP_EXIT");
  }
  ~ArchiverComspec() override {
    ::unsetenv("TAVRO_MARK");
    ::unsetenv("INTERP_EXIT");
  }

  // Each call of the script appends one line to calls.log: argument count, script path, first
  // argument and TAVRO_MARK, separated by "|". A count of 1 shows that the whole command line
  // arrived as a single argument, and the mark shows that the environment was inherited. The exit
  // code is INTERP_EXIT, or 0 when that is unset.
  static void WriteInterpreter(const std::string& path) {
    ScratchDirectory::Put(path,
                          "#!/bin/sh\n"
                          "printf '%s|%s|%s|%s\\n' \"$#\" \"$0\" \"$1\" \"$TAVRO_MARK\" >> calls.log\n"
                          "printf 'child output\\n'\n"
                          "exit ${INTERP_EXIT:-0}\n");
    ::chmod(path.c_str(), 0755);
  }
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    // The script creates the log on its first call, so a missing file means that no child ran.
    if (!std::filesystem::exists("calls.log")) return calls;
    std::string log = ScratchDirectory::Get("calls.log");
    // Takes one entry per newline; the script ends each line with one, so no entry is lost at the
    // end.
    for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
      calls.push_back(log.substr(start, end - start));
    }
    return calls;
  }
  // Reduces the console log to hand-overs, key waits and beeps in their original order, so that
  // drawing in between does not matter to the comparison.
  std::vector<std::pair<ConsoleOp::Kind, int>> HandOvers() const {
    std::vector<std::pair<ConsoleOp::Kind, int>> ops;
    for (const ConsoleOp& op : console.Log()) {
      if (op.kind == ConsoleOp::Kind::kHandOverBegin || op.kind == ConsoleOp::Kind::kHandOverEnd ||
          op.kind == ConsoleOp::Kind::kWaitKeyHandedOver || op.kind == ConsoleOp::Kind::kBeep) {
        ops.emplace_back(op.kind, op.a);
      }
    }
    return ops;
  }

  std::string interpreter;
};

TEST_F(ArchiverComspec, OneChildPerRunWithTheExactCommandLinesInOrder) {
  state.ZipFileName = "C:\\FILES\\DEMO.ZIP";
  // The flags ask in turn for FILE_ID.DIZ, DESC.SDI, the -! switch and the comment run. The third
  // adds a switch to the add runs rather than a run, hence three calls for four flags.
  SetFlags(1, 1, 1, 1);
  CapturedOutput output;
  RunArchiver(toolkit, state, engine);
  const std::string terminal = output.Stop();

  const std::string who = "1|" + interpreter + "|";
  EXPECT_EQ(Calls(), (std::vector<std::string>{who + "/CPKZIP.EXE -a -! C:\\FILES\\DEMO.ZIP FILE_ID.DIZ|passed on",
                                               who + "/CPKZIP.EXE -a -! C:\\FILES\\DEMO.ZIP DESC.SDI|passed on",
                                               who + "/CPKZIP.EXE C:\\FILES\\DEMO.ZIP -z < %DIZCMT%|passed on"}));
  EXPECT_TRUE(engine.log.empty()) << "the built-in archiver stays out of it";
  // The terminal is cleared for run 1 and run 3, not for run 2; the comment
  // run's tail is written at the top before its child starts.
  using K = ConsoleOp::Kind;
  EXPECT_EQ(HandOvers(), (std::vector<std::pair<K, int>>{{K::kHandOverBegin, 1},
                                                         {K::kHandOverEnd, 0},
                                                         {K::kHandOverBegin, 0},
                                                         {K::kHandOverEnd, 0},
                                                         {K::kHandOverBegin, 1},
                                                         {K::kHandOverEnd, 0},
                                                         {K::kBeep, 0}}));
  EXPECT_EQ(terminal, "child output\nchild output\nC:\\FILES\\DEMO.ZIP -z < %DIZCMT%\r\nchild output\n");
  // The program's own screen, shown again afterwards, holds the same top line.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"C:\\FILES\\DEMO.ZIP -z < %DIZCMT%"}));
  ExpectPlainScreen();
}

TEST_F(ArchiverComspec, TheInterpreterPathIsTakenWhole) {
  // The 120-character file name comes on top of the scratch directory's path, so a shortened path
  // would fail to start the script or show up in the logged $0.
  const std::string long_path = dir.path().string() + "/" + std::string(120, 'i');
  WriteInterpreter(long_path);
  ::setenv("COMSPEC", long_path.c_str(), 1);
  SetFlags(0, 1, 0, 0);
  CapturedOutput output;
  RunArchiver(toolkit, state, engine);
  output.Stop();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1|" + long_path + "|/CPKZIP.EXE -a DEMO.ZIP DESC.SDI|passed on"}));
}

TEST_F(ArchiverComspec, ALineThatWouldNameTheWrongFileIsNotRunAndPauses) {
  // The reason and the prompt, broken at blanks into lines of 80 columns at
  // most, each line after the first indented by two blanks.
  const struct {
    std::string zip;
    std::string prompt;
  } cases[] = {
      {std::string(120, 'z') + ".ZIP",
       "Not run: the command line would be 151 characters long, and DOS passes only 126\r\n"
       "  on. Press any key to continue . . ."},
      {"MY GAME.ZIP",
       "Not run: the archive name MY GAME.ZIP holds a blank, which the command\r\n"
       "  interpreter would split or redirect at. Press any key to continue . . ."},
      {"A>B.ZIP",  // the first line is 80 columns, the blank after it gone
       "Not run: the archive name A>B.ZIP holds \">\", which the command interpreter would\r\n"
       "  split or redirect at. Press any key to continue . . ."},
  };
  for (const auto& c : cases) {
    console.ClearLog();
    state.ZipFileName = c.zip;
    SetFlags(1, 0, 0, 1);
    console.QueueKeys({'a', 'b'});
    CapturedOutput output;
    RunArchiver(toolkit, state, engine);
    output.Stop();
    EXPECT_TRUE(Calls().empty()) << c.zip << ": no child runs";
    const auto waits = console.OpsOf(ConsoleOp::Kind::kWaitKeyHandedOver);
    ASSERT_EQ(waits.size(), 2u) << c.zip;
    EXPECT_EQ(waits[0].text, c.prompt);
    EXPECT_EQ(console.PendingEvents(), 0u) << c.zip << ": each refusal waits for its key";
    EXPECT_FALSE(std::filesystem::exists(c.zip)) << c.zip;
  }
}

// A failed upload's 0 bytes (or fewer than an end record) are not given to
// the DOS archiver to write into: no child runs, and the file stays as it is.
TEST_F(ArchiverComspec, AFileTooShortToBeAnArchiveIsNotRun) {
  for (const auto& [bytes, why] :
       {std::pair<std::string, std::string>{"", "empty file"}, {"PK\x05\x06", "too short"}}) {
    console.ClearLog();
    ScratchDirectory::Put("EMPTYUP.ZIP", bytes);
    state.ZipFileName = "EMPTYUP";  // the DOS archiver adds ".ZIP", and so does the check
    SetFlags(1, 0, 0, 1);
    console.QueueKeys({'a', 'b'});
    CapturedOutput output;
    RunArchiver(toolkit, state, engine);
    output.Stop();
    EXPECT_TRUE(Calls().empty()) << why;
    const auto waits = console.OpsOf(ConsoleOp::Kind::kWaitKeyHandedOver);
    ASSERT_EQ(waits.size(), 2u) << why;
    // broken at the blank before "one", as the line would pass column 80
    EXPECT_EQ(waits[0].text, "Not run: EMPTYUP.ZIP is not a ZIP archive (" + why +
                                 "); remove it to make a new\r\n  one. Press any key to continue . . .");
    EXPECT_EQ(ScratchDirectory::Get("EMPTYUP.ZIP"), bytes);
  }
}

TEST_F(ArchiverComspec, AFailedChildWaitsForAKeyWhileStillHandedOver) {
  ::setenv("INTERP_EXIT", "3", 1);
  SetFlags(1, 0, 0, 0);
  console.QueueKey(' ');
  CapturedOutput output;
  RunArchiver(toolkit, state, engine);
  output.Stop();
  using K = ConsoleOp::Kind;
  // The wait lies between begin and end, and the end carries 1 here where the successful runs
  // above carry 0.
  EXPECT_EQ(HandOvers(),
            (std::vector<std::pair<K, int>>{{K::kHandOverBegin, 1}, {K::kWaitKeyHandedOver, 0}, {K::kHandOverEnd, 1}}));
  const auto waits = console.OpsOf(K::kWaitKeyHandedOver);
  // Must stay an ASSERT: it guarantees that the search below finds a wait, without which wait + 1
  // would step past the end of the log.
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0].text, "The archiver run ended with exit code 3. Press any key to continue . . .");
  EXPECT_EQ(console.PendingEvents(), 0u);
  // What follows the pause starts on a line of its own.
  const std::vector<ConsoleOp>& log = console.Log();
  const auto wait =
      std::find_if(log.begin(), log.end(), [](const ConsoleOp& op) { return op.kind == K::kWaitKeyHandedOver; });
  ASSERT_NE(wait + 1, log.end());
  EXPECT_EQ(wait[1].kind, K::kWriteHandedOver);
  EXPECT_EQ(wait[1].text, "\r\n");
}

TEST_F(ArchiverComspec, AnInterpreterThatCannotStartIsReportedAndTheRunsGoOn) {
  ::setenv("COMSPEC", "/nonexistent/COMMAND.COM", 1);
  SetFlags(1, 0, 0, 1);
  console.QueueKeys({'a', 'b'});
  RunArchiver(toolkit, state, engine);
  const auto waits = console.OpsOf(ConsoleOp::Kind::kWaitKeyHandedOver);
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0].text,
            "Cannot start /nonexistent/COMMAND.COM: No such file or directory. Press any key\r\n  to continue . . .");
  EXPECT_EQ(waits[1].text, waits[0].text);
  EXPECT_EQ(Beeps(), 1u) << "the beep after run 3 sounds all the same";
  EXPECT_EQ(console.Log().back().kind, ConsoleOp::Kind::kBeep);
}

TEST_F(ArchiverComspec, AnEmptyDescriptionStartsNoAddRunOnlyTheCommentRun) {
  // Clears every line, so both formats are requested below with nothing to write for them.
  state.DescriptionLines = {};
  SetFlags(1, 1, 0, 1);
  console.QueueKey('x');
  CapturedOutput output;
  RunArchiver(toolkit, state, engine);
  output.Stop();
  // The comment run does not depend on the description, so it is the one call left of the three
  // requested.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"1|" + interpreter + "|/CPKZIP.EXE DEMO.ZIP -z < %DIZCMT%|passed on"}));
  EXPECT_EQ(console.PendingEvents(), 0u) << "the pause on the program's screen read the key";
}

}  // namespace
}  // namespace tavro
