#pragma once
// `tavro check` for an archive that is not plainly a ZIP archive: 7z, RAR,
// LHA, CAB and tar archives (read through the other-format reader, each
// description entry up to 64 KiB), a ZIP archive after other data, ARJ
// ("cannot read ARJ archives") and anything else ("not an archive").

#include <string>

#include "app/archive_check.h"

namespace tavro {

// Whether `path` is to be checked here rather than by the ZIP engine's own
// path: its start carries no ZIP signature. A file that cannot be read is
// left to the ZIP path, which says why.
bool CheckedAsOtherFormat(const std::string& path);

ArchiveCheck CheckOtherFormat(const std::string& path);

}  // namespace tavro
