// Faults during an update: a file-size limit, a full file system, and a
// process killed at any moment. The original archive always survives with its
// old contents, and no temporary file is left.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "archive/zip/zip_file_ops.h"
#include "archive/zip/zip_test_support.h"
#include "archive/zip/zip_update.h"

// Makes updates fail in real ways, then compares the archive's bytes and the directory listing
// with what was there before. The size limit and the small file system would affect the whole test
// process, so InChild applies them in a forked child that reports back as text, and the parent
// does the checking. The kill test instead spawns the update tool, times one full run, and then
// kills further runs at random moments, telling old from new contents by CRC.
extern char** environ;

namespace tavro::zip {
namespace {

using test::Quote;
using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// A stored archive of `files` random 1 MiB entries with FILE_ID.DIZ in the
// middle, made by zip.
std::string MakeStoredArchive(const ScratchDir& dir, int files) {
  ::mkdir((dir / "in").c_str(), 0755);
  std::string names;
  for (int i = 0; i < files; ++i) {
    const std::string name = "part" + std::to_string(i) + ".bin";
    WriteFile(dir / ("in/" + name), test::RandomBytes(1 << 20, static_cast<std::uint32_t>(i)));
    names += " " + name;
    // With 4 files the order is part0, part1, part2, FILE_ID.DIZ, part3, so the replaced entry has
    // others on both sides.
    if (i == files / 2) {
      WriteFile(dir / "in/FILE_ID.DIZ", "old description\r\n");
      names += " FILE_ID.DIZ";
    }
  }
  // Stored random data keeps the archive slightly above `files` MiB, which the limits in the tests
  // count on. Running inside "in" keeps folder names out of the entries.
  test::RunResult r = test::Run("zip -q -0 -X ../old.zip" + names, dir / "in");
  if (r.exit_code != 0) throw std::runtime_error("zip failed: " + r.output);
  // Only the inputs are removed; old.zip stays and appears in later listings.
  test::Run("rm -r in", dir.path());
  return ReadFile(dir / "old.zip");
}

// Runs `body` in a child process and returns what it wrote to the pipe.
std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  // The child works on a copy of memory: `body` can read what it captured, but only the returned
  // string reaches the parent.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string said;
    // An exception leaving `body` would unwind into the child's copy of the test runner, which
    // would then carry on as a second run.
    try {
      said = body();
    } catch (const std::exception& e) {
      said = std::string("exception: ") + e.what();
    }
    if (::write(fds[1], said.data(), said.size()) < 0) ::_exit(2);
    ::_exit(0);
  }
  ::close(fds[1]);
  // The pipe is emptied before waiting for the child; the other way round, a report larger than
  // the pipe's buffer would block both processes.
  std::string said;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The added text makes the parent's comparison fail, so a crash in the child cannot pass for a
  // good result.
  if (!WIFEXITED(status)) said += " [child ended by signal " + std::to_string(WTERMSIG(status)) + "]";
  return said;
}

// Each step runs only if the one before succeeded, so the result is the message of the first
// failure, or "OK".
std::string AddDescription(const std::string& archive, const std::string& source) {
  ZipUpdate update(archive);
  Status s = update.Open();
  if (s) s = update.PutFile("FILE_ID.DIZ", source);
  if (s) s = update.Commit();
  return s ? "OK" : s.message();
}

TEST(ZipFaults, FileSizeLimitFailsTheUpdateAndKeepsTheArchive) {
  ScratchDir dir;
  const std::string old = MakeStoredArchive(dir, 4);
  const std::string archive = dir / "GAME.ZIP";
  WriteFile(archive, old);
  WriteFile(dir / "FILE_ID.DIZ", "new description\r\n");
  std::string said = InChild([&] {
    // The limit is 2 MiB, half of what the new archive needs. It also binds other writes of this
    // process, so the archive was put in place beforehand, by the parent.
    struct rlimit limit {
      2 << 20, 2 << 20
    };
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
    std::string message = AddDescription(archive, dir / "FILE_ID.DIZ");
    // Passing the file-size limit raises SIGXFSZ, which ends a process by default. The update can
    // only report "File too large" if the signal does not kill it, and this query checks that the
    // default handling is back afterwards.
    struct sigaction now {};
    ::sigaction(SIGXFSZ, nullptr, &now);
    return message + (now.sa_handler == SIG_DFL ? "" : " [SIGXFSZ left ignored]");
  });
  EXPECT_EQ(said, "cannot write " + archive + ": File too large; " + archive + " is unchanged");
  // A plain comparison, since EXPECT_EQ would print megabytes of binary data on failure.
  EXPECT_TRUE(ReadFile(archive) == old);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"FILE_ID.DIZ", "GAME.ZIP", "old.zip"}));
}

// Mounts a small tmpfs over `where` in a mount namespace of the calling
// process (a user namespace too when not root). Returns why it could not.
std::string MountSmallFileSystem(const std::string& where, const std::string& size) {
  if (::geteuid() != 0) {
    // The ids are read before unshare, because in a new user namespace they show as the overflow
    // id until they are mapped.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // The new user namespace gives an ordinary user the right to mount. The kernel refuses it to a
    // process with several threads; a forked child has one.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    // The kernel accepts gid_map from an unprivileged process only after setgroups is denied, so
    // this comes first. Each temporary stream is flushed and closed at the end of its statement.
    std::ofstream("/proc/self/setgroups") << "deny";
    // Maps one id: for user 1000 the line reads "0 1000 1", root inside being user 1000 outside.
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return std::string("unshare: ") + std::strerror(errno);
  }
  // With shared propagation, the mount below would also show up outside this namespace.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("making mounts private: ") + std::strerror(errno);
  }
  if (::mount("tavro-zip-test", where.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
    return std::string("mount tmpfs: ") + std::strerror(errno);
  }
  return "";
}

std::uint64_t FreeBytes(const std::string& path) {
  struct statvfs vfs {};
  ::statvfs(path.c_str(), &vfs);
  // f_bavail counts blocks of f_frsize bytes; the cast widens it before the multiplication.
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

TEST(ZipFaults, FullFileSystemFailsTheUpdateAndKeepsTheArchive) {
  ScratchDir dir;
  const std::string old = MakeStoredArchive(dir, 4);
  const std::string mnt = dir / "mnt";
  ::mkdir(mnt.c_str(), 0755);
  std::string said = InChild([&] {
    // Of the 12 MiB, the archive takes a little over 4. Removing the filler later frees nearly 8
    // MiB, enough for the second copy that the retry writes.
    std::string why = MountSmallFileSystem(mnt, "12m");
    if (!why.empty()) return "SKIP " + why;
    const std::string archive = mnt + "/GAME.ZIP";
    WriteFile(archive, old);
    WriteFile(mnt + "/FILE_ID.DIZ", "new description\r\n");
    // Leave 2 MiB: less than the new archive needs.
    WriteFile(mnt + "/filler", std::string(FreeBytes(mnt) - (2 << 20), 'f'));
    const std::uint64_t free_before = FreeBytes(mnt);
    std::string failure = AddDescription(archive, mnt + "/FILE_ID.DIZ");
    // A failed gtest check in the child would not reach the parent, so the mismatches are
    // collected as text; an empty report means success.
    std::string report;
    if (failure != "cannot write " + archive + ": No space left on device; " + archive + " is unchanged") {
      report += "message: " + failure + "\n";
    }
    if (ReadFile(archive) != old) report += "the archive changed\n";
    // Free space shows what a listing cannot: a file without a name still takes up space while it
    // is open.
    if (FreeBytes(mnt) != free_before) report += "the space of the temporary file was not given back\n";
    if (test::ListDir(mnt) != std::vector<std::string>{"FILE_ID.DIZ", "GAME.ZIP", "filler"}) {
      report += "a temporary file was left behind\n";
    }
    // With room again the same update succeeds.
    ::unlink((mnt + "/filler").c_str());
    std::string retry = AddDescription(archive, mnt + "/FILE_ID.DIZ");
    if (retry != "OK") report += "retry: " + retry + "\n";
    return report.empty() ? std::string("OK") : report;
  });
  if (said.rfind("SKIP ", 0) == 0)
    GTEST_SKIP() << "no small file system could be mounted (" << said.substr(5)
                 << "); the file-size limit test covers the write failure";
  EXPECT_EQ(said, "OK");
}

std::uint32_t Crc(const std::string& bytes) {
  return static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Returns without waiting, so the caller must reap the process. The first argument must be a path,
// as PATH is not searched, and the pointers stay valid only as long as `args`.
pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

TEST(ZipFaults, KilledUpdateLeavesTheOldArchive) {
  ScratchDir dir;
  // Padding after the end record, as a file transfer leaves it: the update
  // takes the tolerant way through the reader and drops it.
  const std::string old = MakeStoredArchive(dir, 24) + std::string(100, '\x1A');
  ::mkdir((dir / "w").c_str(), 0755);
  const std::string archive = dir / "w/GAME.ZIP";
  const std::string source = dir / "FILE_ID.DIZ";
  std::string diz;
  while (diz.size() < 400) diz += "A new description line\r\n";
  WriteFile(source, diz);
  // Trials are compared with the CRC of one complete update, so equal input must give equal bytes;
  // the source's time is fixed along with its text.
  test::SetMtime(source, 1700000000);
  const std::vector<std::string> command = {ZIP_UPDATE_TOOL, archive, "--put", "FILE_ID.DIZ", source};

  // One complete update: its duration and its result.
  WriteFile(archive, old);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = Spawn(command);
  ASSERT_GT(pid, 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const auto duration = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::uint32_t old_crc = Crc(old);
  const std::uint32_t new_crc = Crc(ReadFile(archive));
  // If the two were equal, no trial could tell an old archive from a new one.
  ASSERT_NE(new_crc, old_crc);
  ASSERT_EQ(test::ReadersReject(archive), "");

  constexpr int kTrials = 40;
  std::mt19937 rng(5);
  // A quarter is added so that some kills come after the end: a run of 40000 us gives delays from
  // 0 to 50000 us.
  const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(duration) * 5 / 4;
  std::uniform_int_distribution<long long> delay(0, longest.count());
  int killed = 0, kept_old = 0, completed = 0, window = 0;
  bool reset = true;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (reset) WriteFile(archive, old);
    pid = Spawn(command);
    ASSERT_GT(pid, 0);
    // A tool that finishes during the sleep keeps its pid until it is reaped, so the kill cannot
    // hit another process.
    std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
      ++killed;
    } else {
      ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    const std::uint32_t crc = Crc(ReadFile(archive));
    ASSERT_TRUE(crc == old_crc || crc == new_crc) << "the archive holds neither the old nor the new contents";
    std::vector<std::string> left;
    for (const std::string& name : test::ListDir(dir / "w")) {
      if (name != "GAME.ZIP") left.push_back(name);
    }
    if (!left.empty()) {
      // The one documented moment: the new archive linked under its
      // temporary name and not yet renamed over the old one.
      ASSERT_EQ(left.size(), 1u);
      ASSERT_EQ(TemporaryFileOwner(left[0], "GAME.ZIP"), pid) << left[0];
      ASSERT_EQ(crc, old_crc);
      ASSERT_EQ(Crc(ReadFile(dir / ("w/" + left[0]))), new_crc);
      ::unlink((dir / ("w/" + left[0])).c_str());
      ++window;
    }
    // An archive that kept its old contents serves the next trial as it is.
    reset = crc != old_crc;
    // This goes by contents, not by how the process ended: a tool killed just after the rename
    // counts as both killed and completed.
    crc == old_crc ? ++kept_old : ++completed;
  }
  std::printf("%d trials within %lld us: %d killed, %d left the old archive, %d completed, %d in the rename window\n",
              kTrials, static_cast<long long>(longest.count()), killed, kept_old, completed, window);
  // At least 13 of the 40 must be killed, or the trials would say little about interrupted
  // updates.
  EXPECT_GE(killed, kTrials / 3) << "too few kills landed while the update ran";
}

}  // namespace
}  // namespace tavro::zip
