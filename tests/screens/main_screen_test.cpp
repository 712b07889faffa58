// The main screen and main menu on the scripted console: cells and
// attributes at the coordinates the program promises, keys and mouse.
#include "screens/main_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/golden_grid.h"
#include "support/scripted_console.h"

namespace tavro {
namespace {

using platform::Cell;
using platform::ScriptedConsole;

// Drives the main menu end to end without a real terminal: a test queues keys or mouse events on a
// scripted console, draws the main screen, runs the menu, and checks the item number it returns.
// Because the menu does not return until an item is chosen, the look of the open menu is checked
// from the console's read hook, while the menu waits for input. Events therefore have to be
// queued, and the hook set, before the menu starts. Expected screens come from one golden screen
// for item 1, from which the variant for another highlighted item is derived. Coordinates are
// 1-based, column first.
class MainMenuTest : public ::testing::Test {
 protected:
  // The version text is part of the expected picture: with "1.33S" the Start message is 33
  // characters, and one blank on each side fills the 35 inner cells of the message box. A version
  // of another length would no longer match the golden screen.
  MainMenuTest() : toolkit(console) { state.VersionText = "1.33S"; }

  // Draws the main screen and runs the menu; `first_read` sees the screen
  // at the menu's first wait for input.
  int Run(const std::function<void(const ScriptedConsole&)>& first_read = nullptr) {
    // Limits first_read to one call. Later waits happen after keys have been handled, when the
    // highlight and message may have moved, so the same expectations would not hold there.
    bool seen = false;
    console.on_read = [&](const ScriptedConsole& c) {
      // A test that only needs the returned choice passes no callback; an empty std::function must
      // not be called, hence the second condition.
      if (!seen && first_read) first_read(c);
      seen = true;
    };
    DrawMainScreen(toolkit);
    // Taken between drawing and running, so it holds the backdrop and the message box before the
    // menu covers them. The restore test compares against this copy.
    beneath = toolkit.grid();
    return static_cast<int>(RunMainMenu(toolkit, state));
  }

  // Must stay declared before toolkit: members are constructed in declaration order, and the
  // toolkit's constructor is handed this console.
  ScriptedConsole console;
  ui::Toolkit toolkit;
  ProgramState state;
  platform::Grid beneath;
};

// The main screen with the main menu up, item 1 highlighted: the backdrop
// of dark shades in 0x0F, the message box (22,20)-(58,22) and the menu
// window (26,12)-(55,16) with their shadows, the items on rows 13 to 15 and
// the Start message on row 21.
const testing::GoldenScreen kMainMenuScreen = {
    .text =
        {
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╒════════ Main Menu ═════════╕▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│   Start Program            │▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│   Instructions             │▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│   Exit Program             │▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╘════════════════════════════╛▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓┌───────────────────────────────────┐▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│ Start TAVRO Program Version 1.33S │▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓└───────────────────────────────────┘▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
            "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
        },
    .attributes =
        {
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwfffffffffyyyyyyyyyyyffffffffffwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwfWWhyhhhhhhhhhhhhhhhhhhhhhhWWfsswwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwfWWgWggggggggggggggggggggggWWfsswwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwfWWgWggggggggggggggggggggggWWfsswwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffffffffffffffffffsswwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwsssssssssssssssssssssssssssssswwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwyWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWysswwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyysswwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwssssssssssssssssssssssssssssssssssssswwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
        },
    .legend =
        {
            {'w', 0x0F},  // the backdrop
            {'s', 0x07},  // shadows
            {'y', 0x1E},  // the message box's frame, the menu's title, the highlighted hot key
            {'W', 0x1F},  // the menu's interior, other hot keys, the message
            {'f', 0x17},  // the menu's frame
            {'h', 0x7F},  // the highlighted item
            {'g', 0x1A},  // the other items
        },
};

// The same screen with item `item` highlighted and `message` on row 21.
testing::GoldenScreen MainMenuScreenWith(int item, const std::string& message) {
  // Works on a copy so the shared golden screen stays as it is for other tests. An item outside 1
  // to 3 gives a screen with nothing highlighted.
  testing::GoldenScreen golden = kMainMenuScreen;
  for (int i = 1; i <= 3; ++i) {
    // The golden rows are a 0-based vector while screen rows count from 1: item 1 is on row 13, so
    // its index is 12 + 1 - 1 = 12.
    std::string& row = golden.attributes[static_cast<std::size_t>(12 + i - 1)];
    const bool highlighted = i == item;
    // Index 28 is column 29, where the item strip starts. The 24 replaced letters are the leading
    // blank, the hot key, then 22 more cells, 1 + 1 + 22, so the row keeps its length. For item 2,
    // row 14 becomes "hy" and 22 times 'h', and row 13 goes back to "gW" and 22 times 'g'.
    row.replace(
        28, 24,
        std::string(1, highlighted ? 'h' : 'g') + (highlighted ? 'y' : 'W') + std::string(22, highlighted ? 'h' : 'g'));
  }
  std::string& text = golden.text[20];
  // These are byte offsets into UTF-8, not columns. The 21 shade characters before the box take 3
  // bytes each, so the side is found at byte 63, and adding its own 3 bytes gives 66.
  const std::size_t start = text.find("│") + 3;  // after the box's left side, column 23
  // Counting 35 bytes as 35 columns works because the old message is plain ASCII. The new one must
  // also be exactly 35 ASCII characters, padding included, or the right side of the box would
  // shift.
  text.replace(start, 35, message);
  return golden;
}

// Both ends are inclusive. Only attributes are compared, cell by cell, so a failure names the
// exact column and row; characters need their own check.
void ExpectRow(const ScriptedConsole& c, int first, int last, int row, std::uint8_t attribute) {
  for (int column = first; column <= last; ++column) {
    EXPECT_EQ(c.CellAt(column, row).attribute, attribute) << "column " << column << " row " << row;
  }
}

TEST_F(MainMenuTest, MainScreenBackdropAndMessageBox) {
  // The hot key ends the menu so that Run returns. The expectations below run at the first wait,
  // with item 1 still highlighted.
  console.QueueKey('s');
  Run([](const ScriptedConsole& c) {
    EXPECT_EQ(c.CellAt(1, 1), (Cell{0xB2, 0x0F}));
    EXPECT_EQ(c.CellAt(80, 25), (Cell{0xB2, 0x0F}));
    EXPECT_EQ(c.CellAt(22, 20), (Cell{0xDA, 0x1E}));
    EXPECT_EQ(c.CellAt(58, 22), (Cell{0xD9, 0x1E}));
    // The shadow lies two columns right of the box and one row below it. The box starts at column
    // 22, so the bottom shadow starts at column 24 and (23,23) is still backdrop. Shadowed cells
    // keep their 0xB2 character and change only the attribute.
    EXPECT_EQ(c.CellAt(59, 21), (Cell{0xB2, 0x07}));
    EXPECT_EQ(c.CellAt(24, 23), (Cell{0xB2, 0x07}));
    EXPECT_EQ(c.CellAt(23, 23), (Cell{0xB2, 0x0F}));
    EXPECT_TRUE(testing::MatchesGolden(c.Screen(), kMainMenuScreen));
  });
  // The first pointer placement has to be on the hot key of item 1, column 30 of row 13. The
  // ASSERT stops the test before front() is called on an empty list.
  const auto places = console.OpsOf(platform::ConsoleOp::Kind::kPlacePointer);
  ASSERT_FALSE(places.empty());
  EXPECT_EQ(places.front().a, 30);
  EXPECT_EQ(places.front().b, 13);
}

TEST_F(MainMenuTest, MenuWindowTitleItemsAndMessageStandWhereTheyShould) {
  console.QueueKey('s');
  Run([](const ScriptedConsole& c) {
    // Frame style 4 from (26,12) to (55,16) in 0x17.
    EXPECT_EQ(c.CellAt(26, 12), (Cell{0xD5, 0x17}));
    EXPECT_EQ(c.CellAt(55, 12), (Cell{0xB8, 0x17}));
    EXPECT_EQ(c.CellAt(26, 16), (Cell{0xD4, 0x17}));
    EXPECT_EQ(c.CellAt(55, 16), (Cell{0xBE, 0x17}));
    EXPECT_EQ(c.CellAt(26, 14), (Cell{0xB3, 0x17}));
    EXPECT_EQ(c.CellAt(34, 12), (Cell{0xCD, 0x17}));
    // Title in columns 35 to 45 of row 12, in 0x1E.
    EXPECT_EQ(c.TextAt(35, 12, 11), " Main Menu ");
    ExpectRow(c, 35, 45, 12, 0x1E);
    EXPECT_EQ(c.CellAt(46, 12), (Cell{0xCD, 0x17}));
    // Items in columns 29 to 52; hot-key letters in column 30.
    EXPECT_EQ(c.TextAt(29, 13, 24), " Start Program          ");
    EXPECT_EQ(c.TextAt(29, 14, 24), " Instructions           ");
    EXPECT_EQ(c.TextAt(29, 15, 24), " Exit Program           ");
    // Item 1 highlighted: 0x7F, its hot key 0x1E; the others 0x1A with hot keys 0x1F.
    EXPECT_EQ(c.CellAt(30, 13), (Cell{'S', 0x1E}));
    ExpectRow(c, 31, 52, 13, 0x7F);
    EXPECT_EQ(c.CellAt(29, 13).attribute, 0x7F);
    EXPECT_EQ(c.CellAt(30, 14), (Cell{'I', 0x1F}));
    EXPECT_EQ(c.CellAt(30, 15), (Cell{'E', 0x1F}));
    ExpectRow(c, 31, 52, 14, 0x1A);
    ExpectRow(c, 31, 52, 15, 0x1A);
    // The interior's blank margins in 0x1F.
    for (int row = 13; row <= 15; ++row) {
      // The item strip, columns 29 to 52, leaves two cells on each side inside the frame at 26 and
      // 55. They keep the interior's attribute even beside the highlighted item, so the highlight
      // bar must not reach the frame.
      for (int column : {27, 28, 53, 54}) EXPECT_EQ(c.CellAt(column, row), (Cell{' ', 0x1F})) << column << "," << row;
    }
    // The menu's shadow: columns 56-57 of rows 13-16, columns 28-57 of row 17.
    for (int row = 13; row <= 16; ++row) ExpectRow(c, 56, 57, row, 0x07);
    ExpectRow(c, 28, 57, 17, 0x07);
    EXPECT_EQ(c.CellAt(56, 13).character, 0xB2);
    // Cells just outside the shadow: it starts at column 28 on the bottom row and at row 13 on the
    // right, so these two must still show plain backdrop.
    EXPECT_EQ(c.CellAt(27, 17), (Cell{0xB2, 0x0F}));
    EXPECT_EQ(c.CellAt(56, 12), (Cell{0xB2, 0x0F}));
    // The Start message fills the 35 inner cells of the message box exactly.
    EXPECT_EQ(c.TextAt(23, 21, 35), " Start TAVRO Program Version 1.33S ");
    ExpectRow(c, 23, 57, 21, 0x1F);
    EXPECT_EQ(c.CellAt(58, 21), (Cell{0xB3, 0x1E}));
    EXPECT_TRUE(testing::MatchesGolden(c.Screen(), kMainMenuScreen));
  });
}

TEST_F(MainMenuTest, MovingTheHighlightRewritesTheMessageWithoutLeftovers) {
  console.QueueKey(key::kDown);
  std::string message;
  int reads = 0;
  // Sets its own hook instead of using Run, because the screen of interest is at the second wait:
  // the first comes before Down is handled, the second after it and before Enter.
  console.on_read = [&](const ScriptedConsole& c) {
    if (++reads == 2) {
      message = c.TextAt(23, 21, 35);
      EXPECT_EQ(c.CellAt(30, 14), (Cell{'I', 0x1E}));
      EXPECT_EQ(c.CellAt(31, 14).attribute, 0x7F);
      // The item that lost the highlight must be repainted too, or two items would look selected.
      EXPECT_EQ(c.CellAt(30, 13), (Cell{'S', 0x1F}));
      EXPECT_EQ(c.CellAt(31, 13).attribute, 0x1A);
      ExpectRow(c, 23, 57, 21, 0x1F);
      EXPECT_TRUE(testing::MatchesGolden(c.Screen(), MainMenuScreenWith(2, "  Display Instructions for TAVRO   ")));
    }
  };
  console.QueueKey(key::kEnter);
  DrawMainScreen(toolkit);
  EXPECT_EQ(static_cast<int>(RunMainMenu(toolkit, state)), 2);
  // Checked again outside the hook: if the menu never waited a second time, the expectations
  // inside would not run at all, and the empty string fails here.
  EXPECT_EQ(message, "  Display Instructions for TAVRO   ");
}

TEST_F(MainMenuTest, KeysSelectItems) {
  struct Case {
    std::vector<int> keys;
    int choice;
  };
  const std::vector<Case> cases = {
      {{'s'}, 1},
      {{'S'}, 1},
      {{'i'}, 2},
      {{'I'}, 2},
      {{'e'}, 3},
      {{'E'}, 3},
      {{key::kEnter}, 1},
      {{key::kDown, key::kEnter}, 2},
      {{key::kUp, key::kEnter}, 3},               // Up on item 1 goes to item 3
      {{key::kEnd, key::kDown, key::kEnter}, 1},  // Down on item 3 goes to item 1
      {{key::kEnd, key::kEnter}, 3},
      {{key::kEnd, key::kHome, key::kEnter}, 1},
      {{key::kEscape, key::kEnter}, 1},                           // Escape is ignored
      {{key::kDown, key::kEscape, key::kEnter}, 2},               // ... and keeps the highlight
      {{'x', key::kF10, key::kTab, key::kDown, key::kEnter}, 2},  // other keys are ignored
      {{key::kDown, key::kDown, 's'}, 1},                         // a hot key selects at once
  };
  // A fresh console and toolkit per case keep leftover events and screen contents of one case from
  // affecting the next.
  for (const Case& c : cases) {
    ScriptedConsole con;
    ui::Toolkit tk(con);
    for (int k : c.keys) con.QueueKey(k);
    DrawMainScreen(tk);
    std::string keys;
    for (int k : c.keys) keys += key::KeyName(k) + " ";
    EXPECT_EQ(static_cast<int>(RunMainMenu(tk, state)), c.choice) << keys;
    // The choice alone could be right by accident. If Escape closed the menu with choice 1, for
    // example, the queued Enter would remain and this count would be 1.
    EXPECT_EQ(con.PendingEvents(), 0u) << keys;
  }
}

TEST_F(MainMenuTest, F1BeepsAt2000HzAndChangesNothing) {
  // Enter after F1 returns 1 only if F1 neither moved the highlight nor ended the menu.
  console.QueueKeys({key::kF1, key::kEnter});
  EXPECT_EQ(Run(), 1);
  const auto tones = console.OpsOf(platform::ConsoleOp::Kind::kTone);
  // Exactly one tone is expected, so neither the highlight nor the selection may sound. The ASSERT
  // also guards the indexing below.
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].a, 2000);
  EXPECT_EQ(tones[0].b, 100);
}

TEST_F(MainMenuTest, MouseHighlightsOnPressFollowsWhileHeldAndSelectsOnRelease) {
  struct Case {
    std::function<void(ScriptedConsole&)> script;
    int choice;
    const char* what;
  };
  const std::vector<Case> cases = {
      {[](ScriptedConsole& c) { c.QueueClick(40, 14); }, 2, "click on item 2"},
      {[](ScriptedConsole& c) { c.QueueClick(29, 15); }, 3, "click on the leading blank of item 3"},
      {[](ScriptedConsole& c) {
         c.QueuePress(35, 13);
         c.QueueDrag(35, 14);
         c.QueueDrag(35, 15);
         c.QueueRelease(35, 15);
       },
       3, "drag from item 1 to item 3"},
      {[](ScriptedConsole& c) {
         c.QueuePress(35, 15);
         c.QueueDrag(35, 20);  // off the items: the highlight stays on item 3
         c.QueueRelease(35, 20);
       },
       3, "drag off the items"},
      {[](ScriptedConsole& c) {
         c.QueueClick(10, 5);   // not on an item
         c.QueueClick(26, 13);  // the frame
         c.QueueClick(53, 14);  // the margin right of the items
         c.QueueKey(key::kEnter);
       },
       1, "presses off the items do nothing"},
  };
  // The table covers the edges of the clickable area: column 29 belongs to an item, while 26 and
  // 53 do not. In the drags, the item highlighted at release counts, not the one pressed first: 13
  // to 15 gives item 3, and releasing at row 20 still gives item 3.
  for (const Case& c : cases) {
    ScriptedConsole con;
    ui::Toolkit tk(con);
    c.script(con);
    DrawMainScreen(tk);
    EXPECT_EQ(static_cast<int>(RunMainMenu(tk, state)), c.choice) << c.what;
    // In the last case this shows that the three clicks off the items did not end the menu, since
    // the Enter behind them was consumed as well.
    EXPECT_EQ(con.PendingEvents(), 0u) << c.what;
  }
}

TEST_F(MainMenuTest, ReleasingTheMenuRestoresTheCellsBeneathAndBlanksTheMessage) {
  // Down comes first so that the message has been rewritten once before the menu closes; neither
  // text may remain.
  console.QueueKeys({key::kDown, key::kEnter});
  Run();
  const platform::Grid& after = toolkit.grid();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // The inner cells of the message box are the one place where the screen may differ from the
      // earlier copy: they must be blank in the box's own attribute. Elsewhere, including where
      // the menu's shadow fell, both character and attribute must be back.
      if (row == 21 && column >= 23 && column <= 57) {
        EXPECT_EQ(after.at(column, row), (Cell{' ', 0x1F})) << column;
      } else {
        EXPECT_EQ(after.at(column, row), beneath.at(column, row)) << column << "," << row;
      }
    }
  }
}

}  // namespace
}  // namespace tavro
