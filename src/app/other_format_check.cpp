/*
 * Sorts out files recognised as something other than ZIP, and turns what the archive reader finds
 * in one into the ArchiveCheck that `tavro check` reports.
 */
#include "app/other_format_check.h"

#include <utility>

#include "archive/archive_description.h"
#include "archive/archive_format.h"
#include "archive/held_descriptions.h"

namespace tavro {

bool CheckedAsOtherFormat(const std::string& path) {
  const Result<ArchiveFormat> format = FormatOfFile(path);
  return format && *format != ArchiveFormat::kZip;
}

ArchiveCheck CheckOtherFormat(const std::string& path) {
  ArchiveCheck check;
  check.archive = path;
  Result<HeldDescriptions> held = ReadHeldDescriptions(path, kArchiveDescriptionLimit);
  // An archive that cannot be read still yields a result: its error is set and its descriptions
  // stay empty.
  if (!held) {
    check.error = held.status().message();
    return check;
  }
  check.comment = held->comment;
  for (HeldDescription& entry : held->entries) {
    DescriptionEntryCheck& described = check.descriptions.emplace_back();
    described.name = entry.name;
    described.usual_name = entry.usual_name;
    described.size = entry.size;
    described.encrypted = entry.encrypted;
    if (!entry.encrypted) described.error = std::move(entry.error);
    // The rules are applied only to bytes that were really read, so an encrypted or failed entry
    // keeps its default text result.
    if (!described.encrypted && described.error.empty()) described.text = CheckDescriptionText(entry.bytes);
  }
  return check;
}

}  // namespace tavro
