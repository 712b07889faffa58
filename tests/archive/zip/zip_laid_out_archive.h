#pragma once
// Archives laid out byte by byte, for kinds that no tool here writes: an
// entry's data-descriptor flag (bit 3) set in its local header, its central
// record or both, whatever follows its data, and a ZIP64 end record whose
// size field says what it likes. Entries are stored, without extra fields.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavro::zip::test {

// What follows an entry's data.
enum class AfterData {
  kNothing,
  kDescriptor,                  // signature, CRC-32 and 32-bit sizes (16 bytes)
  kUnsignedDescriptor,          // CRC-32 and 32-bit sizes (12 bytes)
  kDescriptorCutShort,          // signature and CRC-32 only: the next record follows
  kUnsignedDescriptorCutShort,  // CRC-32 and one size only
};

struct LaidOutEntry {
  std::string name;
  std::string data;
  bool local_flag = false;  // bit 3 in the local header, whose CRC-32 and sizes are then 0
  bool central_flag = false;
  AfterData after = AfterData::kNothing;
};

struct Zip64End {
  std::uint64_t size_field = 44;  // 44 is what its fixed fields take
  std::size_t cut = 0;            // bytes left out at its end
  std::size_t gap = 0;            // bytes between it and the locator
};

// The entries, their central directory, a ZIP64 end record and locator when
// `zip64` is given, and the end record (with counts and offsets of its own).
std::string LayOutArchive(const std::vector<LaidOutEntry>& entries, const Zip64End* zip64 = nullptr);

// The three entries the laid-out tests and seeds use, each with `local_flag`,
// `central_flag` and `after` as given for it.
std::vector<LaidOutEntry> ThreeEntries(bool local_flag, bool central_flag, AfterData after);

// Seeds for the fuzz target of the directory reader: small archives of the
// kinds it accepts and of the near misses it refuses, with the reason it
// gives ("" when it accepts the archive).
struct FuzzSeed {
  std::string name;
  std::string bytes;
  std::string refusal;
};
std::vector<FuzzSeed> FuzzSeeds();

}  // namespace tavro::zip::test
