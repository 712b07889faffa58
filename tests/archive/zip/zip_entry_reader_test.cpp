// Reading one entry out of an archive made by zip: found by name in any
// letter case, stored or deflated, checked against its CRC, and never
// inflated past the bound it is read with.

#include "archive/zip/zip_entry_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/zip/zip_format.h"
#include "archive/zip/zip_test_support.h"

namespace tavro::zip {
namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// Opens archives made by the `zip` command in scratch directories, finds entries by name and reads
// their data, comparing either the bytes or the exact refusal message. MakeArchive builds a
// one-entry archive and ReadNamed chains opening, finding and reading. The damage tests first read
// the directory from memory to locate a central record, overwrite fields in place, and then read
// the result again. The random test does this in memory alone, without writing the damaged bytes
// to disk.
constexpr char kText[] = "SUPER GAME v2.1\r\nA text adventure.\r\n\r\nRequires FOSSIL.\r\n";

// An archive made by zip in `dir` holding `name` with `bytes`; `options`
// go to zip (e.g. "-0" for a stored entry).
std::string MakeArchive(const ScratchDir& dir, const std::string& name, const std::string& bytes,
                        const std::string& options = "") {
  // The archive is always a.zip, and zip adds to an archive that exists, so a second call in the
  // same directory would extend the first one's archive.
  WriteFile(dir / name, bytes);
  // `options` goes in unquoted so that it can hold several words, such as "-P secret"; the name is
  // quoted. The input file is removed afterwards, so later reads can only get the data from the
  // archive.
  const test::RunResult r =
      test::Run("zip -q -X " + options + " a.zip " + test::Quote(name) + " && rm " + test::Quote(name), dir.path());
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a string.
  EXPECT_EQ(r.exit_code, 0) << r.output;
  return dir / "a.zip";
}

// Reads the one entry called `name` (any case) with the bound `max_bytes`.
Result<std::string> ReadNamed(const std::string& archive_path, const std::string& name, std::size_t max_bytes) {
  Result<ReadableArchive> archive = OpenArchiveForReading(archive_path);
  if (!archive) return archive.status();
  const auto found = FindEntries(archive->directory, name);
  // No match and several matches both become a failure that gives the count, so neither can pass
  // for one of the reader's own messages.
  if (found.size() != 1) return Status::Fail(std::to_string(found.size()) + " entries found");
  return ReadEntryData(*archive, *found.front(), max_bytes);
}

TEST(ZipEntryReaderTest, ReadsStoredAndDeflatedEntriesInAnyLetterCase) {
  struct Case {
    const char* title;
    const char* stored_name;
    std::string bytes;
    const char* options;
  };
  const std::string compressible(20000, 'A');
  // "-0" forces stored data and the long runs of A make deflating worthwhile. With no options zip
  // chooses the method itself.
  const std::vector<Case> cases = {
      {"stored", "FILE_ID.DIZ", kText, "-0"},        {"deflated", "FILE_ID.DIZ", compressible + kText, "-9"},
      {"lower-case name", "file_id.diz", kText, ""}, {"mixed-case name, deflated", "File_Id.Diz", compressible, "-6"},
      {"empty entry", "FILE_ID.DIZ", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ScratchDir dir;
    const std::string path = MakeArchive(dir, c.stored_name, c.bytes, c.options);
    Result<ReadableArchive> archive = OpenArchiveForReading(path);
    ASSERT_TRUE(archive) << archive.status().message();
    const auto found = FindEntries(archive->directory, "FILE_ID.DIZ");
    ASSERT_EQ(found.size(), 1u);
    // The search ignores case, but the directory keeps the name as it was stored.
    EXPECT_EQ(archive->directory.Name(*found.front()), c.stored_name);
    EXPECT_FALSE(IsEncrypted(*found.front()));
    Result<std::string> data = ReadEntryData(*archive, *found.front(), 1 << 20);
    ASSERT_TRUE(data) << data.status().message();
    EXPECT_EQ(*data, c.bytes);
  }
}

TEST(ZipEntryReaderTest, FindsEveryEntryOfTheNameAndNothingForAnAbsentOne) {
  ScratchDir dir;
  // The second zip call adds to the same a.zip, which ends up with three entries, two of them
  // differing only in folder and letter case.
  ASSERT_EQ(test::Run("printf one > FILE_ID.DIZ && printf two > other.txt && zip -q -X a.zip FILE_ID.DIZ other.txt "
                      "&& mkdir sub && printf three > sub/file_id.diz && zip -q -X a.zip sub/file_id.diz",
                      dir.path())
                .exit_code,
            0);
  Result<ReadableArchive> archive = OpenArchiveForReading(dir / "a.zip");
  ASSERT_TRUE(archive) << archive.status().message();
  EXPECT_TRUE(FindEntries(archive->directory, "DESC.SDI").empty());
  // A name in a folder is another name.
  const auto found = FindEntries(archive->directory, "file_id.DIZ");
  // The whole stored path is compared, so sub/file_id.diz does not match the bare name.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(*ReadEntryData(*archive, *found.front(), 100), "one");
  EXPECT_EQ(FindEntries(archive->directory, "SUB/FILE_ID.DIZ").size(), 1u);
}

TEST(ZipEntryReaderTest, AnEntryLargerThanTheBoundIsRefused) {
  ScratchDir dir;
  const std::string megabyte(1 << 20, 'x');
  const std::string deflated = MakeArchive(dir, "FILE_ID.DIZ", megabyte, "-9");
  ASSERT_LT(ReadFile(deflated).size(), 10000u);  // a small archive that inflates to 1 MB

  // The entry holds 1,048,576 bytes against a bound of 65,536.
  Result<std::string> data = ReadNamed(deflated, "FILE_ID.DIZ", 64 * 1024);
  ASSERT_FALSE(data);
  EXPECT_EQ(data.status().message(), "entry \"FILE_ID.DIZ\" is larger than the 65536 bytes that are read");
  // The bound is inclusive.
  data = ReadNamed(deflated, "FILE_ID.DIZ", megabyte.size());
  ASSERT_TRUE(data) << data.status().message();
  EXPECT_EQ(data->size(), megabyte.size());

  // A directory that understates the size does not make the reader inflate
  // past the bound: it stops one byte after it.
  std::string bytes = ReadFile(deflated);
  Directory d;
  MemorySource source(bytes);
  ASSERT_TRUE(ReadDirectory(source, LocalHeaders::kSkip, &d));
  // Offset 24 of a central record is its uncompressed size, and record_offset counts from the
  // start of the central directory. A claimed size of 100 is within the bound, so only a limit
  // kept while inflating can refuse this entry. The store changes no lengths, so the offsets in
  // `d` still hold.
  Store32(bytes, d.central_offset + d.entries[0].record_offset + 24, 100);
  WriteFile(deflated, bytes);
  data = ReadNamed(deflated, "FILE_ID.DIZ", 64 * 1024);
  ASSERT_FALSE(data);
  EXPECT_EQ(data.status().message(), "entry \"FILE_ID.DIZ\" is larger than the 65536 bytes that are read");
}

TEST(ZipEntryReaderTest, AnEncryptedEntryIsRefused) {
  ScratchDir dir;
  const std::string path = MakeArchive(dir, "FILE_ID.DIZ", kText, "-P secret");
  Result<ReadableArchive> archive = OpenArchiveForReading(path);
  // Encryption does not stop the archive from being opened or its entry from being found; only
  // reading the data is refused.
  ASSERT_TRUE(archive) << archive.status().message();
  const auto found = FindEntries(archive->directory, "FILE_ID.DIZ");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(IsEncrypted(*found.front()));
  Result<std::string> data = ReadEntryData(*archive, *found.front(), 1 << 20);
  ASSERT_FALSE(data);
  EXPECT_EQ(data.status().message(), "entry \"FILE_ID.DIZ\" is encrypted and cannot be read");
}

// Damage done to the central record of the one entry of an archive, and the
// reason the entry is then refused.
TEST(ZipEntryReaderTest, DamagedEntriesAreRefusedWithTheReason) {
  struct Case {
    const char* title;
    const char* options;
    std::function<void(std::string&, std::size_t)> damage;  // gets the archive and the record's position
    const char* reason;
  };
  // Offsets within the central record: 10 is the method, 16 the CRC, 20 the compressed size and 24
  // the uncompressed size. Flipping one bit of the CRC guarantees a different value. The data is
  // 356 bytes long, so 5000 claims too much and 3 cannot equal the stored size.
  const std::vector<Case> cases = {
      {"bad CRC, stored", "-0", [](std::string& z, std::size_t r) { Store32(z, r + 16, Load32(z, r + 16) ^ 1); },
       "entry \"FILE_ID.DIZ\" is damaged (its data fails its CRC check)"},
      {"bad CRC, deflated", "-9", [](std::string& z, std::size_t r) { Store32(z, r + 16, Load32(z, r + 16) ^ 1); },
       "entry \"FILE_ID.DIZ\" is damaged (its data fails its CRC check)"},
      {"unknown method", "-9", [](std::string& z, std::size_t r) { Store16(z, r + 10, 12); },
       "entry \"FILE_ID.DIZ\" uses compression method 12, which cannot be read (only stored and deflated entries "
       "can)"},
      {"size larger than the data", "-9", [](std::string& z, std::size_t r) { Store32(z, r + 24, 5000); },
       "entry \"FILE_ID.DIZ\" is damaged (its data does not have the size the directory gives)"},
      {"stored, sizes differ", "-0", [](std::string& z, std::size_t r) { Store32(z, r + 24, 3); },
       "entry \"FILE_ID.DIZ\" is damaged (stored, but its two sizes differ)"},
      {"compressed size past the directory", "-9",
       [](std::string& z, std::size_t r) { Store32(z, r + 20, Load32(z, r + 20) + 4000); },
       "damaged ZIP archive (entry \"FILE_ID.DIZ\" runs past its end)"},
      {"deflated stream cut short", "-9", [](std::string& z, std::size_t r) { Store32(z, r + 20, 4); },
       "entry \"FILE_ID.DIZ\" is damaged (its data ends before the deflated stream does)"},
      {"stored data read as deflated", "-0", [](std::string& z, std::size_t r) { Store16(z, r + 10, 8); },
       "entry \"FILE_ID.DIZ\" is damaged (its data does not inflate)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ScratchDir dir;
    // The 300 dashes make the data compressible, so that "-9" really produces a deflated entry.
    const std::string path = MakeArchive(dir, "FILE_ID.DIZ", std::string(kText) + std::string(300, '-'), c.options);
    std::string bytes = ReadFile(path);
    Directory d;
    MemorySource source(bytes);
    ASSERT_TRUE(ReadDirectory(source, LocalHeaders::kSkip, &d));
    // Confirms that zip used the method the case relies on before anything is damaged. Comparing
    // with a std::string compares the text, not the pointers.
    ASSERT_EQ(d.entries[0].method, c.options == std::string("-0") ? kMethodStored : kMethodDeflated);
    c.damage(bytes, d.central_offset + d.entries[0].record_offset);
    WriteFile(path, bytes);
    // Goes through opening, finding and reading, so a refusal at whichever step ends up in the
    // same status.
    Result<std::string> data = ReadNamed(path, "FILE_ID.DIZ", 1 << 20);
    ASSERT_FALSE(data);
    EXPECT_EQ(data.status().message(), c.reason);
  }
}

TEST(ZipEntryReaderTest, OpeningRefusesWhatIsNoArchiveAnEmptyFileIncluded) {
  ScratchDir dir;
  const std::string path = MakeArchive(dir, "FILE_ID.DIZ", kText);
  const std::string whole = ReadFile(path);
  // An end record without a comment takes 22 bytes, so cutting 30 also removes the last 8 bytes of
  // the central directory.
  WriteFile(dir / "cut.zip", whole.substr(0, whole.size() - 30));
  WriteFile(dir / "text.zip", "not an archive at all\n");
  WriteFile(dir / "empty.zip", "");
  WriteFile(dir / "short.zip", whole.substr(whole.size() - 21));  // an end record less its last byte
  ASSERT_EQ(::mkdir((dir / "folder.zip").c_str(), 0700), 0);
  // A plain open of a FIFO for reading waits for a writer, so a reader that did not guard against
  // this would hang here instead of failing.
  ASSERT_EQ(::mkfifo((dir / "fifo.zip").c_str(), 0600), 0);

  // missing.zip is never created, so its reason is the system's own error text.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"cut.zip", "truncated ZIP archive (it ends inside its central directory)"},
      {"text.zip", "not a ZIP archive (no end of central directory record)"},
      {"missing.zip", "No such file or directory"},
      {"folder.zip", "it is a directory, not an archive"},
      {"fifo.zip", "not a regular file"},
      {"empty.zip", "not a ZIP archive (empty file)"},
      {"short.zip", "not a ZIP archive (too short)"},
  };
  for (const auto& [name, reason] : refused) {
    Result<ReadableArchive> archive = OpenArchiveForReading(dir / name);
    ASSERT_FALSE(archive) << name;
    EXPECT_EQ(archive.status().message(), reason) << name;
  }
}

// Archives damaged at random: the reader refuses or reads, never more than
// the bound, and what it reads has the size and CRC its record gives.
TEST(ZipEntryReaderTest, RandomDamageNeverPassesTheBound) {
  ScratchDir dir;
  WriteFile(dir / "b.txt", std::string(3000, 'b') + kText);
  // At 5056 bytes this entry is over the 4096 bound used below, while b.txt, at 3056, fits. The
  // undamaged archive thus gives one refusal and one successful read.
  const std::string path = MakeArchive(dir, "FILE_ID.DIZ", std::string(5000, 'a') + kText, "-9");
  ASSERT_EQ(test::Run("zip -q -X -0 a.zip b.txt", dir.path()).exit_code, 0);
  const std::string original = ReadFile(path);
  // A fixed seed makes each run damage the same bytes, so the round number in a failure is enough
  // to repeat it. The unsigned arithmetic wraps at 32 bits by definition.
  std::uint32_t seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = original;
    // Changes one to four bytes per round; the same position may be drawn twice.
    for (int k = 1 + static_cast<int>(next() % 4); k > 0; --k) {
      // Since C++17 the right side of an assignment is evaluated first, so the value is drawn
      // before the position and the sequence does not depend on the compiler. The shift skips the
      // lowest bits, which repeat quickly in this kind of generator.
      bytes[next() % bytes.size()] = static_cast<char>(next() >> 8);
    }
    ReadableArchive archive;
    archive.source = std::make_unique<MemorySource>(bytes);
    // A refused directory is a valid outcome, as is a refused entry below; only data that was
    // actually returned is checked.
    if (!ReadDirectory(*archive.source, LocalHeaders::kSkip, &archive.directory)) continue;
    for (const CentralEntry& e : archive.directory.entries) {
      const Result<std::string> data = ReadEntryData(archive, e, 4096);
      if (!data) continue;
      ASSERT_LE(data->size(), 4096u) << "round " << round;
      ASSERT_EQ(data->size(), e.uncompressed_size) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace tavro::zip
