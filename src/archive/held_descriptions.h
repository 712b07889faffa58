#pragma once
// The description files an archive holds, whatever its format: the entries
// named FILE_ID.DIZ or DESC.SDI (in any letter case, at the top level),
// each read, bounded in size, without changing the archive. ZIP archives
// are read by the project's own engine, 7z, RAR, LHA, CAB and tar archives
// by the other-format reader; an ARJ archive is refused ("cannot read ARJ
// archives") and any other file is "not an archive".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_format.h"
#include "state/status.h"

namespace tavro {

struct HeldDescription {
  std::string name;             // as stored (FILE_ID.DIZ or DESC.SDI, in its letter case)
  std::string_view usual_name;  // FILE_ID.DIZ or DESC.SDI
  std::uint64_t size = 0;       // uncompressed, as the archive gives it
  bool encrypted = false;       // then not read, and `error` says so
  std::string error;            // why the entry could not be read; "" when it was
  std::string bytes;            // its bytes, when read
};

struct HeldDescriptions {
  ArchiveFormat format = ArchiveFormat::kZip;
  std::vector<HeldDescription> entries;  // in the archive's order
  std::optional<std::string> comment;    // a ZIP archive's comment, when it has one

  // The description as the screens take one: the first FILE_ID.DIZ, or else
  // the first DESC.SDI (read or not: the caller reports why not); none when
  // the archive holds neither.
  const HeldDescription* Chosen() const;
};

// Reads every description entry of the archive at `path`, each up to
// `limit` bytes (a larger one is an entry error; for the other formats at
// most kArchiveDescriptionLimit, 64 KiB, whatever the limit). Fails with the reason in
// words (without the path): the file cannot be opened, it is not an
// archive, its format is not read here, or it is damaged.
Result<HeldDescriptions> ReadHeldDescriptions(const std::string& path, std::size_t limit);

// Whether `name` (as an archive stores it, "./" in front allowed) is
// FILE_ID.DIZ or DESC.SDI in any letter case: the one it is, or "".
std::string_view DescriptionNameOf(std::string_view name);

}  // namespace tavro
