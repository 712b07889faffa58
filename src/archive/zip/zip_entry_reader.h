#pragma once
// Reading entries out of an archive without changing it: finding an entry by
// name without regard to letter case, and reading one entry's bytes (stored
// or deflated), bounded in size. Used to show, check and start from the
// description an archive already carries.
//
//   auto archive = OpenArchiveForReading("GAME.ZIP");     // read-only, no lock
//   if (!archive) print(archive.status().message());
//   auto found = FindEntries(archive->directory, "FILE_ID.DIZ");
//   if (!found.empty()) {
//     auto bytes = ReadEntryData(*archive, *found.front(), 1 << 20);
//   }

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archive/zip/zip_directory.h"
#include "state/status.h"

namespace tavro::zip {

// An archive opened read-only: its directory, and the source its bytes are
// read from. Owns the file descriptor.
struct ReadableArchive {
  std::unique_ptr<ByteSource> source;
  Directory directory;
  int fd = -1;
  ReadableArchive() = default;
  ReadableArchive(ReadableArchive&&) noexcept;
  ReadableArchive& operator=(ReadableArchive&&) noexcept;
  ~ReadableArchive();
};

// Opens `path` read-only (a regular file only, never a FIFO or device) and
// reads its directory. A missing file, a directory, a non-ZIP or damaged
// archive fail with the reason in words (without the path, which the caller
// shows: "No such file or directory", "truncated ZIP archive (...)"); an
// empty or too short file is not an archive. Local headers are read only for
// the entries whose data is asked for.
Result<ReadableArchive> OpenArchiveForReading(const std::string& path);

// Fails, as reading it would, when `path` is a regular file too short to be
// an archive (0 bytes included); passes anything else, a missing file too.
// For the callers that hand the archive to another program.
Status CheckArchiveFileLength(const std::string& path);

// The entries whose name equals `name` without regard to ASCII letter case,
// in directory order.
std::vector<const CentralEntry*> FindEntries(const Directory& directory, std::string_view name);

// True when the entry is encrypted (general-purpose flag bit 0).
bool IsEncrypted(const CentralEntry& entry);

// The uncompressed bytes of `entry`, checked against its CRC. Fails with a
// reason in words for an encrypted entry, a compression method other than
// stored (0) or deflated (8), data that does not inflate or fails its CRC,
// and an entry larger than `max_bytes`, whatever its directory record says
// (inflating stops one byte past the bound).
Result<std::string> ReadEntryData(ReadableArchive& archive, const CentralEntry& entry, std::size_t max_bytes);

}  // namespace tavro::zip
