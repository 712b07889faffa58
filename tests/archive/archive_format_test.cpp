// Telling an archive's format by the signature its first bytes carry: each
// format's signature, the near misses that must not be taken for one (an
// ARJ mark with an impossible header size, "ustar" in the wrong place, a
// text that happens to start with "-lh"), and the files left to the ZIP
// engine (no signature, empty).

#include "archive/archive_format.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro {
namespace {

using namespace std::string_literals;

std::string TarHeader(std::string_view magic_at_257) {
  std::string header(512, '\0');
  header.replace(0, 11, "FILE_ID.DIZ");
  header.replace(257, magic_at_257.size(), magic_at_257);
  return header;
}

// An LHA header's first 22 bytes: size, checksum, method, sizes and time,
// attribute, level.
std::string LhaHeader(std::string_view method, char level) {
  std::string header = "\x2d\x5a"s + std::string(method) + std::string(13, '\x01');
  header += level;
  header += '\x0b';
  return header;
}

TEST(ArchiveFormat, TheSignatureDecides) {
  const struct {
    const char* what;
    std::string start;
    ArchiveFormat format;
  } cases[] = {
      {"a ZIP local header", "PK\x03\x04\x14\0"s, ArchiveFormat::kZip},
      {"an empty ZIP archive", "PK\x05\x06"s + std::string(18, '\0'), ArchiveFormat::kZip},
      {"an empty file", "", ArchiveFormat::kZip},
      {"7z", "7z\xBC\xAF\x27\x1C\0\x04"s, ArchiveFormat::kSevenZip},
      {"RAR v4", "Rar!\x1A\x07\0"s, ArchiveFormat::kRar},
      {"RAR v5", "Rar!\x1A\x07\x01\0"s, ArchiveFormat::kRar},
      {"RAR with another version byte", "Rar!\x1A\x07\x02\0"s, ArchiveFormat::kUnknown},
      {"LHA -lh5-, level 0", LhaHeader("-lh5-", 0), ArchiveFormat::kLha},
      {"LHA -lz4-, level 2", LhaHeader("-lz4-", 2), ArchiveFormat::kLha},
      {"an LHA method with no header level", LhaHeader("-lh5-", 0x41), ArchiveFormat::kUnknown},
      {"text that starts like LHA", "--lh5 is an option", ArchiveFormat::kUnknown},
      {"CAB", "MSCF\0\0\0\0\x85\0\0\0"s, ArchiveFormat::kCab},
      {"POSIX tar",
       TarHeader("ustar\0"
                 "00"s),
       ArchiveFormat::kTar},
      {"GNU tar", TarHeader("ustar  \0"s), ArchiveFormat::kTar},
      {"ustar in the wrong place", "ustar" + std::string(507, '\0'), ArchiveFormat::kUnknown},
      {"gzip", "\x1F\x8B\x08\0"s, ArchiveFormat::kCompressed},
      {"bzip2", "BZh91AY&SY", ArchiveFormat::kCompressed},
      {"xz",
       "\xFD"
       "7zXZ\0\0"s,
       ArchiveFormat::kCompressed},
      {"zstd", "\x28\xB5\x2F\xFD\x04"s, ArchiveFormat::kCompressed},
      {"lzip", "LZIP\x01", ArchiveFormat::kCompressed},
      {"lz4", "\x04\x22\x4D\x18\x64"s, ArchiveFormat::kCompressed},
      {"compress", "\x1F\x9D\x90"s, ArchiveFormat::kCompressed},
      {"ARJ", "\x60\xEA\x29\x00\x22"s, ArchiveFormat::kArj},
      {"the ARJ mark with a header too large", "\x60\xEA\xFF\xFF\x22"s, ArchiveFormat::kUnknown},
      {"the ARJ mark with an empty header", "\x60\xEA\x00\x00"s, ArchiveFormat::kUnknown},
      {"a self-extractor", "MZ\x90\0"s, ArchiveFormat::kUnknown},
      {"text", "Just some text", ArchiveFormat::kUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatOfStart(c.start), c.format) << c.what;
}

TEST(ArchiveFormat, WhichFormatsTheOtherReaderTakes) {
  for (const ArchiveFormat f : {ArchiveFormat::kSevenZip, ArchiveFormat::kRar, ArchiveFormat::kLha, ArchiveFormat::kCab,
                                ArchiveFormat::kTar, ArchiveFormat::kCompressed}) {
    EXPECT_TRUE(ReadThroughOtherReader(f)) << FormatName(f);
  }
  for (const ArchiveFormat f : {ArchiveFormat::kZip, ArchiveFormat::kArj, ArchiveFormat::kUnknown}) {
    EXPECT_FALSE(ReadThroughOtherReader(f)) << FormatName(f);
  }
  EXPECT_EQ(ArticledFormatName(ArchiveFormat::kSevenZip), "a 7z archive");
  EXPECT_EQ(ArticledFormatName(ArchiveFormat::kLha), "an LHA archive");
  EXPECT_EQ(ArticledFormatName(ArchiveFormat::kArj), "an ARJ archive");
  EXPECT_EQ(ArticledFormatName(ArchiveFormat::kCompressed), "a compressed file");
}

}  // namespace
}  // namespace tavro
