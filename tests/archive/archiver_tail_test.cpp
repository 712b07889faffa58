// The command tails of the three runs and the DOS command line built on them.

#include "archive/archiver_run.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro {
namespace {

ProgramState StateFor(std::string_view zip, bool authenticity) {
  ProgramState state;
  state.ZipFileName = zip;
  state.ProcessOptions.UseAuthenticity = authenticity ? 1 : 0;
  return state;
}

std::string LineOrWhy(const ArchiverRun& run) {
  const Result<std::string> line = CheckedDosCommandLine(run);
  return line ? line.value() : "refused: " + line.status().message();
}

TEST(ArchiverTail, CommandLinesOfTheThreeRuns) {
  const struct {
    const char* zip;
    bool authenticity;
    const char* run1;
    const char* run2;
    const char* run3;
  } cases[] = {
      {"C:\\FILES\\DEMO.ZIP", true, "/CPKZIP.EXE -a -! C:\\FILES\\DEMO.ZIP FILE_ID.DIZ",
       "/CPKZIP.EXE -a -! C:\\FILES\\DEMO.ZIP DESC.SDI", "/CPKZIP.EXE C:\\FILES\\DEMO.ZIP -z < %DIZCMT%"},
      {"C:\\FILES\\DEMO.ZIP", false, "/CPKZIP.EXE -a C:\\FILES\\DEMO.ZIP FILE_ID.DIZ",
       "/CPKZIP.EXE -a C:\\FILES\\DEMO.ZIP DESC.SDI", "/CPKZIP.EXE C:\\FILES\\DEMO.ZIP -z < %DIZCMT%"},
      // Characters the interpreter takes no notice of are passed as they are.
      {"files/a;$(c)%x%.zip", false, "/CPKZIP.EXE -a files/a;$(c)%x%.zip FILE_ID.DIZ",
       "/CPKZIP.EXE -a files/a;$(c)%x%.zip DESC.SDI", "/CPKZIP.EXE files/a;$(c)%x%.zip -z < %DIZCMT%"},
  };
  for (const auto& c : cases) {
    const ProgramState state = StateFor(c.zip, c.authenticity);
    EXPECT_EQ(LineOrWhy(ArchiverRun::AddFile(state, kDizOperand)), c.run1);
    EXPECT_EQ(LineOrWhy(ArchiverRun::AddFile(state, kSdiOperand)), c.run2);
    EXPECT_EQ(LineOrWhy(ArchiverRun::SetComment(state)), c.run3);
  }
}

TEST(ArchiverTail, ALineThatWouldBeCutOrTakenApartIsRefused) {
  // 12 characters of "/CPKZIP.EXE " and a tail of 114 reach the interpreter whole.
  const std::string fits = std::string(99, 'x');  // "-a " + 99 + " FILE_ID.DIZ" = 114
  const std::string long_path = "/" + std::string(300, 'p') + "/GAME.ZIP";
  const struct {
    std::string zip;
    bool authenticity;
    std::string diz;  // run 1's line, or "refused: " and the reason
  } cases[] = {
      {fits, false, "/CPKZIP.EXE -a " + fits + " FILE_ID.DIZ"},
      {fits, true,
       "refused: the command line would be 129 characters long, and DOS passes only 126 on"},  // "-! " makes it 117
      {fits + "x", false, "refused: the command line would be 127 characters long, and DOS passes only 126 on"},
      {long_path, false,
       "refused: the command line would be " + std::to_string(12 + 3 + long_path.size() + 12) +
           " characters long, and DOS passes only 126 on"},
      {"my files.zip", false,
       "refused: the archive name my files.zip holds a blank, which the command interpreter would split or "
       "redirect at"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineOrWhy(ArchiverRun::AddFile(StateFor(c.zip, c.authenticity), kDizOperand)), c.diz) << c.zip;
  }
  // Every character the interpreter splits or redirects at, in every run.
  for (const char breaker : std::string_view("<>|\"&^")) {
    const std::string zip = std::string("a") + breaker + "b.zip";
    const ProgramState state = StateFor(zip, false);
    const std::string why = "refused: the archive name " + zip + " holds \"" + std::string(1, breaker) +
                            "\", which the command interpreter would split or redirect at";
    EXPECT_EQ(LineOrWhy(ArchiverRun::AddFile(state, kDizOperand)), why) << zip;
    EXPECT_EQ(LineOrWhy(ArchiverRun::SetComment(state)), why) << zip;
  }
  // The tail itself is never cut: the built-in archiver and the screen get it whole.
  EXPECT_EQ(ArchiverRun::AddFile(StateFor(long_path, false), kDizOperand).Tail(), "-a " + long_path + " FILE_ID.DIZ");
}

TEST(ArchiverTail, ArchiveNameGetsZipWhenItHasNoExtension) {
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"demo", "demo.zip"},
      {"DEMO.ZIP", "DEMO.ZIP"},
      {"demo.arc", "demo.arc"},
      {"release.v2/demo", "release.v2/demo.zip"},
      {"/home/me/my files/demo", "/home/me/my files/demo.zip"},
      {".hidden", ".hidden"},
      {"a b;c", "a b;c.zip"},
  };
  for (const auto& c : cases) EXPECT_EQ(ArchivePathWithExtension(c.name), c.path) << c.name;
}

}  // namespace
}  // namespace tavro
