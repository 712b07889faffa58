/*
 * Collects the description entries of an archive into memory. The format found for the file picks
 * the path: ARJ is refused, formats of the other reader go there, and everything else, an unknown
 * signature included, is tried as ZIP. Trouble with the archive itself fails the call, while
 * trouble with one ZIP entry is kept in that entry's error so that the others are still returned.
 * Entries carry their usual name, by which the preferred one is later picked.
 */
#include "archive/held_descriptions.h"

#include <algorithm>
#include <utility>

#include "archive/archive_description.h"
#include "archive/archiver_run.h"
#include "archive/other_format_reader.h"
#include "archive/zip/zip_entry_reader.h"

namespace tavro {
namespace {

// Folds only A to Z, so the result does not depend on the locale; names of different length never
// match.
bool SameLetters(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

Result<HeldDescriptions> ReadZip(const std::string& path, ArchiveFormat format, std::size_t limit) {
  Result<zip::ReadableArchive> opened = zip::OpenArchiveForReading(path);
  if (!opened) {
    // A file with no signature of any archive, in which the engine found no
    // ZIP archive either (after a self-extractor's code, say). One too short
    // to hold an end record (a failed upload) keeps the engine's word for it.
    if (format == ArchiveFormat::kUnknown && opened.status().message().starts_with("not a ZIP archive") &&
        zip::CheckArchiveFileLength(path)) {
      return Status::Fail(std::string(kNotAnArchive));
    }
    return opened.status();
  }
  zip::ReadableArchive& archive = *opened;
  HeldDescriptions held;
  held.format = ArchiveFormat::kZip;
  if (!archive.directory.comment.empty()) held.comment = archive.directory.comment;
  std::vector<std::pair<const zip::CentralEntry*, std::string_view>> found;
  for (const std::string_view usual : {kDizOperand, kSdiOperand}) {
    for (const zip::CentralEntry* entry : zip::FindEntries(archive.directory, usual)) found.emplace_back(entry, usual);
  }
  // The search above went name by name, so every FILE_ID.DIZ came before any DESC.SDI. Ordering by
  // entry address restores the directory's order: with DESC.SDI as record 0 and FILE_ID.DIZ as
  // record 5, DESC.SDI comes first again.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [entry, usual] : found) {
    HeldDescription& described = held.entries.emplace_back();
    described.name = std::string(archive.directory.Name(*entry));
    described.usual_name = usual;
    described.size = entry->uncompressed_size;
    described.encrypted = zip::IsEncrypted(*entry);
    Result<std::string> bytes = zip::ReadEntryData(archive, *entry, limit);
    if (bytes) {
      described.bytes = std::move(*bytes);
    } else {
      described.error = bytes.status().message();
    }
  }
  return held;
}

}  // namespace

// The names form the outer loop, so a FILE_ID.DIZ wins even when a DESC.SDI stands before it. The
// pointer refers into `entries` and lasts only as long as that vector is unchanged.
const HeldDescription* HeldDescriptions::Chosen() const {
  for (const std::string_view usual : {kDizOperand, kSdiOperand}) {
    for (const HeldDescription& entry : entries) {
      if (entry.usual_name == usual) return &entry;
    }
  }
  return nullptr;
}

// Returns a view of the constant, not of `name`, so it may outlive the argument. "././file_id.diz"
// gives FILE_ID.DIZ, while "docs/FILE_ID.DIZ" gives "" because its directory stays in the
// comparison.
std::string_view DescriptionNameOf(std::string_view name) {
  while (name.starts_with("./")) name.remove_prefix(2);
  for (const std::string_view usual : {kDizOperand, kSdiOperand}) {
    if (SameLetters(name, usual)) return usual;
  }
  return {};
}

Result<HeldDescriptions> ReadHeldDescriptions(const std::string& path, std::size_t limit) {
  const Result<ArchiveFormat> format = FormatOfFile(path);
  if (!format) return format.status();
  if (*format == ArchiveFormat::kArj) return Status::Fail(std::string(kCannotReadArj));
  if (ReadThroughOtherReader(*format)) {
    Result<std::vector<HeldDescription>> entries =
        ReadOtherFormatDescriptions(path, *format, std::min(limit, kArchiveDescriptionLimit));
    if (!entries) return entries.status();
    HeldDescriptions held;
    held.format = *format;
    held.entries = std::move(*entries);
    return held;
  }
  return ReadZip(path, *format, limit);
}

}  // namespace tavro
