/*
 * Draws on an in-memory Screen and reads single cells back from its grid to pin down boxes,
 * shadows, text placement, hot-key marks and saved areas. The tests of boxes and shadows first
 * fill the grid with a known character and attribute, so an untouched cell can be told from a
 * painted one. Columns and rows count from 1 and end at 80 and 25, and a Rect gives its left, top,
 * right and bottom cells, which belong to it.
 */
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/hot_key_text.h"

namespace tavro::ui {
namespace {

struct FrameCase {
  int style;
  // top-left, top line, top-right, left side, bottom-right, bottom-left, right side, bottom line
  std::vector<std::uint8_t> expected;
};

TEST(ScreenTest, FrameBoxDrawsEachStyleWithItsCharacters) {
  const std::vector<FrameCase> cases = {
      {0, {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}}, {1, {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC0, 0xB3, 0xC4}},
      {2, {0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xC8, 0xBA, 0xCD}}, {3, {0xD6, 0xC4, 0xB7, 0xBA, 0xBD, 0xD3, 0xBA, 0xC4}},
      {4, {0xD5, 0xCD, 0xB8, 0xB3, 0xBE, 0xD4, 0xB3, 0xCD}}, {5, {0xDA, 0xC4, 0xB7, 0xB3, 0xBC, 0xD4, 0xBA, 0xCD}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    Screen screen;
    // The filler differs from every expected frame character, the blanks of style 0 included, so a
    // side that was not drawn shows up as 'x'.
    screen.FillScreen(0x0F, 'x');
    screen.FrameBox({10, 5, 20, 9}, 0x1E, c.style);
    const Grid& g = screen.grid();
    // One cell for each corner and each side, in the order of FrameCase::expected. Opposite sides
    // are read separately because they differ in style 5: 0xB3 left but 0xBA right, 0xC4 above but
    // 0xCD below.
    const std::vector<std::uint8_t> got = {
        g.at(10, 5).character, g.at(15, 5).character, g.at(20, 5).character, g.at(10, 7).character,
        g.at(20, 9).character, g.at(10, 9).character, g.at(20, 7).character, g.at(15, 9).character,
    };
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(g.at(10, 5).attribute, 0x1E);
    EXPECT_EQ(g.at(20, 9).attribute, 0x1E);
    // A frame box leaves the interior as it was.
    EXPECT_EQ(g.at(15, 7), (Cell{'x', 0x0F}));
    EXPECT_EQ(g.at(21, 7), (Cell{'x', 0x0F}));
  }
}

TEST(ScreenTest, FilledBoxBlanksTheInteriorInTheAttribute) {
  Screen screen;
  screen.FillScreen(0x0F, 0xB2);
  screen.FilledBox({3, 3, 6, 6}, 0x1E, 1);
  EXPECT_EQ(screen.grid().at(4, 4), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen.grid().at(5, 5), (Cell{' ', 0x1E}));
  EXPECT_EQ(screen.grid().at(7, 4), (Cell{0xB2, 0x0F}));
}

// The main screen's message box (22,20)-(58,22): its shadow covers columns
// 59 and 60 of rows 21 and 22 and columns 24 to 60 of row 23.
TEST(ScreenTest, ShadowOfTheMessageBoxKeepsCharactersAndTakesAttribute07) {
  Screen screen;
  screen.FillScreen(0x0F, 0xB2);
  screen.FilledBoxWithShadow({22, 20, 58, 22}, 0x1E, 1);
  const Grid& g = screen.grid();
  for (int row : {21, 22}) {
    for (int column : {59, 60}) EXPECT_EQ(g.at(column, row), (Cell{0xB2, 0x07})) << column << "," << row;
  }
  // The shadow is the box moved two columns right and one row down, so its last row is 22 + 1 =
  // 23, from column 22 + 2 = 24 to 58 + 2 = 60.
  for (int column = 24; column <= 60; ++column) EXPECT_EQ(g.at(column, 23), (Cell{0xB2, 0x07})) << column;
  // Just outside the shadow nothing changed.
  for (auto [column, row] : std::vector<std::pair<int, int>>{{59, 20}, {61, 21}, {23, 23}, {61, 23}, {60, 24}}) {
    EXPECT_EQ(g.at(column, row), (Cell{0xB2, 0x0F})) << column << "," << row;
  }
}

TEST(ScreenTest, ShadowSkipsCellsOffTheGrid) {
  Screen screen;
  screen.FillScreen(0x0F, 0xB2);
  screen.FilledBoxWithShadow({70, 20, 80, 25}, 0x1E, 1);  // shadow lies wholly off the grid
  // The shadow would take columns 81 and 82 and row 26. Dropping those cells must not shift the
  // box, which still reaches the last cell of the grid.
  EXPECT_EQ(screen.grid().at(69, 25), (Cell{0xB2, 0x0F}));
  EXPECT_EQ(screen.grid().at(80, 25).attribute, 0x1E);
}

TEST(ScreenTest, CentredWriteStartsAtHalfTheFreeColumnsPlusOne) {
  const std::vector<std::pair<std::size_t, int>> cases = {
      {10, 36}, {35, 23}, {34, 24}, {33, 24}, {51, 15}, {80, 1}, {81, 1}, {100, 1}, {0, 41}, {1, 40},
  };
  // The start is (80 - length) div 2 + 1: length 35 leaves 45 free columns and gives 22 + 1 = 23.
  // Text of 80 characters or more starts at column 1.
  for (auto [length, column] : cases) EXPECT_EQ(Screen::CentredColumn(length), column) << length;

  Screen screen;
  screen.WriteCentred(18, 0x01, "Thank You!");
  EXPECT_EQ(screen.grid().at(36, 18), (Cell{'T', 0x01}));
  EXPECT_EQ(screen.grid().at(45, 18), (Cell{'!', 0x01}));
  EXPECT_EQ(screen.grid().at(35, 18), (Cell{' ', 0x07}));
}

TEST(ScreenTest, WriteWithAttributeZeroKeepsTheCellsAttributes) {
  Screen screen;
  screen.FillScreen(0x4E, ' ');
  screen.Write(1, 1, 0, "ab");
  EXPECT_EQ(screen.grid().at(1, 1), (Cell{'a', 0x4E}));
  screen.Write(79, 25, 0x1F, "xyz");  // the cell past the grid is skipped
  EXPECT_EQ(screen.grid().at(80, 25), (Cell{'y', 0x1F}));
}

TEST(HotKeyTextTest, MarksTakeNoCellAndEncloseTheHotCharacters) {
  struct Case {
    std::string marked;
    std::string shown;
    std::string hot;  // 'h' where a character is drawn in the hot-key attribute
    // The first hot character in upper case, or 0 when the text has no marks; for F10 it is just
    // 'F'.
    int hot_key;
  };
  const std::vector<Case> cases = {
      {" ~S~tart Program          ", " Start Program          ", " h                      ", 'S'},
      {"   ~F10~ to Process File   ", "   F10 to Process File   ", "   hhh                   ", 'F'},
      {"~d~IZ", "dIZ", "h  ", 'D'},
      {"no marks", "no marks", "        ", 0},
  };
  for (const Case& c : cases) {
    const HotKeyText text = HotKeyText::Parse(c.marked);
    EXPECT_EQ(text.shown, c.shown);
    std::string hot;
    for (bool h : text.is_hot) hot.push_back(h ? 'h' : ' ');
    EXPECT_EQ(hot, c.hot) << c.marked;
    EXPECT_EQ(text.hot_key, c.hot_key) << c.marked;
  }
  EXPECT_EQ(HotKeyOf('e'), 'E');
  EXPECT_EQ(HotKeyOf('E'), 'E');
  EXPECT_EQ(HotKeyOf('1'), '1');
}

TEST(ScreenTest, WriteHotKeyTextColoursTheMarkedCharacters) {
  Screen screen;
  // The result counts the cells drawn: eight characters less two marks make 6, and S lands on
  // column 29 + 1 = 30.
  EXPECT_EQ(screen.WriteHotKeyText(29, 13, 0x7F, 0x1E, " ~S~tart"), 6);
  EXPECT_EQ(screen.grid().at(29, 13), (Cell{' ', 0x7F}));
  EXPECT_EQ(screen.grid().at(30, 13), (Cell{'S', 0x1E}));
  EXPECT_EQ(screen.grid().at(31, 13), (Cell{'t', 0x7F}));
}

TEST(ScreenTest, RestorePutsBackWhatWasSaved) {
  Screen screen;
  screen.FillScreen(0x0F, 0xB2);
  screen.Write(5, 5, 0x1E, "keep");
  const Grid before = screen.grid();
  // The saved area has to include the shadow as well as the box: columns 21 and 22 and row 11 lie
  // outside the box but change too.
  const SavedArea saved = screen.Save({1, 1, 80, 25});
  screen.FilledBoxWithShadow({3, 3, 20, 10}, 0x1F, 2);
  screen.Restore(saved);
  EXPECT_EQ(screen.grid(), before);
}

}  // namespace
}  // namespace tavro::ui
