#pragma once
// The reader of the archive formats the ZIP engine does not read: 7z, RAR
// (v4 and v5), LHA/LZH, CAB and tar, plain or compressed (gzip, bzip2, xz,
// lzip, zstd, lz4, compress). It reads only, through libarchive, and only
// the format the file's signature names, so nothing is taken for an
// archive that is not one. Nothing of libarchive shows outside this reader.

#include <cstddef>
#include <string>
#include <vector>

#include "archive/archive_format.h"
#include "archive/held_descriptions.h"
#include "state/status.h"

namespace tavro {

// The FILE_ID.DIZ and DESC.SDI entries of the archive at `path` (of
// `format`, one ReadThroughOtherReader takes), in the archive's order, each
// read up to `limit` bytes. The whole archive is read through, so a damaged
// one fails ("damaged 7z archive (...)") even where its description could
// be read; a compressed stream that holds no tar archive is not an archive.
Result<std::vector<HeldDescription>> ReadOtherFormatDescriptions(const std::string& path, ArchiveFormat format,
                                                                 std::size_t limit);

}  // namespace tavro
