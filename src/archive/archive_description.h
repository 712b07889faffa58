#pragma once
// The description an archive already carries: the bytes of its FILE_ID.DIZ
// (the name in any letter case), or else of its DESC.SDI, read through the
// ZIP engine without changing the archive.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// Far more than ten lines of 45 characters need, even with long lines that
// are cut when read; a larger entry is not taken for a description.
inline constexpr std::size_t kArchiveDescriptionLimit = 64 * 1024;

// The bytes of the first entry that can be read of: the entries named
// FILE_ID.DIZ in any letter case, then those named DESC.SDI, in directory
// order. Only stored and deflated entries of at most kArchiveDescriptionLimit
// bytes whose CRC is right can be read; an encrypted one cannot. None when
// the archive (`archive_name` as chosen, ".zip" added as the archiver adds
// it) does not exist, cannot be read, or holds no such entry.
std::optional<std::string> ReadArchiveDescription(std::string_view archive_name);

}  // namespace tavro
