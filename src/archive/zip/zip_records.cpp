/*
 * Turns entry data into the exact bytes of ZIP headers, working only in memory; the update code
 * does the file writes. A new entry gets its time and mode first, then LocalHeaderSize fixes where
 * its data starts, and LocalHeader and CentralRecord serialise it once the method, CRC and sizes
 * are known. The name, zip64_sizes and unix_mtime must not change after LocalHeaderSize is taken,
 * or the header no longer fills the gap left for it. A kept entry goes through MovedCentralRecord,
 * and EndRecords closes the archive.
 */
#include "archive/zip/zip_records.h"

#include <sys/stat.h>

#include <algorithm>

#include "archive/zip/zip_format.h"

namespace tavro::zip {

namespace {

constexpr std::uint16_t kMadeByUnix30 = (3 << 8) | 30;  // Unix, format version 3.0
constexpr std::uint16_t kMadeByUnix45 = (3 << 8) | 45;  // Unix, format version 4.5 (ZIP64)
constexpr std::uint16_t kVersionStored = 10;
constexpr std::uint16_t kVersionDeflated = 20;
constexpr std::uint16_t kVersionZip64 = 45;
constexpr std::size_t kTimestampFieldSize = 4 + 5;  // header, flags byte, modification time

std::uint16_t VersionNeeded(const NewEntry& e, bool zip64) {
  if (zip64) return kVersionZip64;
  return e.method == kMethodDeflated ? kVersionDeflated : kVersionStored;
}

// The data descriptor bit stays clear, so the local header itself has to hold the final CRC and
// sizes.
std::uint16_t Flags(const NewEntry& e) { return e.method == kMethodDeflated ? kFlagMaximumCompression : 0; }

// Adds exactly kTimestampFieldSize bytes or none, because LocalHeaderSize counts the field without
// building it.
void AppendTimestamp(std::string& out, const NewEntry& e) {
  if (!e.unix_mtime) return;
  Append16(out, kExtendedTimestampId);
  Append16(out, 5);
  out.push_back(1);  // modification time present
  Append32(out, *e.unix_mtime);
}

}  // namespace

void ToDosDateTime(std::time_t t, std::uint16_t* dos_time, std::uint16_t* dos_date) {
  std::tm tm{};
  // tm_year counts from 1900, the DOS year from 1980 in seven bits, so 80 to 207 is the range that
  // fits.
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
    *dos_time = 0;
    *dos_date = (1 << 5) | 1;  // 1980-01-01
    return;
  }
  if (tm.tm_year > 207) {
    *dos_time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    *dos_date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
    return;
  }
  // Seconds are stored halved: 2024-03-15 13:45:31 gives time 0x6DAF, with 31 kept as 15, and date
  // 0x586F.
  const int seconds = std::min(tm.tm_sec, 59);  // a leap second stays in its minute
  *dos_time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (seconds / 2));
  *dos_date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

void SetEntryTimeAndMode(std::time_t mtime, unsigned mode, NewEntry* e) {
  ToDosDateTime(mtime, &e->dos_time, &e->dos_date);
  // Readers take the field as a signed 32-bit number, so a time before 1970 or past January 2038
  // leaves only the DOS time.
  if (mtime >= 0 && mtime <= 0x7FFFFFFF) {
    e->unix_mtime = static_cast<std::uint32_t>(mtime);
  } else {
    e->unix_mtime.reset();
  }
  // The Unix mode sits in the upper 16 bits: 0644 gives 0x81A40000.
  e->external_attributes = static_cast<std::uint32_t>(S_IFREG | (mode & 07777)) << 16;
}

std::size_t LocalHeaderSize(const NewEntry& e) {
  // An 8-byte name with a timestamp takes 30 + 8 + 9 = 47 bytes; ZIP64 sizes add 20.
  return kLocalHeaderSize + e.name.size() + (e.zip64_sizes ? 4 + 16 : 0) + (e.unix_mtime ? kTimestampFieldSize : 0);
}

std::string LocalHeader(const NewEntry& e) {
  std::string out;
  out.reserve(LocalHeaderSize(e));
  Append32(out, kLocalHeaderSignature);
  Append16(out, VersionNeeded(e, e.zip64_sizes));
  Append16(out, Flags(e));
  Append16(out, e.method);
  Append16(out, e.dos_time);
  Append16(out, e.dos_date);
  Append32(out, e.crc);
  Append32(out, e.zip64_sizes ? kMax32 : static_cast<std::uint32_t>(e.compressed_size));
  Append32(out, e.zip64_sizes ? kMax32 : static_cast<std::uint32_t>(e.uncompressed_size));
  Append16(out, static_cast<std::uint16_t>(e.name.size()));
  Append16(out, static_cast<std::uint16_t>(LocalHeaderSize(e) - kLocalHeaderSize - e.name.size()));
  out += e.name;
  if (e.zip64_sizes) {
    Append16(out, kZip64ExtraId);
    Append16(out, 16);
    // Uncompressed size comes first here, the reverse of the fixed fields above.
    Append64(out, e.uncompressed_size);
    Append64(out, e.compressed_size);
  }
  AppendTimestamp(out, e);
  return out;
}

std::string CentralRecord(const NewEntry& e) {
  // 0xFFFFFFFF itself counts as too big, since in a 32-bit field it means "look in the ZIP64
  // field".
  const bool big_usize = e.uncompressed_size >= kMax32;
  const bool big_csize = e.compressed_size >= kMax32;
  const bool big_offset = e.local_offset >= kMax32;
  std::string zip64;
  // Only values whose fixed field holds the marker may appear, in this order, because readers find
  // them by position. A small file at offset 5 GiB stores just the 8-byte offset.
  if (big_usize) Append64(zip64, e.uncompressed_size);
  if (big_csize) Append64(zip64, e.compressed_size);
  if (big_offset) Append64(zip64, e.local_offset);
  std::string extra;
  if (!zip64.empty()) {
    Append16(extra, kZip64ExtraId);
    Append16(extra, static_cast<std::uint16_t>(zip64.size()));
    extra += zip64;
  }
  AppendTimestamp(extra, e);

  std::string out;
  Append32(out, kCentralHeaderSignature);
  Append16(out, kMadeByUnix30);
  Append16(out, VersionNeeded(e, e.zip64_sizes || !zip64.empty()));
  Append16(out, Flags(e));
  Append16(out, e.method);
  Append16(out, e.dos_time);
  Append16(out, e.dos_date);
  Append32(out, e.crc);
  Append32(out, big_csize ? kMax32 : static_cast<std::uint32_t>(e.compressed_size));
  Append32(out, big_usize ? kMax32 : static_cast<std::uint32_t>(e.uncompressed_size));
  Append16(out, static_cast<std::uint16_t>(e.name.size()));
  Append16(out, static_cast<std::uint16_t>(extra.size()));
  Append16(out, 0);               // comment
  Append16(out, 0);               // disk
  Append16(out, e.text ? 1 : 0);  // internal attributes
  Append32(out, e.external_attributes);
  Append32(out, big_offset ? kMax32 : static_cast<std::uint32_t>(e.local_offset));
  out += e.name;
  out += extra;
  return out;
}

bool MovedCentralRecord(std::string_view record, const CentralEntry& e, std::uint64_t new_offset, std::string* out) {
  out->assign(record);
  // Zero means the record has no ZIP64 offset; a real position cannot be zero, as the signature
  // stands there. An existing 64-bit slot is reused even for a small offset, so the record keeps
  // its length.
  if (e.zip64_offset_at != 0) {
    Store64(*out, e.zip64_offset_at, new_offset);
    return true;
  }
  if (new_offset < kMax32) {
    Store32(*out, kCentralLocalOffset, static_cast<std::uint32_t>(new_offset));
    return true;
  }

  // The offset needs a ZIP64 field: rebuild the extra data with the field
  // first, holding the record's ZIP64 values in their fixed order, and the
  // other fields after it as they were.
  const std::size_t name_size = Load16(record, 28);
  const std::size_t extra_size = Load16(record, 30);
  const std::size_t extra_begin = kCentralHeaderSize + name_size;
  const std::string_view extra = record.substr(extra_begin, extra_size);
  // Fields holding the marker had their values in the old ZIP64 field, which is dropped below, so
  // they must be written again.
  const bool has_usize = Load32(record, 24) == kMax32;
  const bool has_csize = Load32(record, 20) == kMax32;
  const bool has_disk = Load16(record, 34) == kMax16;

  std::string zip64;
  if (has_usize) Append64(zip64, e.uncompressed_size);
  if (has_csize) Append64(zip64, e.compressed_size);
  Append64(zip64, new_offset);
  if (has_disk) Append32(zip64, 0);
  std::string rebuilt;
  Append16(rebuilt, kZip64ExtraId);
  Append16(rebuilt, static_cast<std::uint16_t>(zip64.size()));
  rebuilt += zip64;
  std::size_t p = 0;
  // p moves only past fields that fit whole, so the unsigned subtractions cannot wrap.
  while (extra.size() - p >= 4) {
    const std::size_t len = Load16(extra, p + 2);
    if (extra.size() - p - 4 < len) break;
    if (Load16(extra, p) != kZip64ExtraId) rebuilt += extra.substr(p, 4 + len);
    p += 4 + len;
  }
  rebuilt += extra.substr(p);  // bytes that do not form a field stay at the end
  // The extra length is a 16-bit field. On failure *out still holds the record unchanged.
  if (rebuilt.size() > kMax16) return false;

  out->assign(record.substr(0, extra_begin));
  Store32(*out, kCentralLocalOffset, kMax32);
  Store16(*out, kCentralExtraLength, static_cast<std::uint16_t>(rebuilt.size()));
  const std::uint16_t needed = Load16(record, kCentralVersionNeeded);
  // Only the low byte is the version; 0x0014 becomes 0x002D, and a higher version is left alone.
  if ((needed & 0xFF) < kVersionZip64) {
    Store16(*out, kCentralVersionNeeded, static_cast<std::uint16_t>((needed & 0xFF00) | kVersionZip64));
  }
  *out += rebuilt;
  *out += record.substr(extra_begin + extra_size);
  return true;
}

std::string EndRecords(std::uint64_t count, std::uint64_t central_offset, std::uint64_t central_size,
                       std::string_view comment, bool force_zip64) {
  const bool zip64 = force_zip64 || count >= kMax16 || central_size >= kMax32 || central_offset >= kMax32;
  std::string out;
  if (zip64) {
    // The locator points here, so the caller must write these bytes directly after the central
    // directory.
    const std::uint64_t record_pos = central_offset + central_size;
    Append32(out, kZip64EndSignature);
    // The size leaves out the signature and the size field itself: 56 - 12 = 44.
    Append64(out, kZip64EndSize - 12);
    Append16(out, kMadeByUnix45);
    Append16(out, kVersionZip64);
    Append32(out, 0);  // this disk
    Append32(out, 0);  // disk with the central directory
    Append64(out, count);
    Append64(out, count);
    Append64(out, central_size);
    Append64(out, central_offset);
    Append32(out, kZip64LocatorSignature);
    Append32(out, 0);  // disk with the ZIP64 end record
    Append64(out, record_pos);
    Append32(out, 1);  // disks in all
  }
  // Values too big are clamped to the marker, so 70,000 entries give 65,535 here and the true
  // count above. With force_zip64 alone, small values appear in both records.
  const auto count16 = static_cast<std::uint16_t>(std::min<std::uint64_t>(count, kMax16));
  Append32(out, kEndSignature);
  Append16(out, 0);
  Append16(out, 0);
  Append16(out, count16);
  Append16(out, count16);
  Append32(out, static_cast<std::uint32_t>(std::min<std::uint64_t>(central_size, kMax32)));
  Append32(out, static_cast<std::uint32_t>(std::min<std::uint64_t>(central_offset, kMax32)));
  // The comment must not exceed kMaxCommentSize, or its length would be cut to 16 bits; SetComment
  // refuses longer ones.
  Append16(out, static_cast<std::uint16_t>(comment.size()));
  out += comment;
  return out;
}

}  // namespace tavro::zip
