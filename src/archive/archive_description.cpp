/*
 * Looks an entry up by name in the archive's directory and returns its bytes, treating each
 * failure as no description.
 */
#include "archive/archive_description.h"

#include <utility>

#include "archive/archiver_run.h"
#include "archive/zip/zip_entry_reader.h"

namespace tavro {

std::optional<std::string> ReadArchiveDescription(std::string_view archive_name) {
  if (archive_name.empty()) return std::nullopt;
  Result<zip::ReadableArchive> archive = zip::OpenArchiveForReading(ArchivePathWithExtension(archive_name));
  if (!archive) return std::nullopt;
  // Every FILE_ID.DIZ entry is tried before the first DESC.SDI.
  for (const std::string_view name : {kDizOperand, kSdiOperand}) {
    for (const zip::CentralEntry* entry : zip::FindEntries(archive->directory, name)) {
      Result<std::string> bytes = zip::ReadEntryData(*archive, *entry, kArchiveDescriptionLimit);
      // An entry that fails to read is passed over, so a later duplicate can still serve.
      if (bytes) return std::move(*bytes);
    }
  }
  return std::nullopt;
}

}  // namespace tavro
