// Directory listing for the file dialog: kinds of entries, links, canonical
// paths and failures.
#include "platform/os/directory.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "support/deep_directory.h"
#include "ui/file_dialog_fixture.h"

namespace tavro::platform {
namespace {

using testing::ScratchTree;

// Gathers what ReadDirectory hands to its callback into a map sorted by name, so the tests don't
// depend on the order in which the system lists a directory. A name reported twice would keep its
// first kind, since emplace doesn't overwrite. Without a status pointer the outcome of the read is
// dropped, and a failed read then looks like an empty directory.
std::map<std::string, EntryKind> Entries(const std::string& directory, Status* status = nullptr) {
  std::map<std::string, EntryKind> entries;
  Status read = ReadDirectory(directory,
                              [&](std::string_view name, EntryKind kind) { entries.emplace(std::string(name), kind); });
  if (status != nullptr) *status = std::move(read);
  return entries;
}

TEST(DirectoryTest, EntriesCountAsWhatTheyAreOrPointTo) {
  ScratchTree tree;
  tree.File("plain.zip", "x");
  tree.File(".hidden.zip");
  tree.Directory("sub");
  tree.Link("plain.zip", "to_file.zip");
  tree.Link("sub", "to_dir");
  // The target doesn't exist, so there is nothing to take a kind from: the link is still listed,
  // but as kOther.
  tree.Link("missing", "dangling.zip");
  // A FIFO is neither a regular file nor a directory; its .zip name shows that the kind doesn't
  // come from the extension.
  ASSERT_EQ(::mkfifo(tree.Path("pipe.zip").c_str(), 0600), 0);

  // Starts as a failure, so ok() below can only come from the status that Entries stores.
  Status read = Status::Fail("not read");
  const auto entries = Entries(tree.root(), &read);
  EXPECT_TRUE(read.ok()) << read.message();
  const std::map<std::string, EntryKind> expected = {
      {"plain.zip", EntryKind::kFile},   {".hidden.zip", EntryKind::kFile}, {"sub", EntryKind::kDirectory},
      {"to_file.zip", EntryKind::kFile}, {"to_dir", EntryKind::kDirectory}, {"dangling.zip", EntryKind::kOther},
      {"pipe.zip", EntryKind::kOther},
  };
  EXPECT_EQ(entries, expected);  // no "." or ".."
}

// A path longer than PATH_MAX, which open() and realpath() refuse whole:
// listed, made canonical (through "..", a link and the names themselves)
// and its files' details read.
TEST(DirectoryTest, APathLongerThanPathMaxIsReadThroughDescriptors) {
  ScratchTree tree;
  tree.Directory("elsewhere");
  // 5000 is above Linux's PATH_MAX of 4096.
  testing::DeepDirectory deep(tree.root(), 5000);
  ASSERT_GE(deep.path().size(), 5000u);
  deep.File("GAME.ZIP", "12345");
  deep.Link(tree.Path("elsewhere"), "out");
  deep.Link("GAME.ZIP", "LINKED.ZIP");

  Status read = Status::Fail("not read");
  EXPECT_EQ(Entries(deep.path(), &read),
            (std::map<std::string, EntryKind>{
                {"GAME.ZIP", EntryKind::kFile}, {"LINKED.ZIP", EntryKind::kFile}, {"out", EntryKind::kDirectory}}));
  EXPECT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(Entries(deep.parent()).count(deep.component()), 1u);

  // The second argument is resolved against the first, and the result is an absolute path without
  // links, dots or doubled slashes.
  EXPECT_EQ(CanonicalDirectory(deep.parent(), deep.component()), deep.path());
  EXPECT_EQ(CanonicalDirectory(deep.path(), ".."), deep.parent());
  EXPECT_EQ(CanonicalDirectory("/", deep.path() + "/./"), deep.path());
  // The link leaves the deep tree, so a path over the limit resolves to a short one.
  EXPECT_EQ(CanonicalDirectory(deep.path(), "out"), tree.Path("elsewhere"));
  // An existing file gives nullopt just as a missing name does, because only directories have a
  // result here.
  EXPECT_EQ(CanonicalDirectory(deep.path(), "GAME.ZIP"), std::nullopt);
  EXPECT_EQ(CanonicalDirectory(deep.path(), "nowhere"), std::nullopt);

  const std::optional<FileDetails> details = ReadFileDetails(deep.path() + "/LINKED.ZIP");
  ASSERT_TRUE(details.has_value());
  // The size is that of GAME.ZIP, the 5 bytes of "12345"; the link itself would measure 8, the
  // length of its target's name.
  EXPECT_EQ(details->size, 5u);
  EXPECT_FALSE(ReadFileDetails(deep.path() + "/missing.zip").has_value());
}

TEST(DirectoryTest, UnreadableDirectoriesFail) {
  ScratchTree tree;
  tree.File("file");
  const struct {
    const char* name;
    int error_number;
  } cases[] = {{"nowhere", ENOENT}, {"file", ENOTDIR}};
  for (const auto& c : cases) {
    Status read;
    EXPECT_TRUE(Entries(tree.Path(c.name), &read).empty()) << c.name;
    EXPECT_FALSE(read.ok()) << c.name;
    EXPECT_EQ(read.error_number(), c.error_number) << c.name;
    // The message is the bare system text, without the path.
    EXPECT_EQ(read.message(), std::strerror(c.error_number)) << c.name;
  }
}

TEST(DirectoryTest, PathsAreCanonicalAndJoinedWithOneSlash) {
  ScratchTree tree;
  tree.Directory("a/b");
  tree.File("a/f");
  tree.Link(tree.Path("a/b"), "link");
  EXPECT_EQ(CanonicalDirectory(tree.root(), "a/b"), tree.Path("a/b"));
  EXPECT_EQ(CanonicalDirectory(tree.Path("a/b"), ".."), tree.Path("a"));
  // An absolute second argument replaces the base, so it doesn't matter that /nowhere doesn't
  // exist.
  EXPECT_EQ(CanonicalDirectory("/nowhere", tree.Path("a//b/")), tree.Path("a/b"));
  EXPECT_EQ(CanonicalDirectory(tree.root(), "link"), tree.Path("a/b"));
  EXPECT_EQ(CanonicalDirectory(tree.root(), "a/f"), std::nullopt);
  EXPECT_EQ(CanonicalDirectory(tree.root(), "nowhere"), std::nullopt);

  EXPECT_EQ(ParentDirectory("/srv/uploads"), "/srv");
  EXPECT_EQ(ParentDirectory("/srv"), "/");
  // The root is its own parent, so going up repeatedly ends there.
  EXPECT_EQ(ParentDirectory("/"), "/");
  EXPECT_EQ(JoinPath("/srv", "A.ZIP"), "/srv/A.ZIP");
  EXPECT_EQ(JoinPath("/", "A.ZIP"), "/A.ZIP");

  // Declared after tree and therefore destroyed before it.
  testing::WorkingDirectoryScope scope(tree.Path("a"));
  EXPECT_EQ(WorkingDirectory(), tree.Path("a"));
}

TEST(DirectoryTest, FileDetails) {
  ScratchTree tree;
  tree.File("f.zip", std::string(1234, 'x'));
  // The access time comes first, then the modification time, both in seconds since the epoch.
  const timeval times[2] = {{764'900'000, 0}, {764'900'000, 0}};
  ASSERT_EQ(::utimes(tree.Path("f.zip").c_str(), times), 0);
  // Mode 0444 leaves no write bit for owner, group or others.
  ASSERT_EQ(::chmod(tree.Path("f.zip").c_str(), 0444), 0);
  const auto details = ReadFileDetails(tree.Path("f.zip"));
  ASSERT_TRUE(details);
  EXPECT_EQ(details->size, 1234u);
  EXPECT_EQ(details->modified, 764'900'000);
  EXPECT_TRUE(details->read_only);
  EXPECT_FALSE(ReadFileDetails(tree.Path("gone.zip")));
}

}  // namespace
}  // namespace tavro::platform
