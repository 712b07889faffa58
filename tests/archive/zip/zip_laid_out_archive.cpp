/*
 * Builds small ZIP archives in memory for the reader's tests and fuzz seeds, including ones whose
 * headers contradict each other on purpose. ThreeEntries supplies a fixed set of entries,
 * LayOutArchive turns entries into bytes, and FuzzSeeds pairs such archives with the message
 * expected from the reader. Local entries go straight into the output while their central records
 * collect in a second string, appended once the last entry is written. Nothing is random or read
 * from the clock, so the same arguments give the same bytes.
 */
#include "archive/zip/zip_laid_out_archive.h"

#include <zlib.h>

#include "archive/zip/zip_format.h"

namespace tavro::zip::test {

// Sizes and offsets are narrowed to 32 bits, name lengths and the entry count to 16, so this suits
// small archives only.
std::string LayOutArchive(const std::vector<LaidOutEntry>& entries, const Zip64End* zip64) {
  constexpr std::uint16_t kVersion = 10;
  constexpr std::uint16_t kDate = (21 << 9) | (6 << 5) | 1;  // 2001-06-01
  std::string out;
  std::string central;
  for (const LaidOutEntry& e : entries) {
    const auto crc = static_cast<std::uint32_t>(
        crc32_z(crc32(0, Z_NULL, 0), reinterpret_cast<const unsigned char*>(e.data.data()), e.data.size()));
    const auto size = static_cast<std::uint32_t>(e.data.size());
    // Taken before the local header is appended, so it is that header's position, which the
    // central record stores below.
    const auto offset = static_cast<std::uint32_t>(out.size());
    Append32(out, kLocalHeaderSignature);
    Append16(out, kVersion);
    Append16(out, e.local_flag ? kFlagDataDescriptor : 0);
    Append16(out, kMethodStored);
    Append16(out, 0);
    Append16(out, kDate);
    // With the flag set, the real CRC-32 and sizes stand only in the central record and in
    // whatever follows the data.
    Append32(out, e.local_flag ? 0 : crc);
    Append32(out, e.local_flag ? 0 : size);
    Append32(out, e.local_flag ? 0 : size);
    Append16(out, static_cast<std::uint16_t>(e.name.size()));
    Append16(out, 0);
    out += e.name;
    out += e.data;
    if (e.after == AfterData::kDescriptor || e.after == AfterData::kDescriptorCutShort) {
      Append32(out, kDataDescriptorSignature);
    }
    // The three conditions add up to 16 bytes for kDescriptor, 12 for kUnsignedDescriptor and 8
    // for either short form: signature and CRC-32, or CRC-32 and one size.
    if (e.after != AfterData::kNothing) Append32(out, crc);
    if (e.after != AfterData::kNothing && e.after != AfterData::kDescriptorCutShort) Append32(out, size);
    if (e.after == AfterData::kDescriptor || e.after == AfterData::kUnsignedDescriptor) Append32(out, size);

    Append32(central, kCentralHeaderSignature);
    Append16(central, (3 << 8) | kVersion);
    Append16(central, kVersion);
    Append16(central, e.central_flag ? kFlagDataDescriptor : 0);
    Append16(central, kMethodStored);
    Append16(central, 0);
    Append16(central, kDate);
    Append32(central, crc);
    Append32(central, size);
    Append32(central, size);
    Append16(central, static_cast<std::uint16_t>(e.name.size()));
    Append16(central, 0);  // extra
    Append16(central, 0);  // comment
    Append16(central, 0);  // disk
    Append16(central, 0);  // internal attributes
    // The upper half holds a Unix mode, a regular file with 0644, which matches the host number 3
    // in the version field above.
    Append32(central, 0100644u << 16);
    Append32(central, offset);
    central += e.name;
  }
  const std::uint64_t central_offset = out.size();
  out += central;
  const std::uint64_t count = entries.size();
  if (zip64 != nullptr) {
    const std::uint64_t record_offset = out.size();
    std::string record;
    Append32(record, kZip64EndSignature);
    Append64(record, zip64->size_field);
    Append16(record, (3 << 8) | 45);
    Append16(record, 45);
    Append32(record, 0);
    Append32(record, 0);
    Append64(record, count);
    Append64(record, count);
    Append64(record, central.size());
    Append64(record, central_offset);
    // The full record has 56 bytes: 12 for signature and size field, 44 for the rest. A cut of 4
    // leaves 52, losing the upper half of the directory offset. The cut must not exceed 56.
    record.resize(record.size() - zip64->cut);
    out += record;
    out.append(zip64->gap, '\0');
    Append32(out, kZip64LocatorSignature);
    Append32(out, 0);
    Append64(out, record_offset);
    Append32(out, 1);
  }
  Append32(out, kEndSignature);
  Append16(out, 0);
  Append16(out, 0);
  Append16(out, static_cast<std::uint16_t>(count));
  Append16(out, static_cast<std::uint16_t>(count));
  Append32(out, static_cast<std::uint32_t>(central.size()));
  Append32(out, static_cast<std::uint32_t>(central_offset));
  Append16(out, 0);
  return out;
}

std::vector<LaidOutEntry> ThreeEntries(bool local_flag, bool central_flag, AfterData after) {
  std::string text;
  for (int i = 0; i < 8; ++i) text += "Line " + std::to_string(i) + " of a text file\r\n";
  std::string bytes;
  // A fixed formula keeps the bytes reproducible: i = 1 gives 7919 >> 3 = 989, stored as its low
  // byte 0xDD.
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>((i * 7919) >> 3));
  return {{"a.txt", text, local_flag, central_flag, after},
          {"b.bin", bytes, local_flag, central_flag, after},
          {"c.txt", "c\n", local_flag, central_flag, after}};
}

std::vector<FuzzSeed> FuzzSeeds() {
  using enum AfterData;
  const Zip64End plain_zip64;
  // A size field of 40 puts the record's end at 12 + 40 = 52 bytes, 4 short of its fixed fields.
  const Zip64End short_size{40, 0, 0};
  const Zip64End short_size_gap{40, 0, 4};
  // Here the last 4 bytes really are gone, so the locator starts where the record's fixed fields
  // should still run.
  const Zip64End short_size_cut{40, 4, 0};
  std::vector<LaidOutEntry> last_cut_short = ThreeEntries(false, true, kNothing);
  // Only 8 bytes then lie between the data of c.txt and the central directory, fewer than the 12
  // of the shortest whole descriptor.
  last_cut_short.back().after = kDescriptorCutShort;
  std::vector<LaidOutEntry> mixed = ThreeEntries(false, true, kNothing);
  mixed[1].after = kDescriptor;
  mixed[2].after = kUnsignedDescriptor;
  return {
      {"plain", LayOutArchive(ThreeEntries(false, false, kNothing)), ""},
      {"streamed", LayOutArchive(ThreeEntries(true, true, kDescriptor)), ""},
      {"zip64", LayOutArchive(ThreeEntries(false, false, kNothing), &plain_zip64), ""},
      {"zip64-size-40", LayOutArchive(ThreeEntries(false, false, kNothing), &short_size), ""},
      {"zip64-size-40-gap", LayOutArchive(ThreeEntries(false, false, kNothing), &short_size_gap), ""},
      {"zip64-size-40-cut", LayOutArchive(ThreeEntries(false, false, kNothing), &short_size_cut),
       "damaged ZIP archive (the ZIP64 end record runs into its locator)"},
      {"central-flag-no-descriptor", LayOutArchive(ThreeEntries(false, true, kNothing)), ""},
      {"central-flag-descriptors", LayOutArchive(mixed), ""},
      {"local-flag-descriptor", LayOutArchive(ThreeEntries(true, false, kDescriptor)), ""},
      {"central-flag-descriptor-cut-short", LayOutArchive(last_cut_short),
       "damaged ZIP archive (entry \"c.txt\" runs into the central directory)"},
      {"central-flag-unsigned-cut-short", LayOutArchive(ThreeEntries(false, true, kUnsignedDescriptorCutShort)),
       "damaged ZIP archive (entries \"a.txt\" and \"b.bin\" overlap)"},
  };
}

}  // namespace tavro::zip::test
