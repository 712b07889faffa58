// The listing preview of the description editor (F2) on the scripted
// console: the window over the editor as a golden grid (the PCBoard
// columns of the archive's entry, its real name, size and date, the
// neighbouring entries, the hint), a new archive's size 0 and today's
// date, and that closing it gives back the screen and changes nothing.

#include "screens/listing_preview.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "screens/edit_description.h"
#include "support/golden_grid.h"
#include "support/scratch_directory.h"
#include "support/scripted_console.h"

namespace tavro {
namespace {

using platform::Grid;
using platform::ScriptedConsole;

// 1995-01-02 12:00 UTC; the tests run in UTC.
std::time_t Stamp() {
  std::tm when{};
  when.tm_year = 95;
  when.tm_mon = 0;
  when.tm_mday = 2;
  when.tm_hour = 12;
  return timegm(&when);
}

struct PreviewTest : ::testing::Test {
  testing::ScratchDirectory here;
  ScriptedConsole console;
  ui::Toolkit toolkit{console};
  DescriptionLineArray lines{};
  DescriptionLineEndArray ends{};
  EditHistory history;
  std::vector<Grid> seen;  // the screen before each event was read

  PreviewTest() {
    setenv("TZ", "UTC0", 1);
    tzset();
    // An archive of 12,345 bytes; the preview reads only its name, size and date.
    MakeFile("GAME.ZIP", 12345);
    lines[0] = "Space Warriors v2.1";
    lines[2] = "Shoot the aliens.";
    console.on_read = [this](const ScriptedConsole& c) { seen.push_back(c.Screen()); };
  }

  static void MakeFile(const char* name, std::size_t size) {
    std::ofstream(name, std::ios::binary) << std::string(size, 'z');
    const std::time_t stamp = Stamp();
    const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, name, times, 0), 0);
  }

  EditorOutcome Edit(std::string_view archive) {
    return EditDescription(toolkit, lines, ends, history, archive, [] { return std::nullopt; });
  }
};

// The editor's screen with the preview's rows over it: rows `top` on from
// the golden's text and attribute rows, the rest as `under` shows them.
testing::GoldenScreen Over(const Grid& under, int top, const std::vector<std::string>& text,
                           const std::vector<std::string>& attributes, testing::AttributeLegend legend) {
  testing::GoldenScreen golden;
  golden.legend = std::move(legend);
  char next = 'a';
  std::map<std::uint8_t, char> letter;
  for (const auto& [l, attribute] : golden.legend) letter[attribute] = l;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    const auto index = static_cast<std::size_t>(row - top);
    if (row >= top && index < text.size()) {
      golden.text.push_back(text[index]);
      golden.attributes.push_back(attributes[index]);
      continue;
    }
    golden.text.push_back(testing::GlyphRow(under, row));
    std::string letters;
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      const std::uint8_t attribute = under.at(column, row).attribute;
      if (!letter.count(attribute)) {
        while (golden.legend.count(next)) ++next;
        golden.legend[next] = attribute;
        letter[attribute] = next;
      }
      letters += letter[attribute];
    }
    golden.attributes.push_back(letters);
  }
  return golden;
}

std::string Fill(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

TEST_F(PreviewTest, TheWindowOverTheEditor) {
  console.QueueText("X");  // overtype: the cursor line's working copy, not yet stored
  console.QueueKey(key::kF2);
  console.QueueKey('q');  // closes the preview; the editor does not see it
  console.QueueKey(key::kEscape);
  ASSERT_EQ(Edit("game"), EditorOutcome::kShowAgain);
  ASSERT_EQ(seen.size(), 4U);
  const Grid& before = seen[1];  // the editor, "X" typed
  const Grid& preview = seen[2];
  // Nine rows: the frame, the neighbour above, the three lines of the entry,
  // the neighbour below, a blank row, the hint and the frame; centred.
  const std::vector<std::string> text = {
      "╔════════════════════════ Listing Preview: PCBoard DIR ════════════════════════╗",
      "║BBSDOORS.ZIP   183204  01-02-95  Door games for your board, with set-up notes.║",
      "║GAME.ZIP        12345  01-02-95  Xpace Warriors v2.1                          ║",
      "║                               |                                              ║",
      "║                               | Shoot the aliens.                            ║",
      "║ZMODEM32.ZIP    61877  01-02-95  ZMODEM file transfers for 32-bit systems.    ║",
      "║                                                                              ║",
      "║How the description stands in a BBS file listing. Any key closes this window. ║",
      "╚══════════════════════════════════════════════════════════════════════════════╝",
  };
  const std::vector<std::string> attributes = {
      Fill('B', 80),
      "B" + Fill('g', 78) + "B",
      "B" + Fill('y', 52) + Fill('g', 26) + "B",
      "B" + Fill('y', 32) + Fill('g', 46) + "B",
      "B" + Fill('y', 50) + Fill('g', 28) + "B",
      "B" + Fill('g', 78) + "B",
      "B" + Fill('g', 78) + "B",
      "B" + Fill('c', 77) + "g" + "B",
      Fill('B', 80),
  };
  EXPECT_TRUE(testing::MatchesGolden(
      preview, Over(before, 9, text, attributes, {{'B', 0x1F}, {'g', 0x17}, {'y', 0x1E}, {'c', 0x1B}})));
  // Closed: the editor's screen as it was, and the stored text untouched
  // (Escape drops the working copy as ever: F2 stored nothing).
  EXPECT_TRUE(testing::MatchesGolden(seen[3], Over(before, 1, {}, {}, {})));
  EXPECT_EQ(lines[0].view(), "Space Warriors v2.1");
  EXPECT_EQ(lines[2].view(), "Shoot the aliens.");
}

TEST_F(PreviewTest, ANewArchiveHasSizeZeroAndTodaysDate) {
  const ListingEntry entry = PreviewEntry(lines, "NEWGAME");
  EXPECT_EQ(entry.name, "NEWGAME.zip");
  EXPECT_EQ(entry.size, 0U);
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  gmtime_r(&now, &today);
  EXPECT_EQ(PcBoardDate(entry.date), PcBoardDate({today.tm_year + 1900, today.tm_mon + 1, today.tm_mday}));
  // And the archive that exists: its own name as the directory holds it.
  const ListingEntry game = PreviewEntry(lines, "game.zip");
  EXPECT_EQ((std::pair{game.name, game.size}), (std::pair{std::string("GAME.ZIP"), std::uint64_t{12345}}));
  EXPECT_EQ(PcBoardDate(game.date), "01-02-95");
}

TEST_F(PreviewTest, TenLinesAndALongNameStillFitTheScreen) {
  for (int i = 0; i < kDescriptionLineCount; ++i) lines[i] = std::string_view("Line " + std::to_string(i + 1));
  MakeFile("A Long Archive Name.zip", 1);
  console.QueueKey(key::kF2);
  console.QueueKey(key::kEnter);
  console.QueueKey(key::kF10);
  ASSERT_EQ(Edit("A Long Archive Name.zip"), EditorOutcome::kProcess);
  const Grid& preview = seen.at(1);
  // 1 + 11 + 1 listing rows, a blank and the hint: rows 5 to 21.
  EXPECT_EQ(testing::GlyphRow(preview, 5).substr(0, 3), "╔");
  EXPECT_EQ(testing::GlyphRow(preview, 7), "║A Long Archive Name.zip" + Fill(' ', 55) + "║");
  EXPECT_EQ(testing::GlyphRow(preview, 8), "║                    1  01-02-95  Line 1" + Fill(' ', 39) + "║");
  EXPECT_EQ(testing::GlyphRow(preview, 17), "║" + Fill(' ', 31) + "| Line 10" + Fill(' ', 38) + "║");
  EXPECT_EQ(testing::GlyphRow(preview, 21).substr(0, 3), "╚");
}

}  // namespace
}  // namespace tavro
