#pragma once
// Building the records that an update writes: the local header and central
// record of a new entry, a kept central record whose entry has moved, and the
// end records.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "archive/zip/zip_directory.h"

namespace tavro::zip {

struct NewEntry {
  std::string name;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_offset = 0;
  std::uint16_t dos_time = 0;
  std::uint16_t dos_date = 0;
  std::optional<std::uint32_t> unix_mtime;  // the extended timestamp, when the time fits it
  std::uint32_t external_attributes = 0;
  bool text = false;         // the "text" internal attribute (bit 0): a description file, not binary data
  bool zip64_sizes = false;  // the local header carries ZIP64 sizes (decided before the data is written)
};

// DOS date and time (local time, two-second steps) of a Unix time; times
// before 1980 give 1980-01-01 00:00, times after 2107 give 2107-12-31 23:59:58.
void ToDosDateTime(std::time_t t, std::uint16_t* dos_time, std::uint16_t* dos_date);

// Fills the time fields and attributes of a new entry from its source file.
void SetEntryTimeAndMode(std::time_t mtime, unsigned mode, NewEntry* e);

// Size of the local header that LocalHeader() makes for `e`.
std::size_t LocalHeaderSize(const NewEntry& e);
std::string LocalHeader(const NewEntry& e);
std::string CentralRecord(const NewEntry& e);

// The central record `record` of entry `e` with its local header offset set to
// `new_offset`; every other byte is kept, except that a ZIP64 field is added
// when the offset no longer fits 32 bits. Returns false when the record cannot
// hold the field (its extra data would exceed 65,535 bytes).
bool MovedCentralRecord(std::string_view record, const CentralEntry& e, std::uint64_t new_offset, std::string* out);

// ZIP64 end record and locator (when needed or asked for) and the end record
// with `comment` exactly as given.
std::string EndRecords(std::uint64_t count, std::uint64_t central_offset, std::uint64_t central_size,
                       std::string_view comment, bool force_zip64);

}  // namespace tavro::zip
