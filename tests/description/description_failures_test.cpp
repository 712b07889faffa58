// Failed description-file operations stop the program: the report line on
// standard output and the DOS error number as the exit code. Each case runs
// the operation in a child process (description_driver) and checks what it
// printed, how it ended, and that the files on disk are as they were.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace tavro {
namespace {

using testing::ScratchDirectory;

struct ChildRun {
  std::string output;
  int exit_code = -1;
};

ChildRun RunDriver(const std::vector<std::string>& args) {
  std::string command = TAVRO_DESCRIPTION_DRIVER;
  for (const std::string& arg : args) command += " '" + arg + "'";
  ChildRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[256];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

struct FailureCase {
  const char* what;
  std::function<void()> set_up;  // run in the scratch directory
  std::vector<std::string> options;
  std::vector<std::string> command;
  std::string output;
  int exit_code;
  std::set<std::string> names_after;
  std::string diz_after;  // FILE_ID.DIZ's bytes afterwards, when it is a file
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

const std::string kOld = "old line\r\nsecond old line\r\n";

void ReadOnlyDiz() {
  ScratchDirectory::Put("FILE_ID.DIZ", kOld);
  ::chmod("FILE_ID.DIZ", 0444);
}

void DizDirectory() { std::filesystem::create_directory("FILE_ID.DIZ"); }

void OldDiz() { ScratchDirectory::Put("FILE_ID.DIZ", kOld); }

class DescriptionFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DescriptionFailures, StopWithTheReportAndTheNumber) {
  const FailureCase& c = GetParam();
  ScratchDirectory dir;
  // Open to the unprivileged user the driver may become.
  ::chmod(dir.path().c_str(), 0755);
  if (c.set_up) c.set_up();
  std::vector<std::string> args = c.options;
  args.push_back(dir.path().string());
  args.insert(args.end(), c.command.begin(), c.command.end());
  const ChildRun run = RunDriver(args);
  EXPECT_EQ(run.output, c.output) << c.what;
  EXPECT_EQ(run.exit_code, c.exit_code) << c.what;
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(dir.Names(), c.names_after) << c.what;
  if (!c.diz_after.empty()) {
    EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), c.diz_after) << c.what;
  }
}

const std::string kLoadedOld =
    "1:old line\n2:second old line\n3:\n4:\n5:\n6:\n7:\n8:\n9:\n10:\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionFailures,
    ::testing::Values(
        FailureCase{"a read-only FILE_ID.DIZ loads", ReadOnlyDiz, {}, {"load"},
                    kLoadedOld, 0, {"FILE_ID.DIZ"}, kOld},
        FailureCase{"a read-only FILE_ID.DIZ is not written, not even by the superuser", ReadOnlyDiz, {},
                    {"write", "diz", "new"}, "Runtime error 005 at writing FILE_ID.DIZ.\n", 5,
                    {"FILE_ID.DIZ"}, kOld},
        FailureCase{"a read-only FILE_ID.DIZ is not written by an ordinary user", ReadOnlyDiz, {"--as-nobody"},
                    {"write", "diz", "new"}, "Runtime error 005 at writing FILE_ID.DIZ.\n", 5,
                    {"FILE_ID.DIZ"}, kOld},
        FailureCase{"a read-only desc.sdi stops the second write under its own name",
                    [] {
                      ScratchDirectory::Put("desc.sdi", kOld);
                      ::chmod("desc.sdi", 0444);
                    },
                    {}, {"write", "both", "new"}, "Runtime error 005 at writing desc.sdi.\n", 5,
                    {"FILE_ID.DIZ", "desc.sdi"}, "new\r\n"},
        FailureCase{"a directory named FILE_ID.DIZ exists and fails to open", DizDirectory, {}, {"load"},
                    "Runtime error 005 at opening FILE_ID.DIZ.\n", 5, {"FILE_ID.DIZ"}, ""},
        FailureCase{"a directory named FILE_ID.DIZ fails to be written", DizDirectory, {},
                    {"write", "diz", "new"}, "Runtime error 005 at writing FILE_ID.DIZ.\n", 5,
                    {"FILE_ID.DIZ"}, ""},
        FailureCase{"a file the user may not read fails to open",
                    [] {
                      ScratchDirectory::Put("FILE_ID.DIZ", kOld);
                      ::chmod("FILE_ID.DIZ", 0200);
                    },
                    {"--as-nobody"}, {"load"}, "Runtime error 005 at opening FILE_ID.DIZ.\n", 5,
                    {"FILE_ID.DIZ"}, kOld},
        FailureCase{"an unwritable directory: the file cannot be created",
                    [] { ::chmod(".", 0555); }, {"--as-nobody"}, {"write", "sdi", "new"},
                    "Runtime error 005 at creating DESC.SDI.\n", 5, {}, ""},
        FailureCase{"a writable file in an unwritable directory is left as it was",
                    [] {
                      ScratchDirectory::Put("FILE_ID.DIZ", kOld);
                      ::chmod("FILE_ID.DIZ", 0666);
                      ::chmod(".", 0555);
                    },
                    {"--as-nobody"}, {"write", "diz", "new"}, "Runtime error 005 at creating FILE_ID.DIZ.\n", 5,
                    {"FILE_ID.DIZ"}, kOld},
        FailureCase{"a full disk leaves the old file whole and no temporary file", OldDiz,
                    {"--file-size-limit", "20"},
                    {"write", "diz", "a new first line longer than the limit", "and a second"},
                    "Runtime error 101 at writing FILE_ID.DIZ.\n", 101, {"FILE_ID.DIZ"}, kOld},
        FailureCase{"a dangling link named FILE_ID.DIZ: the file it names is not there",
                    [] { std::filesystem::create_symlink("missing/real.diz", "FILE_ID.DIZ"); }, {},
                    {"write", "diz", "new"}, "Runtime error 002 at writing FILE_ID.DIZ.\n", 2,
                    {"FILE_ID.DIZ"}, ""}));

}  // namespace
}  // namespace tavro
