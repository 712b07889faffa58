// The description editor screen on the scripted console: what it draws
// where and in which attribute, the form's focus, keys and clicks, the
// working copy of the cursor line under Escape and F10, pastes, and the
// cursor shapes.

#include "screens/edit_description.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "app/archive_description_text.h"
#include "description/description_files.h"
#include "description/text_model.h"
#include "platform/key_codes.h"
#include "screens/choose_process_options.h"
#include "support/scratch_directory.h"
#include "support/scripted_console.h"
#include "support/shell_command.h"

namespace tavro {
namespace {

using platform::CursorShape;
using platform::Grid;
using platform::ScriptedConsole;

struct Seen {
  Grid screen;
  CursorShape shape;
  int column, row;
};

struct EditorTest : ::testing::Test {
  ScriptedConsole console;
  ui::Toolkit toolkit{console};
  ProgramState state;
  EditHistory history;  // the pass's undo steps
  // The screen and cursor as they were before each event was read.
  std::vector<Seen> seen;

  EditorTest() {
    state.ZipFileName = "C:\\FILES\\ARCHIVE.ZIP";
    state.DescriptionLines[0] = kDefaultFirstLine;
    console.on_read = [this](const ScriptedConsole& c) {
      seen.push_back({c.Screen(), c.Cursor(), c.CursorColumn(), c.CursorRow()});
    };
  }

  // Runs the editor over the queued input as a processing pass does: shown
  // again after Escape until it ends with F10 or the button, F3 reading the
  // chosen archive. The processing options dialog that follows goes on at
  // once (F10), so the state stays ready for another showing.
  void Run() {
    console.QueueKey(key::kF10);
    const ArchiveDescriptionSource archive_description = [this] { return ArchiveDescriptionLines(state.ZipFileName); };
    while (EditDescription(toolkit, state.DescriptionLines, state.DescriptionLineEnds, history, state.ZipFileName,
                           archive_description) == EditorOutcome::kShowAgain) {}
    ASSERT_TRUE(ChooseProcessOptions(toolkit, state.ZipFileName).has_value());
    EXPECT_EQ(console.PendingEvents(), 0U) << "the editor ended before all input was read";
  }
  // What the screen showed when the editor waited for event `i` (0-based).
  const Grid& Before(std::size_t i) const { return seen.at(i).screen; }
};

::testing::AssertionResult CellIs(const Grid& grid, int column, int row, int character, int attribute) {
  const platform::Cell& cell = grid.at(column, row);
  if (cell.character == character && cell.attribute == attribute) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "cell (" << column << "," << row << ") holds 0x" << std::hex
                                       << int(cell.character) << " in 0x" << int(cell.attribute) << ", not 0x"
                                       << character << " in 0x" << attribute;
}

std::string Text(const Grid& grid, int column, int row, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s += static_cast<char>(grid.at(column + i, row).character);
  return s;
}

// The attribute, if all `length` cells from (column, row) share it; -1 otherwise.
int AttributeOf(const Grid& grid, int column, int row, int length) {
  const int first = grid.at(column, row).attribute;
  for (int i = 1; i < length; ++i) {
    if (grid.at(column + i, row).attribute != first) return -1;
  }
  return first;
}

void ExpectFrame(const Grid& grid, int left, int top, int right, int bottom, int style, int attribute) {
  static const int kStyles[6][10] = {
      {},
      {0xDA, 0xC4, 0xBF, 0xB3, 0xB4, 0xD9, 0xC0, 0xC3, 0xB3, 0xC4},
      {0xC9, 0xCD, 0xBB, 0xBA, 0xB9, 0xBC, 0xC8, 0xCC, 0xBA, 0xCD},
      {},
      {},
      {0xDA, 0xC4, 0xB7, 0xB3, 0xB5, 0xBC, 0xD4, 0xC6, 0xBA, 0xCD},
  };
  const int* s = kStyles[style];
  EXPECT_TRUE(CellIs(grid, left, top, s[0], attribute));
  EXPECT_TRUE(CellIs(grid, left + 1, top, s[1], attribute));
  EXPECT_TRUE(CellIs(grid, right, top, s[2], attribute));
  EXPECT_TRUE(CellIs(grid, left, top + 1, s[3], attribute));
  EXPECT_TRUE(CellIs(grid, right, bottom, s[5], attribute));
  EXPECT_TRUE(CellIs(grid, left, bottom, s[6], attribute));
  EXPECT_TRUE(CellIs(grid, right, top + 1, s[8], attribute));
  EXPECT_TRUE(CellIs(grid, right - 1, bottom, s[9], attribute));
}

TEST_F(EditorTest, EachShowingTellsHowItEnded) {
  console.QueueKey(key::kEscape);
  EXPECT_EQ(EditDescription(toolkit, state.DescriptionLines, state.DescriptionLineEnds, history, state.ZipFileName,
                            [] { return std::nullopt; }),
            EditorOutcome::kShowAgain);
  console.QueueKey(key::kF10);
  EXPECT_EQ(EditDescription(toolkit, state.DescriptionLines, state.DescriptionLineEnds, history, state.ZipFileName,
                            [] { return std::nullopt; }),
            EditorOutcome::kProcess);
  EXPECT_EQ(console.PendingEvents(), 0U);
}

TEST_F(EditorTest, TheScreenAsItFirstShows) {
  console.QueueKey(key::kF10);
  Run();
  const Grid& g = Before(0);
  // Backdrop.
  EXPECT_TRUE(CellIs(g, 1, 1, 0xB2, 0x0F));
  EXPECT_TRUE(CellIs(g, 80, 25, 0xB2, 0x0F));
  EXPECT_TRUE(CellIs(g, 13, 10, 0xB2, 0x0F));
  // Title panel, its title and the archive's display name.
  ExpectFrame(g, 20, 2, 60, 5, 1, 0x1E);
  EXPECT_EQ(Text(g, 23, 3, 35), "Enter the FILE_ID.DIZ Text for File");
  EXPECT_EQ(AttributeOf(g, 21, 3, 39), 0x1E);
  EXPECT_TRUE(CellIs(g, 22, 3, ' ', 0x1E));
  EXPECT_EQ(Text(g, 34, 4, 13), " ARCHIVE.ZIP ");  // from C:\\FILES\\ARCHIVE.ZIP
  EXPECT_EQ(AttributeOf(g, 35, 4, 11), 0x1F);
  EXPECT_TRUE(CellIs(g, 34, 4, ' ', 0x1E));
  // The panel round the control and the button.
  ExpectFrame(g, 14, 7, 67, 19, 1, 0x12);
  EXPECT_TRUE(CellIs(g, 15, 8, ' ', 0x12));
  EXPECT_TRUE(CellIs(g, 66, 18, ' ', 0x12));
  // The text control with the focus: double frame in 0x4F, text in 0x1F.
  ExpectFrame(g, 17, 8, 64, 18, 2, 0x4F);
  EXPECT_EQ(Text(g, 18, 9, 45), std::string(kDefaultFirstLine) + " ");
  EXPECT_EQ(AttributeOf(g, 18, 9, 45), 0x1F);
  for (int row = 10; row <= 17; ++row) {
    EXPECT_EQ(Text(g, 18, row, 45), std::string(45, ' ')) << row;
    EXPECT_EQ(AttributeOf(g, 18, row, 45), 0x1F) << row;
  }
  // The scroll bar on column 63, the mark on row 10 for line 1.
  EXPECT_TRUE(CellIs(g, 63, 9, 0x18, 0x1F));
  EXPECT_TRUE(CellIs(g, 63, 10, 0x08, 0x1F));
  for (int row = 11; row <= 16; ++row) EXPECT_TRUE(CellIs(g, 63, row, 0xB0, 0x1F)) << row;
  EXPECT_TRUE(CellIs(g, 63, 17, 0x19, 0x1F));
  // The button without the focus: single frame and text in 0x1E, F10 in 0x1A.
  ExpectFrame(g, 28, 21, 54, 23, 1, 0x1E);
  EXPECT_EQ(Text(g, 29, 22, 25), "   F10 to Process File   ");
  EXPECT_EQ(AttributeOf(g, 29, 22, 3), 0x1E);
  EXPECT_EQ(AttributeOf(g, 32, 22, 3), 0x1A);
  EXPECT_EQ(AttributeOf(g, 35, 22, 19), 0x1E);
  EXPECT_TRUE(CellIs(g, 55, 22, 0xB2, 0x0F));  // no shadow
  // The underline cursor on the C of line 1; the pointer on the first text cell.
  EXPECT_EQ(seen[0].shape, CursorShape::kNormal);
  EXPECT_EQ(seen[0].column, 18);
  EXPECT_EQ(seen[0].row, 9);
  const auto placed = console.OpsOf(platform::ConsoleOp::Kind::kPlacePointer);
  ASSERT_FALSE(placed.empty());
  EXPECT_EQ(placed[0].a, 18);
  EXPECT_EQ(placed[0].b, 9);
  EXPECT_FALSE(console.OpsOf(platform::ConsoleOp::Kind::kShowPointer).empty());
  // The colours stay set after the editor; the options dialog then sets
  // ButtonColours of its own.
  EXPECT_EQ(toolkit.colours().EditColours, (ui::ColourGroup{0x17, 0x1F, 0x38, 0x71}));
  EXPECT_EQ(toolkit.colours().ButtonColours, (ui::ColourGroup{0x1E, 0x1F, 0x0C, 0x09}));
}

// The header shows the file name whole, decoded from the locale (UTF-8
// here), cut at the panel's 39 inner cells with the mark in the last.
TEST_F(EditorTest, TheHeaderShowsTheFileNameAsItIs) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  struct Case {
    const char* path;
    int column;         // first cell of the name
    const char* shown;  // code page 437
  };
  const Case cases[] = {
      {"/home/sysop/uploads/tools", 38, "tools"},  // no dot added
      {"/u/supergame-v21-final.zip", 29, "supergame-v21-final.zip"},
      {"/u/\xC3\x9C"
       "BER.zip",
       37,
       "\x9A"
       "BER.zip"},                                // U with diaeresis has a glyph
      {"/u/\xE6\x97\xA5\xFF.zip", 38, "??.zip"},  // a CJK character and a stray byte do not
      {"/u/a-name-far-too-long-for-the-panel-of-the-editor.zip", 21, "a-name-far-too-long-for-the-panel-of-t>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    seen.clear();
    state.ZipFileName = c.path;
    console.QueueKey(key::kF10);
    Run();
    const Grid& g = Before(0);
    const int length = static_cast<int>(std::string(c.shown).size());
    EXPECT_EQ(Text(g, c.column, 4, length), c.shown);
    EXPECT_EQ(AttributeOf(g, c.column, 4, length), 0x1F);
    EXPECT_TRUE(CellIs(g, c.column + length, 4, c.column + length == 60 ? 0xB3 : ' ', 0x1E));
    EXPECT_EQ(g.at(c.column + length - 1, 4).ellipsis, length == 39);
  }
  std::setlocale(LC_CTYPE, before.c_str());
}

// A notch moves the cursor a line, as Up and Down do, the view following;
// the wheel anywhere but on the text control does nothing.
TEST_F(EditorTest, TheWheelMovesTheCursorALine) {
  console.QueueWheel(30, 12, +2);  // 1-2: lines 2, 3
  console.QueueWheel(30, 3, +1);   // 3: on the title panel: nothing
  console.QueueWheel(18, 9, -1);   // 4: line 2
  console.QueueWheel(40, 17, +9);  // 5-13: down to line 10, the view following
  console.QueueKey(key::kF10);
  Run();
  const std::vector<int> rows = {9, 10, 11, 11, 10, 11, 12, 13, 14, 15, 16, 17, 17, 17};
  ASSERT_GT(seen.size(), rows.size());  // then the options dialog's
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(seen[i].row, rows[i]) << "before event " << i;
  EXPECT_EQ(Text(Before(11), 18, 9, 7), "Compose");  // line 9 on the last row
  EXPECT_NE(Text(Before(12), 18, 9, 7), "Compose");  // line 10: the view moved on a line
}

TEST_F(EditorTest, TypingOnTheUntouchedPromptReplacesItWhole) {
  console.QueueKeys({'M', 'y', key::kF10});
  Run();
  EXPECT_EQ(Text(Before(2), 18, 9, 45), "My" + std::string(43, ' '));
  EXPECT_EQ(seen[2].column, 20);
  EXPECT_EQ(state.DescriptionLines[0], "My");
}

TEST_F(EditorTest, TabFocusesTheButtonAndBack) {
  console.QueueKeys({key::kTab, key::kTab, key::kF10});
  Run();
  const Grid& button = Before(1);
  ExpectFrame(button, 28, 21, 54, 23, 5, 0x0C);
  EXPECT_EQ(AttributeOf(button, 29, 22, 3), 0x0C);
  EXPECT_EQ(AttributeOf(button, 32, 22, 3), 0x09);
  // The text control unfocused: single frame in 0x4E, text in 0x17, column 63 blank.
  ExpectFrame(button, 17, 8, 64, 18, 1, 0x4E);
  EXPECT_EQ(AttributeOf(button, 18, 9, 45), 0x17);
  for (int row = 9; row <= 17; ++row) EXPECT_TRUE(CellIs(button, 63, row, ' ', 0x17)) << row;
  EXPECT_EQ(seen[1].shape, CursorShape::kOff);

  const Grid& back = Before(2);
  ExpectFrame(back, 17, 8, 64, 18, 2, 0x4F);
  ExpectFrame(back, 28, 21, 54, 23, 1, 0x1E);
  EXPECT_TRUE(CellIs(back, 63, 9, 0x18, 0x1F));
  EXPECT_EQ(seen[2].shape, CursorShape::kNormal);
  EXPECT_EQ(seen[2].column, 18);
  EXPECT_EQ(seen[2].row, 9);
}

TEST_F(EditorTest, InsertSwitchesToTheBlockCursorAndBack) {
  console.QueueKeys({key::kInsert, 'X', key::kInsert, key::kF10});
  Run();
  EXPECT_EQ(seen[1].shape, CursorShape::kInsert);
  EXPECT_EQ(seen[2].shape, CursorShape::kInsert);
  EXPECT_EQ(seen[3].shape, CursorShape::kNormal);
  EXPECT_EQ(state.DescriptionLines[0], "X");
}

TEST_F(EditorTest, EscapeShowsTheEditorAgainWithoutTheUnstoredLine) {
  // Letters typed on line 5, then Escape: gone. Typed again, then Up, then
  // Escape: kept. The new showing starts at line 1, column 1, in overtype.
  console.QueueKeys({key::kInsert, key::kDown, key::kDown, key::kDown, key::kDown});
  console.QueueText("abc");
  console.QueueKey(key::kEscape);
  console.QueueKeys({key::kDown, key::kDown, key::kDown, key::kDown});
  console.QueueText("def");
  console.QueueKeys({key::kUp, key::kEscape, 'Z', key::kF10});
  Run();
  EXPECT_EQ(Text(Before(8), 18, 13, 3), "abc");
  // After the first Escape: a fresh showing.
  const std::size_t fresh = 9;
  EXPECT_EQ(Text(Before(fresh), 18, 13, 3), "   ");
  EXPECT_EQ(seen[fresh].shape, CursorShape::kNormal);
  EXPECT_EQ(seen[fresh].column, 18);
  EXPECT_EQ(seen[fresh].row, 9);
  EXPECT_EQ(state.DescriptionLines[4], "def");
  // The first typing took the prompt away; Z went into the empty line 1.
  EXPECT_EQ(state.DescriptionLines[0], "Z");
  // Every showing drew the whole screen again (the options dialog places
  // the pointer elsewhere).
  std::size_t showings = 0;
  for (const auto& op : console.OpsOf(platform::ConsoleOp::Kind::kPlacePointer)) showings += op.a == 18 && op.b == 9;
  EXPECT_EQ(showings, 3U);
}

TEST_F(EditorTest, TabBeforeEscapeStoresTheLine) {
  console.QueueKeys({key::kDown, key::kDown, key::kDown, key::kDown});
  console.QueueText("abc");
  console.QueueKeys({key::kTab, key::kEscape, key::kF10});
  Run();
  EXPECT_EQ(state.DescriptionLines[4], "abc");
}

TEST_F(EditorTest, F10StoresAFreshlyTypedLine) {
  console.QueueKey(key::kCtrlPgDn);
  console.QueueText("last");
  console.QueueKey(key::kF10);
  Run();
  EXPECT_EQ(state.DescriptionLines[9], "last");
  // Stored before the options dialog opened, which the user sees next.
  EXPECT_EQ(Text(console.Screen(), 24, 4, 34), "Choose Processing Options for File");
}

TEST_F(EditorTest, EnterOnTheFocusedButtonAndAClickOnTheButtonFinish) {
  console.QueueKeys({key::kTab, key::kEnter});
  Run();
  console.QueueText("Hi");
  console.QueuePress(40, 22);  // the press ends the form; its release goes to what comes next
  Run();
  EXPECT_EQ(state.DescriptionLines[0], "Hi");
}

TEST_F(EditorTest, TheScrollBarMarkFollowsTheCursorLine) {
  console.QueueKeys({key::kDown, key::kDown, key::kDown, key::kDown, key::kCtrlPgDn, key::kF10});
  Run();
  auto mark_row = [](const Grid& g) {
    for (int row = 10; row <= 16; ++row) {
      if (g.at(63, row).character == 0x08) return row;
    }
    return 0;
  };
  EXPECT_EQ(mark_row(Before(4)), 13);  // line 5
  EXPECT_EQ(mark_row(Before(5)), 16);  // line 10
  // Line 10 shown on the last row, the view starting at line 2.
  EXPECT_EQ(seen[5].row, 17);
}

TEST_F(EditorTest, ClicksOnTheTextAndTheScrollBar) {
  state.DescriptionLines[2] = "third";
  console.QueueClick(30, 9);   // line 1, column 13
  console.QueueClick(40, 11);  // line 3, past the end of "third"
  console.QueueClick(63, 17);  // down arrow: line 4
  console.QueueClick(63, 9);   // up arrow: line 3
  console.QueueClick(63, 16);  // last track cell: line 10
  console.QueueClick(63, 10);  // first track cell: line 1
  console.QueueClick(63, 13);  // a track cell: the first line whose mark is there (line 5)
  console.QueueClick(99, 99);  // off the grid: nothing
  console.QueueKey(key::kF10);
  Run();
  // Each click is a press and a release: the cursor after the press shows at the release's read.
  auto at = [&](std::size_t click) { return std::make_pair(seen[2 * click + 1].column, seen[2 * click + 1].row); };
  EXPECT_EQ(at(0), std::make_pair(30, 9));
  EXPECT_EQ(at(1), std::make_pair(23, 11));
  EXPECT_EQ(at(2), std::make_pair(18, 12));
  EXPECT_EQ(at(3), std::make_pair(18, 11));
  EXPECT_EQ(at(4), std::make_pair(18, 17));
  EXPECT_EQ(at(5), std::make_pair(18, 9));
  EXPECT_EQ(at(6), std::make_pair(18, 13));
  EXPECT_EQ(at(7), std::make_pair(18, 13));
}

TEST_F(EditorTest, AClickThatGivesTheTextControlTheFocusLeavesItsCursorWhereItWas) {
  console.QueueKeys({key::kDown, key::kEnd, key::kTab});
  console.QueueClick(30, 15);
  console.QueueKey(key::kF10);
  Run();
  EXPECT_EQ(seen[3].shape, CursorShape::kOff);
  EXPECT_EQ(seen[4].shape, CursorShape::kNormal);
  EXPECT_EQ(seen[4].column, 18);
  EXPECT_EQ(seen[4].row, 10);
}

TEST_F(EditorTest, APasteKeepsItsLinesAndNeverWorksTheFormsKeys) {
  state.DescriptionLines[0].Clear();
  console.QueueKey(key::kInsert);
  console.QueuePaste("one\ttwo\r\nthree\x1b\tfour\nfive\rsix\x09");
  console.QueueKey(key::kF10);
  Run();
  // The Escape and the Tabs in the paste neither ended the form nor moved
  // the focus: the text control still had it for the F10. Each line end
  // started the next line, with no empty line between.
  EXPECT_EQ(state.DescriptionLines[0], "one two");
  EXPECT_EQ(state.DescriptionLines[1], "three four");
  EXPECT_EQ(state.DescriptionLines[2], "five");
  EXPECT_EQ(state.DescriptionLines[3], "six ");
  EXPECT_TRUE(state.DescriptionLines[4].empty());
  EXPECT_EQ(seen[2].shape, CursorShape::kInsert);
  EXPECT_EQ(seen[2].column, 22);
  EXPECT_EQ(seen[2].row, 12);
  EXPECT_TRUE(console.OpsOf(platform::ConsoleOp::Kind::kBell).empty()) << "nothing was lost";
}

TEST_F(EditorTest, ALongPasteIsShownOnceAndRingsTheBellOnceForWhatItLoses) {
  // 58 lines of 64 characters: each breaks into two lines, so five fit.
  const std::string upper = "A line of pasted text, long enough to wrap a ";
  const std::string lower = "bit here and there.";
  std::string text;
  for (int i = 0; i < 58; ++i) text += upper + lower + "\r\n";
  console.QueuePaste(text);
  console.QueueKey(key::kF10);
  std::vector<int> presents_at_read;
  console.on_read = [&](const ScriptedConsole& c) { presents_at_read.push_back(c.PresentCount()); };
  Run();
  for (std::size_t i = 0; i < 10; i += 2) {
    EXPECT_EQ(state.DescriptionLines[i], upper) << "line " << i + 1;
    EXPECT_EQ(state.DescriptionLines[i + 1], lower) << "line " << i + 2;
  }
  EXPECT_EQ(console.OpsOf(platform::ConsoleOp::Kind::kBell).size(), 1U);
  // The finished screen after the paste, not one frame per character: it is
  // shown before the bell rings and once more when the form waits (only
  // changed cells cost output). The third read is the options dialog's.
  ASSERT_EQ(presents_at_read.size(), 3U);
  EXPECT_LE(presents_at_read[1] - presents_at_read[0], 2);
}

TEST_F(EditorTest, EveryKeyThatLosesTextRingsTheBellOnce) {
  for (DescriptionLine& line : state.DescriptionLines) line.Assign(std::string(45, 'x'));
  // Typed past column 45 of line 10; Enter on line 8 with no room for its
  // lines, which changes nothing.
  console.QueueKeys({key::kCtrlPgDn, key::kEnd, 'a', 'b', key::kUp, key::kUp, key::kHome, key::kEnter});
  console.QueueKey(key::kF10);
  Run();
  EXPECT_EQ(console.OpsOf(platform::ConsoleOp::Kind::kBell).size(), 3U);
  for (const DescriptionLine& line : state.DescriptionLines) EXPECT_EQ(line, std::string(45, 'x'));
}

TEST_F(EditorTest, CtrlZAndCtrlYUndoAndRedoWithTheCursor) {
  state.DescriptionLines[0] = "Hello";
  console.QueueKeys({key::kEnd, ' ', 'y', 'o', 'u', key::kCtrlZ, key::kCtrlY, key::kCtrlZ});
  console.QueueKey(key::kF10);
  Run();
  EXPECT_EQ(Text(seen[5].screen, 18, 9, 10), "Hello you ");
  EXPECT_EQ(Text(seen[6].screen, 18, 9, 10), "Hello     ");
  EXPECT_EQ(seen[6].column, 23);
  EXPECT_EQ(Text(seen[7].screen, 18, 9, 10), "Hello you ");
  EXPECT_EQ(seen[7].column, 27);
  EXPECT_EQ(state.DescriptionLines[0], "Hello");
}

TEST_F(EditorTest, TheLoadedDescriptionIsShownAsTheFileHoldsIt) {
  state.DescriptionLines[0] = "abc";
  state.DescriptionLines[1] = "def ghi";
  console.QueueKey(key::kF10);
  Run();
  EXPECT_EQ(Text(Before(0), 18, 9, 4), "abc ");
  EXPECT_EQ(Text(Before(0), 18, 10, 8), "def ghi ");
  EXPECT_EQ(state.DescriptionLines[0], "abc");
  EXPECT_EQ(state.DescriptionLines[1], "def ghi");
}

// GAME.ZIP in the current directory, holding `description` as FILE_ID.DIZ.
void MakeArchiveHolding(const std::string& description) {
  testing::ScratchDirectory::Put("FILE_ID.DIZ", description);
  ASSERT_EQ(testing::RunShellCommand("zip -q -X GAME.ZIP FILE_ID.DIZ && rm FILE_ID.DIZ").exit_code, 0);
}

TEST_F(EditorTest, F3PutsTheArchivesDescriptionInPlaceOfTheText) {
  testing::ScratchDirectory dir;
  MakeArchiveHolding("SUPER GAME v2.1\r\n\r\nRequires FOSSIL.\r\n");
  state.ZipFileName = "GAME.ZIP";
  state.DescriptionLines[3] = "typed before";
  // Typed on line 3, then F3 there; then F3 again with the button focused,
  // after more typing; then a letter, which lands on line 1, column 1.
  console.QueueKeys(
      {key::kDown, key::kDown, 'x', key::kF3, key::kDown, 'y', key::kTab, key::kF3, key::kTab, 'Z', key::kF10});
  Run();
  EXPECT_TRUE(console.OpsOf(platform::ConsoleOp::Kind::kBeep).empty());
  EXPECT_EQ(Text(Before(4), 18, 9, 16), "SUPER GAME v2.1 ");
  EXPECT_EQ(Text(Before(4), 18, 10, 1), " ");
  EXPECT_EQ(Text(Before(4), 18, 11, 16), "Requires FOSSIL.");
  EXPECT_EQ(Text(Before(4), 18, 12, 12), std::string(12, ' '));
  EXPECT_EQ(seen[4].column, 18);
  EXPECT_EQ(seen[4].row, 9);
  // With the button focused: the text is replaced and drawn unfocused.
  EXPECT_EQ(Text(Before(8), 18, 10, 1), " ");
  EXPECT_EQ(AttributeOf(Before(8), 18, 9, 45), 0x17);
  ExpectFrame(Before(8), 28, 21, 54, 23, 5, 0x0C);
  const std::vector<std::string> expected = {"ZUPER GAME v2.1", "", "Requires FOSSIL.", "", "", "", "", "", "", ""};
  std::vector<std::string> lines;
  for (const DescriptionLine& line : state.DescriptionLines) lines.push_back(line.str());
  EXPECT_EQ(lines, expected);
}

TEST_F(EditorTest, F3WithoutADescriptionInTheArchiveRingsTheBellAndChangesNothing) {
  testing::ScratchDirectory dir;
  testing::ScratchDirectory::Put("OTHER.TXT", "no description\r\n");
  ASSERT_EQ(testing::RunShellCommand("zip -q -X GAME.ZIP OTHER.TXT").exit_code, 0);
  for (const char* archive : {"GAME.ZIP", "MISSING.ZIP"}) {
    SCOPED_TRACE(archive);
    console.ClearLog();
    seen.clear();
    state.ZipFileName = archive;
    state.DescriptionLines = {};
    state.DescriptionLines[0] = kDefaultFirstLine;
    console.QueueKeys({'M', key::kF3, 'y', key::kF10});
    Run();
    EXPECT_EQ(console.OpsOf(platform::ConsoleOp::Kind::kBeep).size(), 1U);
    EXPECT_EQ(state.DescriptionLines[0], "My");
  }
}

// Row 20, between the text panel and the button, while the text is not the
// archive's own description: the line centred in the title panel's colours
// (yellow on blue), every other cell as the editor draws it without the
// line; F3 takes the line away with the text it brings.
TEST_F(EditorTest, Row20SaysTheArchiveHoldsItsOwnDescriptionUntilF3) {
  testing::ScratchDirectory dir;
  MakeArchiveHolding("SUPER GAME v2.1\r\n");
  state.ZipFileName = "GAME.ZIP";
  state.DescriptionLines[0] = "BBS TOOLS v2";
  const ArchiveDescriptionSource own = [this] { return ArchiveDescriptionLines(state.ZipFileName); };

  // The screen without the line, to compare with.
  console.QueueKey(key::kF10);
  ASSERT_EQ(
      EditDescription(toolkit, state.DescriptionLines, state.DescriptionLineEnds, history, state.ZipFileName, own),
      EditorOutcome::kProcess);
  const Grid plain = Before(0);

  seen.clear();
  EditorArchiveNote note;
  note.other_text = true;
  console.QueueKeys({key::kF3, key::kF10});
  ASSERT_EQ(EditDescription(toolkit, state.DescriptionLines, state.DescriptionLineEnds, history, state.ZipFileName, own,
                            note),
            EditorOutcome::kProcess);
  const Grid& shown = Before(0);
  // " GAME.ZIP holds its own description: F3 shows it ": 49 cells from
  // column 16, 15 of the backdrop left of it and 16 right.
  const std::string line = " GAME.ZIP holds its own description: F3 shows it ";
  ASSERT_EQ(line.size(), 49u);
  for (int column = 1; column <= 80; ++column) {
    SCOPED_TRACE(column);
    const bool in_line = column >= 16 && column < 16 + 49;
    EXPECT_TRUE(
        CellIs(shown, column, 20, in_line ? line[static_cast<std::size_t>(column - 16)] : 0xB2, in_line ? 0x1E : 0x0F));
  }
  int others_differing = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column)
      others_differing += row != 20 && !(shown.at(column, row) == plain.at(column, row));
  }
  EXPECT_EQ(others_differing, 0);

  // After F3: the archive's text, and row 20 the backdrop again.
  const Grid& after = Before(1);
  EXPECT_EQ(Text(after, 18, 9, 16), "SUPER GAME v2.1 ");
  for (int column = 1; column <= 80; ++column) EXPECT_TRUE(CellIs(after, column, 20, 0xB2, 0x0F)) << column;
  EXPECT_FALSE(note.other_text) << "the next showing (after Escape) has no line either";
}

// The title names a new archive with " (new)", which a cut of a long name
// leaves whole; in the editor and in the options dialog alike.
TEST_F(EditorTest, TheTitleMarksANewArchive) {
  struct Case {
    const char* path;
    int column;  // first cell of the name
    const char* shown;
    std::string options_row;  // the options dialog's panel, a column wider: columns 21-60 of row 5
  };
  const Case cases[] = {
      {"spacewr.zip", 32, "spacewr.zip (new)", std::string(11, ' ') + "spacewr.zip (new)" + std::string(12, ' ')},
      // 39 cells inside the panel: 32 of the name, the cut mark, " (new)".
      {"/u/a-name-far-too-long-for-the-panel-of-the-editor.zip", 21, "a-name-far-too-long-for-the-pane> (new)",
       "a-name-far-too-long-for-the-panel> (new)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    seen.clear();
    EditorArchiveNote note;
    note.new_archive = true;
    console.QueueKeys({key::kF10, key::kF10});
    ASSERT_EQ(EditDescription(
                  toolkit, state.DescriptionLines, state.DescriptionLineEnds, history, c.path,
                  [] { return std::nullopt; }, note),
              EditorOutcome::kProcess);
    ASSERT_TRUE(ChooseProcessOptions(toolkit, c.path, true).has_value());
    const int length = static_cast<int>(std::string(c.shown).size());
    EXPECT_EQ(Text(Before(0), c.column, 4, length), c.shown);
    EXPECT_EQ(AttributeOf(Before(0), c.column, 4, length), 0x1F);
    EXPECT_TRUE(CellIs(Before(0), c.column - 1, 4, c.column - 1 == 20 ? 0xB3 : ' ', 0x1E));
    EXPECT_EQ(Text(Before(1), 21, 5, 40), c.options_row);
  }
}
}  // namespace
}  // namespace tavro
