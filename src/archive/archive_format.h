#pragma once
// What kind of archive a file is, told by the signature its first bytes
// carry and never by its name: ZIP (the project's own engine reads and
// updates it), the formats read through the other-format reader (7z, RAR
// v4 and v5, LHA/LZH, CAB, tar, and the compressed streams a tar archive
// comes in), and ARJ, which nothing here reads. A file with none of these
// signatures is left to the ZIP engine, which also finds a ZIP archive
// after a self-extractor's code; where that finds none either, the file is
// not an archive.

#include <cstddef>
#include <string>
#include <string_view>

#include "state/status.h"

namespace tavro {

enum class ArchiveFormat {
  kZip,         // a ZIP signature at the start, or an empty file
  kSevenZip,    // 7z
  kRar,         // RAR v4 or v5
  kLha,         // LHA / LZH
  kCab,         // Microsoft cabinet
  kTar,         // POSIX or GNU tar
  kCompressed,  // gzip, bzip2, xz, lzip, zstd, lz4 or compress: a tar archive, perhaps
  kArj,
  kUnknown,  // no signature known here
};

// How many bytes of the start the signatures need (tar's is at 257).
inline constexpr std::size_t kFormatSignatureBytes = 512;

ArchiveFormat FormatOfStart(std::string_view start);

// Reads the start of the regular file at `path`; a missing file, a
// directory or a device fails with the reason in words.
Result<ArchiveFormat> FormatOfFile(const std::string& path);

// "7z", "RAR", "LHA", "CAB", "tar", "ARJ", "ZIP"; "compressed" for a stream.
std::string_view FormatName(ArchiveFormat format);

// "a 7z archive", "an LHA archive", "a compressed file".
std::string ArticledFormatName(ArchiveFormat format);

// Whether the other-format reader reads the format.
bool ReadThroughOtherReader(ArchiveFormat format);

inline constexpr std::string_view kCannotReadArj = "cannot read ARJ archives";
inline constexpr std::string_view kNotAnArchive = "not an archive";

}  // namespace tavro
