#include "archive/zip/zip_directory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

#include "archive/zip/zip_format.h"

namespace tavro::zip {

Status MemorySource::ReadAt(std::uint64_t offset, std::size_t length, char* out) {
  if (offset > bytes_.size() || length > bytes_.size() - offset) return Status::Fail("unexpected end of file");
  std::memcpy(out, bytes_.data() + offset, length);
  return Status::Ok();
}

Status FileSource::ReadAt(std::uint64_t offset, std::size_t length, char* out) {
  while (length > 0) {
    ssize_t n = ::pread(fd_, out, length, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::Fail(std::strerror(errno), errno);
    }
    if (n == 0) return Status::Fail("unexpected end of file");
    out += n;
    length -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return Status::Ok();
}

bool FileSource::ReadIfCached(std::uint64_t offset, std::size_t length, char* out) {
  while (length > 0) {
    iovec piece{out, length};
    const ssize_t n = ::preadv2(fd_, &piece, 1, static_cast<off_t>(offset), RWF_NOWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // EAGAIN: not cached; EOPNOTSUPP: the file system cannot tell
    out += n;
    length -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

void FileSource::WillRead(std::uint64_t offset, std::size_t length) {
  // Starts reading in the background; the result changes nothing but speed.
  (void)::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
}

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Under AddressSanitizer every block comes from the heap, whose bounds it checks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TAVRO_ADDRESS_SANITIZER)
constexpr std::size_t kSmallestMappedBlock = static_cast<std::size_t>(-1);
#else
constexpr std::size_t kSmallestMappedBlock = std::size_t{256} << 10;
#endif
std::size_t MappedSize(std::size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }
}  // namespace

void* AllocateDirectoryBlock(std::size_t bytes) {
  if (bytes < kSmallestMappedBlock) return ::operator new(bytes);
  const std::size_t size = MappedSize(bytes);
  // Mapped one huge page larger, and the ends cut off to the alignment.
  void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
  const auto aligned = (begin + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
  if (aligned > begin) ::munmap(mapped, aligned - begin);
  const std::size_t after = (begin + size + kHugePage) - (aligned + size);
  if (after > 0) ::munmap(reinterpret_cast<void*>(aligned + size), after);
  // Speed only: without huge pages the block works all the same.
  (void)::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void FreeDirectoryBlock(void* block, std::size_t bytes) noexcept {
  if (bytes < kSmallestMappedBlock) {
    ::operator delete(block);
  } else {
    ::munmap(block, MappedSize(bytes));
  }
}

void Directory::Clear() {
  auto central_bytes = std::move(central);
  auto entry_list = std::move(entries);
  central_bytes.clear();
  entry_list.clear();
  *this = Directory{};
  central = std::move(central_bytes);
  entries = std::move(entry_list);
}

std::uint64_t Directory::DataBegin() const {
  std::uint64_t begin = central_offset;
  for (const CentralEntry& e : entries) begin = std::min(begin, e.local_offset);
  return begin;
}

std::string PrintableName(std::string_view name) {
  constexpr std::size_t kLongest = 60;
  std::string out = "\"";
  for (std::size_t i = 0; i < name.size() && i < kLongest; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    out.push_back(c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c));
  }
  if (name.size() > kLongest) out += "...";
  out += "\"";
  return out;
}

namespace {

// Far beyond any real archive (millions of entries); a damaged end record
// must not make the reader allocate gigabytes.
constexpr std::uint64_t kLargestCentralDirectory = std::uint64_t{256} << 20;

constexpr char kNoEndRecord[] = "not a ZIP archive (no end of central directory record)";
// A file shorter than an end record holds no archive, not even an empty one:
// a failed upload leaves 0 bytes, and unzip and zipfile refuse it too.
constexpr char kEmptyFile[] = "not a ZIP archive (empty file)";
constexpr char kTooShort[] = "not a ZIP archive (too short)";
constexpr char kSeveralDisks[] = "the archive spans several disks, which cannot be updated";

Status Damaged(const std::string& what) { return Status::Fail("damaged ZIP archive (" + what + ")"); }

Status Truncated(const std::string& what) { return Status::Fail("truncated ZIP archive (" + what + ")"); }

Status ReadFailure(const Status& failure) {
  return Status::Fail("read error: " + failure.message(), failure.error_number());
}

// Serves the reads of local headers. Headers that lie close together are
// fetched with one read of the span that holds them (up to kLargestSpan); a
// header far from the next costs a read of its own few bytes, so large
// entries' data is not read. An archive of many small entries thus costs a
// few large reads, not one system call per entry.
class HeaderReader {
 public:
  explicit HeaderReader(ByteSource& source) : source_(source) {}

  // Makes [offset, offset + length) available to Read.
  bool Holds(std::uint64_t offset, std::size_t length) const {
    return offset >= start_ && offset - start_ <= buffer_.size() && length <= buffer_.size() - (offset - start_);
  }

  Status Fetch(std::uint64_t offset, std::size_t length) {
    if (Holds(offset, length)) return Status::Ok();
    buffer_.resize(length);
    start_ = offset;
    Status status = source_.ReadAt(offset, length, buffer_.data());
    if (!status) buffer_.clear();
    return status;
  }

  // Fetch, when the bytes are all in the page cache; false otherwise.
  bool FetchIfCached(std::uint64_t offset, std::size_t length) {
    buffer_.resize(length);
    start_ = offset;
    if (source_.ReadIfCached(offset, length, buffer_.data())) return true;
    buffer_.clear();
    return false;
  }

  // Fetch, then the bytes themselves, valid until the next fetch.
  Status View(std::uint64_t offset, std::size_t length, std::string_view* out) {
    Status status = Fetch(offset, length);
    if (status) *out = std::string_view(buffer_).substr(static_cast<std::size_t>(offset - start_), length);
    return status;
  }

 private:
  ByteSource& source_;
  DirectoryBytes buffer_;
  std::uint64_t start_ = 0;
};

// Reading a gap of this size costs about as much as another system call.
constexpr std::uint64_t kLargestGap = 4096;
constexpr std::uint64_t kLargestSpan = std::uint64_t{1} << 20;

// The ZIP64 values of one central record: each is present in the extra field
// only when its fixed field holds the all-ones marker.
Status ReadZip64Field(std::string_view record, std::size_t extra_begin, std::size_t extra_size, std::string_view name,
                      CentralEntry* e, std::uint64_t* local_offset, bool need_offset, bool need_disk,
                      std::uint32_t* disk) {
  const bool need_usize = e->uncompressed_size == kMax32;
  const bool need_csize = e->compressed_size == kMax32;
  std::size_t p = extra_begin;
  const std::size_t end = extra_begin + extra_size;
  while (end - p >= 4) {
    std::uint16_t id = Load16(record, p);
    std::size_t len = Load16(record, p + 2);
    if (end - p - 4 < len) break;
    if (id == kZip64ExtraId) {
      std::size_t q = p + 4;
      const std::size_t q_end = q + len;
      auto take64 = [&](std::uint64_t* v) {
        if (q_end - q < 8) return false;
        *v = Load64(record, q);
        q += 8;
        return true;
      };
      bool ok = true;
      if (need_usize) ok = ok && take64(&e->uncompressed_size);
      if (need_csize) ok = ok && take64(&e->compressed_size);
      if (need_offset) {
        if (ok) e->zip64_offset_at = static_cast<std::uint32_t>(q);
        ok = ok && take64(local_offset);
      }
      if (need_disk) {
        if (ok && q_end - q >= 4) {
          *disk = Load32(record, q);
        } else {
          ok = false;
        }
      }
      if (!ok) return Damaged("the ZIP64 field of entry " + PrintableName(name) + " is too short");
      return Status::Ok();
    }
    p += 4 + len;
  }
  return Damaged("entry " + PrintableName(name) + " lacks its ZIP64 field");
}

// `*in_file_order` tells whether the records list their entries by position.
Status ParseCentralDirectory(Directory* dir, std::uint64_t count, std::uint64_t limit, bool* in_file_order) {
  const std::string_view cd = dir->central;
  std::size_t at = 0;
  *in_file_order = true;
  dir->entries.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    auto number = [i] { return std::to_string(i + 1); };
    if (cd.size() - at < kCentralHeaderSize) {
      return Damaged("central directory record " + number() + " is cut short");
    }
    if (Load32(cd, at) != kCentralHeaderSignature) {
      return Damaged("bad signature in central directory record " + number());
    }
    const std::size_t name_size = Load16(cd, at + 28);
    const std::size_t extra_size = Load16(cd, at + 30);
    const std::size_t comment_size = Load16(cd, at + 32);
    const std::size_t record_size = kCentralHeaderSize + name_size + extra_size + comment_size;
    if (cd.size() - at < record_size) {
      return Damaged("central directory record " + number() + " is cut short");
    }
    const std::string_view record = cd.substr(at, record_size);
    CentralEntry e;
    e.record_offset = static_cast<std::uint32_t>(at);
    e.record_size = static_cast<std::uint32_t>(record_size);
    e.name_offset = static_cast<std::uint32_t>(at + kCentralHeaderSize);
    e.name_size = static_cast<std::uint32_t>(name_size);
    e.flags = Load16(record, 8);
    e.method = Load16(record, 10);
    e.crc = Load32(record, 16);
    e.compressed_size = Load32(record, 20);
    e.uncompressed_size = Load32(record, 24);
    std::uint32_t disk = Load16(record, 34);
    std::uint64_t stored_offset = Load32(record, kCentralLocalOffset);
    const std::string_view name = record.substr(kCentralHeaderSize, name_size);
    const bool need_offset = stored_offset == kMax32;
    const bool need_disk = disk == kMax16;
    if (e.uncompressed_size == kMax32 || e.compressed_size == kMax32 || need_offset || need_disk) {
      Status status = ReadZip64Field(record, kCentralHeaderSize + name_size, extra_size, name, &e, &stored_offset,
                                     need_offset, need_disk, &disk);
      if (!status) return status;
    }
    if (disk != 0) return Status::Fail(kSeveralDisks);
    // The local header must lie before the central directory.
    if (stored_offset > limit - dir->offset_shift || limit - (stored_offset + dir->offset_shift) < kLocalHeaderSize) {
      return Damaged("entry " + PrintableName(name) + " points outside the archive");
    }
    e.local_offset = stored_offset + dir->offset_shift;
    if (!dir->entries.empty() && e.local_offset < dir->entries.back().local_offset) *in_file_order = false;
    dir->entries.push_back(e);
    at += record_size;
  }
  if (at != cd.size()) {
    return Damaged("the central directory holds more than the end record counts");
  }
  return Status::Ok();
}

// A data descriptor without its signature: CRC-32 and two 32-bit sizes.
constexpr std::uint64_t kSmallestDescriptor = 12;

// For an entry whose local header and directory record disagree on whether
// a data descriptor follows its data (flag bit 3), what the `after_data`
// bytes between its data's end and the next record hold decides: a
// descriptor stands there when they begin with its signature or, for one
// without signature, with the entry's CRC-32, and it must then fit (16 or
// 12 bytes, 24 or 20 with ZIP64 sizes). Data that ends at the next record,
// or is followed by anything else, has none; those bytes stay with the
// entry like any gap. `*fits` is false when a descriptor would run past the
// next record.
Status DescriptorFits(ByteSource& source, const CentralEntry& e, std::uint64_t data_end, std::uint64_t after_data,
                      bool* fits) {
  *fits = true;
  if (after_data == 0) return Status::Ok();
  char begins[4];
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(after_data, sizeof begins));
  Status status = source.ReadAt(data_end, n, begins);
  if (!status) return status;
  std::string signature;
  std::string crc;
  Append32(signature, kDataDescriptorSignature);
  Append32(crc, e.crc);
  const std::string_view there(begins, n);
  const bool zip64 = e.compressed_size >= kMax32 || e.uncompressed_size >= kMax32;
  if (signature.starts_with(there) && !crc.starts_with(there)) {
    *fits = after_data >= (zip64 ? 24 : 16);
  } else if (crc.starts_with(there)) {
    *fits = after_data >= (zip64 ? 20 : kSmallestDescriptor);
  }
  return Status::Ok();
}

// Sorts the entries by position, gives each its extent and, when asked,
// checks each local header against its directory record. Most archives
// list their entries in file order already (`in_order`), and then need no
// list of positions.
Status CheckEntries(ByteSource& source, LocalHeaders local_headers, bool in_order, Directory* dir) {
  auto& entries = dir->entries;
  std::vector<std::size_t> sorted;
  if (!in_order) {
    sorted.resize(entries.size());
    std::iota(sorted.begin(), sorted.end(), std::size_t{0});
    std::stable_sort(sorted.begin(), sorted.end(), [&entries](std::size_t a, std::size_t b) {
      return entries[a].local_offset < entries[b].local_offset;
    });
  }
  // The index of the k-th entry by position.
  const auto order = [&](std::size_t k) { return in_order ? k : sorted[k]; };
  const std::size_t count = entries.size();
  for (std::size_t k = 0; k < count; ++k) {
    CentralEntry& e = dir->entries[order(k)];
    if (k + 1 < count) {
      const CentralEntry& next = dir->entries[order(k + 1)];
      if (next.local_offset - e.local_offset < kLocalHeaderSize) {
        return Damaged("entries " + PrintableName(dir->Name(e)) + " and " + PrintableName(dir->Name(next)) +
                       " overlap");
      }
      e.extent_end = next.local_offset;
    } else {
      e.extent_end = dir->central_offset;
    }
  }
  if (local_headers == LocalHeaders::kSkip) return Status::Ok();

  HeaderReader reader(source);
  Status status;
  std::string_view header;
  std::string_view local_name;
  // A header and the name after it, as the directory record expects them.
  auto header_end = [](const CentralEntry& e) {
    return std::min(e.local_offset + kLocalHeaderSize + e.name_size, e.extent_end);
  };
  // The end of the read that starts with the k-th entry's header, and the
  // first entry after it: headers that lie close together share a read.
  auto span_from = [&](std::size_t k) {
    const std::uint64_t begin = dir->entries[order(k)].local_offset;
    std::uint64_t end = header_end(dir->entries[order(k)]);
    std::size_t j = k + 1;
    for (; j < count; ++j) {
      const CentralEntry& next = dir->entries[order(j)];
      if (next.local_offset - end > kLargestGap || header_end(next) - begin > kLargestSpan) break;
      end = header_end(next);
    }
    return std::pair{end, j};
  };
  // Reads are served from the page cache without a hint while they can be.
  // Once one is not (an archive just cloned or copied), every read still to
  // come is announced at once, so that the disk fetches them together rather
  // than one after another; that costs one hint per read, never more.
  bool cold = false;
  for (std::size_t k = 0; k < count; ++k) {
    CentralEntry& e = dir->entries[order(k)];
    const std::string_view name = dir->Name(e);
    if (!reader.Holds(e.local_offset, static_cast<std::size_t>(header_end(e) - e.local_offset))) {
      const std::uint64_t span_end = span_from(k).first;
      const auto length = static_cast<std::size_t>(span_end - e.local_offset);
      if (!cold && !reader.FetchIfCached(e.local_offset, length)) {
        cold = true;
        for (std::size_t j = k; j < count;) {
          const auto [end, after] = span_from(j);
          const std::uint64_t begin = dir->entries[order(j)].local_offset;
          source.WillRead(begin, static_cast<std::size_t>(end - begin));
          j = after;
        }
      }
      if (cold) {
        status = reader.Fetch(e.local_offset, length);
        if (!status) return ReadFailure(status);
      }
    }
    status = reader.View(e.local_offset, kLocalHeaderSize, &header);
    if (!status) return ReadFailure(status);
    if (Load32(header, 0) != kLocalHeaderSignature) {
      return Damaged("no local header where the directory puts entry " + PrintableName(name));
    }
    const std::uint64_t name_size = Load16(header, 26);
    const std::uint64_t extra_size = Load16(header, 28);
    const bool descriptor_disputed = ((Load16(header, 6) ^ e.flags) & kFlagDataDescriptor) != 0;
    const std::uint64_t room = e.extent_end - e.local_offset - kLocalHeaderSize;
    std::uint64_t need = name_size + extra_size;
    bool fits = need <= room;
    if (fits) {
      status = reader.View(e.local_offset + kLocalHeaderSize, static_cast<std::size_t>(name_size), &local_name);
      if (!status) return ReadFailure(status);
      if (local_name != name) {
        return Damaged("the local header of entry " + PrintableName(name) + " names another file");
      }
      fits = e.compressed_size <= room - need;
      if (fits) {
        const std::uint64_t after_data = room - need - e.compressed_size;
        if (!descriptor_disputed) {
          fits = (e.flags & kFlagDataDescriptor) == 0 || after_data >= kSmallestDescriptor;
        } else {
          const std::uint64_t data_end = e.local_offset + kLocalHeaderSize + need + e.compressed_size;
          status = DescriptorFits(source, e, data_end, after_data, &fits);
          if (!status) return ReadFailure(status);
        }
      }
    }
    if (!fits) {
      if (k + 1 < count) {
        return Damaged("entries " + PrintableName(name) + " and " +
                       PrintableName(dir->Name(dir->entries[order(k + 1)])) + " overlap");
      }
      return Damaged("entry " + PrintableName(name) + " runs into the central directory");
    }
    e.data_offset = e.local_offset + kLocalHeaderSize + need;
  }
  return Status::Ok();
}

// Finds the ZIP64 end record that the locator before the end record refers
// to. Its stored offset is tried first, where the record may end before the
// locator (the bytes between are not part of it) and is read by its fixed
// fields whatever its size field says, as long as they lie before the
// locator; both are noted in `dir`. An archive with unadjusted prefix data
// has it right before the locator, its size field giving exactly the room.
Status FindZip64End(ByteSource& source, std::uint64_t locator_pos, std::uint64_t stored_offset, std::string* record,
                    std::uint64_t* found_at, Directory* dir) {
  constexpr std::uint64_t kFixedSize = kZip64EndSize - 12;  // what the size field should give
  Status read;
  bool runs_into_locator = false;  // its signature is where the locator points, its fields are not all before it
  auto try_at = [&](std::uint64_t pos, bool at_stored_offset) {
    if (pos > locator_pos) return false;
    const std::uint64_t before_locator = locator_pos - pos;
    if (before_locator < kZip64EndSize) {
      if (at_stored_offset && before_locator >= 4) {
        read = source.ReadAt(pos, 4, record->data());
        runs_into_locator = read && Load32(*record, 0) == kZip64EndSignature;
      }
      return false;
    }
    read = source.ReadAt(pos, kZip64EndSize, record->data());
    if (!read) return false;
    if (Load32(*record, 0) != kZip64EndSignature) return false;
    const std::uint64_t size = Load64(*record, 4);
    const std::uint64_t room = before_locator - 12;
    if (size > room || (!at_stored_offset && size != room)) return false;
    const std::uint64_t taken = std::max(size, kFixedSize);
    *found_at = pos;
    dir->bytes_before_locator = room - taken;
    dir->zip64_end_size_short = size < kFixedSize;
    dir->zip64_end_size_given = size;
    return true;
  };
  if (try_at(stored_offset, true)) return Status::Ok();
  if (!read) return ReadFailure(read);
  if (locator_pos >= kZip64EndSize && try_at(locator_pos - kZip64EndSize, false)) return Status::Ok();
  if (!read) return ReadFailure(read);
  if (runs_into_locator) return Damaged("the ZIP64 end record runs into its locator");
  return Damaged("the ZIP64 end record is missing");
}

// Reads the archive whose end record begins at `end_pos`.
// `end_record` runs to the end of the file; its comment is the bytes the
// record gives, or those present when it gives more. `*directory_found` tells
// whether a central directory was found where the record puts it, which
// makes a refusal worth reporting for an end record that does not fit the file.
Status ParseFromEnd(ByteSource& source, std::string_view end_record, std::uint64_t end_pos, LocalHeaders local_headers,
                    Directory* out, bool* directory_found) {
  *directory_found = false;
  // The buffers of what `out` held are used again: a large directory then
  // costs its memory once, not once per reading.
  Directory dir = std::move(*out);
  dir.Clear();
  struct GiveBack {
    Directory& from;
    Directory* to;
    ~GiveBack() { *to = std::move(from); }
  } give_back{dir, out};
  dir.file_size = source.Size();
  dir.end_offset = end_pos;
  std::uint64_t disk = Load16(end_record, 4);
  std::uint64_t central_disk = Load16(end_record, 6);
  std::uint64_t count_on_disk = Load16(end_record, 8);
  std::uint64_t count = Load16(end_record, 10);
  std::uint64_t central_size = Load32(end_record, 12);
  std::uint64_t central_stored = Load32(end_record, 16);
  dir.comment = std::string(end_record.substr(kEndSize, Load16(end_record, 20)));
  std::uint64_t central_end = end_pos;

  Status status;
  if (end_pos >= kZip64LocatorSize) {
    std::string locator(kZip64LocatorSize, '\0');
    const std::uint64_t locator_pos = end_pos - kZip64LocatorSize;
    status = source.ReadAt(locator_pos, locator.size(), locator.data());
    if (!status) return ReadFailure(status);
    if (Load32(locator, 0) == kZip64LocatorSignature) {
      if (Load32(locator, 4) != 0 || Load32(locator, 16) > 1) return Status::Fail(kSeveralDisks);
      std::string record(kZip64EndSize, '\0');
      std::uint64_t record_pos = 0;
      status = FindZip64End(source, locator_pos, Load64(locator, 8), &record, &record_pos, &dir);
      if (!status) return status;
      disk = Load32(record, 16);
      central_disk = Load32(record, 20);
      count_on_disk = Load64(record, 24);
      count = Load64(record, 32);
      central_size = Load64(record, 40);
      central_stored = Load64(record, 48);
      dir.has_zip64_end = true;
      central_end = record_pos;
    }
  }
  if (disk != 0 || central_disk != 0 || count_on_disk != count) return Status::Fail(kSeveralDisks);
  if (central_size > central_end) {
    return Damaged("the end record gives a central directory larger than the file");
  }
  dir.central_offset = central_end - central_size;
  if (central_stored > dir.central_offset) {
    return Damaged("the end record places the central directory outside the file");
  }
  dir.offset_shift = dir.central_offset - central_stored;
  if (count > central_size / kCentralHeaderSize) {
    return Damaged("the end record counts more entries than the central directory holds");
  }
  if (central_size > kLargestCentralDirectory) {
    return Status::Fail("the central directory is too large to be read (" + std::to_string(central_size) + " bytes)");
  }
  dir.central.reserve(static_cast<std::size_t>(central_size));
  dir.central.resize(static_cast<std::size_t>(central_size));
  status = source.ReadAt(dir.central_offset, dir.central.size(), dir.central.data());
  if (!status) return ReadFailure(status);
  *directory_found = count == 0 || Load32(dir.central, 0) == kCentralHeaderSignature;
  bool in_file_order = true;
  status = ParseCentralDirectory(&dir, count, dir.central_offset, &in_file_order);
  if (status) status = CheckEntries(source, local_headers, in_file_order, &dir);
  return status;
}

// Whether `bytes` hold the signature of a local header, a central record or
// an end record.
bool HoldsRecordSignature(std::string_view bytes) {
  for (std::size_t at = bytes.find("PK"); at != std::string_view::npos; at = bytes.find("PK", at + 1)) {
    if (bytes.size() - at < 4) break;
    const std::uint32_t signature = Load32(bytes, at);
    if (signature == kLocalHeaderSignature || signature == kCentralHeaderSignature || signature == kEndSignature ||
        signature == kZip64EndSignature || signature == kZip64LocatorSignature) {
      return true;
    }
  }
  return false;
}

// Why a file with no complete end record is refused. An archive cut short
// still shows what it was: an end record whose comment runs past the end of
// the file, part of an end record, central directory records running to the
// end, or at least a local header at its start.
Status WithoutEndRecord(ByteSource& source, std::string_view tail, std::uint64_t tail_pos) {
  const std::uint64_t size = source.Size();
  const std::size_t n = tail.size();
  // An end record whose comment would reach past the end of the file, and
  // whose directory lies before it.
  for (std::size_t at = n >= kEndSize ? n - kEndSize + 1 : 0; at-- > 0;) {
    if (Load32(tail, at) != kEndSignature) continue;
    const std::uint64_t end_pos = tail_pos + at;
    const std::uint64_t central_size = Load32(tail, at + 12);
    const std::uint64_t central_stored = Load32(tail, at + 16);
    const bool zip64 = central_size == kMax32 || central_stored == kMax32;
    if (at + kEndSize + Load16(tail, at + 20) > n &&
        (zip64 || (central_size <= end_pos && central_stored <= end_pos - central_size))) {
      return Truncated("its comment is cut short");
    }
  }
  // The start of an end record, or of a ZIP64 end record or locator, with
  // fewer bytes after it than the record needs.
  for (std::size_t at = n >= kEndSize ? n - kEndSize + 1 : 0; at + 4 <= n; ++at) {
    const std::uint32_t signature = Load32(tail, at);
    if (signature == kEndSignature || signature == kZip64EndSignature || signature == kZip64LocatorSignature) {
      return Truncated("its end record is cut short");
    }
  }
  // The last central directory record: cut short, or complete and followed
  // by nothing (or by a ZIP64 end record cut short).
  for (std::size_t at = n >= 4 ? n - 4 + 1 : 0; at-- > 0;) {
    if (Load32(tail, at) != kCentralHeaderSignature) continue;
    if (n - at < kCentralHeaderSize) return Truncated("it ends inside its central directory");
    const std::size_t record_end =
        at + kCentralHeaderSize + Load16(tail, at + 28) + Load16(tail, at + 30) + Load16(tail, at + 32);
    if (record_end > n) return Truncated("it ends inside its central directory");
    if (record_end == n) return Truncated("its end record is missing");
    // What follows: the first bytes of an end record's signature, or a
    // ZIP64 end record cut short.
    const std::string_view rest = tail.substr(record_end);
    if ((rest.size() < 4 &&
         (std::string_view("PK\x05\x06").starts_with(rest) || std::string_view("PK\x06\x06").starts_with(rest))) ||
        (rest.size() >= 4 && Load32(rest, 0) == kZip64EndSignature)) {
      return Truncated("its end record is cut short");
    }
    break;
  }
  std::string start(4, '\0');
  if (size >= 4 && source.ReadAt(0, start.size(), start.data()) && Load32(start, 0) == kLocalHeaderSignature) {
    return Truncated("it ends before its central directory");
  }
  return Status::Fail(kNoEndRecord);
}

}  // namespace

Status CheckArchiveLength(std::uint64_t size) {
  if (size == 0) return Status::Fail(kEmptyFile);
  if (size < kEndSize) return Status::Fail(kTooShort);
  return Status::Ok();
}

Status ReadDirectory(ByteSource& source, LocalHeaders local_headers, Directory* out) {
  const std::uint64_t size = source.Size();
  if (Status length = CheckArchiveLength(size); !length) return length;
  const std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndSize + kMaxCommentSize));
  const std::uint64_t tail_pos = size - tail_size;
  std::string tail(tail_size, '\0');
  Status status = source.ReadAt(tail_pos, tail.size(), tail.data());
  if (!status) return ReadFailure(status);
  const std::string_view bytes(tail);
  bool found = false;

  // The end record is the one whose comment reaches exactly to the end of the
  // file. Bytes of a comment can look like another end record, so each
  // candidate is tried, the last one first.
  Status first_failure;
  for (std::size_t at = tail_size >= kEndSize ? tail_size - kEndSize + 1 : 0; at-- > 0;) {
    if (Load32(bytes, at) != kEndSignature) continue;
    if (at + kEndSize + Load16(bytes, at + 20) != tail_size) continue;
    status = ParseFromEnd(source, bytes.substr(at), tail_pos + at, local_headers, out, &found);
    if (status) return status;
    if (first_failure) first_failure = status;
  }
  if (!first_failure) return first_failure;

  // None reaches exactly to the end: an end record followed by bytes that
  // are not its comment, or whose comment the file holds only in part, is
  // taken as unzip and Python's zipfile take it, the last one first. Bytes
  // after it that hold a record signature may be a further archive's
  // records, which cannot be placed with certainty; such a candidate is passed over.
  // A refusal names what is wrong with the last candidate, or with the first
  // one whose central directory is where it says.
  Status directory_failure;
  bool tried = false;
  for (std::size_t at = tail_size >= kEndSize ? tail_size - kEndSize + 1 : 0; at-- > 0;) {
    if (Load32(bytes, at) != kEndSignature) continue;
    const std::size_t given = Load16(bytes, at + 20);
    const std::size_t present = tail_size - at - kEndSize;
    if (given == present) continue;  // tried above
    const std::string_view after = bytes.substr(at + kEndSize + std::min(given, present));
    if (given < present && HoldsRecordSignature(after)) {
      if (!tried) directory_failure = Damaged("further ZIP records follow its end record");
      tried = true;
      continue;
    }
    status = ParseFromEnd(source, bytes.substr(at), tail_pos + at, local_headers, out, &found);
    if (status) {
      out->bytes_after_end = given < present ? present - given : 0;
      out->comment_cut_short = given > present;
      out->comment_size_given = given;
      return status;
    }
    if ((found || !tried) && directory_failure) directory_failure = status;
    tried = true;
  }
  if (!directory_failure) return directory_failure;
  return WithoutEndRecord(source, tail, tail_pos);
}

}  // namespace tavro::zip
