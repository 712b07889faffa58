// The processing options dialog on the scripted console: the screen it
// draws (backdrop, panels and their shadows, the items, both looks of the
// buttons), and what key and mouse sequences leave in ProcessOptions and
// ProcessAborted.
#include "screens/choose_process_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/scripted_console.h"

namespace tavro {
namespace {

using platform::ConsoleOp;
using platform::Grid;
using platform::ScriptedConsole;

// A test queues its input first and then calls Run, which returns when the dialog ends. The hook
// on the console copies the screen before each read, so screens[0] is the dialog as opened and
// screens[n] is what n inputs have made of it. The console is declared before the toolkit because
// the toolkit is built on it.
struct Dialog : ::testing::Test {
  ScriptedConsole console;
  ui::Toolkit toolkit{console};
  ProgramState state;
  // The screen as shown before each event was read.
  std::vector<Grid> screens;
  // The text cursor as (column, row), with the same index as screens.
  std::vector<std::pair<int, int>> cursors;

  Dialog() {
    state.ZipFileName = "C:\\FILES\\ARCHIVE.ZIP";
    console.on_read = [this](const ScriptedConsole& c) {
      screens.push_back(c.Screen());
      cursors.emplace_back(c.CursorColumn(), c.CursorRow());
    };
  }
  // The options the dialog returns go into the state the way the processing
  // loop takes them: all four flags on Process, the abort otherwise.
  void Run() {
    // An empty result is the abort. It leaves ProcessOptions untouched, which is how earlier flags
    // survive. ProcessAborted is only ever set here, so a test that expects 0 relies on a fresh
    // state.
    const std::optional<ProcessOptionFlags> chosen = ChooseProcessOptions(toolkit, state.ZipFileName);
    if (chosen) {
      state.ProcessOptions = *chosen;
    } else {
      state.ProcessAborted = 1;
    }
  }
};

// Columns and rows count from 1. The characters come back as raw PC bytes, so expected text writes
// a check mark as \xFB.
std::string Text(const Grid& grid, int column, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(grid.at(column + i, row).character);
  return text;
}
// The attributes of `length` cells; `hot` (a column) gets `hot_attribute`.
void ExpectAttributes(const Grid& grid, int column, int row, int length, std::uint8_t attribute, int hot = 0,
                      std::uint8_t hot_attribute = 0) {
  // hot is a screen column, not an offset into the run: for an item that starts at 23 with "[ ]
  // DIZ", the D is at 27. The default 0 matches no cell, because columns start at 1.
  for (int c = column; c < column + length; ++c) {
    EXPECT_EQ(grid.at(c, row).attribute, c == hot ? hot_attribute : attribute) << "cell " << c << "," << row;
  }
}
// A box's frame characters (top-left, top, top-right, side, bottom-right,
// bottom-left, bottom, right side) and its attribute on every frame cell.
void ExpectFrame(const Grid& grid, const ui::Rect& box, std::uint8_t attribute, std::string_view chars) {
  // Each side's character is sampled at one cell next to a corner, while the attribute is checked
  // all the way round. chars must hold eight characters in the order given above.
  const auto at = [&](int column, int row) { return grid.at(column, row).character; };
  EXPECT_EQ(at(box.left, box.top), static_cast<std::uint8_t>(chars[0]));
  EXPECT_EQ(at(box.left + 1, box.top), static_cast<std::uint8_t>(chars[1]));
  EXPECT_EQ(at(box.right, box.top), static_cast<std::uint8_t>(chars[2]));
  EXPECT_EQ(at(box.left, box.top + 1), static_cast<std::uint8_t>(chars[3]));
  EXPECT_EQ(at(box.right, box.bottom), static_cast<std::uint8_t>(chars[4]));
  EXPECT_EQ(at(box.left, box.bottom), static_cast<std::uint8_t>(chars[5]));
  EXPECT_EQ(at(box.right - 1, box.bottom), static_cast<std::uint8_t>(chars[6]));
  EXPECT_EQ(at(box.right, box.bottom - 1), static_cast<std::uint8_t>(chars[7]));
  for (int c = box.left; c <= box.right; ++c) {
    EXPECT_EQ(grid.at(c, box.top).attribute, attribute) << "cell " << c << "," << box.top;
    EXPECT_EQ(grid.at(c, box.bottom).attribute, attribute) << "cell " << c << "," << box.bottom;
  }
  for (int r = box.top; r <= box.bottom; ++r) {
    EXPECT_EQ(grid.at(box.left, r).attribute, attribute) << "cell " << box.left << "," << r;
    EXPECT_EQ(grid.at(box.right, r).attribute, attribute) << "cell " << box.right << "," << r;
  }
}
// The shadow cells of a box: 0x07 over the backdrop's 0xB2; the cells just
// beyond them are backdrop.
void ExpectShadow(const Grid& grid, const ui::Rect& box) {
  // The shadow is two columns wide and one row high, shifted down by one row and right by two
  // columns. For the box (20,10)-(61,15) that is columns 62 and 63 on rows 11 to 16, and row 16
  // from column 22 to 63.
  for (int r = box.top + 1; r <= box.bottom + 1; ++r) {
    for (int c = box.right + 1; c <= box.right + 2; ++c) {
      EXPECT_EQ(grid.at(c, r).attribute, 0x07) << "shadow " << c << "," << r;
      EXPECT_EQ(grid.at(c, r).character, 0xB2) << "shadow " << c << "," << r;
    }
  }
  for (int c = box.left + 2; c <= box.right + 2; ++c) {
    EXPECT_EQ(grid.at(c, box.bottom + 1).attribute, 0x07) << "shadow " << c << "," << box.bottom + 1;
    EXPECT_EQ(grid.at(c, box.bottom + 1).character, 0xB2) << "shadow " << c << "," << box.bottom + 1;
  }
  // These three cells catch a shadow that starts too early or is too wide.
  EXPECT_EQ(grid.at(box.left + 1, box.bottom + 1).attribute, 0x0F) << "left of the shadow row";
  EXPECT_EQ(grid.at(box.right + 1, box.top).attribute, 0x0F) << "above the shadow columns";
  EXPECT_EQ(grid.at(box.right + 3, box.top + 1).attribute, 0x0F) << "right of the shadow columns";
}

constexpr char kSingle[] = "\xDA\xC4\xBF\xB3\xD9\xC0\xC4\xB3";
constexpr char kDouble[] = "\xC9\xCD\xBB\xBA\xBC\xC8\xCD\xBA";
// A mixed frame for the focused button: single lines at the top and left, double ones at the right
// and bottom.
constexpr char kStyle5[] = "\xDA\xC4\xB7\xB3\xBC\xD4\xCD\xBA";

TEST_F(Dialog, TheScreenWithTheListFocused) {
  // Escape is the only input, so the dialog reads once and the single screen is the untouched
  // opening state.
  console.QueueKey(key::kEscape);
  Run();
  ASSERT_EQ(screens.size(), 1u);
  const Grid& g = screens[0];

  // The backdrop.
  for (const auto& [c, r] : std::vector<std::pair<int, int>>{{1, 1}, {80, 1}, {19, 3}, {1, 25}, {80, 25}, {41, 23}}) {
    // Besides the corners, (19,3) lies just left of the title panel, and (41,23) lies between the
    // two button shadows, which cover columns 20 to 40 and 45 to 66 of that row.
    EXPECT_EQ(g.at(c, r), (platform::Cell{0xB2, 0x0F})) << "backdrop " << c << "," << r;
  }
  // The title panel, its texts and its shadow.
  ExpectFrame(g, {20, 3, 61, 6}, 0x1E, kSingle);
  EXPECT_EQ(Text(g, 21, 4, 40), "   Choose Processing Options for File   ");
  ExpectAttributes(g, 21, 4, 40, 0x1E);
  // Eleven characters in 40 cells leave 29 over: 14 go to the left and the odd one to the right.
  // The name therefore fills columns 35 to 45, the part with the brighter attribute.
  EXPECT_EQ(Text(g, 21, 5, 40), std::string(14, ' ') + "ARCHIVE.ZIP" + std::string(15, ' '));
  ExpectAttributes(g, 21, 5, 14, 0x1E);
  ExpectAttributes(g, 35, 5, 11, 0x1F);
  ExpectAttributes(g, 46, 5, 15, 0x1E);
  ExpectShadow(g, {20, 3, 61, 6});

  // The check-box panel: a double frame whose bottom row the list leaves alone.
  ExpectFrame(g, {20, 10, 61, 15}, 0x1E, kDouble);
  // The items fill columns 23 to 58, which leaves a margin of two cells on each side inside the
  // frame.
  for (int r = 11; r <= 14; ++r) {
    EXPECT_EQ(Text(g, 21, r, 2), "  ");
    ExpectAttributes(g, 21, r, 2, 0x1E);
    EXPECT_EQ(Text(g, 59, r, 2), "  ");
    ExpectAttributes(g, 59, r, 2, 0x1E);
  }
  EXPECT_EQ(Text(g, 21, 15, 40), std::string(40, '\xCD'));
  ExpectShadow(g, {20, 10, 61, 15});

  // The items, item 1 under the item cursor of the focused list.
  EXPECT_EQ(Text(g, 23, 11, 36), "[\xFB] DIZ format - (FILE_ID.DIZ)      ");
  EXPECT_EQ(Text(g, 23, 12, 36), "[ ] SDI format - (DESC.SDI)         ");
  EXPECT_EQ(Text(g, 23, 13, 36), "[ ] Enable Authenticity Verification");
  EXPECT_EQ(Text(g, 23, 14, 36), "[ ] Insert Auto Zip Comment File    ");
  // The whole row of the current item changes colour, its hot letter included, while the other
  // rows keep the normal pair of colours.
  ExpectAttributes(g, 23, 11, 36, 0x74, 27, 0x2C);
  for (int r = 12; r <= 14; ++r) ExpectAttributes(g, 23, r, 36, 0x1F, 27, 0x1E);
  EXPECT_EQ(cursors[0], std::make_pair(24, 11)) << "the text cursor on item 1's mark";

  // Both buttons without the focus, over their places, whose shadows stay.
  ExpectFrame(g, {18, 20, 38, 22}, 0x1E, kSingle);
  EXPECT_EQ(Text(g, 19, 21, 19), "  Process Options  ");
  // The label has two leading blanks, so the hot P is at 19 + 2 = 21. The Abort label has one,
  // which puts its A at 44 + 1 = 45.
  ExpectAttributes(g, 19, 21, 19, 0x1E, 21, 0x1F);
  ExpectShadow(g, {18, 20, 38, 22});
  ExpectFrame(g, {43, 20, 64, 22}, 0x1E, kSingle);
  EXPECT_EQ(Text(g, 44, 21, 20), " Abort to Main Menu ");
  ExpectAttributes(g, 44, 21, 20, 0x1E, 45, 0x1F);
  ExpectShadow(g, {43, 20, 64, 22});

  const std::vector<ConsoleOp> placed = console.OpsOf(ConsoleOp::Kind::kPlacePointer);
  // Fatal, because back() on an empty vector is undefined.
  ASSERT_FALSE(placed.empty());
  // Only the last placement counts: the pointer ends on the hot letter of item 1.
  EXPECT_EQ(std::make_pair(placed.back().a, placed.back().b), std::make_pair(27, 11));
  // Each group holds normal, normal hot letter, focused and focused hot letter, in that order; the
  // attributes checked above are these same values.
  EXPECT_EQ(toolkit.colours().CheckBoxColours, (ui::ColourGroup{0x1F, 0x1E, 0x74, 0x2C}));
  EXPECT_EQ(toolkit.colours().ButtonColours, (ui::ColourGroup{0x1E, 0x1F, 0x0C, 0x09}));
}

// The whole file name, cut at the panel's 40 inner cells with the mark last.
TEST_F(Dialog, TheHeaderShowsTheFileNameAsItIs) {
  // Five characters leave 35 cells, split 17 and 18. The long name has 43 characters, so 39 are
  // kept and the mark takes the fortieth cell.
  const std::pair<const char*, std::string> cases[] = {
      {"/srv/up/tools", std::string(17, ' ') + "tools" + std::string(18, ' ')},
      {"/srv/up/supergame-v21-final-edition-with-extras.zip", "supergame-v21-final-edition-with-extras>"},
  };
  for (const auto& [path, shown] : cases) {
    SCOPED_TRACE(path);
    // Each Run adds its screens to the list, so the previous case's must go before the count is
    // checked.
    screens.clear();
    state.ZipFileName = path;
    console.QueueKey(key::kEscape);
    Run();
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(Text(screens[0], 21, 5, 40), shown);
    // Column 60 is the last inner cell. The ellipsis flag is what tells a cut mark from a '>' that
    // belongs to the name.
    EXPECT_EQ(screens[0].at(60, 5).ellipsis, shown.back() == '>');
  }
}

TEST_F(Dialog, TheFocusedButtonsAndTheUnfocusedList) {
  // Each Tab moves the focus one control on, so screens[1] has it on Process and screens[2] on
  // Abort.
  console.QueueKeys({key::kTab, key::kTab, key::kEscape});
  Run();
  ASSERT_EQ(screens.size(), 3u);
  const Grid& on_process = screens[1];
  ExpectFrame(on_process, {18, 20, 38, 22}, 0x0C, kStyle5);
  ExpectAttributes(on_process, 19, 21, 19, 0x0C, 21, 0x09);
  ExpectShadow(on_process, {18, 20, 38, 22});
  ExpectFrame(on_process, {43, 20, 64, 22}, 0x1E, kSingle);
  // Row 11 is included: without the focus the list no longer highlights its current item.
  for (int r = 11; r <= 14; ++r) ExpectAttributes(on_process, 23, r, 36, 0x1F, 27, 0x1E);

  const Grid& on_abort = screens[2];
  ExpectFrame(on_abort, {43, 20, 64, 22}, 0x0C, kStyle5);
  EXPECT_EQ(Text(on_abort, 44, 21, 20), " Abort to Main Menu ");
  ExpectAttributes(on_abort, 44, 21, 20, 0x0C, 45, 0x09);
  ExpectFrame(on_abort, {18, 20, 38, 22}, 0x1E, kSingle);
  ExpectAttributes(on_abort, 19, 21, 19, 0x1E, 21, 0x1F);
}

// One input of a sequence: a key, or a click (press and release) on a cell.
struct Input {
  // Zero means that this input is a click and that the cell below applies.
  int key = 0;
  int column = 0;
  int row = 0;
};
Input Click(int column, int row) { return {0, column, row}; }

// One scripted run, with the flags and the abort value expected in the state afterwards.
struct Sequence {
  const char* what;
  std::vector<Input> inputs;
  ProcessOptionFlags flags;
  int aborted;
};
// GoogleTest finds this by argument-dependent lookup and prints the description instead of the raw
// bytes of the struct. It has to stay in the same namespace as Sequence.
void PrintTo(const Sequence& s, std::ostream* os) { *os << s.what; }

// The flags of an earlier pass, which every way out but Process keeps.
constexpr ProcessOptionFlags kEarlier{0, 1, 1, 0};

class Sequences : public Dialog, public ::testing::WithParamInterface<Sequence> {};

TEST_P(Sequences, LeaveTheFlagsAndTheAbort) {
  const Sequence& s = GetParam();
  // These differ from the dialog's own opening flags, 1 0 0 0, so an abort that wrote anything
  // back would show.
  state.ProcessOptions = kEarlier;
  for (const Input& input : s.inputs) {
    if (input.key != 0) {
      console.QueueKey(input.key);
    } else {
      console.QueueClick(input.column, input.row);
    }
  }
  Run();
  const ProcessOptionFlags& f = state.ProcessOptions;
  // Compared as vectors so that a failure prints all four flags together.
  EXPECT_EQ(
      (std::vector<int>{f.UseDizFormat, f.UseSdiFormat, f.UseAuthenticity, f.UseZipComment}),
      (std::vector<int>{s.flags.UseDizFormat, s.flags.UseSdiFormat, s.flags.UseAuthenticity, s.flags.UseZipComment}))
      << s.what;
  EXPECT_EQ(state.ProcessAborted, s.aborted) << s.what;
  // Every input was needed: the dialog ended on the last one (a click's
  // release, after a button ended the dialog, is all that may be left).
  const std::size_t left = s.inputs.back().key == 0 ? 1 : 0;
  EXPECT_EQ(console.PendingEvents(), left) << s.what;
}

constexpr int kF10 = key::kF10;
constexpr int kEsc = key::kEscape;

INSTANTIATE_TEST_SUITE_P(
    Cases, Sequences,
    ::testing::Values(
        Sequence{"F10 at once", {{kF10}}, {1, 0, 0, 0}, 0}, Sequence{"s, then p", {{'s'}, {'p'}}, {1, 1, 0, 0}, 0},
        Sequence{"D, E, I, then F10", {{'D'}, {'E'}, {'I'}, {kF10}}, {0, 0, 1, 1}, 0},
        Sequence{
            "item 1 unchecked, then F10: four zeros and the pass goes on", {{key::kSpace}, {kF10}}, {0, 0, 0, 0}, 0},
        Sequence{"Escape keeps the earlier flags", {{'s'}, {'i'}, {kEsc}}, kEarlier, 1},
        Sequence{"A keeps the earlier flags", {{'d'}, {'a'}}, kEarlier, 1},
        Sequence{"a, from the focused Process button", {{key::kTab}, {'a'}}, kEarlier, 1},
        Sequence{"Up on item 1 goes to item 4 and changes nothing", {{key::kUp}, {kF10}}, {1, 0, 0, 0}, 0},
        Sequence{"Up on item 1, then Space inverts item 4", {{key::kUp}, {key::kSpace}, {kF10}}, {1, 0, 0, 1}, 0},
        Sequence{"Down wraps from item 4 to item 1",
                 {{key::kDown}, {key::kDown}, {key::kDown}, {key::kDown}, {key::kSpace}, {kF10}},
                 {0, 0, 0, 0},
                 0},
        Sequence{"Enter moves to Process, a second Enter processes", {{key::kEnter}, {key::kEnter}}, {1, 0, 0, 0}, 0},
        Sequence{"Enter on the Abort button", {{key::kTab}, {key::kTab}, {key::kEnter}}, kEarlier, 1},
        Sequence{"Shift+Tab from the list reaches Abort", {{key::kShiftTab}, {key::kEnter}}, kEarlier, 1},
        Sequence{"Tab round the three controls keeps the item cursor",
                 {{key::kDown}, {key::kDown}, {key::kTab}, {key::kTab}, {key::kTab}, {key::kSpace}, {kF10}},
                 {1, 0, 1, 0},
                 0},
        Sequence{"a hot key from the focused Abort button takes the focus back",
                 {{key::kShiftTab}, {'e'}, {key::kSpace}, {'s'}, {key::kEnter}, {key::kEnter}},
                 {1, 1, 0, 0},
                 0},
        Sequence{"keys that are nobody's change nothing", {{'x'}, {'1'}, {key::kLeft}, {kF10}}, {1, 0, 0, 0}, 0},
        Sequence{
            "a click on item 2 while Process has the focus", {{key::kTab}, Click(40, 12), {kF10}}, {1, 1, 0, 0}, 0},
        Sequence{"clicks on the panel beside and below the items do nothing",
                 {Click(22, 11), Click(59, 12), Click(30, 15), {kF10}},
                 {1, 0, 0, 0},
                 0},
        Sequence{"a click on item 1's mark, then on Process", {Click(24, 11), Click(30, 21)}, {0, 0, 0, 0}, 0},
        Sequence{"a click on Abort", {Click(63, 22)}, kEarlier, 1}));

TEST_F(Dialog, EveryOpeningStartsFromTheSameStates) {
  // The four hot keys invert every item, so this pass ends with 0 1 1 1, the opposite of the
  // opening state.
  console.QueueKeys({'s', 'e', 'i', 'd', 'p'});
  Run();
  EXPECT_EQ(state.ProcessOptions.UseDizFormat, 0);
  EXPECT_EQ(state.ProcessOptions.UseZipComment, 1);
  screens.clear();
  console.QueueKey(kF10);
  Run();
  ASSERT_EQ(screens.size(), 1u);
  // The marks come from the dialog's own defaults and not from the flags that the first pass left
  // in the state.
  EXPECT_EQ(Text(screens[0], 23, 11, 3), "[\xFB]");
  EXPECT_EQ(Text(screens[0], 23, 12, 3), "[ ]");
  const ProcessOptionFlags& f = state.ProcessOptions;
  EXPECT_EQ((std::vector<int>{f.UseDizFormat, f.UseSdiFormat, f.UseAuthenticity, f.UseZipComment}),
            (std::vector<int>{1, 0, 0, 0}));
  // Both passes ended through Process, so nothing has set the abort.
  EXPECT_EQ(state.ProcessAborted, 0);
}

}  // namespace
}  // namespace tavro
