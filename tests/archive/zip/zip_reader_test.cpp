// Damaged archives are refused before anything is written; records whose
// entries move keep every byte but the offset; the temporary file leaves no
// trace.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/zip/zip_directory.h"
#include "archive/zip/zip_file_ops.h"
#include "archive/zip/zip_format.h"
#include "archive/zip/zip_laid_out_archive.h"
#include "archive/zip/zip_records.h"
#include "archive/zip/zip_test_support.h"
#include "archive/zip/zip_update.h"

namespace tavro::zip {
namespace {

using test::ReadFile;
using test::ScratchDir;
using test::WriteFile;

// Positions in a small archive made by zip: three stored entries, no comment.
struct Layout {
  std::size_t end;      // the end record
  std::size_t central;  // the central directory
  std::size_t second;   // the second central record
  std::size_t third;    // the third central record
};

// Works back from the end of the file, so it holds only for an archive without a comment, whose
// end record is exactly the last kEndSize bytes. It checks no signature; the test using it checks
// the result.
Layout LayoutOf(const std::string& zip) {
  Layout l{};
  l.end = zip.size() - kEndSize;
  // Offset 16 of the end record holds where the central directory starts.
  l.central = Load32(zip, l.end + 16);
  // A central record is its fixed part plus name, extra field and comment, whose lengths stand at
  // 28, 30 and 32. Adding all three gives the start of the next record.
  auto next = [&](std::size_t at) {
    return at + kCentralHeaderSize + Load16(zip, at + 28) + Load16(zip, at + 30) + Load16(zip, at + 32);
  };
  l.second = next(l.central);
  l.third = next(l.second);
  return l;
}

struct DamageCase {
  const char* title;
  // Edits a copy of the intact archive in place. The layout describes the bytes before the edit,
  // so a case that inserts or cuts must not use positions behind the change afterwards.
  std::function<void(std::string&, const Layout&)> damage;
  // Compared as a whole, not as a substring, so a change in the reader's wording has to be made
  // here too.
  const char* reason;  // expected in the message after "cannot read PATH: "
};

const std::vector<DamageCase>& DamageCases() {
  // Built on the first call and kept, so the returned reference stays valid for the rest of the
  // run.
  static const std::vector<DamageCase> cases = {
      {"a text file", [](std::string& z, const Layout&) { z = std::string(200, 'x') + "\n"; },
       "not a ZIP archive (no end of central directory record)"},
      {"22 bytes of a text file", [](std::string& z, const Layout&) { z = std::string(22, 'x'); },
       "not a ZIP archive (no end of central directory record)"},
      // Fewer bytes than an end record: no archive, whatever they are.
      {"21 bytes of a text file", [](std::string& z, const Layout&) { z = std::string(21, 'x'); },
       "not a ZIP archive (too short)"},
      {"its first 21 bytes", [](std::string& z, const Layout&) { z.resize(21); }, "not a ZIP archive (too short)"},
      {"0 bytes", [](std::string& z, const Layout&) { z.clear(); }, "not a ZIP archive (empty file)"},
      // Archives cut short: what is left shows what is missing.
      {"its first 22 bytes", [](std::string& z, const Layout&) { z.resize(22); },
       "truncated ZIP archive (it ends before its central directory)"},
      {"cut inside the end record", [](std::string& z, const Layout&) { z.resize(z.size() - 5); },
       "truncated ZIP archive (its end record is cut short)"},
      {"cut inside the end record's signature", [](std::string& z, const Layout& l) { z.resize(l.end + 2); },
       "truncated ZIP archive (its end record is cut short)"},
      {"cut right after the central directory", [](std::string& z, const Layout& l) { z.resize(l.end); },
       "truncated ZIP archive (its end record is missing)"},
      {"cut inside a central record's fixed part", [](std::string& z, const Layout& l) { z.resize(l.central + 30); },
       "truncated ZIP archive (it ends inside its central directory)"},
      {"cut inside the last central record's name", [](std::string& z, const Layout& l) { z.resize(l.third + 48); },
       "truncated ZIP archive (it ends inside its central directory)"},
      {"cut inside the entries", [](std::string& z, const Layout& l) { z.resize(l.central / 2); },
       "truncated ZIP archive (it ends before its central directory)"},
      // Bytes after the end record are tolerated, but not with anything
      // that cannot be placed with certainty.
      {"bytes after the end record and an entry running into the next",
       [](std::string& z, const Layout& l) {
         // Offset 20 is the compressed size. The entry a.txt takes 30 + 5 + 6 = 41 bytes, so b.txt
         // starts at 41; with 10 more bytes of data a.txt would end at 51, inside b.txt.
         Store32(z, l.central + 20, Load32(z, l.central + 20) + 10);
         z += std::string(17, '\x1A');
       },
       "damaged ZIP archive (entries \"a.txt\" and \"b.txt\" overlap)"},
      {"bytes after the end record and a directory outside the file",
       [](std::string& z, const Layout& l) {
         // Uses the size before the padding is added. The offset lies 1000 bytes past that, so the
         // 17 bytes appended next cannot bring it back inside the file.
         Store32(z, l.end + 16, static_cast<std::uint32_t>(z.size() + 1000));
         z += std::string(17, '\x1A');
       },
       "damaged ZIP archive (the end record places the central directory outside the file)"},
      {"a local header after the end record",
       [](std::string& z, const Layout&) { z += std::string("PK\x03\x04", 4) + std::string(30, '\0'); },
       "damaged ZIP archive (further ZIP records follow its end record)"},
      {"a comment longer than the file holds, and a bad central record",
       [](std::string& z, const Layout& l) {
         // Offset 20 is the comment length. It promises 10 bytes where none follow, and the
         // expected reason shows that the bad record is what gets reported, not the comment.
         Store16(z, l.end + 20, 10);
         z[l.second] ^= 1;
       },
       "damaged ZIP archive (bad signature in central directory record 2)"},
      {"end record points outside the file",
       [](std::string& z, const Layout& l) { Store32(z, l.end + 16, static_cast<std::uint32_t>(z.size() + 1000)); },
       "damaged ZIP archive (the end record places the central directory outside the file)"},
      {"central directory larger than the file",
       [](std::string& z, const Layout& l) { Store32(z, l.end + 12, 0x7FFFFFFF); },
       "damaged ZIP archive (the end record gives a central directory larger than the file)"},
      {"central directory offset one byte short",
       [](std::string& z, const Layout& l) { Store32(z, l.end + 16, static_cast<std::uint32_t>(l.central - 1)); },
       "damaged ZIP archive (no local header where the directory puts entry \"a.txt\")"},
      {"central directory offset one byte past",
       [](std::string& z, const Layout& l) { Store32(z, l.end + 16, static_cast<std::uint32_t>(l.central + 1)); },
       "damaged ZIP archive (the end record places the central directory outside the file)"},
      {"bad signature of the first central record", [](std::string& z, const Layout& l) { z[l.central] ^= 1; },
       "damaged ZIP archive (bad signature in central directory record 1)"},
      {"bad signature of the second central record", [](std::string& z, const Layout& l) { z[l.second] ^= 1; },
       "damaged ZIP archive (bad signature in central directory record 2)"},
      {"bad local header signature", [](std::string& z, const Layout&) { z[0] ^= 1; },
       "damaged ZIP archive (no local header where the directory puts entry \"a.txt\")"},
      {"two records share a local header",
       [](std::string& z, const Layout& l) { Store32(z, l.second + 42, Load32(z, l.central + 42)); },
       "damaged ZIP archive (entries \"a.txt\" and \"b.txt\" overlap)"},
      {"an entry's size runs into the next entry",
       [](std::string& z, const Layout& l) { Store32(z, l.central + 20, Load32(z, l.central + 20) + 10); },
       "damaged ZIP archive (entries \"a.txt\" and \"b.txt\" overlap)"},
      {"the last entry runs into the central directory",
       [](std::string& z, const Layout& l) { Store32(z, l.third + 20, Load32(z, l.third + 20) + 10); },
       "damaged ZIP archive (entry \"c.txt\" runs into the central directory)"},
      {"an entry points past its data",
       [](std::string& z, const Layout& l) { Store32(z, l.third + 42, static_cast<std::uint32_t>(l.central - 10)); },
       "damaged ZIP archive (entry \"c.txt\" points outside the archive)"},
      {"count one larger than the directory holds",
       [](std::string& z, const Layout& l) {
         // The end record counts entries twice, for this disk at 8 and in total at 10. Both change
         // together, so that the mismatch with the directory is what gets reported and not one
         // between the two counts.
         Store16(z, l.end + 8, 4);
         Store16(z, l.end + 10, 4);
       },
       "damaged ZIP archive (the end record counts more entries than the central directory holds)"},
      {"count one smaller",
       [](std::string& z, const Layout& l) {
         // With both counts at 2, the third record is left over inside the directory's stated
         // size.
         Store16(z, l.end + 8, 2);
         Store16(z, l.end + 10, 2);
       },
       "damaged ZIP archive (the central directory holds more than the end record counts)"},
      {"name length past the directory", [](std::string& z, const Layout& l) { Store16(z, l.third + 28, 0xFFFF); },
       "damaged ZIP archive (central directory record 3 is cut short)"},
      {"local header names another file", [](std::string& z, const Layout&) { z[kLocalHeaderSize] ^= 0x20; },
       "damaged ZIP archive (the local header of entry \"a.txt\" names another file)"},
      {"ZIP64 marker without ZIP64 field", [](std::string& z, const Layout& l) { Store32(z, l.second + 20, kMax32); },
       "damaged ZIP archive (entry \"b.txt\" lacks its ZIP64 field)"},
      {"ZIP64 locator without its record",
       [](std::string& z, const Layout& l) {
         // A locator of 20 bytes that points to offset 0, where the first local header stands
         // instead of a ZIP64 end record.
         std::string locator;
         Append32(locator, kZip64LocatorSignature);
         Append32(locator, 0);
         Append64(locator, 0);
         Append32(locator, 1);
         // Goes in between directory and end record, where a locator belongs. The directory lies
         // before it, so the offset in the end record stays right.
         z.insert(l.end, locator);
       },
       "damaged ZIP archive (the ZIP64 end record is missing)"},
      {"second disk of a spanned archive", [](std::string& z, const Layout& l) { Store16(z, l.end + 4, 1); },
       "the archive spans several disks, which cannot be updated"},
  };
  return cases;
}

TEST(ZipReader, DamagedArchivesAreRefusedAndUntouched) {
  ScratchDir dir;
  // Storing with -0 makes compressed and plain sizes equal (6, 12 and 2 bytes), and -X leaves out
  // extra file attributes. The inputs are removed so that the directory listing checked below can
  // be exact.
  ASSERT_EQ(test::Run("printf 'alpha\\n' > a.txt && printf 'bravo bravo\\n' > b.txt && printf 'c\\n' > c.txt && "
                      "zip -q -X -0 good.zip a.txt b.txt c.txt && rm a.txt b.txt c.txt",
                      dir.path())
                .exit_code,
            0);
  const std::string good = ReadFile(dir / "good.zip");
  WriteFile(dir / "FILE_ID.DIZ", "description\r\n");
  const Layout layout = LayoutOf(good);
  // Reaching the 5-letter name of c.txt through two steps of LayoutOf shows that the positions
  // used by the cases are right.
  ASSERT_EQ(Load16(good, layout.third + 28), 5) << "fixture is not the expected layout";
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.title);
    // Each case starts from the intact archive, so damage does not add up.
    std::string bad = good;
    c.damage(bad, layout);
    const std::string path = dir / "bad.zip";
    WriteFile(path, bad);
    ZipUpdate update(path);
    Status s = update.Open();
    EXPECT_FALSE(s);
    EXPECT_EQ(s.message(), "cannot read " + path + ": " + c.reason);
    // After a failed Open the update must refuse further calls as well, or a caller that ignored
    // the first error could overwrite the damaged archive.
    EXPECT_FALSE(update.PutFile("FILE_ID.DIZ", dir / "FILE_ID.DIZ"));
    EXPECT_FALSE(update.Commit());
    EXPECT_EQ(ReadFile(path), bad);
    // An exact listing also catches a temporary file left behind by the refused update.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"FILE_ID.DIZ", "bad.zip", "good.zip"}));

    // The same bytes through the reader the fuzz target drives.
    MemorySource memory(bad);
    Directory directory;
    // Read directly, the message is the bare reason; the "cannot read PATH: " part appears only
    // through ZipUpdate.
    EXPECT_EQ(ReadDirectory(memory, LocalHeaders::kCheck, &directory).message(), c.reason);
  }
}

// The fuzz target's seeds are what their names say: each kind taken, each
// near miss refused for its reason.
TEST(ZipReader, FuzzSeedsAreTakenOrRefusedAsNamed) {
  for (const test::FuzzSeed& seed : test::FuzzSeeds()) {
    SCOPED_TRACE(seed.name);
    MemorySource source(seed.bytes);
    Directory d;
    const Status s = ReadDirectory(source, LocalHeaders::kCheck, &d);
    // An accepted archive yields an empty message, which equals the empty refusal of its seed, so
    // one comparison covers both outcomes.
    EXPECT_EQ(s.message(), seed.refusal);
    if (s) {
      // Acceptance alone would not show an entry lost on the way; every seed is built from
      // ThreeEntries.
      EXPECT_EQ(d.entries.size(), 3u);
    }
  }
}

// A source none of whose bytes are in the page cache, which counts its reads
// and the hints it is given.
class ColdSource final : public ByteSource {
 public:
  explicit ColdSource(std::string_view bytes) : memory_(bytes) {}
  std::uint64_t Size() const override { return memory_.Size(); }
  Status ReadAt(std::uint64_t offset, std::size_t length, char* out) override {
    // Counts calls, not bytes, because the test is about how many separate reads the headers take.
    ++reads;
    return memory_.ReadAt(offset, length, out);
  }
  // Reporting every range as not cached forces the reader onto ReadAt, so its reads are counted
  // there.
  bool ReadIfCached(std::uint64_t, std::size_t, char*) override { return false; }
  void WillRead(std::uint64_t offset, std::size_t length) override {
    // A hint must stay within the source, even for a span near its end.
    EXPECT_LE(offset + length, Size());
    ++hints;
  }
  int reads = 0;
  int hints = 0;

 private:
  MemorySource memory_;
};

// Local headers read in shared spans, from the cache or announced first:
// the same checks either way, a hint per read at most, far fewer than entries.
TEST(ZipReader, LocalHeadersAreReadInSpansWarmOrCold) {
  ScratchDir dir;
  // Entries 0, 500, 1000 and so on up to 2500 hold 100000 bytes, the others 20. A small entry
  // takes 30 + 5 + 20 = 55 bytes, so 500 of them put their headers within about 27 KB. The fixed
  // random seed keeps the archive the same on each run.
  ASSERT_EQ(test::Run("python3 -c 'import zipfile, random\n"
                      "r = random.Random(3)\n"
                      "with zipfile.ZipFile(\"many.zip\", \"w\") as z:\n"
                      "    for i in range(3000):\n"
                      "        z.writestr(\"f%04d\" % i, r.randbytes(100000 if i % 500 == 0 else 20))'",
                      dir.path())
                .exit_code,
            0);
  std::string zip = ReadFile(dir / "many.zip");
  MemorySource warm(zip);
  Directory expected;
  // The result from plain memory is the reference that the cold run must match.
  ASSERT_TRUE(ReadDirectory(warm, LocalHeaders::kCheck, &expected));
  ASSERT_EQ(expected.entries.size(), 3000u);
  ColdSource cold(zip);
  Directory d;
  ASSERT_TRUE(ReadDirectory(cold, LocalHeaders::kCheck, &d));
  ASSERT_EQ(d.entries.size(), expected.entries.size());
  for (std::size_t i = 0; i < d.entries.size(); ++i) {
    // In a ZIP file the data starts after the name and extra field of the local header, so equal
    // offsets show that both ways arrived at the same header lengths.
    EXPECT_EQ(d.entries[i].data_offset, expected.entries[i].data_offset) << i;
  }
  // The large entries split the headers into a few runs of close ones.
  EXPECT_GT(cold.hints, 0);
  // The six large entries leave seven runs of headers, the first being entry 0 alone. The bounds
  // lie well above that and far below 3000, so they fail if headers are read one by one without
  // fixing the exact spans. Reads also include those of the end record and the directory.
  EXPECT_LT(cold.hints, 30);
  EXPECT_LT(cold.reads, 40);

  // A damaged header far into the archive is found the cold way too.
  const CentralEntry& last = expected.entries.back();
  // Flips the case of the first letter of the name, f to F, in the local header only, so it no
  // longer agrees with the central record.
  zip[last.local_offset + kLocalHeaderSize] ^= 0x20;
  ColdSource damaged(zip);
  EXPECT_EQ(ReadDirectory(damaged, LocalHeaders::kCheck, &d).message(),
            "damaged ZIP archive (the local header of entry \"f2999\" names another file)");
}

// The ZIP64 field of a central record: its values in order, or nothing.
std::string Zip64Field(std::string_view record) {
  const std::size_t name = Load16(record, 28);
  const std::size_t extra = Load16(record, 30);
  // Walks the extra fields, each an id and a length of 2 bytes followed by the data. The bound p +
  // 4 keeps both numbers inside the extra area.
  for (std::size_t p = kCentralHeaderSize + name; p + 4 <= kCentralHeaderSize + name + extra;) {
    const std::size_t len = Load16(record, p + 2);
    if (Load16(record, p) == kZip64ExtraId) return std::string(record.substr(p + 4, len));
    // The stored length leaves out the 4 bytes of id and length, so they are added to reach the
    // next field.
    p += 4 + len;
  }
  return "";
}

TEST(ZipRecords, MovedRecordKeepsItsBytesAndGainsZip64OffsetPast4GiB) {
  ScratchDir dir;
  // Made without -X so that zip adds extra fields, then given a comment on b.txt: the record must
  // have all its variable parts for the comparisons below to mean something.
  ASSERT_EQ(test::Run("printf 'alpha\\n' > a.txt && printf 'bravo\\n' > b.txt && zip -q old.zip a.txt b.txt && "
                      "printf 'entry comment\\n' | zip -q -c old.zip b.txt",
                      dir.path())
                .exit_code,
            0);
  const std::string zip = ReadFile(dir / "old.zip");
  MemorySource source(zip);
  Directory d;
  ASSERT_TRUE(ReadDirectory(source, LocalHeaders::kCheck, &d));
  ASSERT_EQ(d.entries.size(), 2u);
  const CentralEntry& e = d.entries[1];
  const std::string_view record = d.Record(e);
  const std::size_t name = Load16(record, 28);
  const std::size_t extra = Load16(record, 30);
  ASSERT_GT(extra, 0u) << "zip wrote no extra fields to keep";
  ASSERT_GT(Load16(record, 32), 0u) << "the entry comment is missing";

  // An offset that fits in 32 bits is changed in place, so the record keeps its length and differs
  // in those 4 bytes only.
  std::string small;
  ASSERT_TRUE(MovedCentralRecord(record, e, 1234, &small));
  std::string expected(record);
  Store32(expected, kCentralLocalOffset, 1234);
  EXPECT_EQ(small, expected);

  // This is 0x140000007, beyond 32 bits. Cut to 32 bits it would become 0x40000007, so a lost
  // upper half shows up in the comparison.
  const std::uint64_t far = (std::uint64_t{5} << 30) + 7;
  std::string moved;
  ASSERT_TRUE(MovedCentralRecord(record, e, far, &moved));
  // The new field takes 12 bytes: id 2, length 2 and the offset 8.
  ASSERT_EQ(moved.size(), record.size() + 12);
  // All ones in the 32-bit field tells a reader to take the offset from the ZIP64 field.
  EXPECT_EQ(Load32(moved, kCentralLocalOffset), kMax32);
  // Only the low byte holds the version number; ZIP64 needs at least 4.5, written as 45.
  EXPECT_GE(Load16(moved, kCentralVersionNeeded) & 0xFF, 45);
  EXPECT_EQ(Load16(moved, kCentralExtraLength), extra + 12);
  // Everything else as it was: fixed fields, name, the old extra fields after
  // the new ZIP64 field, the entry comment.
  EXPECT_EQ(moved.substr(8, 22), record.substr(8, 22));
  // The two ranges, 8 to 29 and 32 to 41, step around the extra length at 30, which grows, and
  // stop before the offset at 42.
  EXPECT_EQ(moved.substr(32, 10), record.substr(32, 10));
  EXPECT_EQ(moved.substr(kCentralHeaderSize, name), record.substr(kCentralHeaderSize, name));
  const std::size_t field = kCentralHeaderSize + name;
  EXPECT_EQ(Load16(moved, field), kZip64ExtraId);
  // Just the offset: the sizes still fit their 32-bit fields and so must not appear here.
  EXPECT_EQ(Load16(moved, field + 2), 8);
  EXPECT_EQ(Load64(moved, field + 4), far);
  // From here on the old extra fields and the entry comment follow unchanged, only 12 bytes
  // further back.
  EXPECT_EQ(moved.substr(field + 12), record.substr(field));

  // A record that already keeps its offset in a ZIP64 field has it changed there.
  ASSERT_EQ(test::Run("python3 -c 'import zipfile\nzipfile.ZIP64_LIMIT = 0\n"
                      "with zipfile.ZipFile(\"z64.zip\", \"w\") as z:\n"
                      "    z.writestr(\"a\", b\"alpha\"); z.writestr(\"b\", b\"bravo\")'",
                      dir.path())
                .exit_code,
            0);
  // A limit of 0 makes Python write ZIP64 fields for any size or offset above 0, which gives a
  // tiny archive with such records.
  const std::string z64 = ReadFile(dir / "z64.zip");
  MemorySource source64(z64);
  Directory d64;
  ASSERT_TRUE(ReadDirectory(source64, LocalHeaders::kCheck, &d64));
  // The second entry is needed: the first one starts at offset 0, which is not above the limit, so
  // its offset stays in the 32-bit field.
  const CentralEntry& b = d64.entries[1];
  ASSERT_NE(b.zip64_offset_at, 0u);
  std::string moved64;
  ASSERT_TRUE(MovedCentralRecord(d64.Record(b), b, far, &moved64));
  // The field already has room for the offset, so the record must not grow.
  ASSERT_EQ(moved64.size(), b.record_size);
  const std::string before = Zip64Field(d64.Record(b));
  const std::string after = Zip64Field(moved64);
  ASSERT_EQ(after.size(), before.size());
  // A ZIP64 field lists its values in fixed order, both sizes before the offset, so the offset is
  // the last 8 bytes here and all before it must stay the same.
  EXPECT_EQ(Load64(after, after.size() - 8), far);
  EXPECT_EQ(after.substr(0, after.size() - 8), before.substr(0, before.size() - 8));
}

TEST(ZipFiles, TemporaryFilesLeaveNoTrace) {
  ScratchDir dir;
  UniqueFd dirfd(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_TRUE(dirfd);
  WriteFile(dir / "GAME.ZIP", "old");
  for (TempFile::Kind kind : {TempFile::Kind::kNamed, TempFile::Kind::kUnnamedWherePossible}) {
    SCOPED_TRACE(kind == TempFile::Kind::kNamed ? "named" : "unnamed");
    {
      // Goes out of scope without Install, so its destructor has to remove whatever Create made.
      TempFile abandoned;
      ASSERT_TRUE(abandoned.Create(dirfd.Get(), "GAME.ZIP", kind));
      // Compared with Unnamed() and not with the requested kind, since kUnnamedWherePossible may
      // still end up with a named file.
      EXPECT_EQ(abandoned.Name().empty(), abandoned.Unnamed());
      ASSERT_TRUE(PwriteAll(abandoned.Fd(), 0, "new", 3));
      TempFile refused;
      ASSERT_TRUE(refused.Create(dirfd.Get(), "GAME.ZIP", kind));
      // With false, Install may only create. GAME.ZIP exists, so it must fail with EEXIST and
      // leave the old content, which is checked after the block.
      EXPECT_EQ(refused.Install("GAME.ZIP", false).error_number(), EEXIST);
    }
    EXPECT_EQ(dir.List(), std::vector<std::string>{"GAME.ZIP"});
    EXPECT_EQ(ReadFile(dir / "GAME.ZIP"), "old");
    {
      TempFile replacing;
      ASSERT_TRUE(replacing.Create(dirfd.Get(), "GAME.ZIP", kind));
      ASSERT_TRUE(PwriteAll(replacing.Fd(), 0, "new", 3));
      // With true, the same name is replaced; the new content is checked once the block has ended.
      ASSERT_TRUE(replacing.Install("GAME.ZIP", true));
      TempFile creating;
      ASSERT_TRUE(creating.Create(dirfd.Get(), "GAME.ZIP", kind));
      // The create-only way succeeds here because OTHER.ZIP does not exist yet.
      ASSERT_TRUE(creating.Install("OTHER.ZIP", false));
    }
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"GAME.ZIP", "OTHER.ZIP"}));
    EXPECT_EQ(ReadFile(dir / "GAME.ZIP"), "new");
    // Puts the starting state back for the second kind; OTHER.ZIP is removed as well, or creating
    // it again would fail.
    WriteFile(dir / "GAME.ZIP", "old");
    ::unlink((dir / "OTHER.ZIP").c_str());
  }
}

TEST(ZipFiles, CopyRangeCopiesBetweenOffsets) {
  ScratchDir dir;
  const std::string data = test::RandomBytes(3 << 20, 4);
  WriteFile(dir / "in", data);
  // A second source on another file system where there is one (the copy then
  // goes through the buffer instead of the kernel).
  std::vector<std::string> sources = {dir / "in"};
  // The process id keeps test runs at the same time from sharing this file, which lies outside the
  // scratch directory.
  const std::string shm = "/dev/shm/tavro-zip-copy-" + std::to_string(::getpid());
  if (::access("/dev/shm", W_OK) == 0) {
    WriteFile(shm, data);
    sources.push_back(shm);
  }
  for (const std::string& from : sources) {
    SCOPED_TRACE(from);
    UniqueFd in(::open(from.c_str(), O_RDONLY));
    // O_TRUNC empties the output for each source, so bytes from the previous round cannot make a
    // failed copy look right.
    UniqueFd out(::open((dir / "out").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
    ASSERT_TRUE(in && out);
    // Different offsets on the two sides, 1000 and 7, would expose a mix-up of them. The length
    // leaves out 1000 bytes at either end of the source.
    ASSERT_TRUE(CopyRange(in.Get(), 1000, out.Get(), 7, data.size() - 2000));
    // The first 7 bytes of the output were never written, so the comparison starts after them.
    EXPECT_EQ(ReadFile(dir / "out").substr(7), data.substr(1000, data.size() - 2000));
    // Only 10 of the 20 bytes asked for exist, and a source that ends early must be an error, not
    // a short copy.
    EXPECT_EQ(CopyRange(in.Get(), data.size() - 10, out.Get(), 0, 20).message(), "unexpected end of file");
  }
  ::unlink(shm.c_str());
}

}  // namespace
}  // namespace tavro::zip
