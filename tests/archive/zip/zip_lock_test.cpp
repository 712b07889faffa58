// Updates of one archive by several processes: two started together never
// lose a file, an archive held by another update is reported busy and left
// alone, and the temporary file of an update that was killed is removed by
// the next update of the same archive. Each update runs in a process of its
// own (zip_update_tool).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/zip/zip_file_ops.h"
#include "archive/zip/zip_test_support.h"
#include "archive/zip/zip_update.h"

extern char** environ;

namespace tavro::zip {
namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// A zip_update_tool run started with its output going to `output_path`.
pid_t StartTool(const std::vector<std::string>& args, const std::string& output_path) {
  std::vector<std::string> all = {ZIP_UPDATE_TOOL};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int started = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

struct ToolEnd {
  int exit_code = -1;
  std::string output;
};

ToolEnd WaitForTool(pid_t pid, const std::string& output_path) {
  ToolEnd end;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
  end.output = ReadFile(output_path);
  return end;
}

ToolEnd RunTool(const std::vector<std::string>& args, const std::string& output_path) {
  return WaitForTool(StartTool(args, output_path), output_path);
}

// The entry names as zipinfo lists them, sorted.
std::vector<std::string> EntryNames(const std::string& archive) {
  const test::RunResult r = test::Run("zipinfo -1 " + test::Quote(archive) + " 2>/dev/null");
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t end; (end = r.output.find('\n', start)) != std::string::npos; start = end + 1) {
    names.push_back(r.output.substr(start, end - start));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool Refused(const ToolEnd& end) { return end.exit_code == 1; }

TEST(ZipLocking, TwoUpdatesStartedTogetherNeverLoseAFile) {
  ScratchDir dir;
  WriteFile(dir / "base.txt", "the archive's first entry\n");
  WriteFile(dir / "a.txt", std::string(20000, 'a'));
  WriteFile(dir / "b.txt", std::string(20000, 'b'));
  ASSERT_EQ(test::Run("zip -q -X base.zip base.txt", dir.path()).exit_code, 0);
  const std::string base = ReadFile(dir / "base.zip");
  const std::string archive = dir / "work.zip";

  constexpr int kPairs = 60;
  int both_done = 0, one_refused = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    // Every third pair starts without an archive: the two then race to create it.
    const bool create = pair % 3 == 2;
    ::unlink(archive.c_str());
    if (!create) WriteFile(archive, base);
    const pid_t a = StartTool({archive, "--put", "A.TXT", dir / "a.txt"}, dir / "a.out");
    const pid_t b = StartTool({archive, "--put", "B.TXT", dir / "b.txt"}, dir / "b.out");
    const ToolEnd end_a = WaitForTool(a, dir / "a.out");
    const ToolEnd end_b = WaitForTool(b, dir / "b.out");
    ASSERT_TRUE(end_a.exit_code == 0 || Refused(end_a)) << end_a.output;
    ASSERT_TRUE(end_b.exit_code == 0 || Refused(end_b)) << end_b.output;
    ASSERT_FALSE(Refused(end_a) && Refused(end_b)) << end_a.output << end_b.output;
    ASSERT_EQ(test::ReadersReject(archive), "");

    std::vector<std::string> expected;
    if (!create) expected.push_back("base.txt");
    if (end_a.exit_code == 0) expected.push_back("A.TXT");
    if (end_b.exit_code == 0) expected.push_back("B.TXT");
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(EntryNames(archive), expected) << "a: " << end_a.output << "b: " << end_b.output;
    if (Refused(end_a) || Refused(end_b)) {
      // Only a race to create the archive is lost; an existing one is
      // waited for.
      ASSERT_TRUE(create) << end_a.output << end_b.output;
      ++one_refused;
    } else {
      ++both_done;
    }
    ASSERT_EQ(dir.List(),
              (std::vector<std::string>{"a.out", "a.txt", "b.out", "b.txt", "base.txt", "base.zip", "work.zip"}));
  }
  std::printf("%d pairs: both added in %d, one refused in %d\n", kPairs, both_done, one_refused);
}

TEST(ZipLocking, AnArchiveAnotherUpdateHoldsIsBusyAndLeftAlone) {
  ScratchDir dir;
  WriteFile(dir / "base.txt", "first entry\n");
  WriteFile(dir / "FILE_ID.DIZ", "description\r\n");
  ASSERT_EQ(test::Run("zip -q -X work.zip base.txt", dir.path()).exit_code, 0);
  const std::string archive = dir / "work.zip";
  const std::string before = ReadFile(archive);

  UniqueFd held(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(held);
  ASSERT_EQ(::flock(held.Get(), LOCK_EX), 0);
  const ToolEnd busy =
      RunTool({archive, "--lock-wait", "200", "--put", "FILE_ID.DIZ", dir / "FILE_ID.DIZ"}, dir / "out");
  EXPECT_EQ(busy.exit_code, 1);
  EXPECT_EQ(busy.output, "cannot update " + archive +
                             ": the archive is busy, another update of it is still running; try again later\n");
  EXPECT_EQ(ReadFile(archive), before);

  held.Reset();
  const ToolEnd done =
      RunTool({archive, "--lock-wait", "200", "--put", "FILE_ID.DIZ", dir / "FILE_ID.DIZ"}, dir / "out");
  EXPECT_EQ(done.exit_code, 0) << done.output;
  EXPECT_EQ(EntryNames(archive), (std::vector<std::string>{"FILE_ID.DIZ", "base.txt"}));
}

// A process id that no longer runs: a child that has ended and been reaped.
pid_t GonePid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

TEST(ZipLeftovers, TheNextUpdateRemovesStaleTemporaryFilesOfItsArchiveOnly) {
  ScratchDir dir;
  WriteFile(dir / "FILE_ID.DIZ", "description\r\n");
  const std::string gone = std::to_string(GonePid());
  const std::string alive = std::to_string(::getpid());
  const std::string stale = ".work.zip.tavro-" + gone + "-1f2e.tmp";
  const std::string running = ".work.zip.tavro-" + alive + "-3c4d.tmp";  // its process still runs
  const std::string other = ".other.zip.tavro-" + gone + "-5a6b.tmp";    // another archive's
  const std::string lookalike = ".work.zip.tavro-" + gone + "-notes.txt";
  for (const std::string& name : {stale, running, other, lookalike}) WriteFile(dir / name, "left over");
  EXPECT_EQ(TemporaryFileOwner(stale, "work.zip"), static_cast<pid_t>(std::stol(gone)));
  EXPECT_EQ(TemporaryFileOwner(other, "work.zip"), 0);
  EXPECT_EQ(TemporaryFileOwner(TemporaryName("work.zip"), "work.zip"), ::getpid());

  const ToolEnd end = RunTool({dir / "work.zip", "--put", "FILE_ID.DIZ", dir / "FILE_ID.DIZ"}, dir / "out");
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(end.output, "removed " + stale + "\ncreated " + (dir / "work.zip") + "\nadding FILE_ID.DIZ\n");
  std::vector<std::string> expected = {"FILE_ID.DIZ", "out", "work.zip", running, other, lookalike};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.List(), expected);
  EXPECT_EQ(test::ReadersReject(dir / "work.zip"), "");
}

// The batch mode's way: one listing of the directory serves the updates of
// all its archives, and each still removes exactly its own stale files.
TEST(ZipLeftovers, OneSweepListsADirectoryOnceForAllItsArchives) {
  ScratchDir dir;
  WriteFile(dir / "FILE_ID.DIZ", "description\r\n");
  const std::string gone = std::to_string(GonePid());
  const std::string stale_a = ".a.zip.tavro-" + gone + "-1f2e.tmp";
  const std::string stale_b = ".b.zip.tavro-" + gone + "-3c4d.tmp";
  const std::string running_b = ".b.zip.tavro-" + std::to_string(::getpid()) + "-5a6b.tmp";
  for (const std::string& name : {stale_a, stale_b, running_b}) WriteFile(dir / name, "left over");
  LeftoverSweep sweep;
  auto add = [&](const std::string& archive, LeftoverSweep* with) {
    ZipUpdate update(dir / archive);
    update.SetLeftoverSweep(with);
    CommitReport report;
    Status s = update.Open();
    if (s) s = update.PutFile("FILE_ID.DIZ", dir / "FILE_ID.DIZ");
    if (s) s = update.Commit(&report);
    EXPECT_TRUE(s) << s.message();
    return report.removed_leftovers;
  };
  EXPECT_EQ(add("a.zip", &sweep), std::vector<std::string>{stale_a});
  EXPECT_EQ(add("b.zip", &sweep), std::vector<std::string>{stale_b});
  EXPECT_EQ(dir.List(), (std::vector<std::string>{running_b, "FILE_ID.DIZ", "a.zip", "b.zip"}));

  // A file that appears after the listing waits for the next run's sweep.
  const std::string later = ".a.zip.tavro-" + gone + "-7788.tmp";
  WriteFile(dir / later, "left over");
  EXPECT_TRUE(add("a.zip", &sweep).empty());
  LeftoverSweep next_run;
  EXPECT_EQ(add("a.zip", &next_run), std::vector<std::string>{later});
  EXPECT_EQ(test::ReadersReject(dir / "a.zip"), "");
}

}  // namespace
}  // namespace tavro::zip
