// The description an archive already holds, as the editor's start text and
// for F3: found in any letter case, FILE_ID.DIZ before DESC.SDI, read by the
// rules of description files, and none for what cannot be read.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/archive_description_text.h"
#include "description/description_files.h"
#include "support/scratch_directory.h"
#include "support/shell_command.h"

namespace tavro {
namespace {

using testing::ScratchDirectory;

// A foreign description: one line per row, an indented line, a rule of
// dashes, an empty line, LF-only and CR LF line ends mixed.
const std::string kForeign = "SUPER GAME v2.1\r\n  A text adventure.\n-----\r\n\r\nRequires FOSSIL.\r\n";
const std::vector<std::string> kForeignLines = {"SUPER GAME v2.1", "  A text adventure.", "-----", "",
                                                "Requires FOSSIL."};

std::vector<std::string> Ten(std::vector<std::string> lines) {
  lines.resize(kDescriptionLineCount);
  return lines;
}

std::optional<std::vector<std::string>> AsStrings(const std::optional<DescriptionLineArray>& lines) {
  if (!lines) return std::nullopt;
  std::vector<std::string> out;
  for (const DescriptionLine& line : *lines) out.push_back(line.str());
  return out;
}

// Makes GAME.ZIP in the current directory with zip: each file, in order,
// written with its bytes and added with the options given.
struct Member {
  std::string name;
  std::string bytes;
  std::string options;  // for zip: "-0" stored, "-9" deflated, "-P secret" encrypted
};
void MakeArchive(const std::vector<Member>& members) {
  for (const Member& m : members) {
    ScratchDirectory::Put(m.name, m.bytes);
    const testing::CommandRun run =
        testing::RunShellCommand("zip -q -X " + m.options + " GAME.ZIP '" + m.name + "' 2>&1 && rm '" + m.name + "'");
    ASSERT_EQ(run.exit_code, 0) << run.output;
  }
}

TEST(ArchiveDescription, TheArchivesOwnDescriptionReadByTheRulesOfFiles) {
  const std::string compressible = kForeign + std::string(2000, ' ') + "\r\n";
  const std::string megabyte(1 << 20, '-');
  struct Case {
    const char* what;
    std::vector<Member> members;
    std::optional<std::vector<std::string>> lines;  // none: the archive gives no description
  };
  const std::vector<Case> cases = {
      {"stored", {{"FILE_ID.DIZ", kForeign, "-0"}}, Ten(kForeignLines)},
      {"deflated, with a line cut to 45",
       {{"FILE_ID.DIZ", compressible, "-9"}},
       Ten({"SUPER GAME v2.1", "  A text adventure.", "-----", "", "Requires FOSSIL.", std::string(45, ' ')})},
      {"lower-case name", {{"file_id.diz", kForeign, ""}}, Ten(kForeignLines)},
      {"DESC.SDI when there is no FILE_ID.DIZ", {{"desc.sdi", "from SDI\r\n", ""}}, Ten({"from SDI"})},
      {"FILE_ID.DIZ before DESC.SDI",
       {{"DESC.SDI", "from SDI\r\n", ""}, {"FILE_ID.DIZ", "from DIZ\r\n", ""}},
       Ten({"from DIZ"})},
      {"absent", {{"README.TXT", "no description here\r\n", ""}}, std::nullopt},
      {"a 1 MB FILE_ID.DIZ is no description", {{"FILE_ID.DIZ", megabyte, "-9"}}, std::nullopt},
      {"an encrypted FILE_ID.DIZ cannot be read", {{"FILE_ID.DIZ", kForeign, "-P secret"}}, std::nullopt},
      {"an encrypted FILE_ID.DIZ gives way to a DESC.SDI",
       {{"FILE_ID.DIZ", kForeign, "-P secret"}, {"DESC.SDI", "from SDI\r\n", ""}},
       Ten({"from SDI"})},
      {"an empty FILE_ID.DIZ is an empty description", {{"FILE_ID.DIZ", "", ""}}, Ten({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    MakeArchive(c.members);
    EXPECT_EQ(AsStrings(ArchiveDescriptionLines("GAME.ZIP")), c.lines);
    // The archive is read, not changed.
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"GAME.ZIP"}));
  }
}

TEST(ArchiveDescription, TheArchiveIsFoundAsTheArchiverFindsIt) {
  ScratchDirectory dir;
  MakeArchive({{"FILE_ID.DIZ", "found\r\n", ""}});
  ASSERT_EQ(testing::RunShellCommand("mv GAME.ZIP game.zip").exit_code, 0);
  // ".zip" is added to a name without an extension, as the archiver adds it.
  EXPECT_EQ(AsStrings(ArchiveDescriptionLines("game")), Ten({"found"}));
  EXPECT_EQ(AsStrings(ArchiveDescriptionLines((dir.path() / "game.zip").string())), Ten({"found"}));
  // A new archive, a damaged one, and no name at all give none.
  EXPECT_EQ(ArchiveDescriptionLines("new.zip"), std::nullopt);
  ScratchDirectory::Put("text.zip", "not an archive\r\n");
  EXPECT_EQ(ArchiveDescriptionLines("text.zip"), std::nullopt);
  EXPECT_EQ(ArchiveDescriptionLines(""), std::nullopt);
}

}  // namespace
}  // namespace tavro
