// Failed description-file operations stop the program: the report line on
// standard output and the DOS error number as the exit code. Each case runs
// the operation in a child process (description_driver) and checks what it
// printed, how it ended, and what the files on disk are afterwards.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/scratch_directory.h"
#include "support/shell_command.h"

namespace tavro {
namespace {

using testing::ScratchDirectory;

using ChildRun = testing::CommandRun;

// A driver that waits (on a FIFO, say) is ended after 20 seconds, and its
// exit code is then 124.
ChildRun RunDriver(const std::vector<std::string>& args) {
  // The driver's path is a macro that has to expand to a string literal, since it is joined to the
  // text before it at compile time.
  std::string command = "timeout 20 " TAVRO_DESCRIPTION_DRIVER;
  // Single quotes keep an argument with spaces whole, such as "second old line". An argument must
  // therefore not contain a single quote itself.
  for (const std::string& arg : args) command += " '" + arg + "'";
  return testing::RunShellCommand(command);
}

// One run of the driver and the state it must leave behind. `names_after` is the complete set of
// names in the directory, so a forgotten temporary file fails the case. An empty `diz_after` means
// that the bytes are not compared, as for a directory or for files too large to be worth it.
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
// googletest calls this to show a parameter, so a failure names the case in words.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

const std::string kOld = "old line\r\nsecond old line\r\n";

// The file is written first, because mode 0444 would keep an ordinary user from filling it
// afterwards.
void ReadOnlyDiz() {
  ScratchDirectory::Put("FILE_ID.DIZ", kOld);
  ::chmod("FILE_ID.DIZ", 0444);
}

// The name is present, so the program finds a description, but it cannot be read or written as a
// file.
void DizDirectory() { std::filesystem::create_directory("FILE_ID.DIZ"); }

void OldDiz() { ScratchDirectory::Put("FILE_ID.DIZ", kOld); }

// A FILE_ID.DIZ of `size` bytes: 'x' up to 1 MiB + 1, the rest a hole (zeros).
void SizedDiz(std::uint64_t size) {
  // One byte more than 1 MiB is enough to pass the reader's limit without a line end or a zero
  // byte on the way. A size of exactly 1 MiB gives 1,048,576 characters and no hole.
  ScratchDirectory::Put("FILE_ID.DIZ",
                        std::string(static_cast<std::size_t>(std::min<std::uint64_t>(size, (1u << 20) + 1)), 'x'));
  // Extends the file without writing data, so 64 GiB take up hardly any disk space. When the file
  // already has the right length this changes nothing.
  if (::truncate("FILE_ID.DIZ", static_cast<off_t>(size)) != 0) std::perror("truncate");
}

// The three digits in the report and the exit code are the same number, here 5.
const std::string kLargerThan1MiB = "Runtime error 005 at opening FILE_ID.DIZ (larger than 1 MiB).\n";

class DescriptionFailures : public ::testing::TestWithParam<FailureCase> {};

// Prepares the directory, runs the driver on it and compares output, exit code, names and bytes in
// turn. EXPECT and not ASSERT is used throughout, so one failing case shows all its differences at
// once.
TEST_P(DescriptionFailures, StopWithTheReportAndTheNumber) {
  const FailureCase& c = GetParam();
  // Must exist before the set-up runs, since the set-ups use bare file names and would otherwise
  // act on some other directory.
  ScratchDirectory dir;
  // Open to the unprivileged user the driver may become.
  ::chmod(dir.path().c_str(), 0755);
  // Comes after the directory is opened up to others, so that a set-up which makes it read-only
  // (0555) has the last word.
  if (c.set_up) c.set_up();
  // The driver stops reading options at the first argument it does not know, which is the
  // directory. The order is therefore options, directory, command.
  std::vector<std::string> args = c.options;
  args.push_back(dir.path().string());
  args.insert(args.end(), c.command.begin(), c.command.end());
  const ChildRun run = RunDriver(args);
  EXPECT_EQ(run.output, c.output) << c.what;
  EXPECT_EQ(run.exit_code, c.exit_code) << c.what;
  ::chmod(dir.path().c_str(), 0755);
  // Compared after the directory has its normal mode back, since some set-ups take away the right
  // to write in it.
  EXPECT_EQ(dir.Names(), c.names_after) << c.what;
  if (!c.diz_after.empty()) {
    EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), c.diz_after) << c.what;
  }
}

// The driver prints all ten lines whatever the file holds, so the eight missing ones appear as a
// number with no text.
const std::string kLoadedOld = "1:old line\n2:second old line\n3:\n4:\n5:\n6:\n7:\n8:\n9:\n10:\n";

// The driver acts on --as-nobody only when started as the superuser, and the two cases that write
// a read-only file need that difference to give two different reasons. In the full-disk case the
// first new line alone takes 40 bytes with its CR LF, against a limit of 20, so the write fails
// midway and the old 27 bytes must still be there.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionFailures,
    ::testing::Values(
        FailureCase{"a read-only FILE_ID.DIZ loads", ReadOnlyDiz, {}, {"load"}, kLoadedOld, 0, {"FILE_ID.DIZ"}, kOld},
        FailureCase{"a read-only FILE_ID.DIZ is not written, not even by the superuser",
                    ReadOnlyDiz,
                    {},
                    {"write", "diz", "new"},
                    "Runtime error 005 at writing FILE_ID.DIZ (read-only).\n",
                    5,
                    {"FILE_ID.DIZ"},
                    kOld},
        FailureCase{"a read-only FILE_ID.DIZ is not written by an ordinary user",
                    ReadOnlyDiz,
                    {"--as-nobody"},
                    {"write", "diz", "new"},
                    "Runtime error 005 at writing FILE_ID.DIZ (permission denied).\n",
                    5,
                    {"FILE_ID.DIZ"},
                    kOld},
        FailureCase{"a read-only desc.sdi stops the second write under its own name",
                    [] {
                      // The name is in lowercase and the report repeats it so: an existing file is
                      // found whatever its capitals and keeps its spelling. FILE_ID.DIZ is written
                      // first and already holds the new text when the second write fails; it is
                      // not put back.
                      ScratchDirectory::Put("desc.sdi", kOld);
                      ::chmod("desc.sdi", 0444);
                    },
                    {},
                    {"write", "both", "new"},
                    "Runtime error 005 at writing desc.sdi (read-only).\n",
                    5,
                    {"FILE_ID.DIZ", "desc.sdi"},
                    "new\r\n"},
        FailureCase{"a directory named FILE_ID.DIZ exists and fails to open",
                    DizDirectory,
                    {},
                    {"load"},
                    "Runtime error 005 at opening FILE_ID.DIZ (is a directory).\n",
                    5,
                    {"FILE_ID.DIZ"},
                    ""},
        FailureCase{"a directory named FILE_ID.DIZ fails to be written",
                    DizDirectory,
                    {},
                    {"write", "diz", "new"},
                    "Runtime error 005 at writing FILE_ID.DIZ (is a directory).\n",
                    5,
                    {"FILE_ID.DIZ"},
                    ""},
        FailureCase{"a file the user may not read fails to open",
                    [] {
                      // Mode 0200 lets the owner write and gives others nothing. The file is still
                      // seen to exist, so the failure is reported at opening it and not passed
                      // over as a missing description.
                      ScratchDirectory::Put("FILE_ID.DIZ", kOld);
                      ::chmod("FILE_ID.DIZ", 0200);
                    },
                    {"--as-nobody"},
                    {"load"},
                    "Runtime error 005 at opening FILE_ID.DIZ (permission denied).\n",
                    5,
                    {"FILE_ID.DIZ"},
                    kOld},
        FailureCase{"an unwritable directory: the file cannot be created",
                    [] { ::chmod(".", 0555); },
                    {"--as-nobody"},
                    {"write", "sdi", "new"},
                    "Runtime error 005 at creating DESC.SDI (permission denied).\n",
                    5,
                    {},
                    ""},
        FailureCase{"a writable file in an unwritable directory is left as it was",
                    [] {
                      // The file itself could be written by anyone, yet the operation fails at
                      // creating: the new text goes into a new file in the directory, and the
                      // directory does not allow one. The file is put in place before the
                      // directory is closed.
                      ScratchDirectory::Put("FILE_ID.DIZ", kOld);
                      ::chmod("FILE_ID.DIZ", 0666);
                      ::chmod(".", 0555);
                    },
                    {"--as-nobody"},
                    {"write", "diz", "new"},
                    "Runtime error 005 at creating FILE_ID.DIZ (permission denied).\n",
                    5,
                    {"FILE_ID.DIZ"},
                    kOld},
        // Reading is bounded: ten lines are read and no more, and a text that
        // has not ended within 1 MiB is refused, whatever the file's size.
        FailureCase{"an endless /proc file is refused after 1 MiB",
                    [] { std::filesystem::create_symlink("/proc/self/pagemap", "FILE_ID.DIZ"); },
                    {},
                    {"load"},
                    kLargerThan1MiB,
                    5,
                    {"FILE_ID.DIZ"},
                    ""},
        FailureCase{"a 64 GiB sparse file is refused after 1 MiB",
                    [] { SizedDiz(std::uint64_t{64} << 30); },
                    {},
                    {"load"},
                    kLargerThan1MiB,
                    5,
                    {"FILE_ID.DIZ"},
                    ""},
        FailureCase{"a line of 1 MiB + 1 byte is refused",
                    [] { SizedDiz((1u << 20) + 1); },
                    {},
                    {"load"},
                    kLargerThan1MiB,
                    5,
                    {"FILE_ID.DIZ"},
                    ""},
        FailureCase{"a line of exactly 1 MiB loads",
                    [] { SizedDiz(1u << 20); },
                    {},
                    {"load"},
                    "1:" + std::string(45, 'x') + "\n2:\n3:\n4:\n5:\n6:\n7:\n8:\n9:\n10:\n",
                    0,
                    {"FILE_ID.DIZ"},
                    ""},
        FailureCase{
            "ten lines and then 2 MiB: the rest is never read",
            [] {
              // Ten complete lines, which is all that the program takes.
              std::string bytes;
              for (int i = 1; i <= 10; ++i) bytes += "line " + std::to_string(i) + "\r\n";
              // 2 MiB with no line end would be over the 1 MiB limit if the reader went on to an
              // eleventh line. Loading with exit code 0 therefore shows that it stopped after the
              // tenth.
              ScratchDirectory::Put("FILE_ID.DIZ", bytes + std::string(2u << 20, 'y'));
            },
            {},
            {"load"},
            "1:line 1\n2:line 2\n3:line 3\n4:line 4\n5:line 5\n6:line 6\n7:line 7\n8:line 8\n9:line 9\n10:line 10\n",
            0,
            {"FILE_ID.DIZ"},
            ""},
        FailureCase{"a full disk leaves the old file whole and no temporary file",
                    OldDiz,
                    {"--file-size-limit", "20"},
                    {"write", "diz", "a new first line longer than the limit", "and a second"},
                    "Runtime error 101 at writing FILE_ID.DIZ (file too large).\n",
                    101,
                    {"FILE_ID.DIZ"},
                    kOld}));

// The entry named FILE_ID.DIZ (or DESC.SDI) in the start directory, of
// every kind a POSIX directory can hold, through one pass: load, then write.
// A FIFO, socket or device is never read or waited on; a symbolic link is
// read through and then replaced by a regular file, its target untouched.

std::string Loaded(std::vector<std::string> lines) {
  // Fills up with empty lines to the ten that the driver prints, so Loaded({"one", "two"}) gives
  // "1:one", "2:two" and then "3:" to "10:" with nothing after the colon. The parameter is a copy,
  // so the caller's list is not changed.
  lines.resize(10);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += std::to_string(i + 1) + ":" + lines[i] + "\n";
  return text;
}

// Descriptors the set-ups keep open while the driver runs (a FIFO's
// writer, a listening socket); closed after each case.
std::vector<int> g_held;

// Makes the target for the link cases in a directory of its own, so it cannot be mistaken for a
// description file in the start directory.
void Elsewhere(std::string_view bytes) {
  std::filesystem::create_directory("elsewhere");
  ScratchDirectory::Put("elsewhere/real.diz", bytes);
}

// Nobody has the FIFO open, so a plain open for reading would wait for a writer. A driver that
// tried it would run into the time limit and end with 124.
void Fifo(const char* name) { ::mkfifo(name, 0644); }

// Unlike the FIFO without a writer, this one could be opened and read at once. The case shows that
// the program turns it away for its kind and not because it is empty.
void FifoWithWriter() {
  Fifo("FILE_ID.DIZ");
  // Read and write, so that opening does not wait for a reader.
  const int fd = ::open("FILE_ID.DIZ", O_RDWR | O_NONBLOCK);
  // The text is 13 characters and CR LF, hence 15. The descriptor has to stay open: once the last
  // one is closed, a FIFO loses the data waiting in it.
  if (fd >= 0 && ::write(fd, "from a writer\r\n", 15) == 15) g_held.push_back(fd);
}

// Binding creates the socket's entry in the current directory, which is the scratch directory by
// then.
void Socket() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The relative name is short enough for sun_path, which has room for about a hundred bytes only;
  // the full path of a scratch directory might not fit.
  std::snprintf(address.sun_path, sizeof address.sun_path, "FILE_ID.DIZ");
  // Listening makes it a live socket and not just a name left behind by a closed one.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0) {
    g_held.push_back(fd);
  }
}

// What the entry is afterwards: 'f' a regular file, 'l' a symbolic link,
// 'p' a FIFO, 's' a socket, 'd' a directory, '-' nothing.
char KindOf(const char* name) {
  // lstat does not follow links. With stat, a link to a directory would come out as 'd' and a
  // dangling one as missing.
  struct stat st {};
  if (::lstat(name, &st) != 0) return '-';
  if (S_ISLNK(st.st_mode)) return 'l';
  if (S_ISREG(st.st_mode)) return 'f';
  if (S_ISFIFO(st.st_mode)) return 'p';
  if (S_ISSOCK(st.st_mode)) return 's';
  if (S_ISDIR(st.st_mode)) return 'd';
  // Devices end up here. No case expects this letter, so finding one under the name itself would
  // be a failure.
  return '?';
}

// One entry in the start directory and what has become of it. `kind_after` tells a link that was
// replaced ('f') from one left alone ('l'). An empty `target_after` means that there is no target
// file to compare.
struct EntryCase {
  const char* what;
  std::function<void()> set_up;  // run in the scratch directory
  std::vector<std::string> command;
  std::string output;
  int exit_code;
  const char* name;          // the entry looked at afterwards
  char kind_after;           // see KindOf
  std::string bytes_after;   // its bytes, when it is a regular file
  std::string target_after;  // elsewhere/real.diz afterwards, when there is one
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.what; }

// Kept apart from DescriptionFailures because these cases look at the kind of one entry, and many
// of them are expected to succeed.
class DescriptionEntries : public ::testing::TestWithParam<EntryCase> {};

// The same course as the failure test, without options: the driver runs as whoever runs the tests,
// and the directory keeps its mode.
TEST_P(DescriptionEntries, LoadAndWriteAsTheEntryAllows) {
  const EntryCase& c = GetParam();
  ScratchDirectory dir;
  if (c.set_up) c.set_up();
  std::vector<std::string> args{dir.path().string()};
  args.insert(args.end(), c.command.begin(), c.command.end());
  const ChildRun run = RunDriver(args);
  // The descriptors must outlive the driver, so they are closed only once it has ended.
  for (const int fd : g_held) ::close(fd);
  // Without this the next case would close the same numbers again, which by then may belong to
  // other files.
  g_held.clear();
  EXPECT_EQ(run.output, c.output) << c.what;
  EXPECT_EQ(run.exit_code, c.exit_code) << c.what;
  EXPECT_EQ(KindOf(c.name), c.kind_after) << c.what;
  // Only a regular file is read back. Opening a FIFO here would make the test itself wait.
  if (c.kind_after == 'f') {
    EXPECT_EQ(ScratchDirectory::Get(c.name), c.bytes_after) << c.what;
  }
  // Shows that the program wrote a new file under the link's name and did not write through the
  // link.
  if (!c.target_after.empty()) {
    EXPECT_EQ(ScratchDirectory::Get("elsewhere/real.diz"), c.target_after) << c.what;
  }
}

// FIFO, socket and device give the same report when opened for loading, whatever they hold.
const std::string kNotRegular = "Runtime error 005 at opening FILE_ID.DIZ (not a regular file).\n";

// Writing gives every line CR LF, whatever the file had: "three", ended by CR, and "four", with no
// end at all, both come out with CR LF. A dangling link shows how the two operations differ:
// loading follows it and fails with 002, leaving the link, while writing replaces it. A pass that
// fails at loading prints only the report line and writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionEntries,
    ::testing::Values(EntryCase{"a regular file with CR LF line ends",
                                [] { ScratchDirectory::Put("FILE_ID.DIZ", "one\r\ntwo\r\n"); },
                                {"pass"},
                                Loaded({"one", "two"}),
                                0,
                                "FILE_ID.DIZ",
                                'f',
                                "one\r\ntwo\r\n",
                                ""},
                      EntryCase{"LF line ends",
                                [] { ScratchDirectory::Put("FILE_ID.DIZ", "one\ntwo\n"); },
                                {"pass"},
                                Loaded({"one", "two"}),
                                0,
                                "FILE_ID.DIZ",
                                'f',
                                "one\r\ntwo\r\n",
                                ""},
                      EntryCase{"CR line ends",
                                [] { ScratchDirectory::Put("FILE_ID.DIZ", "one\rtwo\r"); },
                                {"pass"},
                                Loaded({"one", "two"}),
                                0,
                                "FILE_ID.DIZ",
                                'f',
                                "one\r\ntwo\r\n",
                                ""},
                      EntryCase{"mixed line ends",
                                [] { ScratchDirectory::Put("FILE_ID.DIZ", "one\r\ntwo\nthree\rfour"); },
                                {"pass"},
                                Loaded({"one", "two", "three", "four"}),
                                0,
                                "FILE_ID.DIZ",
                                'f',
                                "one\r\ntwo\r\nthree\r\nfour\r\n",
                                ""},
                      EntryCase{"a link to a regular file elsewhere is read through and replaced",
                                [] {
                                  // The target has LF line ends and the written file CR LF, so the
                                  // two contents cannot be confused in the checks.
                                  Elsewhere("linked\nfile\n");
                                  std::filesystem::create_symlink("elsewhere/real.diz", "FILE_ID.DIZ");
                                },
                                {"pass"},
                                Loaded({"linked", "file"}),
                                0,
                                "FILE_ID.DIZ",
                                'f',
                                "linked\r\nfile\r\n",
                                "linked\nfile\n"},
                      EntryCase{"a link written without a load is replaced too",
                                [] {
                                  // Here nothing is read first, so the link is met by the write
                                  // alone. The write command prints nothing on success, hence the
                                  // empty output.
                                  Elsewhere("old\r\n");
                                  std::filesystem::create_symlink("elsewhere/real.diz", "FILE_ID.DIZ");
                                },
                                {"write", "diz", "new"},
                                "",
                                0,
                                "FILE_ID.DIZ",
                                'f',
                                "new\r\n",
                                "old\r\n"},
                      EntryCase{"a dangling link cannot be loaded",
                                [] { std::filesystem::create_symlink("missing/real.diz", "FILE_ID.DIZ"); },
                                {"pass"},
                                "Runtime error 002 at opening FILE_ID.DIZ (no such file or directory).\n",
                                2,
                                "FILE_ID.DIZ",
                                'l',
                                "",
                                ""},
                      EntryCase{"a dangling link is replaced when written",
                                [] { std::filesystem::create_symlink("missing/real.diz", "FILE_ID.DIZ"); },
                                {"write", "diz", "new"},
                                "",
                                0,
                                "FILE_ID.DIZ",
                                'f',
                                "new\r\n",
                                ""},
                      EntryCase{"a link to a directory",
                                [] {
                                  // The link leads to something that exists, so the error is the
                                  // 005 of a directory and not the 002 of a missing file, and the
                                  // link stays.
                                  std::filesystem::create_directory("elsewhere");
                                  std::filesystem::create_directory_symlink("elsewhere", "FILE_ID.DIZ");
                                },
                                {"pass"},
                                "Runtime error 005 at opening FILE_ID.DIZ (is a directory).\n",
                                5,
                                "FILE_ID.DIZ",
                                'l',
                                "",
                                ""},
                      EntryCase{"a FIFO without a writer",
                                [] { Fifo("FILE_ID.DIZ"); },
                                {"pass"},
                                kNotRegular,
                                5,
                                "FILE_ID.DIZ",
                                'p',
                                "",
                                ""},
                      EntryCase{"a FIFO with a writer and text waiting in it",
                                FifoWithWriter,
                                {"pass"},
                                kNotRegular,
                                5,
                                "FILE_ID.DIZ",
                                'p',
                                "",
                                ""},
                      EntryCase{"a FIFO is not written either",
                                [] { Fifo("FILE_ID.DIZ"); },
                                {"write", "diz", "new"},
                                "Runtime error 005 at writing FILE_ID.DIZ (not a regular file).\n",
                                5,
                                "FILE_ID.DIZ",
                                'p',
                                "",
                                ""},
                      EntryCase{"a FIFO named DESC.SDI",
                                [] { Fifo("DESC.SDI"); },
                                {"pass"},
                                "Runtime error 005 at opening DESC.SDI (not a regular file).\n",
                                5,
                                "DESC.SDI",
                                'p',
                                "",
                                ""},
                      EntryCase{"a socket", Socket, {"pass"}, kNotRegular, 5, "FILE_ID.DIZ", 's', "", ""},
                      EntryCase{"a device through a link (/dev/null)",
                                [] { std::filesystem::create_symlink("/dev/null", "FILE_ID.DIZ"); },
                                {"pass"},
                                kNotRegular,
                                5,
                                "FILE_ID.DIZ",
                                'l',
                                "",
                                ""}));

}  // namespace
}  // namespace tavro
