// Starting a child program and learning how it ended.

#include "platform/os/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/scratch_directory.h"

namespace tavro::platform {
namespace {

using tavro::testing::ScratchDirectory;

TEST(Process, ArgumentsAndEnvironmentReachTheChildUnchanged) {
  ScratchDirectory dir;
  ::setenv("TAVRO_PROCESS_TEST", "a b;c", 1);
  // Holds characters a shell would act on if the arguments were joined into a command line. Passed
  // as its own element, the string reaches the script as $1, after zero as $0, and comes back
  // unchanged.
  const std::string arg = "/CPKZIP.EXE -a my zip;$(x) `y` \"q\" FILE_ID.DIZ";
  const Result<ChildOutcome> outcome = RunProgram(
      "/bin/sh", {"/bin/sh", "-c", "printf '%s|%s|%s' \"$0\" \"$1\" \"$TAVRO_PROCESS_TEST\" > out", "zero", arg});
  ::unsetenv("TAVRO_PROCESS_TEST");
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome.value().Succeeded());
  EXPECT_EQ(ScratchDirectory::Get("out"), "zero|" + arg + "|a b;c");
}

TEST(Process, HowTheChildEnded) {
  const ChildOutcome exited = RunProgram("/bin/sh", {"sh", "-c", "exit 3"}).value();
  EXPECT_EQ(exited.kind, ChildOutcome::Kind::kExited);
  EXPECT_EQ(exited.value, 3);
  EXPECT_FALSE(exited.Succeeded());
  EXPECT_EQ(DescribeOutcome(exited), "exit code 3");

  // $$ is the shell's own process number, so the direct child dies from the signal instead of
  // reporting an exit code for something it ran.
  const ChildOutcome killed = RunProgram("/bin/sh", {"sh", "-c", "kill -9 $$"}).value();
  EXPECT_EQ(killed.kind, ChildOutcome::Kind::kSignalled);
  EXPECT_EQ(killed.value, SIGKILL);
  EXPECT_EQ(DescribeOutcome(killed).rfind("signal 9", 0), 0u) << DescribeOutcome(killed);

  // A program that cannot be started is a failed Result carrying errno, kept apart from a child
  // that started and then exited with a nonzero code.
  const Result<ChildOutcome> missing = RunProgram("/nonexistent/command.com", {"/nonexistent/command.com"});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.status().error_number(), ENOENT);
  EXPECT_EQ(missing.status().message(), "No such file or directory");
}

TEST(Process, TheChildGetsDefaultInterruptHandlingWhileTheProgramIgnoresIt) {
  // The program ignores SIGINT on its own; the child must not inherit that.
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &old);
  // An ignored signal stays ignored across exec. If RunProgram did not reset SIGINT for the child,
  // kill would have no effect, exit 0 would run and the kind would be kExited.
  const ChildOutcome outcome = RunProgram("/bin/sh", {"sh", "-c", "kill -INT $$; exit 0"}).value();
  struct sigaction after {};
  ::sigaction(SIGINT, &old, &after);
  EXPECT_EQ(outcome.kind, ChildOutcome::Kind::kSignalled);
  EXPECT_EQ(outcome.value, SIGINT);
  EXPECT_EQ(after.sa_handler, SIG_IGN) << "the program's own disposition is put back";
}

}  // namespace
}  // namespace tavro::platform
