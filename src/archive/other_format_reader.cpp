#include "archive/other_format_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string>
#include <string_view>

#include "archive/zip/zip_directory.h"

namespace tavro {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

struct ArchiveCloser {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<struct archive, ArchiveCloser>;

// Only the format the signature named, and for a compressed stream only
// tar inside it. A filter that libarchive would run as an outside program
// (where it was built without the library) answers ARCHIVE_WARN; that is
// taken as it is.
void SupportFormat(struct archive* a, ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::kSevenZip: archive_read_support_format_7zip(a); break;
    case ArchiveFormat::kRar:
      archive_read_support_format_rar(a);
      archive_read_support_format_rar5(a);
      break;
    case ArchiveFormat::kLha: archive_read_support_format_lha(a); break;
    case ArchiveFormat::kCab: archive_read_support_format_cab(a); break;
    case ArchiveFormat::kTar: archive_read_support_format_tar(a); break;
    case ArchiveFormat::kCompressed:
      archive_read_support_filter_gzip(a);
      archive_read_support_filter_bzip2(a);
      archive_read_support_filter_xz(a);
      archive_read_support_filter_lzip(a);
      archive_read_support_filter_zstd(a);
      archive_read_support_filter_lz4(a);
      archive_read_support_filter_compress(a);
      archive_read_support_format_tar(a);
      // What tar does not take: a compressed file that is no archive.
      archive_read_support_format_raw(a);
      break;
    case ArchiveFormat::kZip:
    case ArchiveFormat::kArj:
    case ArchiveFormat::kUnknown: break;
  }
}

std::string Reason(struct archive* a) {
  const char* text = archive_error_string(a);
  return text != nullptr && *text != '\0' ? text : "unknown error";
}

std::string FormatLabel(ArchiveFormat format) {
  return format == ArchiveFormat::kCompressed ? "compressed tar" : std::string(FormatName(format));
}

Status Damaged(struct archive* a, ArchiveFormat format) {
  const int error = archive_errno(a);
  return Status::Fail("damaged " + FormatLabel(format) + " archive (" + Reason(a) + ")", error > 0 ? error : 0);
}

// As the ZIP engine words an entry's failure: `entry "FILE_ID.DIZ" is ...`.
std::string EntryFailure(const std::string& name, const std::string& what) {
  return "entry " + zip::PrintableName(name) + " " + what;
}

// The entry's bytes, up to `limit`; an entry error in `described`. Returns
// false when the archive cannot be read on.
bool ReadEntry(struct archive* a, std::size_t limit, HeldDescription& described) {
  char block[8192];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, block, sizeof block);
    if (n == 0) return true;
    if (n < 0) {
      described.error = EntryFailure(described.name, "is damaged (" + Reason(a) + ")");
      described.bytes.clear();
      return n != ARCHIVE_FATAL;
    }
    if (described.bytes.size() + static_cast<std::size_t>(n) > limit) {
      described.error =
          EntryFailure(described.name, "is larger than the " + std::to_string(limit) + " bytes that are read");
      described.bytes.clear();
      return true;  // the rest is skipped by the next header's read
    }
    described.bytes.append(block, static_cast<std::size_t>(n));
  }
}

}  // namespace

Result<std::vector<HeldDescription>> ReadOtherFormatDescriptions(const std::string& path, ArchiveFormat format,
                                                                 std::size_t limit) {
  ArchiveHandle handle(archive_read_new());
  if (!handle) return Status::Fail("out of memory");
  struct archive* a = handle.get();
  SupportFormat(a, format);
  if (archive_read_open_filename(a, path.c_str(), kBlockSize) != ARCHIVE_OK) return Damaged(a, format);
  std::vector<HeldDescription> found;
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int status = archive_read_next_header(a, &entry);
    if (status == ARCHIVE_EOF) break;
    if (status == ARCHIVE_FATAL || status == ARCHIVE_RETRY) return Damaged(a, format);
    if (archive_format(a) == ARCHIVE_FORMAT_RAW) return Status::Fail(std::string(kNotAnArchive));
    // ARCHIVE_WARN (a name the locale cannot show, say) still gives the entry.
    const char* pathname = archive_entry_pathname(entry);
    if (pathname == nullptr) pathname = archive_entry_pathname_utf8(entry);
    if (pathname == nullptr) continue;
    const std::string_view usual = DescriptionNameOf(pathname);
    if (usual.empty() || archive_entry_filetype(entry) != AE_IFREG) continue;
    HeldDescription& described = found.emplace_back();
    described.name = pathname;
    while (described.name.starts_with("./")) described.name.erase(0, 2);
    described.usual_name = usual;
    described.size = archive_entry_size_is_set(entry) ? static_cast<std::uint64_t>(archive_entry_size(entry)) : 0;
    if (archive_entry_is_encrypted(entry)) {
      described.encrypted = true;
      described.error = EntryFailure(described.name, "is encrypted and cannot be read");
      continue;
    }
    if (!ReadEntry(a, limit, described)) return Damaged(a, format);
  }
  return found;
}

}  // namespace tavro
