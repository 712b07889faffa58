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
      // No quoting or escaping of the name.
      {"my files/a&b;$(c).zip", true, "/CPKZIP.EXE -a -! my files/a&b;$(c).zip FILE_ID.DIZ",
       "/CPKZIP.EXE -a -! my files/a&b;$(c).zip DESC.SDI", "/CPKZIP.EXE my files/a&b;$(c).zip -z < %DIZCMT%"},
  };
  for (const auto& c : cases) {
    const ProgramState state = StateFor(c.zip, c.authenticity);
    EXPECT_EQ(DosCommandLine(ArchiverRun::AddFile(state, kDizOperand).Tail()), c.run1);
    EXPECT_EQ(DosCommandLine(ArchiverRun::AddFile(state, kSdiOperand).Tail()), c.run2);
    EXPECT_EQ(DosCommandLine(ArchiverRun::SetComment(state).Tail()), c.run3);
  }
}

TEST(ArchiverTail, TheTailIsCutTo255AndTheCommandLineTo126) {
  // "-a " + 238 + " FILE_ID.DIZ" = 253: whole. With "-! " it is 256: cut to 255.
  const std::string name238(238, 'n');
  ProgramState state = StateFor(name238, false);
  EXPECT_EQ(ArchiverRun::AddFile(state, kDizOperand).Tail().str(), "-a " + name238 + " FILE_ID.DIZ");
  state.ProcessOptions.UseAuthenticity = 1;
  EXPECT_EQ(ArchiverRun::AddFile(state, kDizOperand).Tail().str(), "-a -! " + name238 + " FILE_ID.DI");

  // 12 characters of "/CPKZIP.EXE " and a tail of 114 reach the interpreter whole.
  const std::string tail114 = "-a " + std::string(99, 'x') + " FILE_ID.DIZ";
  ASSERT_EQ(tail114.size(), 114u);
  EXPECT_EQ(DosCommandLine(ArchiverCommandTail(tail114)), "/CPKZIP.EXE " + tail114);
  const std::string tail115 = "-a " + std::string(100, 'x') + " FILE_ID.DIZ";
  const std::string line = DosCommandLine(ArchiverCommandTail(tail115));
  EXPECT_EQ(line.size(), 126u);
  EXPECT_EQ(line, ("/CPKZIP.EXE " + tail115).substr(0, 126));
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
