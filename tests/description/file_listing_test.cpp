// The listing formatter on its own: the PCBoard size column's fallbacks at
// each boundary, the date, the lines a listing takes of a description, and
// the edges of the three forms (a 12- and a 13-character name, a 45-column
// line reaching column 78, FILES.BBS's least column, DESCRIPT.ION's cut).
// The whole listings are checked byte for byte through `tavro list` in
// tests/cli/test_list.py.

#include "description/file_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro {
namespace {

using Lines = std::vector<std::string>;

DescriptionLineArray Description(const Lines& lines) {
  DescriptionLineArray array{};
  for (std::size_t i = 0; i < lines.size(); ++i) array[i] = std::string_view(lines[i]);
  return array;
}

ListingEntry Entry(std::string name, std::uint64_t size, const Lines& lines) {
  return {std::move(name), size, {1996, 2, 29}, Description(lines)};
}

TEST(PcBoardSize, BytesThenKilobytesThenMegabytesInSevenColumns) {
  constexpr std::uint64_t kKiB = 1024;
  constexpr std::uint64_t kMiB = kKiB * kKiB;
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},
      {9'999'999, "9999999"},            // the largest that fits as bytes
      {10'000'000, "9766K"},             // 9765.625 KiB, rounded up
      {10'240'000, "10000K"},            // exactly
      {999'999 * kKiB, "999999K"},       // the largest in kilobytes
      {999'999 * kKiB + 1, "977M"},      // 976.56... MiB, rounded up
      {999'999 * kMiB, "999999M"},       // the largest in megabytes
      {999'999 * kMiB + 1, "977G"},      // then gigabytes, so the column always holds
      {std::uint64_t{0} - 1, "16384P"},  // the largest size there is
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(PcBoardSize(bytes), text) << bytes;
    EXPECT_LE(PcBoardSize(bytes).size(), kPcBoardSizeWidth) << bytes;
  }
}

TEST(PcBoardDate, MonthDayAndTwoDigitYear) {
  EXPECT_EQ(PcBoardDate({1996, 2, 29}), "02-29-96");
  EXPECT_EQ(PcBoardDate({2005, 12, 1}), "12-01-05");
  EXPECT_EQ(PcBoardDate({2000, 1, 9}), "01-09-00");
}

TEST(ListedLines, TrailingBlanksAndOuterEmptyLinesLeftOutInnerGapsKept) {
  EXPECT_EQ(ListedLines(std::nullopt), Lines{});
  EXPECT_EQ(ListedLines(Description({})), Lines{});
  EXPECT_EQ(ListedLines(Description({"   ", "", " "})), Lines{});  // blanks only: no text
  EXPECT_EQ(ListedLines(Description({"", "  First  ", "wrapped ", "", "", "Last", "", ""})),
            (Lines{"  First", "wrapped", "", "", "Last"}));
}

TEST(PcBoardEntry, ColumnsOfTheDirLayout) {
  const Lines got = FormatListingEntry(Entry("GAME.ZIP", 12345, {"A line", "", "Third"}), ListingFormat::kPcBoard);
  ASSERT_EQ(got.size(), 3U);
  // Columns 1-12 the name, 15-21 the size, 24-31 the date, 34 on the text.
  EXPECT_EQ(got[0].substr(0, 12), "GAME.ZIP    ");
  EXPECT_EQ(got[0].substr(12, 9), "    12345");
  EXPECT_EQ(got[0].substr(21, 12), "  02-29-96  ");
  EXPECT_EQ(got[0].substr(33), "A line");
  EXPECT_EQ(got[1], std::string(31, ' ') + "|");
  EXPECT_EQ(got[2], std::string(31, ' ') + "| Third");
}

TEST(PcBoardEntry, NameEdgesAndAFullLine) {
  const std::string full(45, 'x');
  // Twelve characters still share the line; a 45-column line ends in column 78.
  Lines got = FormatListingEntry(Entry("ABCDEFGH.ZIP", 1, {full}), ListingFormat::kPcBoard);
  EXPECT_EQ(got, Lines{"ABCDEFGH.ZIP        1  02-29-96  " + full});
  EXPECT_EQ(got[0].size(), 78U);
  // Thirteen stand alone, the fields below in their columns.
  got = FormatListingEntry(Entry("ABCDEFGHI.ZIP", 1, {"Text", "More"}), ListingFormat::kPcBoard);
  EXPECT_EQ(got, (Lines{"ABCDEFGHI.ZIP", std::string(12, ' ') + "        1  02-29-96  Text",
                        std::string(31, ' ') + "| More"}));
  // No description.
  got = FormatListingEntry({"NONE.ZIP", 10, {1996, 2, 29}, std::nullopt}, ListingFormat::kPcBoard);
  EXPECT_EQ(got, Lines{"NONE.ZIP" + std::string(11, ' ') + "10  02-29-96  (no description)"});
}

TEST(FilesBbsEntry, TheDescriptionColumnFollowsTheLongestName) {
  const ListingEntry entry = Entry("A.ZIP", 1, {"One", "", "Two"});
  // At least 13 columns before the text, so an 8.3 name keeps a blank.
  EXPECT_EQ(FormatListingEntry(entry, ListingFormat::kFilesBbs, 5),
            (Lines{"A.ZIP        One", std::string(13, ' '), std::string(13, ' ') + "Two"}));
  EXPECT_EQ(FormatListingEntry(entry, ListingFormat::kFilesBbs, 20)[0], "A.ZIP" + std::string(16, ' ') + "One");
  // A name longer than the width given still keeps a blank before its text.
  EXPECT_EQ(FormatListingEntry(Entry("LONGER-THAN-THIRTEEN.ZIP", 1, {"X"}), ListingFormat::kFilesBbs, 0)[0],
            "LONGER-THAN-THIRTEEN.ZIP X");
}

TEST(DescriptIonEntry, OneLineQuotedWhereNeededAndCut) {
  EXPECT_EQ(FormatListingEntry(Entry("A B.ZIP", 1, {"One", "two", "", "", "Three"}), ListingFormat::kDescriptIon),
            Lines{"\"A B.ZIP\" One two - Three"});
  EXPECT_EQ(FormatListingEntry({"N.ZIP", 1, {}, std::nullopt}, ListingFormat::kDescriptIon),
            Lines{"N.ZIP (no description)"});
  const std::string long_name(4090, 'n');
  const Lines got = FormatListingEntry(Entry(long_name, 1, {"Description"}), ListingFormat::kDescriptIon);
  EXPECT_EQ(got, Lines{long_name + " Descr"});
  EXPECT_EQ(got[0].size(), kDescriptIonLimit);
}

}  // namespace
}  // namespace tavro
