/*
 * Opens a ZIP archive read-only and turns one directory entry at a time into checked, uncompressed
 * bytes. OpenArchiveForReading loads the directory through a source set up on the open descriptor;
 * FindEntries picks records from that directory, and ReadEntryData takes such a record back
 * together with the archive it came from. A read refuses what the record alone rules out, then
 * locates the data, copies or inflates it, and last compares size and CRC. Failures travel upwards
 * as a Status, with the entry's name in those that concern its contents.
 */
#include "archive/zip/zip_entry_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "archive/zip/zip_file_ops.h"
#include "archive/zip/zip_format.h"

namespace tavro::zip {

// The moved-from object is left with descriptor -1, so its destructor closes nothing. The
// descriptor's number does not change, so the source that was built on it stays usable in its new
// owner.
ReadableArchive::ReadableArchive(ReadableArchive&& other) noexcept
    : source(std::move(other.source)), directory(std::move(other.directory)), fd(std::exchange(other.fd, -1)) {}

ReadableArchive& ReadableArchive::operator=(ReadableArchive&& other) noexcept {
  // Without this test, a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd >= 0) ::close(fd);
    source = std::move(other.source);
    directory = std::move(other.directory);
    fd = std::exchange(other.fd, -1);
  }
  return *this;
}

ReadableArchive::~ReadableArchive() {
  // The source was built on this descriptor, so it goes before the descriptor is closed.
  source.reset();
  if (fd >= 0) ::close(fd);
}

Result<ReadableArchive> OpenArchiveForReading(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return SystemFailure(errno);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return SystemFailure(errno);
  // open() with O_RDONLY succeeds on a directory, so it has to be refused here.
  if (S_ISDIR(st.st_mode)) return Status::Fail("it is a directory, not an archive");
  if (!S_ISREG(st.st_mode)) return Status::Fail("not a regular file");

  ReadableArchive archive;
  // Ownership passes from the UniqueFd to the archive, so there is one closer at a time; a failure
  // below closes the descriptor through the archive's destructor.
  archive.fd = fd.Release();
  const auto size = static_cast<std::uint64_t>(st.st_size);
  archive.source = std::make_unique<FileSource>(archive.fd, size);
  // Local headers are read only for the entries whose data is asked for.
  Status status = ReadDirectory(*archive.source, LocalHeaders::kSkip, &archive.directory);
  if (!status) return status;
  return archive;
}

// Works from stat() alone: symbolic links are followed, and the file is neither opened nor read.
Status CheckArchiveFileLength(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Status::Ok();
  return CheckArchiveLength(static_cast<std::uint64_t>(st.st_size));
}

// The pointers refer into `directory.entries`, so the directory must outlive them and its entries
// must stay in place. Duplicate names all appear; no match gives an empty vector.
std::vector<const CentralEntry*> FindEntries(const Directory& directory, std::string_view name) {
  std::vector<const CentralEntry*> found;
  for (const CentralEntry& e : directory.entries) {
    if (SameNameIgnoringCase(directory.Name(e), name)) found.push_back(&e);
  }
  return found;
}

bool IsEncrypted(const CentralEntry& entry) { return (entry.flags & 0x0001) != 0; }

namespace {

constexpr std::size_t kReadPiece = 64 * 1024;

Status EntryFailure(std::string_view name, const std::string& what) {
  return Status::Fail("entry " + PrintableName(name) + " " + what);
}

Status TooLarge(std::string_view name, std::size_t max_bytes) {
  return EntryFailure(name, "is larger than the " + std::to_string(max_bytes) + " bytes that are read");
}

// Where the entry's data begins, from its local header when the directory
// was read without them; checked to lie inside the entry's extent.
Result<std::uint64_t> DataOffset(ReadableArchive& archive, const CentralEntry& e, std::string_view name) {
  std::uint64_t data = e.data_offset;
  // 0 can mark an unknown offset because a local header always precedes the data.
  if (data == 0) {
    std::string header(kLocalHeaderSize, '\0');
    Status status = archive.source->ReadAt(e.local_offset, header.size(), header.data());
    if (!status) return Status::Fail("read error: " + status.message(), status.error_number());
    if (Load32(header, 0) != kLocalHeaderSignature) {
      return Status::Fail("damaged ZIP archive (no local header where the directory puts entry " + PrintableName(name) +
                          ")");
    }
    // The lengths of name and extra field come from the local header, since its extra field may
    // differ from the central record's. A header at 100 with an 11-byte name and no extra field
    // puts the data at 100 + 30 + 11 = 141.
    data = e.local_offset + kLocalHeaderSize + Load16(header, 26) + Load16(header, 28);
  }
  const std::uint64_t end = e.extent_end != 0 ? e.extent_end : archive.directory.central_offset;
  // The first test keeps `end - data` from wrapping, and subtracting avoids a sum that could
  // overflow. With data at 141 and end at 200, at most 59 compressed bytes pass.
  if (data > end || e.compressed_size > end - data) {
    return Status::Fail("damaged ZIP archive (entry " + PrintableName(name) + " runs past its end)");
  }
  return data;
}

Status ReadStored(ByteSource& source, std::uint64_t at, const CentralEntry& e, std::string_view name,
                  std::string* out) {
  // Equal sizes also bound the allocation below, because ReadEntryData has already held the
  // uncompressed size to its limit.
  if (e.compressed_size != e.uncompressed_size) {
    return EntryFailure(name, "is damaged (stored, but its two sizes differ)");
  }
  out->resize(static_cast<std::size_t>(e.compressed_size));
  Status status = source.ReadAt(at, out->size(), out->data());
  if (!status) return Status::Fail("read error: " + status.message(), status.error_number());
  return Status::Ok();
}

// Inflates the raw deflate stream at `at`, never producing more than
// `max_bytes` (one byte more tells that the bound was passed).
Status Inflate(ByteSource& source, std::uint64_t at, const CentralEntry& e, std::string_view name,
               std::size_t max_bytes, std::string* out) {
  z_stream z{};
  // Negative window bits select raw deflate, as ZIP entries carry no zlib header or trailer.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return EntryFailure(name, "cannot be inflated (out of memory)");
  // Frees zlib's state on each return below; it is set up only once inflateInit2 has succeeded.
  struct End {
    z_stream* z;
    ~End() { inflateEnd(z); }
  } end{&z};

  // Cannot wrap to 0, because ReadEntryData lowers the bound to leave room for this byte.
  const std::size_t limit = max_bytes + 1;
  // One byte above the recorded size lets a correct stream reach its end without growing the
  // buffer, and gives an empty entry some output room. A record of 1000 bytes starts with 1001.
  out->assign(static_cast<std::size_t>(std::min<std::uint64_t>(e.uncompressed_size, max_bytes)) + 1, '\0');
  std::string input(static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, e.compressed_size)), '\0');
  std::uint64_t left = e.compressed_size;
  std::size_t produced = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    // Refill only once zlib has consumed the whole piece, since next_in points into `input`.
    if (z.avail_in == 0) {
      if (left == 0) return EntryFailure(name, "is damaged (its data ends before the deflated stream does)");
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(input.size(), left));
      Status status = source.ReadAt(at, n, input.data());
      if (!status) return Status::Fail("read error: " + status.message(), status.error_number());
      at += n;
      left -= n;
      z.next_in = reinterpret_cast<Bytef*>(input.data());
      z.avail_in = static_cast<uInt>(n);
    }
    // The recorded size was too low, so grow by doubling, from at least 4096 up to the limit: 1001
    // becomes 4096, then 8192.
    if (produced == out->size()) {
      if (out->size() >= limit) return TooLarge(name, max_bytes);
      out->resize(std::min(limit, std::max(out->size() * 2, std::size_t{4096})));
    }
    z.next_out = reinterpret_cast<Bytef*>(out->data() + produced);
    // avail_out is narrower than size_t on 64-bit systems, so a very large buffer is filled over
    // several calls.
    z.avail_out = static_cast<uInt>(std::min<std::size_t>(out->size() - produced, 1u << 30));
    const uInt room = z.avail_out;
    rc = inflate(&z, Z_NO_FLUSH);
    produced += room - z.avail_out;
    // Z_BUF_ERROR is not in this list: it only means that no progress was possible, and the next
    // round supplies input or room.
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR) {
      return EntryFailure(name, "is damaged (its data does not inflate)");
    }
    // With a bound of 10, a stream of exactly 10 bytes passes and the 11th byte fails here.
    if (produced > max_bytes) return TooLarge(name, max_bytes);
  }
  out->resize(produced);
  return Status::Ok();
}

}  // namespace

Result<std::string> ReadEntryData(ReadableArchive& archive, const CentralEntry& entry, std::size_t max_bytes) {
  // Room for the one byte past the bound that tells it was passed.
  max_bytes = std::min(max_bytes, std::numeric_limits<std::size_t>::max() - 1);
  const std::string_view name = archive.directory.Name(entry);
  // These checks need only the directory record, so an unsupported entry fails before its data is
  // read.
  if (IsEncrypted(entry)) return EntryFailure(name, "is encrypted and cannot be read");
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
    return EntryFailure(name, "uses compression method " + std::to_string(entry.method) +
                                  ", which cannot be read (only stored and deflated entries can)");
  }
  // Tests the recorded size only; Inflate enforces the bound again on what the stream really
  // produces.
  if (entry.uncompressed_size > max_bytes) return TooLarge(name, max_bytes);

  Result<std::uint64_t> at = DataOffset(archive, entry, name);
  if (!at) return at.status();
  std::string data;
  Status status = entry.method == kMethodStored ? ReadStored(*archive.source, *at, entry, name, &data)
                                                : Inflate(*archive.source, *at, entry, name, max_bytes, &data);
  if (!status) return status;
  // Inflate accepts any length within the bound, so a stream giving 900 bytes for a record of 1000
  // is caught here.
  if (data.size() != entry.uncompressed_size) {
    return EntryFailure(name, "is damaged (its data does not have the size the directory gives)");
  }
  // crc32_z takes a size_t length, where crc32 takes a uInt that could cut a large one short.
  const auto crc = static_cast<std::uint32_t>(
      crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
  if (crc != entry.crc) return EntryFailure(name, "is damaged (its data fails its CRC check)");
  return data;
}

}  // namespace tavro::zip
