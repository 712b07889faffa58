#pragma once
// Reading and checking an archive's directory: the end record (and the ZIP64
// locator and end record where present), the central directory and, on
// request, every entry's local header. Nothing else of the archive is read, so
// memory holds the central directory and fixed buffers only.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "state/status.h"

namespace tavro::zip {

using Status = tavro::Status;

// Random access to the bytes of an archive.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads exactly `length` bytes at `offset`; a failure gives the system's reason.
  virtual Status ReadAt(std::uint64_t offset, std::size_t length, char* out) = 0;
  // Reads like ReadAt, but only when every byte is in memory already (the
  // page cache); false, without waiting for a disk, otherwise.
  virtual bool ReadIfCached(std::uint64_t offset, std::size_t length, char* out) {
    return static_cast<bool>(ReadAt(offset, length, out));
  }
  // A hint that [offset, offset + length) will be read soon.
  virtual void WillRead(std::uint64_t /*offset*/, std::size_t /*length*/) {}
};

// An archive held in memory (tests and the fuzz target).
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  Status ReadAt(std::uint64_t offset, std::size_t length, char* out) override;

 private:
  std::string_view bytes_;
};

// An archive read through an open file descriptor with pread.
class FileSource final : public ByteSource {
 public:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  Status ReadAt(std::uint64_t offset, std::size_t length, char* out) override;
  bool ReadIfCached(std::uint64_t offset, std::size_t length, char* out) override;
  void WillRead(std::uint64_t offset, std::size_t length) override;

 private:
  int fd_;
  std::uint64_t size_;
};

// Where the directory's large buffers live. A block of 256 KiB or more is
// mapped on its own, aligned to 2 MiB and rounded up to it, and asked to be
// backed by huge pages: a directory of 100,000 entries then takes a handful
// of page faults. (A large block from the heap has unaligned ends, which
// stay in 4 KiB pages, a fault each, over a thousand for such a directory.)
// Smaller blocks come from the heap.
void* AllocateDirectoryBlock(std::size_t bytes);
void FreeDirectoryBlock(void* block, std::size_t bytes) noexcept;

template <class T>
struct DirectoryAllocator {
  using value_type = T;
  DirectoryAllocator() = default;
  template <class U>
  DirectoryAllocator(const DirectoryAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateDirectoryBlock(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeDirectoryBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const DirectoryAllocator<U>&) const noexcept {
    return true;
  }
};

using DirectoryBytes = std::basic_string<char, std::char_traits<char>, DirectoryAllocator<char>>;

// One record of the central directory. Positions are in the file, prefix
// data included, whatever the archive stores.
//
// Held once per entry, so kept small: positions inside the central directory
// fit 32 bits, since a larger one is refused.
struct CentralEntry {
  std::uint32_t record_offset = 0;  // into Directory::central
  std::uint32_t record_size = 0;
  std::uint32_t name_offset = 0;  // into Directory::central
  std::uint32_t name_size = 0;
  // Position inside the record of the 64-bit local header offset when it is
  // kept in the ZIP64 extra field; 0 when it is the 32-bit field.
  std::uint32_t zip64_offset_at = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_offset = 0;  // the local header's position in the file
  std::uint64_t extent_end = 0;    // where the next entry or the central directory begins
  std::uint64_t data_offset = 0;   // where the entry's data begins (0 when local headers were not read)
};

struct Directory {
  std::uint64_t file_size = 0;
  // Added to every stored offset to get a file position: the size of data put
  // in front of an archive whose offsets were not adjusted for it.
  std::uint64_t offset_shift = 0;
  std::uint64_t central_offset = 0;  // file position of the central directory
  DirectoryBytes central;            // the central directory's bytes
  // In directory order.
  std::vector<CentralEntry, DirectoryAllocator<CentralEntry>> entries;
  std::string comment;
  bool has_zip64_end = false;
  std::uint64_t end_offset = 0;  // position of the end record

  // What the reader accepted that an update does not write again. Bytes after
  // the end record that are not its comment:
  std::uint64_t bytes_after_end = 0;
  // The end record gives a longer comment than the file holds; `comment` is
  // the bytes present, and this the length the record gives.
  std::uint64_t comment_size_given = 0;
  bool comment_cut_short = false;
  // Bytes between the ZIP64 end record and its locator.
  std::uint64_t bytes_before_locator = 0;
  // The ZIP64 end record's size field gives less than its fixed fields take
  // (which were read all the same); this is what it gives.
  bool zip64_end_size_short = false;
  std::uint64_t zip64_end_size_given = 0;
  bool Tolerated() const {
    return bytes_after_end != 0 || comment_cut_short || bytes_before_locator != 0 || zip64_end_size_short;
  }

  std::string_view Name(const CentralEntry& e) const {
    return std::string_view(central).substr(e.name_offset, e.name_size);
  }
  std::string_view Record(const CentralEntry& e) const {
    return std::string_view(central).substr(e.record_offset, e.record_size);
  }
  // Where the first entry begins: everything before it is prefix data.
  std::uint64_t DataBegin() const;
  // Empties it, keeping the memory of its buffers for the next reading.
  void Clear();
};

enum class LocalHeaders { kCheck, kSkip };

// How every refusal of a file that holds no archive at all begins ("not a
// ZIP archive (empty file)"), apart from a damaged or truncated one.
inline constexpr std::string_view kNotAZipArchive = "not a ZIP archive";

// Reads and checks the directory of an archive into `out`, using the memory
// `out` already holds. Fails with the reason it is refused (and `out` then
// holds nothing of use), e.g. "not a ZIP archive (no end of central directory
// record)" or "truncated ZIP archive (its comment is cut short)"; a file too
// short for an end record is "not a ZIP archive (empty file)" at 0 bytes and
// "not a ZIP archive (too short)" below 22.
Status ReadDirectory(ByteSource& source, LocalHeaders local_headers, Directory* out);

// Whether a file of `size` bytes can hold an archive: fails with "not a ZIP
// archive (empty file)" or "(too short)" as ReadDirectory does.
Status CheckArchiveLength(std::uint64_t size);

// An entry name fit for a message: control bytes shown as '?', long names cut.
std::string PrintableName(std::string_view name);

}  // namespace tavro::zip
