/*
 * Hands the bytes of an archive's description to the description reader; when there are none, the
 * result is nullopt, not blank lines.
 */
#include "app/archive_description_text.h"

#include <string>

#include "archive/archive_description.h"
#include "description/description_files.h"

namespace tavro {

std::optional<DescriptionLineArray> ArchiveDescriptionLines(std::string_view zip_file_name) {
  const std::optional<std::string> bytes = ReadArchiveDescription(zip_file_name);
  if (!bytes) return std::nullopt;
  return ReadDescriptionText(*bytes);
}

}  // namespace tavro
