// The batch mode ended by a signal in the middle of an update (a request
// to end such as SIGINT, SIGQUIT, SIGUSR1 or a real-time signal, or a
// fault): each case runs in a child process that makes the temporary files
// an update makes (a staged description file, a named temporary archive),
// then waits for the signal; afterwards no temporary file is left and the
// archive is as it was, or as it was installed before the signal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "app/batch_add.h"
#include "archive/zip/zip_file_ops.h"
#include "platform/os/ending_signal_cleanup.h"
#include "support/scratch_directory.h"

namespace tavro {
namespace {

using testing::ScratchDirectory;

enum class Stage {
  kWriting,    // the temporary archive is being written
  kInstalled,  // it has replaced the archive; the staged file is still there
};

// Runs in the child: never returns.
[[noreturn]] void ChildUpdate(int ready_fd, Stage stage) {
  RemoveTemporaryFilesOnEndingSignals();
  ScratchDirectory::Put("tavro-FILE_ID.DIZ-staged", "text\r\n");
  platform::ending_signal_cleanup::Remember(AT_FDCWD, "tavro-FILE_ID.DIZ-staged");
  const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  zip::TempFile temp;
  if (!temp.Create(dir, "GAME.ZIP", zip::TempFile::Kind::kNamed) || ::write(temp.Fd(), "new", 3) != 3) ::_exit(90);
  if (stage == Stage::kInstalled && !temp.Install("GAME.ZIP", true)) ::_exit(91);
  const char ready = 'r';
  if (::write(ready_fd, &ready, 1) != 1) ::_exit(92);
  for (;;) ::pause();
}

TEST(BatchSignals, EndWith128PlusTheNumberAndLeaveNoTemporaryFile) {
  const struct {
    int signal_number;
    Stage stage;
    const char* archive_after;
  } cases[] = {
      {SIGINT, Stage::kWriting, "old"},    {SIGTERM, Stage::kWriting, "old"},   {SIGHUP, Stage::kWriting, "old"},
      {SIGTERM, Stage::kInstalled, "new"}, {SIGINT, Stage::kInstalled, "new"},  {SIGQUIT, Stage::kWriting, "old"},
      {SIGUSR1, Stage::kWriting, "old"},   {SIGALRM, Stage::kInstalled, "new"}, {SIGRTMIN, Stage::kWriting, "old"},
      {SIGRTMAX, Stage::kWriting, "old"},  {SIGSEGV, Stage::kWriting, "old"},   {SIGABRT, Stage::kInstalled, "new"},
  };
  for (const auto& c : cases) {
    ScratchDirectory dir;
    ScratchDirectory::Put("GAME.ZIP", "old");
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_fds[0]);
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      ChildUpdate(pipe_fds[1], c.stage);
    }
    ::close(pipe_fds[1]);
    char ready = 0;
    ASSERT_EQ(::read(pipe_fds[0], &ready, 1), 1) << "the child did not get ready";
    ::close(pipe_fds[0]);
    // The named temporary archive is there until the signal.
    EXPECT_EQ(dir.Names().size(), c.stage == Stage::kWriting ? 3u : 2u) << c.signal_number;
    ::kill(child, c.signal_number);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.signal_number == SIGSEGV || c.signal_number == SIGABRT) {
      // A fault ends the process as the signal does.
      ASSERT_TRUE(WIFSIGNALED(status)) << c.signal_number;
      EXPECT_EQ(WTERMSIG(status), c.signal_number);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << c.signal_number;
      EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal_number);
    }
    EXPECT_EQ(dir.Names(), std::set<std::string>{"GAME.ZIP"}) << c.signal_number;
    EXPECT_EQ(ScratchDirectory::Get("GAME.ZIP"), c.archive_after) << c.signal_number;
  }
}

}  // namespace
}  // namespace tavro
