/*
 * Runs a table of DOS and Unix style paths through ArchiveDisplayName and compares what is left
 * after the last separator or drive colon.
 */
#include "archive/archive_display_name.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

struct DisplayNameCase {
  const char* path;
  const char* shown;
};

TEST(ArchiveDisplayName, IsTheFileNameWithoutItsDirectory) {
  // "\xC3\x9C" stands in a literal of its own because the B and E after it are hex digits and
  // would be read into the escape.
  const DisplayNameCase cases[] = {
      {"C:\\FILES\\ARCHIVE.ZIP", "ARCHIVE.ZIP"},
      {"C:\\FILES\\ARCHIVE", "ARCHIVE"},  // no dot added
      {"/home/sysop/uploads/supergame-v21-final.zip", "supergame-v21-final.zip"},
      {"D:NAME.ZIP", "NAME.ZIP"},
      {"/tmp/x.tar.gz", "x.tar.gz"},
      {"/tmp/.hidden", ".hidden"},
      {"/tmp/dir/", ""},
      {"", ""},
      {"/u/\xC3\x9C"
       "BER.zip",
       "\xC3\x9C"
       "BER.zip"},  // bytes kept; decoding is the screen's
  };
  for (const DisplayNameCase& c : cases) {
    EXPECT_EQ(ArchiveDisplayName(c.path), c.shown) << "path: " << c.path;
  }
}

}  // namespace
}  // namespace tavro
