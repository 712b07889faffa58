// Whole passes against real archives: the description files written, then
// the built-in archiver with the program's ZIP engine; the archives checked
// with readers nobody here wrote (unzip -t / -p, zipinfo, Python's zipfile).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "archive/archiver_fixture.h"
#include "description/description_files.h"
#include "support/shell_command.h"

namespace tavro {
namespace {

using testing::ScratchDirectory;

// Puts an argument in single quotes for the shell, where only the quote itself needs care: it
// closes the string, adds an escaped quote and opens the string again. For example, a'b becomes
// 'a'\''b'.
std::string Quoted(const std::string& arg) {
  std::string quoted = "'";
  for (const char c : arg) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Quotes each argument on its own, so names with blanks or shell characters arrive whole. The
// redirection is added unquoted, for the shell to act on, and keeps the tools' warnings away from
// the output that tests compare.
testing::CommandRun Tool(const std::vector<std::string>& argv) {
  std::string command;
  for (const std::string& arg : argv) command += Quoted(arg) + " ";
  command += "2>/dev/null";
  return testing::RunShellCommand(command);
}

// unzip also returns a nonzero code for mere warnings, so an archive it can read but complains
// about does not pass.
bool ArchiveTestsClean(const std::string& zip) { return Tool({"unzip", "-tqq", zip}).exit_code == 0; }
std::string EntryBytes(const std::string& zip, const std::string& entry) {
  return Tool({"unzip", "-p", zip, entry}).output;
}
// One name to a line, in the order of the archive's directory, so comparisons check the order of
// the entries as well as their names.
std::string EntryNames(const std::string& zip) { return Tool({"zipinfo", "-1", zip}).output; }
// The comment bytes as Python's zipfile reads them, in hex.
std::string CommentHex(const std::string& zip) {
  return Tool({"python3", "-c", "import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).comment.hex())", zip}).output;
}
// Each entry's name and whether its "text" internal attribute is set, as zipfile reads them.
std::string TextMarks(const std::string& zip) {
  return Tool({"python3", "-c",
               "import sys, zipfile\nfor i in zipfile.ZipFile(sys.argv[1]).infolist(): print(i.filename, "
               "i.internal_attr & 1)",
               zip})
      .output;
}
// Gives two lower-case digits a byte and a final line end, to match what Python's print writes in
// CommentHex. The cast matters for bytes from 0x80 up: where char is signed, 0xB2 would otherwise
// be a negative index into the digits.
std::string Hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += digits[static_cast<unsigned char>(c) >> 4];
    hex += digits[static_cast<unsigned char>(c) & 0xF];
  }
  return hex + "\n";
}

// Runs the archiver without passing an engine, so real archives are written and the fixture's fake
// stays unused. The state, the console and the scratch directory are those of the fixture.
class ArchiverZip : public testing::ArchiverFixture {
 protected:
  // One pass from the writing of the description files on.
  void Pass(int diz, int sdi, int authenticity, int comment) {
    SetFlags(diz, sdi, authenticity, comment);
    // Must come before the run, which adds the files from disk. This replaces the fixture's text
    // with the description now in the state.
    WriteDescriptionFiles(state);
    RunArchiver(toolkit, state);
  }
  // An archive made by Info-ZIP zip from the given files.
  void ZipMade(const std::string& zip, const std::vector<std::string>& files) {
    // -X leaves out extra file attributes, and -q keeps zip quiet.
    std::vector<std::string> argv{"zip", "-q", "-X", zip};
    argv.insert(argv.end(), files.begin(), files.end());
    // A failed ASSERT returns from this helper only, and the calling test goes on.
    ASSERT_EQ(Tool(argv).exit_code, 0);
  }
  void UseDescription(std::initializer_list<const char*> lines) {
    // Empties all the lines first, so none of the fixture's description is left below a shorter
    // one.
    state.DescriptionLines = {};
    std::size_t i = 0;
    for (const char* line : lines) state.DescriptionLines[i++] = line;
  }
};

TEST_F(ArchiverZip, APassAddsBothDescriptionFilesAndTheComment) {
  UseDescription({"Demo 2.0", "", "A \xb2 demo"});
  Pass(1, 1, 1, 1);
  // The empty line in the middle is kept as a line end of its own, the unused lines after the
  // third add nothing, and 0xB2 stays a single byte.
  const std::string text = "Demo 2.0\r\n\r\nA \xb2 demo\r\n";
  EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), text);
  EXPECT_TRUE(ArchiveTestsClean("DEMO.ZIP"));
  EXPECT_EQ(EntryNames("DEMO.ZIP"), "FILE_ID.DIZ\nDESC.SDI\n");
  EXPECT_EQ(EntryBytes("DEMO.ZIP", "FILE_ID.DIZ"), text);
  EXPECT_EQ(EntryBytes("DEMO.ZIP", "DESC.SDI"), text);
  EXPECT_EQ(TextMarks("DEMO.ZIP"), "FILE_ID.DIZ 1\nDESC.SDI 1\n") << "description files are stored as text";
  EXPECT_EQ(CommentHex("DEMO.ZIP"), Hex(testing::kComment)) << "ANSI, CP437 and 0x1A kept byte for byte";
  EXPECT_EQ(Rows(), (std::vector<std::string>{"DEMO.ZIP -z < %DIZCMT%", "Commenting ZIP: DEMO.ZIP",
                                              "  Comment set from comment.txt (27 bytes)."}));
  EXPECT_EQ(Beeps(), 1u);
  // The full listing also shows that the update left no temporary file behind.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"FILE_ID.DIZ", "DESC.SDI", "comment.txt", "DEMO.ZIP"}));
}

TEST_F(ArchiverZip, AnExistingLowerCaseEntryIsReplacedAndOtherEntriesKept) {
  // zip compresses a run of 5000 equal letters, so this entry shows that compressed data which is
  // not being replaced comes through the rewrite intact.
  ScratchDirectory::Put("README.TXT", std::string(5000, 'r') + "\n");
  ScratchDirectory::Put("file_id.diz", "old description\r\n");
  ZipMade("DEMO.ZIP", {"README.TXT", "file_id.diz"});
  std::filesystem::remove("file_id.diz");
  UseDescription({"New description"});
  Pass(1, 0, 0, 0);
  EXPECT_TRUE(ArchiveTestsClean("DEMO.ZIP"));
  // The new entry carries the name as the program writes it, in upper case, and there is no second
  // entry under the old spelling.
  EXPECT_EQ(EntryNames("DEMO.ZIP"), "README.TXT\nFILE_ID.DIZ\n");
  EXPECT_EQ(EntryBytes("DEMO.ZIP", "README.TXT"), std::string(5000, 'r') + "\n");
  EXPECT_EQ(EntryBytes("DEMO.ZIP", "FILE_ID.DIZ"), "New description\r\n");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Updating ZIP: DEMO.ZIP", "  Replacing: FILE_ID.DIZ"}));
}

TEST_F(ArchiverZip, NamesWithoutExtensionAndWithBlanksAndShellCharacters) {
  state.ZipFileName = "demo";
  // The state holds "demo" without an extension, and the archive appears as demo.zip.
  Pass(0, 1, 0, 0);
  EXPECT_TRUE(ArchiveTestsClean("demo.zip"));
  EXPECT_EQ(EntryNames("demo.zip"), "DESC.SDI\n");

  // If any part of this name were run by a shell, the touch commands would create the files looked
  // for below. The DOS command line refuses names with a blank or '&', but the built-in archiver
  // takes this one as it is.
  const std::string odd = "my files;$(touch pwned) `touch pwned2` & 'q'.zip";
  state.ZipFileName = odd;
  Pass(1, 0, 0, 0);
  EXPECT_TRUE(ArchiveTestsClean(odd));
  EXPECT_EQ(EntryNames(odd), "FILE_ID.DIZ\n");
  // Checked after unzip and zipinfo have had the name too, so the quoting in Tool is covered as
  // well.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

// One way for a run to fail. The set-up is called once DEMO.ZIP exists, so it can damage the
// archive or change DIZCMT. An empty error_line accepts any reason, as long as an error is shown.
struct Refusal {
  const char* what;
  std::function<void()> set_up;
  // Each is 0 or 1, because their sum is taken as the number of runs.
  int diz, sdi, comment;
  std::string error_line;
  bool unprivileged = false;  // only meaningful when permissions apply
};

// Descriptors a set-up keeps open during the run (a FIFO's writer).
std::vector<int> g_held;

void CommentFifo(bool with_writer) {
  ::mkfifo("comment.fifo", 0644);
  ::setenv("DIZCMT", "comment.fifo", 1);
  // With no writer, an ordinary open for reading would wait for ever, so this case also shows that
  // the archiver does not get stuck on a FIFO.
  if (!with_writer) return;
  // Read and write, so that opening does not wait for a reader.
  const int fd = ::open("comment.fifo", O_RDWR | O_NONBLOCK);
  // The 11 bytes stay in the FIFO only while a descriptor is open, so this one is kept until the
  // run is over. There is then something to read, and the file must be refused for its kind.
  if (fd >= 0 && ::write(fd, "a comment\r\n", 11) == 11) g_held.push_back(fd);
}
// GoogleTest finds this by the argument's type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.what; }

class ArchiverZipRefusals : public ArchiverZip, public ::testing::WithParamInterface<Refusal> {};

// Every failing run leaves the archive's bytes as they were, says why, and
// waits for a key.
TEST_P(ArchiverZipRefusals, LeaveTheArchiveAsItWasAndPause) {
  const Refusal& c = GetParam();
  if (c.unprivileged && ::geteuid() == 0) GTEST_SKIP() << "the superuser reads any file";
  ScratchDirectory::Put("README.TXT", "read me\n");
  ZipMade("DEMO.ZIP", {"README.TXT"});
  if (c.set_up) c.set_up();
  // Taken after the set-up, so a file the case has truncated or overwritten is itself what must
  // stay unchanged. The list of names likewise includes the links, FIFOs and directories the
  // set-up made.
  const std::string before = ScratchDirectory::Get("DEMO.ZIP");
  const std::set<std::string> names_before = dir.Names();
  // Every requested run is expected to fail and to pause once, so it needs one key each. With all
  // three flags set, three keys are queued and none may be left over.
  const int runs = c.diz + c.sdi + c.comment;
  for (int i = 0; i < runs; ++i) console.QueueKey(13);
  SetFlags(c.diz, c.sdi, 0, c.comment);
  RunArchiver(toolkit, state);
  // Closed before the first check that can end the test early. The vector is shared by all the
  // cases, so it must also be emptied, or the next case would close the same numbers again.
  for (const int fd : g_held) ::close(fd);
  g_held.clear();
  EXPECT_EQ(ScratchDirectory::Get("DEMO.ZIP"), before) << c.what;
  EXPECT_EQ(dir.Names(), names_before) << c.what << ": nothing left beside the archive";
  EXPECT_EQ(console.PendingEvents(), 0u) << c.what << ": one pause per failed run";
  const std::vector<std::string> rows = Rows();
  // The next two checks count back from the end, which needs at least two rows.
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[rows.size() - 1], "Press any key to continue . . .") << c.what;
  EXPECT_EQ(rows[rows.size() - 2], "  DEMO.ZIP was left as it was.") << c.what;
  // The lines as written: a row filled to the last column goes on in the
  // next, and a long line is broken at a blank and goes on indented; so
  // the words are compared, not the line breaks.
  const auto words = [](std::string_view text) {
    // Turns each stretch of blanks and line ends into one blank and drops those at the start, so "
    // Error: a" followed by an indented "b" on the next row becomes "Error: a b".
    std::string out;
    for (const char ch : text) {
      const bool blank = ch == ' ' || ch == '\n';
      if (!blank || (!out.empty() && out.back() != ' ')) out.push_back(blank ? ' ' : ch);
    }
    return out;
  };
  std::string text;
  // Row drops trailing blanks, so a length of 80 means the last column is in use; such a row is
  // joined to the next with nothing between, while a shorter one gets a line end that words turns
  // into a blank.
  for (const std::string& row : rows) text += row.size() == 80 ? row : row + "\n";
  const std::string wanted = c.error_line.empty() ? "Error: " : words(c.error_line);
  // Looks for the text anywhere on the screen, so an expected line may leave off the end of the
  // message.
  EXPECT_NE(words(text).find(wanted), std::string::npos) << c.what << "\n" << ::testing::PrintToString(rows);
}

// The three numbers in each case are the flags for FILE_ID.DIZ, DESC.SDI and the comment. An end
// record without a comment takes 22 bytes, so the file that is too short has 4 + 17 = 21, one byte
// less.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiverZipRefusals,
    ::testing::Values(
        Refusal{"DIZCMT unset", [] { ::unsetenv("DIZCMT"); }, 0, 0, 1,
                "  Error: DIZCMT is not set, so there is no comment file to read."},
        Refusal{"DIZCMT names a missing file", [] { ::setenv("DIZCMT", "gone.txt", 1); }, 0, 0, 1,
                "  Error: cannot read the comment file gone.txt: No such file or directory."},
        Refusal{"a text file that is not a ZIP archive",
                [] { ScratchDirectory::Put("DEMO.ZIP", "These are my notes, not an archive.\r\n"); }, 1, 1, 1, ""},
        // A failed upload's 0 bytes, and fewer bytes than an end record.
        Refusal{"a 0-byte file", [] { ScratchDirectory::Put("DEMO.ZIP", ""); }, 1, 1, 1,
                "  Error: cannot read DEMO.ZIP: not a ZIP archive (empty file)"},
        Refusal{"a file too short for an end record",
                [] { ScratchDirectory::Put("DEMO.ZIP", std::string("PK\x05\x06", 4) + std::string(17, '\0')); }, 1, 0,
                0, "  Error: cannot read DEMO.ZIP: not a ZIP archive (too short)"},
        Refusal{"a truncated archive",
                [] {
                  // The archive has no comment, so it ends with a 22-byte end record. Cutting 10
                  // bytes leaves the first 12 with the signature, which is why the message can
                  // speak of a record cut short.
                  const std::string bytes = ScratchDirectory::Get("DEMO.ZIP");
                  ScratchDirectory::Put("DEMO.ZIP", bytes.substr(0, bytes.size() - 10));
                },
                1, 0, 0, "  Error: cannot read DEMO.ZIP: truncated ZIP archive (its end record is cut short)"},
        Refusal{"the archive became read-only after it was chosen", [] { ::chmod("DEMO.ZIP", 0444); }, 1, 0, 1,
                "  Error: cannot update DEMO.ZIP: the file is read-only"},
        // The comment file as a user may leave it.
        Refusal{"DIZCMT names a directory",
                [] {
                  std::filesystem::create_directory("comments");
                  ::setenv("DIZCMT", "comments", 1);
                },
                0, 0, 1, "  Error: cannot read the comment file comments: Is a directory."},
        Refusal{"the comment file is larger than 65,535 bytes",
                [] {
                  // One byte more than the 16-bit length field of a ZIP comment can hold.
                  ScratchDirectory::Put("big.txt", std::string(65536, 'c'));
                  ::setenv("DIZCMT", "big.txt", 1);
                },
                0, 0, 1, "  Error: the comment file big.txt holds more than 65,535 bytes."},
        Refusal{"the comment file cannot be read",
                [] {
                  ::chmod("comment.txt", 0);
                  ::setenv("DIZCMT", "comment.txt", 1);
                },
                0, 0, 1, "  Error: cannot read the comment file comment.txt: Permission denied.", true},
        Refusal{"DIZCMT names a FIFO with no writer", [] { CommentFifo(false); }, 0, 0, 1,
                "  Error: cannot read the comment file comment.fifo: Not a regular file."},
        Refusal{"DIZCMT names a FIFO with a writer", [] { CommentFifo(true); }, 0, 0, 1,
                "  Error: cannot read the comment file comment.fifo: Not a regular file."},
        Refusal{"DIZCMT names a device", [] { ::setenv("DIZCMT", "/dev/null", 1); }, 0, 0, 1,
                "  Error: cannot read the comment file /dev/null: Not a regular file."},
        Refusal{"DIZCMT names a socket",
                [] {
                  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                  sockaddr_un address{};
                  address.sun_family = AF_UNIX;
                  // The field for the path is short, so a relative name is used, which fits
                  // however deep the scratch directory lies.
                  std::snprintf(address.sun_path, sizeof address.sun_path, "comment.sock");
                  // bind is what creates the socket's file in the directory.
                  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
                    g_held.push_back(fd);
                  ::setenv("DIZCMT", "comment.sock", 1);
                },
                0, 0, 1, "  Error: cannot read the comment file comment.sock: Not a regular file."},
        Refusal{"DIZCMT names a dangling link",
                [] {
                  // The target is never created. The message must name the link, as DIZCMT does,
                  // and not the target.
                  std::filesystem::create_symlink("gone/comment.txt", "comment.lnk");
                  ::setenv("DIZCMT", "comment.lnk", 1);
                },
                0, 0, 1, "  Error: cannot read the comment file comment.lnk: No such file or directory."},
        Refusal{"DIZCMT names a link to a directory",
                [] {
                  std::filesystem::create_directory("comments");
                  // Expects the same reason as for the directory itself, so the link is followed
                  // before the kind of file is judged.
                  std::filesystem::create_directory_symlink("comments", "comment.lnk");
                  ::setenv("DIZCMT", "comment.lnk", 1);
                },
                0, 0, 1, "  Error: cannot read the comment file comment.lnk: Is a directory."}));

TEST_F(ArchiverZip, AnArchiveThatDisappearedAfterItWasChosenIsCreatedAnew) {
  ScratchDirectory::Put("README.TXT", "read me\n");
  ZipMade("DEMO.ZIP", {"README.TXT"});
  std::filesystem::remove("DEMO.ZIP");
  Pass(1, 0, 0, 0);
  EXPECT_TRUE(ArchiveTestsClean("DEMO.ZIP"));
  // README.TXT went with the old archive, so the new one holds only what this pass added.
  EXPECT_EQ(EntryNames("DEMO.ZIP"), "FILE_ID.DIZ\n");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Creating ZIP: DEMO.ZIP", "  Adding: FILE_ID.DIZ",
                                              "  Created DEMO.ZIP, a new archive."}));
}

TEST_F(ArchiverZip, TheCommentFileIsReadThroughALink) {
  ScratchDirectory::Put("README.TXT", "read me\n");
  ZipMade("DEMO.ZIP", {"README.TXT"});
  std::filesystem::create_directory("elsewhere");
  ScratchDirectory::Put("elsewhere/bbs.txt", "BBS line one\nline two\n");
  std::filesystem::create_symlink("elsewhere/bbs.txt", "bbs.lnk");
  ::setenv("DIZCMT", "bbs.lnk", 1);
  Pass(0, 0, 0, 1);
  // The line ends stay as single line feeds; the comment is not converted to DOS line ends.
  EXPECT_EQ(CommentHex("DEMO.ZIP"), Hex("BBS line one\nline two\n"));
  EXPECT_EQ(ScratchDirectory::Get("elsewhere/bbs.txt"), "BBS line one\nline two\n");
  // The link and its target must both come through unchanged, since the comment file is only read.
  EXPECT_TRUE(std::filesystem::is_symlink("bbs.lnk"));
}

TEST_F(ArchiverZip, ATemporaryFileOfAKilledUpdateIsRemovedAndReported) {
  // Gets the number of a process that has certainly ended. The child leaves with _exit so that it
  // runs none of the test program's exit handlers, and the wait matters because an ended child
  // keeps its number until it is collected.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // The name carries the ended process's number, which marks the file as the remains of an update
  // that is no longer running.
  const std::string leftover = ".DEMO.ZIP.tavro-" + std::to_string(gone) + "-9ab.tmp";
  ScratchDirectory::Put(leftover, "the half of an archive");
  Pass(1, 0, 0, 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Creating ZIP: DEMO.ZIP",
                                              "  Removed " + leftover + ", left by an update that did not finish.",
                                              "  Adding: FILE_ID.DIZ", "  Created DEMO.ZIP, a new archive."}));
  EXPECT_FALSE(std::filesystem::exists(leftover));
  EXPECT_TRUE(ArchiveTestsClean("DEMO.ZIP"));
}

TEST_F(ArchiverZip, PaddingAfterTheEndRecordIsDroppedAndSaid) {
  ScratchDirectory::Put("README.TXT", "read me\n");
  ZipMade("DEMO.ZIP", {"README.TXT"});
  // The 17 bytes added here are the number the message must report.
  ScratchDirectory::Put("DEMO.ZIP", ScratchDirectory::Get("DEMO.ZIP") + std::string(17, '\x1A'));
  Pass(1, 0, 0, 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Updating ZIP: DEMO.ZIP", "  Adding: FILE_ID.DIZ",
                                              "  Dropped 17 bytes after the end record."}));
  EXPECT_TRUE(ArchiveTestsClean("DEMO.ZIP"));
  // The entry from before the padding must still read back whole after the rewrite.
  EXPECT_EQ(EntryBytes("DEMO.ZIP", "README.TXT"), "read me\n");
}

}  // namespace
}  // namespace tavro
