// The screens as a monochrome terminal shows them: each screen is built on
// the scripted console, and the cells of its highlighted or focused
// elements and of their neighbours are taken from the grid and given their
// monochrome looks. Whatever the screen sets apart by colour must still
// look different.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description/description_files.h"
#include "platform/key_codes.h"
#include "platform/terminal/terminal_attributes.h"
#include "screens/choose_process_options.h"
#include "screens/choose_zip_file.h"
#include "screens/edit_description.h"
#include "screens/main_screen.h"
#include "screens/show_instructions.h"
#include "support/scripted_console.h"
#include "ui/file_dialog_fixture.h"

namespace tavro {
namespace {

using platform::CellLook;
using platform::ColourMode;
using platform::Grid;

bool IsBlank(std::uint8_t character) { return character == ' ' || character == 0x00 || character == 0xFF; }

// What a monochrome terminal shows of a cell: on a blank only reverse video
// can be seen.
CellLook Shown(const Grid& grid, int column, int row) {
  const platform::Cell cell = grid.at(column, row);
  CellLook look = platform::LookOf(cell, ColourMode::kMonochrome);
  if (IsBlank(cell.character) || look.blank) look = CellLook{.reverse = look.reverse && !look.blank};
  return look;
}

struct Place {
  int column;
  int row;
};

std::string Where(const char* what, Place a, Place b) {
  return std::string(what) + ": (" + std::to_string(a.column) + "," + std::to_string(a.row) + ") and (" +
         std::to_string(b.column) + "," + std::to_string(b.row) + ")";
}

// Two cells of one screen look different.
void ExpectApart(const Grid& grid, Place a, Place b, const char* what) {
  EXPECT_NE(Shown(grid, a.column, a.row), Shown(grid, b.column, b.row)) << Where(what, a, b);
}

// One cell looks different on two screens (with and without the focus).
void ExpectChanged(const Grid& before, const Grid& after, Place cell, const char* what) {
  EXPECT_NE(Shown(before, cell.column, cell.row), Shown(after, cell.column, cell.row)) << Where(what, cell, cell);
}

// A cell that tells two states apart: by its glyph (a frame's line style)
// or by its look.
void ExpectCellChanged(const Grid& before, const Grid& after, Place cell, const char* what) {
  const bool same_glyph = before.at(cell.column, cell.row).character == after.at(cell.column, cell.row).character;
  if (same_glyph) ExpectChanged(before, after, cell, what);
}

// The screens as they stood before each input event was read.
struct Recorder {
  platform::ScriptedConsole console;
  ui::Toolkit toolkit{console};
  ProgramState state;
  std::vector<Grid> frames;

  Recorder() {
    state.VersionText = "1.33S";
    state.ReleaseDateText = "March 29, 1994";
    console.on_read = [this](const platform::ScriptedConsole& c) { frames.push_back(c.Screen()); };
  }
};

// Main menu: items on rows 13 to 15, columns 29 to 52, hot-key letters in column 30.
TEST(MonochromeScreens, MainMenuHighlightedItemStandsOut) {
  Recorder r;
  r.console.QueueKeys({key::kDown, 'E'});
  DrawMainScreen(r.toolkit);
  RunMainMenu(r.toolkit, r.state);
  ASSERT_EQ(r.frames.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const Grid& g = r.frames[k];
    const int lit = 13 + static_cast<int>(k);
    const int other = k == 0 ? 14 : 13;
    ASSERT_EQ(g.at(30, lit).character, k == 0 ? 'S' : 'I');
    ExpectApart(g, {29, lit}, {29, other}, "the highlight bar against an item, on a blank");
    ExpectApart(g, {31, lit}, {31, other}, "highlighted item text against an item's");
    ExpectApart(g, {30, lit}, {31, lit}, "highlighted item's hot key against its text");
    ExpectApart(g, {30, other}, {31, other}, "an item's hot key against its text");
    ExpectApart(g, {30, lit}, {30, other}, "highlighted hot key against an item's hot key");
    ExpectApart(g, {30, 15}, {31, 15}, "Exit's hot key against its text");
  }
  ExpectChanged(r.frames[0], r.frames[1], {31, 13}, "Start highlighted and not");
  ExpectChanged(r.frames[0], r.frames[1], {31, 14}, "Instructions highlighted and not");
}

// File dialog: window (17,4)-(63,23). Labels "Name:" (20,5), "Files:" (20,8),
// "Directories:" (35,8); the name box (20,6); the file list from (20,9), the
// directory list from (35,9); buttons on rows 6, 9 and 12 from column 52.
TEST(MonochromeScreens, FileDialogShowsWhereTheFocusIs) {
  testing::ScratchTree tree;
  tree.File("A.ZIP");
  tree.File("B.ZIP");
  tree.Directory("SUB");
  testing::WorkingDirectoryScope here(tree.root());
  Recorder r;
  // Tab round every control and back to the name box.
  r.console.QueueKeys({key::kTab, key::kTab, key::kTab, key::kTab, key::kTab, key::kTab, key::kEscape});
  (void)ChooseZipFile(r.toolkit, r.state);
  ASSERT_EQ(r.frames.size(), 7u);
  ASSERT_EQ(r.frames[0].at(21, 9).character, 'B');
  ASSERT_EQ(r.frames[0].at(37, 9).character, '.');

  struct Control {
    const char* name;
    std::vector<Place> own;  // cells that must change with the focus
  };
  const Control controls[] = {
      {"name box and its label", {{20, 6}, {21, 5}}},
      {"file list's label", {{21, 8}}},
      {"directory list's label", {{36, 8}}},
      {"OK", {{56, 6}}},
      {"Cancel", {{54, 9}}},
      {"Help", {{55, 12}}},
  };
  for (std::size_t focus = 0; focus < 6; ++focus) {
    const Grid& g = r.frames[focus];
    for (std::size_t other = 0; other < 6; ++other) {
      if (other == focus) continue;
      for (const Place cell : controls[focus].own) {
        SCOPED_TRACE(std::string(controls[focus].name) + " focused, then " + controls[other].name);
        ExpectChanged(g, r.frames[other], cell, "focused and not");
      }
    }
    // The labels: the focused one against the others.
    const Place labels[] = {{21, 5}, {21, 8}, {36, 8}};
    if (focus < 3) {
      for (std::size_t l = 0; l < 3; ++l) {
        if (l != focus) ExpectApart(g, labels[focus], labels[l], "focused label against another label");
      }
    }
    // Each list's current entry against the entry below it, with and without the focus.
    ExpectApart(g, {21, 9}, {21, 10}, "current file against the next");
    ExpectApart(g, {37, 9}, {37, 10}, "current directory against the next");
    // Hot-key marks against the text of their buttons, focused or not.
    ExpectApart(g, {55, 6}, {56, 6}, "OK's hot key");
    ExpectApart(g, {53, 9}, {54, 9}, "Cancel's hot key");
    ExpectApart(g, {54, 12}, {55, 12}, "Help's hot key");
    // The title on the border against the border.
    ExpectApart(g, {27, 4}, {19, 4}, "title against the frame");
  }
  EXPECT_EQ(r.frames[6], r.frames[0]);  // back where it began
}

// Instructions: window border and scroll bar in 0x17, text 0x1B, title 0x1F,
// close mark 0x1E at (9,2); the scroll bar in column 74, its mark at (74,4).
TEST(MonochromeScreens, InstructionsWindowPartsAndScrollMark) {
  Recorder r;
  r.console.QueueKey(key::kEscape);
  ShowInstructions(r.toolkit, r.state);
  ASSERT_FALSE(r.frames.empty());
  const Grid& g = r.frames[0];
  ASSERT_EQ(g.at(74, 4).character, 0x08);
  ExpectApart(g, {24, 2}, {23, 2}, "title against the border");
  ExpectApart(g, {9, 2}, {23, 2}, "close mark against the border");
  ExpectApart(g, {9, 2}, {24, 2}, "close mark against the title");
  // A letter of the text against the border beside it.
  Place letter{0, 0};
  for (int row = 3; row <= 22 && letter.row == 0; ++row) {
    for (int column = 7; column <= 73; ++column) {
      if (!IsBlank(g.at(column, row).character)) {
        letter = {column, row};
        break;
      }
    }
  }
  ASSERT_NE(letter.row, 0);
  ExpectApart(g, letter, {6, letter.row}, "text against the border");
  ExpectApart(g, letter, {24, 2}, "text against the title");
  // The scroll bar's mark is told from its track by its glyph: both must be drawn.
  EXPECT_NE(g.at(74, 5).character, g.at(74, 4).character);
  EXPECT_FALSE(platform::LookOf(g.at(74, 4), ColourMode::kMonochrome).blank);
  EXPECT_FALSE(platform::LookOf(g.at(74, 5), ColourMode::kMonochrome).blank);
}

// Editor: the text control (17,8)-(64,18), its text from (18,9) and its
// scroll bar in column 63; the button (28,21)-(54,23), "F10" in columns 32
// to 34, the text from column 36.
TEST(MonochromeScreens, EditorShowsWhetherTheTextOrTheButtonHasTheFocus) {
  Recorder r;
  r.state.ZipFileName = "ARCHIVE.ZIP";
  r.state.DescriptionLines[0] = kDefaultFirstLine;
  r.console.QueueKeys({key::kTab, key::kF10, key::kEscape});  // Escape leaves the options dialog
  EditHistory history;
  ASSERT_EQ(EditDescription(r.toolkit, r.state.DescriptionLines, r.state.DescriptionLineEnds, history,
                            r.state.ZipFileName, [] { return std::nullopt; }),
            EditorOutcome::kProcess);
  (void)ChooseProcessOptions(r.toolkit, r.state.ZipFileName);
  ASSERT_EQ(r.frames.size(), 3u);
  const Grid& text = r.frames[0];
  const Grid& button = r.frames[1];
  ASSERT_EQ(text.at(18, 9).character, 'C');
  ASSERT_EQ(text.at(36, 22).character, 't');
  ExpectChanged(text, button, {18, 9}, "description text with and without the focus");
  ExpectChanged(text, button, {36, 22}, "button text with and without the focus");
  ExpectChanged(text, button, {32, 22}, "button hot key with and without the focus");
  // The frames change their line style as well.
  ExpectCellChanged(text, button, {17, 8}, "text control frame");
  ExpectCellChanged(text, button, {54, 21}, "button frame");
  EXPECT_NE(text.at(17, 8).character, button.at(17, 8).character);
  EXPECT_NE(text.at(54, 21).character, button.at(54, 21).character);
  for (const Grid* g : {&text, &button}) ExpectApart(*g, {32, 22}, {36, 22}, "the button's hot key against its text");
  // The scroll bar of the focused text: its mark on a track, both drawn.
  EXPECT_EQ(text.at(63, 10).character, 0x08);
  EXPECT_EQ(text.at(63, 11).character, 0xB0);
  EXPECT_FALSE(platform::LookOf(text.at(63, 10), ColourMode::kMonochrome).blank);
  EXPECT_FALSE(platform::LookOf(text.at(63, 11), ColourMode::kMonochrome).blank);
}

// Options dialog: the check-box list from (23,11), one item a row, "[", the
// mark, "]", a blank, then the text with its hot-key letter in column 27;
// Process from (18,20), its text on row 21 with "P" in column 21; Abort
// from (43,20), "A" in column 45.
TEST(MonochromeScreens, OptionsDialogCursorItemAndButtons) {
  Recorder r;
  r.state.ZipFileName = "ARCHIVE.ZIP";
  r.console.QueueKeys({key::kTab, key::kTab, key::kEscape});
  (void)ChooseProcessOptions(r.toolkit, r.state.ZipFileName);
  ASSERT_EQ(r.frames.size(), 3u);
  const Grid& list = r.frames[0];
  ASSERT_EQ(list.at(27, 11).character, 'D');
  ASSERT_EQ(list.at(27, 12).character, 'S');
  ASSERT_EQ(list.at(21, 21).character, 'P');
  ASSERT_EQ(list.at(45, 21).character, 'A');
  // The item cursor in the focused list.
  ExpectApart(list, {28, 11}, {28, 12}, "cursor item's text against the next item's");
  ExpectApart(list, {27, 11}, {27, 12}, "cursor item's hot key against the next item's");
  ExpectApart(list, {27, 11}, {28, 11}, "cursor item's hot key against its text");
  ExpectApart(list, {23, 11}, {23, 12}, "cursor item's bracket against the next item's");
  EXPECT_NE(list.at(24, 11).character, list.at(24, 12).character);  // checked and not
  for (std::size_t k = 0; k < 3; ++k) {
    const Grid& g = r.frames[k];
    ExpectApart(g, {27, 12}, {28, 12}, "an item's hot key against its text");
    ExpectApart(g, {21, 21}, {22, 21}, "Process's hot key against its text");
    ExpectApart(g, {45, 21}, {46, 21}, "Abort's hot key against its text");
  }
  // Tab: the list gives up the focus (its cursor item looks like the rest), then each button takes it.
  ExpectChanged(list, r.frames[1], {28, 11}, "cursor item with and without the focus");
  ExpectChanged(list, r.frames[1], {22, 21}, "Process with and without the focus");
  ExpectChanged(r.frames[1], r.frames[2], {22, 21}, "Process with and without the focus");
  ExpectChanged(r.frames[1], r.frames[2], {46, 21}, "Abort with and without the focus");
  ExpectChanged(list, r.frames[2], {46, 21}, "Abort with and without the focus");
}

}  // namespace
}  // namespace tavro
