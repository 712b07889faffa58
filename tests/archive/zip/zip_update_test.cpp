// Updates of archives made by other programs, checked by readers nobody here
// wrote (Python's zipfile, unzip, zipinfo, 7z).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "archive/zip/zip_format.h"
#include "archive/zip/zip_laid_out_archive.h"
#include "archive/zip/zip_test_support.h"
#include "archive/zip/zip_update.h"

namespace tavro::zip {
namespace {

using test::PythonRejects;
using test::Quote;
using test::ReadersReject;
using test::ReadFile;
using test::ScratchDir;
using test::UnzipRejects;
using test::WriteFile;

// The two dates differ so that an unpacked description shows whether it took the new file's time
// or that of the entry it replaced. Both are even, so the two-second steps of DOS times lose
// nothing.
constexpr time_t kOldTime = 1000000000;     // 2001-09-09, the old entries' files
constexpr time_t kSourceTime = 1700000000;  // 2023-11-14, the new description file

// The files the old archives are made of (in "in/"), and the new description
// file (in "new/"), a 400-byte FILE_ID.DIZ as the program writes it.
class ZipUpdateTest : public ::testing::Test {
 protected:
  // Runs before each test. a.txt repeats itself and shrinks well, while the random b.bin and the
  // two-byte c.txt do not, so a plain zip run yields both deflated and stored entries.
  void SetUp() override {
    ::mkdir((dir / "in").c_str(), 0755);
    ::mkdir((dir / "new").c_str(), 0755);
    std::string text;
    for (int i = 0; i < 120; ++i) text += "Line " + std::to_string(i) + " of a text file\r\n";
    WriteFile(dir / "in/a.txt", text);
    WriteFile(dir / "in/b.bin", test::RandomBytes(20000, 1));
    WriteFile(dir / "in/c.txt", "c\n");
    WriteFile(dir / "in/FILE_ID.DIZ", "The old description\r\n");
    WriteFile(dir / "in/file_id.diz", "the old lowercase description\r\n");
    // 3,002 bytes that some cases put in front of an archive. The file is never zipped itself, so
    // the loop below leaves its date alone.
    WriteFile(dir / "in/stub.bin", "MZ" + test::RandomBytes(3000, 2));
    for (const char* name : {"a.txt", "b.bin", "c.txt", "FILE_ID.DIZ", "file_id.diz"}) {
      test::SetMtime(dir / (std::string("in/") + name), kOldTime);
    }
    std::string diz;
    for (int i = 0; diz.size() < 400; ++i) diz += "GAME v1.0 - a fine game, part " + std::to_string(i) + "\r\n";
    diz.resize(398);
    diz += "\r\n";
    WriteFile(source(), diz);
    test::SetMtime(source(), kSourceTime);
  }

  std::string source() const { return dir / "new/FILE_ID.DIZ"; }

  // Makes old.zip with `command` run in "in/" and copies it to work.zip.
  void MakeOldArchive(const std::string& command) {
    test::RunResult r = test::Run(command, dir / "in");
    // ASSERT_EQ returns from the function it stands in, so this helper has to return void.
    ASSERT_EQ(r.exit_code, 0) << command << "\n" << r.output;
    // The tests update the copy; old.zip stays as the reference that the --old checks compare
    // with.
    WriteFile(dir / "work.zip", ReadFile(dir / "old.zip"));
  }

  // Runs the whole sequence Open, PutFile, Commit and stops at the first failure, whose Status the
  // caller gets. Only Commit receives the report, so an earlier failure leaves it as the caller
  // passed it.
  Status AddDescription(const std::string& archive, CommitReport* report) {
    ZipUpdate update(archive);
    Status s = update.Open();
    if (s) s = update.PutFile("FILE_ID.DIZ", source());
    if (s) s = update.Commit(report);
    return s;
  }

  // Joins the complaints of both checks, so the result is empty only if all the readers accept the
  // archive. with_old is false for archives the update created, which have no earlier entries to
  // compare.
  std::string VerifyAdded(const std::string& archive, bool with_old) {
    std::string args = "--entry FILE_ID.DIZ " + Quote(source());
    if (with_old) args += " --old " + Quote(dir / "old.zip");
    return PythonRejects(archive, args) + ReadersReject(archive);
  }

  // GoogleTest builds a new fixture object for each test, so no test sees another's files, and the
  // destructor removes them even after a failed assertion.
  ScratchDir dir;
};

struct ToolCase {
  const char* title;
  const char* command;  // run in in/, makes ../old.zip
  EntryAction expected;
  // True if stub.bin stands in front of the archive and must still be there after the update.
  bool has_stub;
};

// GoogleTest prints the parameter with this operator; without it a failure would show the struct
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const ToolCase& c) { return os << c.title; }

// Limits of zero make zipfile treat even these small sizes and counts as too large for the classic
// fields, so ZIP64 records appear without a huge archive. The script uses only double quotes
// because the shell receives it in single quotes.
constexpr char kPythonZip64Everywhere[] =
    "python3 -c 'import zipfile\n"
    "zipfile.ZIP64_LIMIT = 0\n"
    "zipfile.ZIP_FILECOUNT_LIMIT = 0\n"
    "with zipfile.ZipFile(\"../old.zip\", \"w\", zipfile.ZIP_DEFLATED) as z:\n"
    "    for name in [\"a.txt\", \"FILE_ID.DIZ\", \"b.bin\", \"c.txt\"]: z.write(name)'";

// The central directory lists the entries backwards, so the one replaced in
// the middle moves the records of some entries and leaves others as they are.
constexpr char kPythonDirectoryBackwards[] =
    "python3 -c 'import zipfile\n"
    "z = zipfile.ZipFile(\"../old.zip\", \"w\", zipfile.ZIP_DEFLATED)\n"
    "for name in [\"a.txt\", \"file_id.diz\", \"b.bin\", \"c.txt\"]: z.write(name)\n"
    "z.filelist.reverse()\n"
    "z.close()'";

constexpr char kPythonManyEntries[] =
    "python3 -c 'import zipfile\n"
    "with zipfile.ZipFile(\"../old.zip\", \"w\") as z:\n"
    "    for i in range(66000): z.writestr(\"d%02d/f%05d.txt\" % (i % 100, i), b\"%d\" % i)'";

// A case expects kReplaced if its old archive holds the description name in either letter case,
// otherwise kAdded. The titles become test names with only letters and digits kept, so they must
// still differ after that.
const ToolCase kToolCases[] = {
    {"zip, deflated", "zip -q -X ../old.zip a.txt b.bin c.txt", EntryAction::kAdded, false},
    {"zip, stored", "zip -q -0 ../old.zip a.txt b.bin c.txt", EntryAction::kAdded, false},
    {"zip with an archive comment", "zip -q ../old.zip a.txt b.bin && printf 'Old\\r\\n' | zip -q -z ../old.zip",
     EntryAction::kAdded, false},
    {"self-extractor stub adjusted by zip -A",
     "zip -q ../x.zip a.txt b.bin && cat stub.bin ../x.zip > ../old.zip && zip -q -A ../old.zip", EntryAction::kAdded,
     true},
    {"prefix data with unadjusted offsets", "zip -q ../x.zip a.txt b.bin && cat stub.bin ../x.zip > ../old.zip",
     EntryAction::kAdded, true},
    {"ZIP64 by zip -fz", "zip -q -fz ../old.zip a.txt b.bin c.txt", EntryAction::kAdded, false},
    {"ZIP64 with unadjusted prefix data", "zip -q -fz ../x.zip a.txt b.bin && cat stub.bin ../x.zip > ../old.zip",
     EntryAction::kAdded, true},
    {"streamed by zip - with data descriptors", "zip -q - a.txt b.bin c.txt | cat > ../old.zip", EntryAction::kAdded,
     false},
    {"7z", "7z a -tzip -bd -bso0 ../old.zip a.txt b.bin c.txt", EntryAction::kAdded, false},
    {"lowercase file_id.diz in the middle", "zip -q ../old.zip a.txt file_id.diz b.bin", EntryAction::kReplaced, false},
    {"both case variants, streamed", "zip -q - FILE_ID.DIZ a.txt file_id.diz b.bin | cat > ../old.zip",
     EntryAction::kReplaced, false},
    {"Python, ZIP64 records everywhere, entry in the middle replaced", kPythonZip64Everywhere, EntryAction::kReplaced,
     false},
    {"Python, directory listed backwards, entry in the middle replaced", kPythonDirectoryBackwards,
     EntryAction::kReplaced, false},
    {"Python, 66,000 entries (ZIP64 count)", kPythonManyEntries, EntryAction::kAdded, false},
};

// ZipUpdateTest derives from plain Test, so the parameter has to come in through
// WithParamInterface.
class ZipArchivesFromOtherTools : public ZipUpdateTest, public ::testing::WithParamInterface<ToolCase> {};

// Makes one tool's archive, adds the description to a copy, then checks the report, the outside
// readers' verdict and, where there is a stub, the leading bytes.
TEST_P(ZipArchivesFromOtherTools, KeepOldEntriesAndHoldOneDescription) {
  const ToolCase& c = GetParam();
  MakeOldArchive(c.command);
  CommitReport report;
  Status s = AddDescription(dir / "work.zip", &report);
  ASSERT_TRUE(s) << s.message();
  EXPECT_FALSE(report.created);
  EXPECT_FALSE(report.comment_set);
  // One entry is expected even where both FILE_ID.DIZ and file_id.diz stood in the old archive:
  // the report counts what was put in, not how many old entries gave way.
  ASSERT_EQ(report.entries.size(), 1u);
  // The name is reported as it was passed to PutFile, also where the replaced entry was spelled in
  // lower case.
  EXPECT_EQ(report.entries[0].first, "FILE_ID.DIZ");
  EXPECT_EQ(report.entries[0].second, c.expected);
  EXPECT_EQ(VerifyAdded(dir / "work.zip", true), "");
  if (c.has_stub) {
    const std::string stub = ReadFile(dir / "in/stub.bin");
    // ZIP readers find an archive from its end, so the bytes in front are compared here directly.
    EXPECT_EQ(ReadFile(dir / "work.zip").substr(0, stub.size()), stub) << "prefix data lost";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ZipArchivesFromOtherTools, ::testing::ValuesIn(kToolCases),
                         [](const ::testing::TestParamInfo<ToolCase>& param_info) {
                           // GoogleTest does not accept spaces or punctuation in test names, so
                           // "zip, deflated" becomes "zipdeflated".
                           std::string name;
                           for (const char* p = param_info.param.title; *p; ++p) {
                             // isalnum is undefined for negative values, which a plain char can
                             // hold, hence the cast.
                             if (std::isalnum(static_cast<unsigned char>(*p))) name.push_back(*p);
                           }
                           return name;
                         });

// Archives whose end record does not fit the bytes around it, which unzip
// and zipfile read all the same: the update keeps every entry and writes a
// consistent archive, and says what it left out.
TEST_F(ZipUpdateTest, ArchivesThatDoNotFitTheirEndRecordAreUpdatedWhole) {
  // Overwrites the last two bytes, low byte first: 40 is stored as 0x28 0x00. These are the
  // comment length only while the end record closes the file, so it must run on an archive without
  // a comment and before anything is appended.
  auto set_comment_length = [](std::string& z, std::uint16_t length) {
    z[z.size() - 2] = static_cast<char>(length & 0xFF);
    z[z.size() - 1] = static_cast<char>(length >> 8);
  };
  struct Case {
    const char* title;
    const char* command;  // makes ../old.zip, the archive as it should be
    // Damages the archive's bytes in memory. The lambdas that capture by reference use
    // set_comment_length and stub, which outlive the loop over the cases.
    std::function<void(std::string&)> spoil;
    std::string comment;  // the comment afterwards
    // The exact texts the report must give, in order.
    std::vector<std::string> notes;
    bool read_in_full;  // unzip -t and zipfile read the spoilt archive without an error
  };
  const std::string stub = ReadFile(dir / "in/stub.bin");
  const std::vector<Case> cases = {
      {"XMODEM padding after the end record",
       "zip -q -X ../old.zip a.txt b.bin c.txt",
       [](std::string& z) { z += std::string(17, '\x1A'); },
       "",
       {"dropped 17 bytes after the end record"},
       true},
      {"a comment length shorter than the bytes present",
       "zip -q -X ../old.zip a.txt b.bin c.txt",
       [&](std::string& z) {
         // The length says 3 but 8 bytes follow: "abc" remains the comment and the other 5 bytes
         // are dropped.
         set_comment_length(z, 3);
         z += "abcdefgh";
       },
       "abc",
       {"dropped 5 bytes after the end record"},
       true},
      {"a comment length longer than the bytes present",
       "zip -q -X ../old.zip a.txt b.bin c.txt",
       [&](std::string& z) {
         // The opposite case: the length says 40 but only 13 bytes follow, and all 13 are kept as
         // the comment.
         set_comment_length(z, 40);
         z += "short comment";
       },
       "short comment",
       {"kept the 13 bytes of the comment that the file holds (its end record gives 40)"},
       true},
      {"bytes between the ZIP64 end record and its locator",
       "zip -q -X -fz ../old.zip a.txt b.bin c.txt",
       [](std::string& z) { z.insert(z.rfind(std::string("PK\x06\x07", 4)), std::string(9, '\0')); },
       "",
       {"dropped 9 bytes between the ZIP64 end record and its locator"},
       false},  // zipfile looks for the record right before the locator
      {"a ZIP64 end record whose size field gives less than its fixed fields take",
       "zip -q -X -fz ../old.zip a.txt b.bin c.txt",
       [](std::string& z) { Store64(z, z.rfind(std::string("PK\x06\x06", 4)) + 4, 40); },
       "",
       {"wrote the ZIP64 end record's size anew (it gave 40 bytes, its fields take 44)"},
       true},
      {"leading bytes the offsets do not count, and one byte after the end record",
       "zip -q -X ../old.zip a.txt b.bin c.txt",
       [&](std::string& z) { z = stub + z + "\n"; },
       "",
       {"dropped 1 byte after the end record"},
       false},  // unzip warns of the bytes the offsets do not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // zip adds to an archive that already exists, so the previous case's old.zip must go first, or
    // its contents would carry over into this one.
    test::Run("rm -f ../old.zip", dir / "in");
    MakeOldArchive(c.command);
    // Only work.zip gets the damage. old.zip stays as the tool made it and shows below what the
    // entries should be.
    std::string spoilt = ReadFile(dir / "old.zip");
    c.spoil(spoilt);
    WriteFile(dir / "work.zip", spoilt);
    WriteFile(dir / "comment", c.comment);
    if (c.read_in_full) {
      // The spoilt archive is passed as its own old archive, so a complaint at this point concerns
      // the input and not the update.
      EXPECT_EQ(UnzipRejects(dir / "work.zip") + PythonRejects(dir / "work.zip", "--old " + Quote(dir / "work.zip")),
                "");
    }
    CommitReport report;
    Status s = AddDescription(dir / "work.zip", &report);
    ASSERT_TRUE(s) << s.message();
    // Compares the whole list, so a missing note, an extra one or a wrong byte count fails.
    EXPECT_EQ(report.notes, c.notes);
    // Every old entry byte for byte, the description once, the comment kept.
    EXPECT_EQ(PythonRejects(dir / "work.zip", "--entry FILE_ID.DIZ " + Quote(source()) + " --old " +
                                                  Quote(dir / "old.zip") + " --comment " + Quote(dir / "comment")),
              "");
    EXPECT_EQ(ReadersReject(dir / "work.zip"), "");
    const std::string updated = ReadFile(dir / "work.zip");
    // True only for the last case: the stub begins with MZ, while the other archives begin with
    // zip's own first record.
    if (spoilt.starts_with(stub)) {
      EXPECT_TRUE(updated.starts_with(stub)) << "leading bytes lost";
    }
    // An archive that had a ZIP64 end record has one where its locator
    // points, right before the locator, its size field giving its fields' 44.
    const std::size_t locator = updated.size() - c.comment.size() - kEndSize - kZip64LocatorSize;
    // zip's -fz option forces ZIP64 records, so the command tells which cases must still have them
    // afterwards.
    const bool zip64 = std::string_view(c.command).find("-fz") != std::string_view::npos;
    // Checks both directions: the locator must stand at this place in the -fz cases and must not
    // in the others. The place is found by counting back from the end of the file over the
    // comment, the end record and the locator itself.
    ASSERT_EQ(Load32(updated, locator) == kZip64LocatorSignature, zip64);
    if (zip64) {
      // The locator holds the record's offset. No -fz case here has leading bytes, so that offset
      // is also the position in the file.
      const std::uint64_t record = Load64(updated, locator + 8);
      ASSERT_EQ(record, locator - kZip64EndSize);
      EXPECT_EQ(Load32(updated, record), kZip64EndSignature);
      // The size field does not count the signature and itself, 12 bytes together: 56 - 12 = 44.
      EXPECT_EQ(Load64(updated, record + 4), 44u);
    }
    // The archive now fits its end record: a second update drops nothing.
    ASSERT_TRUE(AddDescription(dir / "work.zip", &report));
    // This is the report that held notes from the first update, so it also shows that Commit does
    // not leave old notes in it.
    EXPECT_TRUE(report.notes.empty());
  }
}

// Data descriptors that a local header and its central record disagree on
// (flag bit 3): what stands after each entry's data decides, and the
// entries' bytes are kept as they are. unzip and zipfile read every one of
// these in full (7z calls the disagreement a header error, before the
// update as after it, since the entries are kept).
TEST_F(ZipUpdateTest, DataDescriptorsTheRecordsDisagreeOnAreTakenAsTheBytesShow) {
  using test::AfterData;
  using test::ThreeEntries;
  // The first flag sets bit 3 in the local headers, the second in the central records. Here the
  // three entries end in three different ways, so no single guess for the whole archive fits and
  // the end must be found entry by entry.
  std::vector<test::LaidOutEntry> mixed = ThreeEntries(false, true, AfterData::kNothing);
  mixed[1].after = AfterData::kDescriptor;
  mixed[2].after = AfterData::kUnsignedDescriptor;
  struct Case {
    const char* title;
    std::vector<test::LaidOutEntry> entries;
  };
  const std::vector<Case> cases = {
      {"flag in the central records only, each entry's data ending at the next record",
       ThreeEntries(false, true, AfterData::kNothing)},
      {"flag in the central records only, descriptors with signature",
       ThreeEntries(false, true, AfterData::kDescriptor)},
      {"flag in the central records only, descriptors without signature",
       ThreeEntries(false, true, AfterData::kUnsignedDescriptor)},
      {"flag in the central records only, none, one with and one without signature", mixed},
      {"flag in the local headers only, descriptors with signature", ThreeEntries(true, false, AfterData::kDescriptor)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The archive is laid out byte by byte here instead of by a tool, which gives control over
    // what follows each entry's data.
    const std::string old = test::LayOutArchive(c.entries);
    WriteFile(dir / "old.zip", old);
    WriteFile(dir / "work.zip", old);
    // Makes sure that both readers accept the archive before the update; otherwise their verdict
    // afterwards would prove nothing.
    ASSERT_EQ(UnzipRejects(dir / "old.zip") + PythonRejects(dir / "old.zip", "--old " + Quote(dir / "old.zip")), "");
    CommitReport report;
    Status s = AddDescription(dir / "work.zip", &report);
    ASSERT_TRUE(s) << s.message();
    // Settling the disagreement drops no bytes, so there is nothing to note.
    EXPECT_TRUE(report.notes.empty());
    // ReadersReject would not do here, since it also runs 7z.
    EXPECT_EQ(UnzipRejects(dir / "work.zip"), "");
    EXPECT_EQ(
        PythonRejects(dir / "work.zip", "--entry FILE_ID.DIZ " + Quote(source()) + " --old " + Quote(dir / "old.zip")),
        "");
    // Every entry's bytes, descriptors and all, stand where they stood.
    const std::size_t central = Load32(old, old.size() - kEndSize + 16);
    // The offset above comes from the end record's field at byte 16, which is found by taking the
    // last kEndSize bytes, so the laid-out archive must have no comment. What lies before that
    // offset is the old entries, and the new one has to go after them.
    EXPECT_EQ(ReadFile(dir / "work.zip").substr(0, central), old.substr(0, central));
  }
}

// Near misses of the kinds above: what cannot be placed with certainty is
// refused, and the archive is left byte for byte as it was.
TEST_F(ZipUpdateTest, NearMissesOfTheToleratedKindsAreRefusedUntouched) {
  using test::AfterData;
  using test::ThreeEntries;
  MakeOldArchive("zip -q -X -fz ../old.zip a.txt b.bin c.txt");
  std::string zip64 = ReadFile(dir / "old.zip");
  const std::size_t record = zip64.rfind(std::string("PK\x06\x06", 4));
  // Confirms that rfind hit the real record, with its normal size, before its bytes are changed.
  ASSERT_EQ(Load64(zip64, record + 4), 44u);
  // The value 40 alone is tolerated, as the test of spoilt end records shows. Taking out 4 bytes
  // as well is what makes this a refusal, because the size can no longer be explained as a mere
  // wrong number.
  Store64(zip64, record + 4, 40);
  zip64.erase(record + 52, 4);  // 52 bytes, as its size field says: its fixed fields would take the locator's
  // Only the last entry is cut short, so it collides with the central directory. In the third case
  // all entries are, and the first collision, between a.txt and b.bin, is the one reported.
  std::vector<test::LaidOutEntry> last_cut_short = ThreeEntries(false, true, AfterData::kNothing);
  last_cut_short.back().after = AfterData::kDescriptorCutShort;
  struct Case {
    const char* title;
    std::string bytes;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a ZIP64 end record whose size field gives 40 and whose fixed fields run past the locator", zip64,
       "damaged ZIP archive (the ZIP64 end record runs into its locator)"},
      {"a descriptor that only the central record announces, running into the central directory",
       test::LayOutArchive(last_cut_short), "damaged ZIP archive (entry \"c.txt\" runs into the central directory)"},
      {"descriptors without signature that only the central records announce, running into the next entry",
       test::LayOutArchive(ThreeEntries(false, true, AfterData::kUnsignedDescriptorCutShort)),
       "damaged ZIP archive (entries \"a.txt\" and \"b.bin\" overlap)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WriteFile(dir / "work.zip", c.bytes);
    CommitReport report;
    Status s = AddDescription(dir / "work.zip", &report);
    // The full text is compared, so a refusal for some other reason does not pass.
    EXPECT_EQ(s.message(), "cannot read " + (dir / "work.zip") + ": " + c.reason);
    EXPECT_EQ(ReadFile(dir / "work.zip"), c.bytes);
    // The complete listing also shows that a refused update leaves no temporary file behind.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"in", "new", "old.zip", "work.zip"}));
  }
}

TEST_F(ZipUpdateTest, CommentIsStoredByteForByte) {
  // The old archive already has a comment, so the accepted cases replace one instead of adding the
  // first.
  MakeOldArchive("zip -q ../old.zip a.txt b.bin && printf 'Old comment' | zip -q -z ../old.zip");
  std::string all_bytes;
  // 65,535 is the most the 16-bit length field can give. Neighbouring bytes rise by one or go from
  // 250 back to 0, so P is followed by Q and the refused signature cannot turn up by chance.
  for (std::size_t i = 0; i < 65535; ++i) all_bytes.push_back(static_cast<char>(i % 251));
  struct CommentCase {
    const char* title;
    std::string bytes;
    bool accepted;
  };
  // The last two are refused: 65,536 bytes do not fit the length field, and a signature inside the
  // comment could be taken for the end record by a reader searching backwards from the end.
  const std::vector<CommentCase> cases = {
      {"ASCII", "Uploaded to The Board, call (555) 123-4567\r\n", true},
      {"ANSI escapes", "\x1b[1;33mGAME\x1b[0m \x1b[5;31mv1.0\x1b[0m\r\n", true},
      {"CP437 box drawing", "\xC9\xCD\xCD\xCD\xBB\r\n\xBA\xB0\xB1\xB2\xBA\r\n\xC8\xCD\xCD\xCD\xBC", true},
      {"trailing 0x1A", "Comment with an end-of-file mark\r\n\x1A", true},
      {"a line holding only a dot", "first\r\n.\r\nafter the dot\n", true},
      {"65,535 bytes of every value", all_bytes, true},
      {"empty", "", true},
      {"65,536 bytes", std::string(65536, 'x'), false},
      {"holding an end record signature", std::string("see PK\x05\x06 here", 13), false},
  };
  for (const CommentCase& c : cases) {
    SCOPED_TRACE(c.title);
    // Starts again from the old archive, since an accepted case before this one has changed
    // work.zip.
    WriteFile(dir / "work.zip", ReadFile(dir / "old.zip"));
    ZipUpdate update(dir / "work.zip");
    ASSERT_TRUE(update.Open());
    Status s = update.SetComment(c.bytes);
    if (!c.accepted) {
      EXPECT_FALSE(s);
      EXPECT_NE(s.message().find("cannot set the comment of " + (dir / "work.zip")), std::string::npos) << s.message();
      // A refused comment is not queued, so the update stays usable and this Commit has nothing to
      // write.
      EXPECT_TRUE(update.Commit());
      EXPECT_EQ(ReadFile(dir / "work.zip"), ReadFile(dir / "old.zip"));
      continue;
    }
    ASSERT_TRUE(s) << s.message();
    CommitReport report;
    s = update.Commit(&report);
    ASSERT_TRUE(s) << s.message();
    // Holds for the empty comment too: taking away the old comment is a change like any other.
    EXPECT_TRUE(report.comment_set);
    EXPECT_TRUE(report.entries.empty());
    WriteFile(dir / "comment.bin", c.bytes);
    EXPECT_EQ(
        PythonRejects(dir / "work.zip", "--old " + Quote(dir / "old.zip") + " --comment " + Quote(dir / "comment.bin")),
        "");
    EXPECT_EQ(ReadersReject(dir / "work.zip"), "");
  }
}

TEST_F(ZipUpdateTest, MissingFileStartsANewArchiveAndAnEmptyFileIsNoArchive) {
  // Fixes the mode expected below: 0666 without the bits of 022 is 0644. The mask is put back
  // before the first assertion that could leave the test, so it cannot leak into others.
  const mode_t saved_mask = ::umask(022);
  CommitReport report;
  Status s = AddDescription(dir / "NEW.ZIP", &report);
  ::umask(saved_mask);
  ASSERT_TRUE(s) << s.message();
  EXPECT_TRUE(report.created);
  ASSERT_EQ(report.entries.size(), 1u);
  EXPECT_EQ(report.entries[0].second, EntryAction::kAdded);
  EXPECT_EQ(VerifyAdded(dir / "NEW.ZIP", false), "");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "NEW.ZIP").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  // A failed upload's 0 bytes, or fewer bytes than an end record, are no
  // archive: refused, and the file is left as it was.
  const std::vector<std::tuple<std::string, std::string, std::string>> not_archives = {
      {"EMPTY.ZIP", "", "not a ZIP archive (empty file)"},
      {"SHORT.ZIP", std::string("PK\x05\x06", 4) + std::string(17, '\0'), "not a ZIP archive (too short)"},
  };
  // SHORT.ZIP starts with the right signature but has 4 + 17 = 21 bytes, one less than the 22 of
  // the smallest end record.
  for (const auto& [name, content, reason] : not_archives) {
    WriteFile(dir / name, content);
    s = AddDescription(dir / name, &report);
    ASSERT_FALSE(s) << name;
    EXPECT_EQ(s.message(), "cannot read " + (dir / name) + ": " + reason);
    EXPECT_EQ(ReadFile(dir / name), content) << name;
  }

  // A new archive holding only a comment.
  ZipUpdate update(dir / "COMMENT.ZIP");
  // Open has to succeed for a missing file, unlike for the empty one above.
  ASSERT_TRUE(update.Open());
  ASSERT_TRUE(update.SetComment("Only a comment\r\n"));
  ASSERT_TRUE(update.Commit());
  WriteFile(dir / "comment.bin", "Only a comment\r\n");
  EXPECT_EQ(PythonRejects(dir / "COMMENT.ZIP", "--comment " + Quote(dir / "comment.bin")), "");
  // An archive without entries: unzip and zipinfo only warn that it is empty.
  test::RunResult unzip = test::Run("unzip -tq " + Quote(dir / "COMMENT.ZIP"));
  // Checks the words and not the exit code, because UnzipRejects and ReadersReject count any
  // nonzero exit as a refusal.
  EXPECT_EQ(unzip.output, "warning [" + (dir / "COMMENT.ZIP") + "]:  zipfile is empty\n");
  EXPECT_EQ(test::Run("7z t -bd " + Quote(dir / "COMMENT.ZIP")).exit_code, 0);
  // List sorts by byte value, so the names in capitals come first.
  std::vector<std::string> expected = {"COMMENT.ZIP", "EMPTY.ZIP", "NEW.ZIP", "SHORT.ZIP", "comment.bin", "in", "new"};
  EXPECT_EQ(dir.List(), expected) << "a temporary file was left behind";
}

TEST_F(ZipUpdateTest, SymbolicLinksAreFollowedAndStay) {
  MakeOldArchive("zip -q ../old.zip a.txt b.bin");
  ::mkdir((dir / "files").c_str(), 0755);
  ::rename((dir / "work.zip").c_str(), (dir / "files/GAME.ZIP").c_str());
  // The target is relative, so it has to be resolved from the link's own directory and not from
  // the directory the test runs in.
  ASSERT_EQ(::symlink("files/GAME.ZIP", (dir / "link.zip").c_str()), 0);
  ASSERT_EQ(::symlink("link.zip", (dir / "link2.zip").c_str()), 0);  // a link to the link
  CommitReport report;
  Status s = AddDescription(dir / "link2.zip", &report);
  ASSERT_TRUE(s) << s.message();
  struct stat st {};
  ASSERT_EQ(::lstat((dir / "link.zip").c_str(), &st), 0);
  // lstat looks at the link itself. Had the new archive been moved onto the path that was passed
  // in, a regular file would stand there now.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat((dir / "link2.zip").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(VerifyAdded(dir / "files/GAME.ZIP", true), "");
  // No temporary file may stay beside the real archive either.
  EXPECT_EQ(test::ListDir(dir / "files"), std::vector<std::string>{"GAME.ZIP"});

  // A dangling link: the archive is created where it points.
  ASSERT_EQ(::symlink("files/LATER.ZIP", (dir / "later.zip").c_str()), 0);
  s = AddDescription(dir / "later.zip", &report);
  ASSERT_TRUE(s) << s.message();
  // The link exists but its target does not, and it is the target that decides whether the archive
  // counts as created.
  EXPECT_TRUE(report.created);
  ASSERT_EQ(::lstat((dir / "later.zip").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(VerifyAdded(dir / "files/LATER.ZIP", false), "");
}

TEST_F(ZipUpdateTest, ModeAndOwnerAreKept) {
  MakeOldArchive("zip -q ../old.zip a.txt b.bin");
  const std::string work = dir / "work.zip";
  // An unusual mode that a new file would hardly get by default, so finding it afterwards means it
  // was carried over.
  ASSERT_EQ(::chmod(work.c_str(), 0604), 0);
  // Changing the owner to another user takes root's rights. Without them the owner checks below
  // only compare the current user's own ids.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(work.c_str(), 1234, 4321), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat(work.c_str(), &before), 0);
  CommitReport report;
  Status s = AddDescription(work, &report);
  ASSERT_TRUE(s) << s.message();
  struct stat after {};
  ASSERT_EQ(::stat(work.c_str(), &after), 0);
  // A different inode shows that mode and owner were copied to a new file and did not simply stay
  // on the old one.
  EXPECT_NE(after.st_ino, before.st_ino) << "the archive was not replaced by a new file";
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  if (!root) std::printf("not root: owner change not tried, mode checked\n");
}

// The permission bits alone must bring the refusal: the expected messages are the same for root,
// whom the system would otherwise let write.
TEST_F(ZipUpdateTest, ReadOnlyArchiveOrDirectoryIsRefusedAndUntouched) {
  MakeOldArchive("zip -q ../old.zip a.txt b.bin");
  ::mkdir((dir / "ro").c_str(), 0755);
  WriteFile(dir / "ro/GAME.ZIP", ReadFile(dir / "old.zip"));
  ASSERT_EQ(::chmod((dir / "work.zip").c_str(), 0444), 0);
  // Comes after GAME.ZIP is written, since an ordinary user can create nothing in the directory
  // from here on.
  ASSERT_EQ(::chmod((dir / "ro").c_str(), 0555), 0);
  struct Case {
    std::string archive;
    std::string message;
  };
  const std::vector<Case> cases = {
      {dir / "work.zip", "cannot update " + (dir / "work.zip") + ": the file is read-only"},
      {dir / "ro/GAME.ZIP",
       "cannot update " + (dir / "ro/GAME.ZIP") + ": the directory " + (dir / "ro") + " is read-only"},
      {dir / "ro/NEW.ZIP",
       "cannot update " + (dir / "ro/NEW.ZIP") + ": the directory " + (dir / "ro") + " is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    // ro/NEW.ZIP does not exist, so both stat calls fail for it and the zero-filled structs
    // compare equal. The listing at the end shows that the file was not created.
    struct stat before {};
    ::stat(c.archive.c_str(), &before);
    CommitReport report;
    Status s = AddDescription(c.archive, &report);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.message(), c.message);
    struct stat after {};
    ::stat(c.archive.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  }
  EXPECT_EQ(ReadFile(dir / "work.zip"), ReadFile(dir / "old.zip"));
  EXPECT_EQ(ReadFile(dir / "ro/GAME.ZIP"), ReadFile(dir / "old.zip"));
  EXPECT_EQ(test::ListDir(dir / "ro"), std::vector<std::string>{"GAME.ZIP"});
}

TEST_F(ZipUpdateTest, ReportFollowsTheQueueAndMethodsFitTheData) {
  MakeOldArchive("zip -q ../old.zip a.txt FILE_ID.DIZ b.bin");
  WriteFile(dir / "new/DESC.SDI", test::RandomBytes(400, 3));  // deflate cannot shrink it
  WriteFile(dir / "new/first.diz", "queued first, then replaced in the queue\r\n");
  ZipUpdate update(dir / "work.zip");
  ASSERT_TRUE(update.Open());
  // Names are matched without regard to case in the queue as well, so the later FILE_ID.DIZ takes
  // over this first place and first.diz never reaches the archive.
  ASSERT_TRUE(update.PutFile("file_id.diz", dir / "new/first.diz"));
  ASSERT_TRUE(update.PutFile("DESC.SDI", dir / "new/DESC.SDI"));
  ASSERT_TRUE(update.PutFile("FILE_ID.DIZ", source()));  // takes the place of file_id.diz
  ASSERT_TRUE(update.SetComment("New comment"));
  // A failed PutFile leaves the queue as it was: the Commit below still succeeds, without
  // README.TXT.
  Status missing = update.PutFile("README.TXT", dir / "new/README.TXT");
  EXPECT_EQ(missing.message(), "cannot read " + (dir / "new/README.TXT") + ": No such file or directory");
  CommitReport report;
  Status s = update.Commit(&report);
  ASSERT_TRUE(s) << s.message();
  // The order is that of the queue, not of the archive. DESC.SDI is new there, while the
  // description replaces an old entry.
  const std::vector<std::pair<std::string, EntryAction>> expected = {{"FILE_ID.DIZ", EntryAction::kReplaced},
                                                                     {"DESC.SDI", EntryAction::kAdded}};
  EXPECT_EQ(report.entries, expected);
  EXPECT_TRUE(report.comment_set);
  EXPECT_FALSE(report.created);
  WriteFile(dir / "comment.bin", "New comment");
  // The words "deflated" and "stored" name the method expected for each entry: the repetitive
  // description shrinks, the random bytes do not.
  EXPECT_EQ(
      PythonRejects(dir / "work.zip", "--old " + Quote(dir / "old.zip") + " --entry FILE_ID.DIZ " + Quote(source()) +
                                          " deflated --entry DESC.SDI " + Quote(dir / "new/DESC.SDI") +
                                          " stored --comment " + Quote(dir / "comment.bin")),
      "");
  EXPECT_EQ(ReadersReject(dir / "work.zip"), "");

  // unzip restores the new entry's date, not the replaced entry's.
  test::RunResult r = test::Run("unzip -q -o work.zip FILE_ID.DIZ -d out", dir.path());
  ASSERT_EQ(r.exit_code, 0) << r.output;
  struct stat st {};
  ASSERT_EQ(::stat((dir / "out/FILE_ID.DIZ").c_str(), &st), 0);
  // The archive's old FILE_ID.DIZ had kOldTime, so a date taken over from it would show here.
  EXPECT_EQ(st.st_mtime, kSourceTime);

  // Nothing queued: the archive is left alone.
  ASSERT_EQ(::stat((dir / "work.zip").c_str(), &st), 0);
  ZipUpdate idle(dir / "work.zip");
  ASSERT_TRUE(idle.Open());
  // The report still holds the two entries of the update above and must come back empty.
  ASSERT_TRUE(idle.Commit(&report));
  EXPECT_TRUE(report.entries.empty());
  struct stat after {};
  ASSERT_EQ(::stat((dir / "work.zip").c_str(), &after), 0);
  // An update that writes puts a new file in place, as ModeAndOwnerAreKept shows, so the same
  // inode means nothing was written.
  EXPECT_EQ(after.st_ino, st.st_ino);
}

// The other program writes after Open and PutFile have succeeded, so it is Commit that has to
// notice the change.
TEST_F(ZipUpdateTest, ArchiveChangedAfterOpenIsNotOverwritten) {
  MakeOldArchive("zip -q ../old.zip a.txt b.bin");
  ZipUpdate update(dir / "work.zip");
  ASSERT_TRUE(update.Open());
  ASSERT_TRUE(update.PutFile("FILE_ID.DIZ", source()));
  // Text after the end record is tolerated when it is there at Open, so the refusal here must come
  // from the change and not from the content.
  const std::string other = ReadFile(dir / "old.zip") + "appended by another program";
  WriteFile(dir / "work.zip", other);
  Status s = update.Commit();
  EXPECT_FALSE(s);
  EXPECT_EQ(s.message(),
            "cannot update " + (dir / "work.zip") + ": it was changed by another program meanwhile; try again");
  // The other program's version must survive whole, without the queued description.
  EXPECT_EQ(ReadFile(dir / "work.zip"), other);
}

}  // namespace
}  // namespace tavro::zip
