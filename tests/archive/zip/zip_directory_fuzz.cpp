// libFuzzer target: the directory reader on arbitrary bytes, every
// directory it accepts written again the way an update writes it, and every
// entry of it read with a small bound.
//
//   zip_directory_fuzz -max_total_time=300 CORPUS_DIR SEED_DIR
//
// SEED_DIR is zip_directory_fuzz_seeds/ beside the target in the build tree, written
// when the target is built: small archives of the kinds the reader takes
// although they do not fit their records exactly (a ZIP64 end record whose
// size field gives less than its fields take, data descriptors that a local
// header and its central record disagree on) and of the near misses it
// refuses. libFuzzer adds what it finds to CORPUS_DIR, the first directory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "archive/zip/zip_directory.h"
#include "archive/zip/zip_entry_reader.h"
#include "archive/zip/zip_format.h"
#include "archive/zip/zip_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavro::zip;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  MemorySource source(bytes);
  Directory dir;
  if (!ReadDirectory(source, LocalHeaders::kCheck, &dir)) return 0;

  // What the reader accepted must hold together: every entry lies before the
  // central directory, in an extent of its own.
  for (const CentralEntry& e : dir.entries) {
    if (e.local_offset + kLocalHeaderSize > e.extent_end || e.extent_end > dir.central_offset ||
        e.data_offset + e.compressed_size > e.extent_end || dir.central_offset > size) {
      __builtin_trap();
    }
  }

  // Written again as an update writes it (kept bytes, records with file
  // positions as offsets, new end records), it must read back the same, with
  // prefix data now counted in the offsets and nothing left to tolerate.
  std::string rewritten(bytes.substr(0, dir.central_offset));
  std::string record;
  for (const CentralEntry& e : dir.entries) {
    if (!MovedCentralRecord(dir.Record(e), e, e.local_offset, &record)) __builtin_trap();
    rewritten += record;
  }
  const std::uint64_t central_size = rewritten.size() - dir.central_offset;
  rewritten += EndRecords(dir.entries.size(), dir.central_offset, central_size, dir.comment, dir.has_zip64_end);
  MemorySource again_source(rewritten);
  Directory again;
  if (!ReadDirectory(again_source, LocalHeaders::kCheck, &again)) __builtin_trap();
  if (again.entries.size() != dir.entries.size() || again.offset_shift != 0 || again.comment != dir.comment ||
      again.Tolerated()) {
    __builtin_trap();
  }
  for (std::size_t i = 0; i < dir.entries.size(); ++i) {
    if (again.Name(again.entries[i]) != dir.Name(dir.entries[i]) ||
        again.entries[i].local_offset != dir.entries[i].local_offset) {
      __builtin_trap();
    }
  }

  // Reading an entry never gives more than the bound, whatever the records say.
  ReadableArchive archive;
  archive.source = std::make_unique<MemorySource>(bytes);
  archive.directory = dir;
  for (const CentralEntry& e : archive.directory.entries) {
    const tavro::Result<std::string> entry_data = ReadEntryData(archive, e, 4096);
    if (entry_data && (entry_data->size() > 4096 || entry_data->size() != e.uncompressed_size)) __builtin_trap();
  }
  return 0;
}
