// The built-in archiver's runs over a fake engine: what it hands the engine,
// the lines it prints, and the failures it reports without touching the
// archive.

#include "archive/builtin_archiver.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>

#include "archive/archiver_fixture.h"

namespace tavro {
namespace {

using testing::ScratchDirectory;

// Runs RunBuiltInArchiver over the fixture's fake engine and compares what it leaves behind: the
// engine's log of calls, the rows drawn on the screen, and the entries or comment held in the fake
// archive. Add and Comment fill the fixture's shared `state` and build the run from it;
// ExistingArchive has to come before the run it is meant for. Rows gather across runs, so a test
// with two runs clears them in between.
class BuiltInArchiver : public testing::ArchiverFixture {
 protected:
  using FakeArchiveEntries = std::vector<std::pair<std::string, std::string>>;

  // Both fields are written on each call, so a second Add in one test does not inherit the
  // authenticity flag of the first.
  ArchiverRun Add(std::string_view zip, std::string_view file, bool authenticity = false) {
    state.ZipFileName = zip;
    state.ProcessOptions.UseAuthenticity = authenticity ? 1 : 0;
    return ArchiverRun::AddFile(state, file);
  }
  // Takes no comment file: that comes from DIZCMT in the environment, which a test sets or unsets
  // first.
  ArchiverRun Comment(std::string_view zip) {
    state.ZipFileName = zip;
    return ArchiverRun::SetComment(state);
  }
  // An existing archive in the fake engine, and its file on disk.
  void ExistingArchive(const std::string& path, FakeArchiveEntries entries = {}) {
    // The bytes on disk are no real ZIP. The entries live in the engine's map under the same path
    // string, so a run must spell the path the same way.
    ScratchDirectory::Put(path, "an archive");
    engine.archives[path].entries = std::move(entries);
  }
};

TEST_F(BuiltInArchiver, AddsToANewArchiveNamedWithoutExtension) {
  // The name holds a space, `;` and `$(x)`, which a shell would act on; they must arrive
  // unchanged, with only ".zip" added.
  EXPECT_TRUE(RunBuiltInArchiver(Add("my files;$(x) demo", "FILE_ID.DIZ"), engine, screen));
  EXPECT_EQ(engine.log, (std::vector<std::string>{"create my files;$(x) demo.zip", "put FILE_ID.DIZ FILE_ID.DIZ",
                                                  "commit my files;$(x) demo.zip"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Creating ZIP: my files;$(x) demo.zip", "  Adding: FILE_ID.DIZ",
                                              "  Created my files;$(x) demo.zip, a new archive."}));
}

TEST_F(BuiltInArchiver, NamesAreDrawnDecodedAndOpenedAsTheirBytes) {
  // A null locale only asks for the current one. The answer is copied because the next setlocale
  // call may overwrite the buffer it points to.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  // The literal is split after \x9C because a hex escape takes every hex digit that follows and
  // would swallow the B and E. The result is kept in a bool so that the locale is restored before
  // anything is checked.
  const bool added = RunBuiltInArchiver(Add("\xC3\x9C"
                                            "BER.ZIP",
                                            "FILE_ID.DIZ"),
                                        engine, screen)
                         .ok();
  // The locale belongs to the whole process, so later tests would inherit it.
  std::setlocale(LC_CTYPE, before.c_str());
  EXPECT_TRUE(added);
  EXPECT_EQ(engine.log.front(),
            "create \xC3\x9C"
            "BER.ZIP");
  // The engine gets the two UTF-8 bytes C3 9C as they came, while the screen shows the same letter
  // as the single byte 9A of code page 437.
  EXPECT_EQ(Rows().front(),
            "Creating ZIP: \x9A"
            "BER.ZIP");
}

TEST_F(BuiltInArchiver, ReplacesAnEntryOfAnyCaseInAnExistingArchive) {
  ExistingArchive("DEMO.ZIP", {{"README.TXT", "r"}, {"file_id.diz", "old"}});
  EXPECT_TRUE(RunBuiltInArchiver(Add("DEMO.ZIP", "FILE_ID.DIZ"), engine, screen));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Updating ZIP: DEMO.ZIP", "  Replacing: FILE_ID.DIZ"}));
  // Still two entries: the old one is gone, and the new one carries the run's upper-case name.
  EXPECT_EQ(engine.archives["DEMO.ZIP"].entries,
            (FakeArchiveEntries{{"README.TXT", "r"}, {"FILE_ID.DIZ", testing::kDiz}}));
}

TEST_F(BuiltInArchiver, TheDescriptionFileIsFoundWithoutRegardToCase) {
  std::filesystem::remove("FILE_ID.DIZ");
  ScratchDirectory::Put("file_id.diz", "lower\r\n");
  EXPECT_TRUE(RunBuiltInArchiver(Add("DEMO.ZIP", "FILE_ID.DIZ"), engine, screen));
  // In a put line the first name is the one stored and the second is the file read from disk.
  EXPECT_EQ(engine.log[1], "put FILE_ID.DIZ file_id.diz") << "stored under the run's name";
}

TEST_F(BuiltInArchiver, AuthenticityIsNotAvailableButTheFileIsAdded) {
  EXPECT_TRUE(RunBuiltInArchiver(Add("DEMO.ZIP", "DESC.SDI", true), engine, screen));
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"Creating ZIP: DEMO.ZIP",
                                      "  Authenticity verification (-!) is not available here; adding without it.",
                                      "  Adding: DESC.SDI", "  Created DEMO.ZIP, a new archive."}));
  EXPECT_EQ(engine.archives["DEMO.ZIP"].entries.size(), 1u);
}

TEST_F(BuiltInArchiver, SetsTheCommentFromTheFileNamedByDizcmt) {
  ExistingArchive("DEMO.ZIP", {{"FILE_ID.DIZ", "d"}});
  // Exactly the longest comment accepted; the failure cases below try one byte more.
  const std::string longest(kMaxCommentBytes, '\xb1');
  ScratchDirectory::Put("longest.txt", longest);
  ::setenv("DIZCMT", "longest.txt", 1);
  EXPECT_TRUE(RunBuiltInArchiver(Comment("DEMO.ZIP"), engine, screen));
  EXPECT_EQ(engine.archives["DEMO.ZIP"].comment, longest);
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"Commenting ZIP: DEMO.ZIP", "  Comment set from longest.txt (65535 bytes)."}));
}

struct CommentFailure {
  const char* what;
  std::optional<std::string> dizcmt;    // nullopt: unset
  std::optional<std::string> contents;  // of the file it names; nullopt: no such file
  bool archive_exists;
  std::string error_line;
};
// gtest finds this through the type's namespace and prints the title instead of the raw bytes of
// the struct.
void PrintTo(const CommentFailure& c, std::ostream* os) { *os << c.what; }

// WithParamInterface adds only the parameter, since BuiltInArchiver already brings in gtest's Test
// base.
class BuiltInCommentFailures : public BuiltInArchiver, public ::testing::WithParamInterface<CommentFailure> {};

TEST_P(BuiltInCommentFailures, AreReportedAndChangeNothing) {
  const CommentFailure& c = GetParam();
  if (c.archive_exists) ExistingArchive("DEMO.ZIP", {{"FILE_ID.DIZ", "d"}});
  if (c.dizcmt) {
    ::setenv("DIZCMT", c.dizcmt->c_str(), 1);
    // "." and the empty value come with no contents, so nothing is written under those names.
    if (c.contents) ScratchDirectory::Put(*c.dizcmt, *c.contents);
  } else {
    ::unsetenv("DIZCMT");
  }
  EXPECT_FALSE(RunBuiltInArchiver(Comment("DEMO.ZIP"), engine, screen));
  std::vector<std::string> expected{"Commenting ZIP: DEMO.ZIP", c.error_line};
  // With no archive there is nothing to leave alone, so the error is the last row.
  if (c.archive_exists) expected.push_back("  DEMO.ZIP was left as it was.");
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(engine.log, std::vector<std::string>{}) << "the engine is never asked";
}

// Unset and empty DIZCMT give the same error. The last case has a readable comment file, so the
// absent archive is its only fault.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuiltInCommentFailures,
    ::testing::Values(CommentFailure{"DIZCMT unset", std::nullopt, std::nullopt, true,
                                     "  Error: DIZCMT is not set, so there is no comment file to read."},
                      CommentFailure{"DIZCMT empty", "", std::nullopt, true,
                                     "  Error: DIZCMT is not set, so there is no comment file to read."},
                      CommentFailure{"DIZCMT names a missing file", "missing.txt", std::nullopt, true,
                                     "  Error: cannot read the comment file missing.txt: No such file or directory."},
                      CommentFailure{"DIZCMT names a directory", ".", std::nullopt, true,
                                     "  Error: cannot read the comment file .: Is a directory."},
                      CommentFailure{"the comment file is longer than 65,535 bytes", "big.txt", std::string(65536, 'c'),
                                     true, "  Error: the comment file big.txt holds more than 65,535 bytes."},
                      CommentFailure{"no archive to comment", "c.txt", std::string("comment"), false,
                                     "  Error: there is no archive DEMO.ZIP to comment."}));

TEST_F(BuiltInArchiver, EngineRefusalsAreReportedWithTheArchiveUnchanged) {
  ExistingArchive("NOTES.ZIP", {{"FILE_ID.DIZ", "old"}});
  engine.fail_open[0] = "NOTES.ZIP is not a ZIP archive (no end of central directory record)";
  EXPECT_FALSE(RunBuiltInArchiver(Add("NOTES.ZIP", "FILE_ID.DIZ"), engine, screen));
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"Updating ZIP: NOTES.ZIP",
                                      "  Error: NOTES.ZIP is not a ZIP archive (no end of central directory record)",
                                      "  NOTES.ZIP was left as it was."}));
  EXPECT_EQ(engine.archives["NOTES.ZIP"].entries[0].second, "old");

  console.ClearLog();
  toolkit.ClearScreen();
  // Key 1 is the second run, although the first never reached a commit.
  engine.fail_commit[1] = "cannot write beside NEW.ZIP: Permission denied";
  EXPECT_FALSE(RunBuiltInArchiver(Add("NEW.ZIP", "DESC.SDI"), engine, screen));
  // There is no "Adding" row, so that row is drawn only once the commit has succeeded.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Creating ZIP: NEW.ZIP",
                                              "  Error: cannot write beside NEW.ZIP: Permission denied",
                                              "  NEW.ZIP was not created."}));
  // count is used because operator[] would create the key.
  EXPECT_EQ(engine.archives.count("NEW.ZIP"), 0u);
}

TEST_F(BuiltInArchiver, AMissingDescriptionFileIsReported) {
  std::filesystem::remove("DESC.SDI");
  EXPECT_FALSE(RunBuiltInArchiver(Add("DEMO.ZIP", "DESC.SDI"), engine, screen));
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"Creating ZIP: DEMO.ZIP", "  Error: DESC.SDI is not in the current directory.",
                                      "  DEMO.ZIP was not created."}));
  // The file is looked for before the engine is asked for anything.
  EXPECT_TRUE(engine.log.empty());
}

}  // namespace
}  // namespace tavro
