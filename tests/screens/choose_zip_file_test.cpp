// The ZIP file selection screen on the scripted console: the backdrop, the
// sliding title, the dialog's cells and colours, the ZipFileName rule and
// the aborts. The dialog's window is (17,4)-(63,23); its interior starts
// at (18,5).
#include "screens/choose_zip_file.h"

#include <malloc.h>
#include <sys/time.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define TAVRO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRO_TEST_ASAN 1
#endif
#endif
#if defined(TAVRO_TEST_ASAN)
// The sanitizer runtime's count of live heap bytes (its public interface;
// g++ installs no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/os/directory.h"
#include "support/golden_grid.h"
#include "ui/file_dialog_fixture.h"

namespace tavro {
namespace {

using platform::ConsoleOp;
using testing::DialogConsole;
using testing::ScratchTree;
using testing::WorkingDirectoryScope;

const std::string kTitle = " TAVRO Version 1.33S - Release Date March 29, 1994 ";

// The screen as the dialog opens on the Uploads directory: the backdrop
// with the title on row 2 and the frame around the screen; the dialog's
// window (17,4)-(63,23) in frame style 3 with its title and shadow; the
// labels, the name box with the focus, the two lists, the three buttons
// with their half-block shadows, the directory line (row 21, filled in by
// the test) and the status line (row 22).
const testing::GoldenScreen kDialogOpens = {
    .text =
        {
            "┌──────────────────────────────────────────────────────────────────────────────┐",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓ TAVRO Version 1.33S - Release Date March 29, 1994 ▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╓──────── Choose ZIP File to Process ─────────╖▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  Name:                                      ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  *.ZIP                              OK   ▄  ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                   ▀▀▀▀▀▀▀▀  ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  Files:         Directories:                ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║   C.ZIP          [..]             Cancel ▄  ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║   B.ZIP          [SUB]            ▀▀▀▀▀▀▀▀  ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║   A.ZIP                                     ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                    Help  ▄  ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                   ▀▀▀▀▀▀▀▀  ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                             ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                             ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                             ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                             ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                             ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                             ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                                             ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║{directory}                                  ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║ C.ZIP                  0 03-29-1994 10:15   ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╙─────────────────────────────────────────────╜▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "│▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│",
            "└──────────────────────────────────────────────────────────────────────────────┘",
        },
    .attributes =
        {
            "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
            "ywwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbbbbbbbbbttttttttttttttttttttttttttttbbbbbbbbbbwwwwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBLLLLLBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEBBnnnknnnnzBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBzzzzzzzzBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBllllllBBBBBBBBBllllllllllllBBBBBBBBBBBBBBBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBcccccccccccccBBcccccccccccccccBBnknnnnnnzBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBnnnnnnnnnnnnnBBnnnnnnnnnnnnnnnBBBzzzzzzzzBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBnnnnnnnnnnnnnBBnnnnnnnnnnnnnnnBBBBBBBBBBBBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBnnnnnnnnnnnnnBBnnnnnnnnnnnnnnnBBnnknnnnnzBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBnnnnnnnnnnnnnBBnnnnnnnnnnnnnnnBBBzzzzzzzzBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBnnnnnnnnnnnnnBBnnnnnnnnnnnnnnnBBBBBBBBBBBBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBnnnnnnnnnnnnnBBnnnnnnnnnnnnnnnBBBBBBBBBBBBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBnnnnnnnnnnnnnBBnnnnnnnnnnnnnnnBBBBBBBBBBBBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBnnnnnnnnnnnnnBBnnnnnnnnnnnnnnnBBBBBBBBBBBBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBnnnnnnnnnnnnnBBnnnnnnnnnnnnnnnBBBBBBBBBBBBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBnnnnnnnnnnnnnBBnnnnnnnnnnnnnnnBBBBBBBBBBBBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbsswwwwwwwwwwwwwwy",
            "ywwwwwwwwwwwwwwwwwssssssssssssssssssssssssssssssssssssssssssssssswwwwwwwwwwwwwwy",
            "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy",
        },
    .legend =
        {
            {'w', 0x0F},  // the backdrop
            {'y', 0x1E},  // the screen's frame and title
            {'s', 0x07},  // the window's shadow
            {'b', 0x0E},  // the window's border
            {'t', 0x74},  // the window's title
            {'B', 0x1B},  // the window's body, the directory and status lines
            {'L', 0x4F},  // a label with the focus
            {'l', 0x4E},  // a label without it
            {'E', 0x71},  // the name box with the focus
            {'c', 0x2F},  // current list entries
            {'n', 0x20},  // other entries, empty rows, buttons
            {'k', 0x2E},  // the buttons' hot keys
            {'z', 0x10},  // the buttons' half-block shadows
        },
};

// The dialog's golden screen with `directory` on the directory line.
testing::GoldenScreen DialogOpensIn(const std::string& directory) {
  testing::GoldenScreen golden = kDialogOpens;
  std::string line = directory;
  EXPECT_LE(line.size(), 45u) << "a scratch directory too long for the directory line";
  line.resize(45, ' ');
  std::string& row = golden.text[20];
  row.replace(row.find("{directory}"), 45, line);
  return golden;
}

// The backdrop alone, as the dialog leaves it: dark shades in 0x0F inside
// the frame of style 1 in 0x1E, and the title on row 2.
testing::GoldenScreen Backdrop() {
  testing::GoldenScreen golden = kDialogOpens;
  for (std::size_t row = 3; row <= 23; ++row) {
    golden.text[row] = golden.text[2];
    golden.attributes[row] = golden.attributes[2];
  }
  return golden;
}

struct Screen : DialogConsole {
  ProgramState state;
  Screen() {
    state.VersionText = "1.33S";
    state.ReleaseDateText = "March 29, 1994";
  }
  ZipChoice choice;
  void Run() { choice = ChooseZipFile(toolkit, state); }
};

struct Uploads : ::testing::Test {
  ScratchTree tree;
  Uploads() {
    tree.File("A.ZIP");
    tree.File("B.ZIP");
    tree.File("C.ZIP");
    tree.Directory("SUB");
    tree.File("SUB/X.ZIP");
    // A known time for the status line: March 29, 1994, 10:15 UTC.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const timeval times[2] = {{764'936'100, 0}, {764'936'100, 0}};
    for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) ::utimes(tree.Path(name).c_str(), times);
  }
};

TEST(TitleStartColumnTest, HalvesRoundAwayFromZero) {
  EXPECT_EQ(TitleStartColumn(51), 15);
  EXPECT_EQ(TitleStartColumn(50), 15);
  EXPECT_EQ(TitleStartColumn(52), 14);
  EXPECT_EQ(TitleStartColumn(80), 0);
  EXPECT_EQ(TitleStartColumn(0), 40);
}

TEST_F(Uploads, BackdropAndTitleSlideInBeforeTheFrame) {
  WorkingDirectoryScope here(tree.root());
  Screen screen;
  std::vector<platform::Grid> presented;
  screen.console.on_present = [&](const platform::Grid& grid) { presented.push_back(grid); };
  screen.console.QueueKey(key::kEscape);
  screen.Run();

  // 51 steps, each a 500 Hz click of 20 ms and 30 ms of silence; the pointer placed first.
  const std::vector<ConsoleOp>& log = screen.console.Log();
  std::vector<ConsoleOp> steps;
  for (const ConsoleOp& op : log) {
    if (op.kind == ConsoleOp::Kind::kTone || op.kind == ConsoleOp::Kind::kSleep) steps.push_back(op);
  }
  // On the clock: step k starts at 50 k ms, its click at once and its
  // silence 20 ms later; the title stands after 2.55 s.
  ASSERT_EQ(steps.size(), 2 * kTitle.size());
  for (std::size_t k = 0; k < kTitle.size(); ++k) {
    EXPECT_EQ(steps[2 * k].kind, ConsoleOp::Kind::kTone);
    EXPECT_EQ(steps[2 * k].a, 500);
    EXPECT_EQ(steps[2 * k].b, 20);
    EXPECT_EQ(steps[2 * k].at_ms, 50 * k);
    EXPECT_EQ(steps[2 * k + 1].kind, ConsoleOp::Kind::kSleep);
    EXPECT_EQ(steps[2 * k + 1].a, 30);
    EXPECT_EQ(steps[2 * k + 1].at_ms, 50 * k + 20);
  }
  EXPECT_EQ(screen.console.NowMs(), 51u * 50u);
  const auto place = screen.console.OpsOf(ConsoleOp::Kind::kPlacePointer);
  ASSERT_FALSE(place.empty());
  EXPECT_EQ(place.front().a, 25);
  EXPECT_EQ(place.front().b, 6);
  EXPECT_EQ(place.front().at_ms, 0u);  // before the first click

  // Step k shows the title's last k characters from column 15, over the
  // backdrop, with the frame not yet drawn; the cursor is off throughout.
  ASSERT_GT(presented.size(), kTitle.size());
  for (std::size_t k = 1; k <= kTitle.size(); ++k) {
    const platform::Grid& grid = presented[k - 1];
    for (std::size_t i = 0; i < k; ++i) {
      const platform::Cell cell = grid.at(15 + static_cast<int>(i), 2);
      EXPECT_EQ(cell.character, static_cast<std::uint8_t>(kTitle[kTitle.size() - k + i])) << "step " << k;
      EXPECT_EQ(cell.attribute, 0x1E);
    }
    EXPECT_EQ(grid.at(15 + static_cast<int>(k), 2), (platform::Cell{0xB2, 0x0F})) << "step " << k;
    EXPECT_EQ(grid.at(1, 1), (platform::Cell{0xB2, 0x0F})) << "step " << k;
  }
  EXPECT_EQ(presented[kTitle.size()].at(1, 1), (platform::Cell{0xDA, 0x1E}));
  EXPECT_EQ(screen.console.OpsOf(ConsoleOp::Kind::kCursor).front().a, static_cast<int>(platform::CursorShape::kOff));

  // After the dialog: the backdrop, the title on columns 15 to 65 of row 2, the frame.
  const auto& shown = screen.console;
  EXPECT_EQ(shown.TextAt(15, 2, 51), kTitle);
  for (int column = 15; column <= 65; ++column) EXPECT_EQ(shown.CellAt(column, 2).attribute, 0x1E);
  EXPECT_EQ(shown.CellAt(14, 2), (platform::Cell{0xB2, 0x0F}));
  EXPECT_EQ(shown.CellAt(66, 2), (platform::Cell{0xB2, 0x0F}));
  const std::pair<std::pair<int, int>, std::uint8_t> frame[] = {{{1, 1}, 0xDA},   {{40, 1}, 0xC4},  {{80, 1}, 0xBF},
                                                                {{1, 12}, 0xB3},  {{80, 12}, 0xB3}, {{1, 25}, 0xC0},
                                                                {{40, 25}, 0xC4}, {{80, 25}, 0xD9}};
  for (const auto& [cell, character] : frame) {
    EXPECT_EQ(shown.CellAt(cell.first, cell.second), (platform::Cell{character, 0x1E}));
  }
  // Where the dialog and its shadow stood, the backdrop is back.
  for (const auto& [column, row] : std::vector<std::pair<int, int>>{{17, 4}, {30, 12}, {63, 23}, {65, 24}, {64, 5}}) {
    EXPECT_EQ(shown.CellAt(column, row), (platform::Cell{0xB2, 0x0F})) << column << "," << row;
  }
  EXPECT_EQ(shown.Cursor(), platform::CursorShape::kOff);
  EXPECT_TRUE(testing::MatchesGolden(shown.Screen(), Backdrop()));
}

TEST_F(Uploads, DialogCellsAndColours) {
  WorkingDirectoryScope here(tree.root());
  Screen screen;
  screen.console.QueueKey(key::kEscape);
  screen.Run();
  const std::size_t open = 0;  // the screen before the first key
  auto cell = [&](int column, int row) { return screen.CellBefore(open, column, row); };
  auto text = [&](int column, int row, int length) { return screen.TextBefore(open, column, row, length); };
  using platform::Cell;

  // Window: frame style 3 in 0x0E, title in 0x74 on columns 26 to 53, no close button.
  EXPECT_EQ(cell(17, 4), (Cell{0xD6, 0x0E}));
  EXPECT_EQ(cell(63, 4), (Cell{0xB7, 0x0E}));
  EXPECT_EQ(cell(17, 23), (Cell{0xD3, 0x0E}));
  EXPECT_EQ(cell(63, 23), (Cell{0xBD, 0x0E}));
  EXPECT_EQ(cell(17, 12), (Cell{0xBA, 0x0E}));
  EXPECT_EQ(cell(63, 12), (Cell{0xBA, 0x0E}));
  EXPECT_EQ(cell(40, 23), (Cell{0xC4, 0x0E}));
  EXPECT_EQ(text(19, 4, 3), "\xC4\xC4\xC4");
  EXPECT_EQ(text(26, 4, 28), " Choose ZIP File to Process ");
  for (int column = 26; column <= 53; ++column) EXPECT_EQ(cell(column, 4).attribute, 0x74);
  EXPECT_EQ(cell(25, 4), (Cell{0xC4, 0x0E}));
  EXPECT_EQ(cell(54, 4), (Cell{0xC4, 0x0E}));
  EXPECT_EQ(cell(18, 5), (Cell{' ', 0x1B}));
  EXPECT_EQ(cell(62, 20), (Cell{' ', 0x1B}));
  // The standard shadow keeps the backdrop's characters.
  for (int row = 5; row <= 23; ++row) {
    EXPECT_EQ(cell(64, row), (Cell{0xB2, 0x07}));
    EXPECT_EQ(cell(65, row), (Cell{0xB2, 0x07}));
  }
  EXPECT_EQ(cell(64, 4), (Cell{0xB2, 0x0F}));
  EXPECT_EQ(cell(18, 24), (Cell{0xB2, 0x0F}));
  for (int column = 19; column <= 65; ++column) EXPECT_EQ(cell(column, 24), (Cell{0xB2, 0x07}));

  // Labels in FrameColours; the name box has the focus.
  EXPECT_EQ(text(20, 5, 5), "Name:");
  EXPECT_EQ(text(20, 8, 6), "Files:");
  EXPECT_EQ(text(35, 8, 12), "Directories:");
  EXPECT_EQ(cell(20, 5).attribute, 0x4F);
  EXPECT_EQ(cell(24, 5).attribute, 0x4F);
  EXPECT_EQ(cell(20, 8).attribute, 0x4E);
  EXPECT_EQ(cell(46, 8).attribute, 0x4E);
  // The name box: 30 columns from (20,6), "*.ZIP", blue on light grey with the focus, the cursor after the text.
  EXPECT_EQ(text(20, 6, 30), "*.ZIP" + std::string(25, ' '));
  for (int column = 20; column <= 49; ++column) EXPECT_EQ(cell(column, 6).attribute, 0x71);
  EXPECT_EQ(cell(50, 6), (Cell{' ', 0x1B}));
  // The file list: C.ZIP, B.ZIP, A.ZIP, the first current (white on green), rows 9 to 19, columns 20 to 32.
  EXPECT_EQ(text(20, 9, 13), " C.ZIP       ");
  EXPECT_EQ(text(20, 10, 13), " B.ZIP       ");
  EXPECT_EQ(text(20, 11, 13), " A.ZIP       ");
  for (int column = 20; column <= 32; ++column) {
    EXPECT_EQ(cell(column, 9).attribute, 0x2F);
    EXPECT_EQ(cell(column, 10).attribute, 0x20);
    EXPECT_EQ(cell(column, 19), (Cell{' ', 0x20}));
  }
  EXPECT_EQ(cell(33, 9), (Cell{' ', 0x1B}));
  EXPECT_EQ(cell(20, 20), (Cell{' ', 0x1B}));
  // The directory list: "[..]" current, then [SUB]; columns 35 to 49.
  EXPECT_EQ(text(35, 9, 15), " [..]          ");
  EXPECT_EQ(text(35, 10, 15), " [SUB]         ");
  for (int column = 35; column <= 49; ++column) {
    EXPECT_EQ(cell(column, 9).attribute, 0x2F);
    EXPECT_EQ(cell(column, 10).attribute, 0x20);
    EXPECT_EQ(cell(column, 19).attribute, 0x20);
  }
  // Buttons: one row of 8 columns at (52,6), (52,9), (52,12); hot keys in 0x2E; half-block shadows black on blue.
  struct Button {
    int row;
    const char* text;
    int hot_column;
  };
  for (const Button& b : {Button{6, "   OK   ", 55}, Button{9, " Cancel ", 53}, Button{12, "  Help  ", 54}}) {
    EXPECT_EQ(text(52, b.row, 8), b.text);
    for (int column = 52; column <= 59; ++column) {
      EXPECT_EQ(cell(column, b.row).attribute, column == b.hot_column ? 0x2E : 0x20) << b.text << column;
      EXPECT_EQ(cell(column + 1, b.row + 1), (Cell{0xDF, 0x10})) << b.text << column;
    }
    EXPECT_EQ(cell(60, b.row), (Cell{0xDC, 0x10})) << b.text;
    EXPECT_EQ(cell(52, b.row + 1), (Cell{' ', 0x1B})) << b.text;
    EXPECT_EQ(cell(61, b.row), (Cell{' ', 0x1B})) << b.text;
  }
  // The directory line (row 21) and the status line (row 22), 45 columns in the window's body colour.
  EXPECT_EQ(text(18, 21, 45), ui::ListBox::Fit(tree.root(), 46).substr(1));
  EXPECT_EQ(text(18, 22, 6), " C.ZIP");
  for (int column = 18; column <= 62; ++column) {
    EXPECT_EQ(cell(column, 21).attribute, 0x1B);
    EXPECT_EQ(cell(column, 22).attribute, 0x1B);
  }
  EXPECT_EQ(screen.console.Cursor(), platform::CursorShape::kOff);  // given back after the dialog
  EXPECT_TRUE(testing::MatchesGolden(screen.frames.at(open), DialogOpensIn(tree.root())));
}

TEST_F(Uploads, FocusColoursMoveWithTab) {
  WorkingDirectoryScope here(tree.root());
  Screen screen;
  for (int i = 0; i < 6; ++i) screen.console.QueueKey(key::kTab);
  screen.console.QueueKeys({key::kShiftTab, key::kEscape});
  std::vector<std::pair<platform::CursorShape, int>> cursors;
  screen.console.on_read = [&](const platform::ScriptedConsole& console) {
    screen.frames.push_back(console.Screen());
    cursors.emplace_back(console.Cursor(), console.CursorColumn());
  };
  screen.Run();
  ASSERT_EQ(screen.frames.size(), 8u);
  // Before event k the focus is on control k % 6 (Shift+Tab at 6 goes back to Help).
  const int focus_of[] = {0, 1, 2, 3, 4, 5, 0, 5};
  for (std::size_t k = 0; k < 8; ++k) {
    const int focus = focus_of[k];
    auto attr = [&](int column, int row) { return screen.CellBefore(k, column, row).attribute; };
    EXPECT_EQ(attr(20, 5), focus == 0 ? 0x4F : 0x4E) << k;
    EXPECT_EQ(attr(20, 6), focus == 0 ? 0x71 : 0x30) << k;
    EXPECT_EQ(attr(20, 8), focus == 1 ? 0x4F : 0x4E) << k;
    EXPECT_EQ(attr(35, 8), focus == 2 ? 0x4F : 0x4E) << k;
    EXPECT_EQ(attr(21, 9), 0x2F) << k;  // current entries look alike with and without the focus here
    EXPECT_EQ(attr(52, 6), focus == 3 ? 0x2F : 0x20) << k;
    EXPECT_EQ(attr(52, 9), focus == 4 ? 0x2F : 0x20) << k;
    EXPECT_EQ(attr(52, 12), focus == 5 ? 0x2F : 0x20) << k;
    EXPECT_EQ(attr(55, 6), 0x2E) << k;
    EXPECT_EQ(cursors[k].first, focus == 0 ? platform::CursorShape::kNormal : platform::CursorShape::kOff) << k;
    if (focus == 0) {
      EXPECT_EQ(cursors[k].second, 25) << k;
    }
  }
}

// The ZipFileName rule and the aborts, through the keys a user presses.
TEST_F(Uploads, ChosenNameAndAborts) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::string name;  // relative to the directory when it starts with "="
    int aborted;
  };
  const std::string dir = tree.root();
  const std::vector<Case> cases = {
      {"F10", {key::kF10}, dir + "/C.ZIP", 0},
      {"Alt+O", {key::AltLetter('O')}, dir + "/C.ZIP", 0},
      {"Enter on the OK button", {key::kTab, key::kTab, key::kTab, key::kEnter}, dir + "/C.ZIP", 0},
      {"a file picked with Enter", {key::kTab, key::kDown, key::kEnter}, dir + "/B.ZIP", 0},
      {"a typed name", {'t', 'e', 's', 't', key::kEnter}, "test", 0},
      {"a typed name that only an archive in capitals matches", {'b', key::kEnter}, "B.ZIP", 0},
      {"the same with its extension", {'c', '.', 'z', 'i', 'p', key::kEnter}, "C.ZIP", 0},
      {"a typed name, then a pick",
       {'N', 'E', 'W', '.', 'Z', 'I', 'P', key::kTab, key::kDown, key::kEnter},
       "NEW.ZIP",
       0},
      {"a file from a subdirectory",
       {key::kTab, key::kTab, key::kDown, key::kEnter, key::kShiftTab, key::kEnter},
       dir + "/SUB/X.ZIP",
       0},
      {"Esc", {key::kEscape}, dir + "/C.ZIP", 1},
      {"Alt+C", {key::AltLetter('c')}, dir + "/C.ZIP", 1},
      {"Enter on Cancel", {key::kShiftTab, key::kShiftTab, key::kEnter}, dir + "/C.ZIP", 1},
  };
  // Each case with its keys waited for, and typed all at once a second into
  // the slide-in (the title then stands complete at once, and the dialog
  // gets every key).
  for (const Case& c : cases)
    for (const std::uint64_t typed_at : {0, 1000}) {
      WorkingDirectoryScope here(dir);
      Screen screen;
      screen.toolkit.colours().MessageColour = 0x1F;
      std::vector<std::string> titles;
      screen.console.on_present = [&](const platform::Grid& grid) {
        std::string row;
        for (int column = 15; column <= 65; ++column) row.push_back(static_cast<char>(grid.at(column, 2).character));
        titles.push_back(row);
      };
      screen.console.ArriveAt(typed_at);
      for (int code : c.keys) screen.console.QueueKey(code);
      screen.Run();
      const std::string what = std::string(c.what) + (typed_at > 0 ? ", typed during the slide-in" : "");
      EXPECT_EQ(screen.console.PendingEvents(), 0u) << what;
      EXPECT_EQ(screen.choice.name, c.name) << what;
      EXPECT_EQ(screen.choice.cancelled, c.aborted == 1) << what;
      EXPECT_EQ(platform::WorkingDirectory(), dir) << what;
      const std::size_t steps = typed_at > 0 ? 20 : kTitle.size();  // 20 steps of 50 ms in a second
      EXPECT_EQ(screen.console.OpsOf(ConsoleOp::Kind::kTone).size(), steps) << what;
      ASSERT_GT(titles.size(), steps) << what;
      EXPECT_EQ(titles[steps - 1].substr(0, steps), kTitle.substr(kTitle.size() - steps)) << what;
      EXPECT_EQ(titles[steps], kTitle) << what;  // the title complete before the frame is drawn
      // The colours stay in force for later screens; the others are untouched.
      const ui::ControlColourSet& colours = screen.toolkit.colours();
      EXPECT_EQ(colours.FrameColours, (ui::ColourGroup{0x4E, 0x4C, 0x4F, 0x4C}));
      EXPECT_EQ(colours.ListColours, (ui::ColourGroup{0x20, 0x2F, 0x2F, 0x2E}));
      EXPECT_EQ(colours.EditColours, (ui::ColourGroup{0x30, 0x71, 0x17, 0x47}));
      EXPECT_EQ(colours.ButtonColours, (ui::ColourGroup{0x20, 0x2E, 0x2F, 0x2E}));
      EXPECT_EQ(colours.CheckBoxColours, (ui::ColourGroup{0x30, 0x3E, 0x3F, 0x3E}));
      EXPECT_EQ(colours.MessageColour, 0x1F);
    }
}

TEST(ChooseZipFileTest, NoFilesRefusesOkAndAnEmptyNameAborts) {
  ScratchTree tree;
  tree.File("readme.txt");
  WorkingDirectoryScope here(tree.root());
  Screen screen;
  // F10, Alt+O, Enter on the mask, Enter on "No Files" and on OK: all refused. Then an empty name box.
  screen.console.QueueKeys({key::kF10, key::AltLetter('O'), key::kShiftTab, key::kShiftTab, key::kShiftTab, key::kEnter,
                            key::kTab, key::kEnter, key::kTab, key::kTab, key::kEnter});
  const std::size_t refused = 11;
  screen.console.QueueKeys({key::kShiftTab, key::kShiftTab, key::kShiftTab, key::kEnd, key::kBackspace, key::kBackspace,
                            key::kBackspace, key::kBackspace, key::kBackspace, key::kEnter});
  screen.Run();
  EXPECT_EQ(screen.console.PendingEvents(), 0u);
  ASSERT_EQ(screen.frames.size(), refused + 10);
  EXPECT_EQ(screen.TextBefore(0, 20, 9, 13), " No Files    ");
  EXPECT_EQ(screen.CellBefore(0, 21, 9).attribute, 0x2F);
  EXPECT_EQ(screen.TextBefore(0, 20, 10, 13), std::string(13, ' '));
  EXPECT_EQ(screen.TextBefore(0, 18, 22, 45), "No Files" + std::string(37, ' '));
  EXPECT_EQ(screen.TextBefore(refused, 18, 22, 8), "No Files");
  EXPECT_EQ(screen.TextBefore(refused + 9, 20, 6, 5), "     ");  // the box is empty before the last Enter
  EXPECT_EQ(screen.choice.name, "");
  EXPECT_TRUE(screen.choice.cancelled);
}

TEST(ChooseZipFileTest, ThePathIsKeptWholeHoweverLong) {
  for (const std::size_t length : {250u, 256u, 1000u, 4000u}) {
    ScratchTree tree;
    std::string deep;
    while (tree.root().size() + deep.size() + 17 + 9 < length) deep += "/directory_level";
    deep += "/" + std::string(length - tree.root().size() - deep.size() - 10, 'd');
    tree.Directory(deep.substr(1));
    tree.File(deep.substr(1) + "/GAME.ZIP");
    const std::string full = tree.root() + deep + "/GAME.ZIP";
    ASSERT_EQ(full.size(), length);
    WorkingDirectoryScope here(tree.root() + deep);
    Screen screen;
    screen.console.QueueKey(key::kF10);
    screen.Run();
    // The directory line shows the end of a path too long for it.
    const std::string directory = tree.root() + deep;
    EXPECT_EQ(screen.TextBefore(0, 18, 21, 45), "..." + directory.substr(directory.size() - 42)) << length;
    EXPECT_EQ(screen.choice.name, full) << length;
    EXPECT_FALSE(screen.choice.cancelled);
  }
}

// The bytes of heap memory the program holds. Under AddressSanitizer the
// allocator is the sanitizer's, which malloc's statistics do not see: its
// own count of live bytes is asked instead.
std::size_t HeapBytesInUse() {
#if defined(TAVRO_TEST_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return ::mallinfo2().uordblks;
#endif
}

// Thousands of cancelled passes leave the heap where it was: every dialog is released.
TEST(ChooseZipFileTest, ManyCancelledPassesDoNotGrowMemory) {
  ScratchTree tree;
  tree.File("A.ZIP");
  tree.Directory("SUB");
  WorkingDirectoryScope here(tree.root());
  platform::ScriptedConsole console;
  ui::Toolkit toolkit(console);
  ProgramState state;
  state.VersionText = "1.33S";
  state.ReleaseDateText = "March 29, 1994";
  std::size_t in_use_after_warm_up = 0;
  for (int pass = 1; pass <= 3000; ++pass) {
    console.ClearLog();
    console.QueueKey(key::kEscape);
    ASSERT_TRUE(ChooseZipFile(toolkit, state).cancelled);
    if (pass == 100) in_use_after_warm_up = HeapBytesInUse();
  }
  const std::size_t in_use = HeapBytesInUse();
  ASSERT_GT(in_use_after_warm_up, 0u) << "no measure of the heap";
  EXPECT_LE(in_use, in_use_after_warm_up + 16 * 1024) << "heap in use grew from " << in_use_after_warm_up;
}

}  // namespace
}  // namespace tavro
