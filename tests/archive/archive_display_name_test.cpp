#include "archive/archive_display_name.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

struct DisplayNameCase {
  const char* path;
  const char* shown;
};

TEST(ArchiveDisplayName, FollowsTheNameAndExtensionRules) {
  const DisplayNameCase cases[] = {
      {"C:\\FILES\\ARCHIVE.ZIP", "ARCHIVE.ZIP"},
      {"C:\\FILES\\ARCHIVE", "ARCHIVE."},
      {"/home/sysop/uploads/archive.zip", "archive.zip"},
      {"A.ZIP", "A.ZIP"},
      {"D:NAME.ZIP", "NAME.ZIP"},
      {"/tmp/LONGERNAME.ZIP", "LONGERNA.ZIP"},  // name part keeps 8 characters
      {"/tmp/x.tar.gz", "x.tar"},               // from the first dot, 4 characters with it
      {"/tmp/file.", "file.."},                 // a lone dot stays
      {"/tmp/.hidden", ".hid"},                 // no name part, extension ".hid"
      {"/tmp/dir/", "."},                       // nothing after the last separator
      {"", "."},
      {"a/b\\c:d.e/f.zipper", "f.zip"},
  };
  for (const DisplayNameCase& c : cases) {
    EXPECT_EQ(ArchiveDisplayName(c.path), c.shown) << "path: " << c.path;
  }
}

}  // namespace
}  // namespace tavro
