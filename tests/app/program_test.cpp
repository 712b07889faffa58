// Start-up, the outer loop and the farewell screen on the scripted console.
#include "app/program.h"

#include <gtest/gtest.h>

#include "support/scripted_console.h"

namespace tavro {
namespace {

using platform::Cell;
using platform::ConsoleOp;
using platform::ScriptedConsole;

TEST(ProgramTest, ExitShowsTheFarewellScreenAndEndsWithCodeZero) {
  ScriptedConsole console;
  ui::Toolkit toolkit(console);
  ProgramState state;
  console.QueueKey('e');
  EXPECT_EQ(RunMainMenuLoop(toolkit, state), 0);
  EXPECT_EQ(state.MainMenuChoice, 3);
  EXPECT_EQ(state.VersionText, "1.33S");
  EXPECT_EQ(state.ReleaseDateText, "March 29, 1994");

  ASSERT_TRUE(console.finished());
  const auto final_screen = console.OpsOf(ConsoleOp::Kind::kFinalScreen);
  ASSERT_EQ(final_screen.size(), 1u);
  EXPECT_EQ(final_screen[0].a, 20);  // written down to the frame's bottom row
  EXPECT_EQ(final_screen[0].b, 21);  // the prompt continues at row 21

  // Double frame (3,3)-(79,20) in 0x0F; "Thank You!" in columns 36-45 of row 18 in 0x01.
  EXPECT_EQ(console.CellAt(3, 3), (Cell{0xC9, 0x0F}));
  EXPECT_EQ(console.CellAt(79, 3), (Cell{0xBB, 0x0F}));
  EXPECT_EQ(console.CellAt(3, 20), (Cell{0xC8, 0x0F}));
  EXPECT_EQ(console.CellAt(79, 20), (Cell{0xBC, 0x0F}));
  EXPECT_EQ(console.CellAt(40, 3), (Cell{0xCD, 0x0F}));
  EXPECT_EQ(console.CellAt(3, 10), (Cell{0xBA, 0x0F}));
  EXPECT_EQ(console.TextAt(36, 18, 10), "Thank You!");
  for (int column = 36; column <= 45; ++column) EXPECT_EQ(console.CellAt(column, 18).attribute, 0x01);
  // Everything else is cleared in the normal attribute.
  EXPECT_EQ(console.CellAt(1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(console.CellAt(40, 10), (Cell{' ', 0x07}));
  EXPECT_EQ(console.CellAt(80, 25), (Cell{' ', 0x07}));

  // Two beeps, one before the screen is written and one after; the cursor
  // was off while drawing and is the normal cursor at the end.
  const auto& log = console.Log();
  std::vector<ConsoleOp::Kind> kinds;
  for (const ConsoleOp& op : log) {
    if (op.kind == ConsoleOp::Kind::kBeep || op.kind == ConsoleOp::Kind::kFinalScreen) kinds.push_back(op.kind);
  }
  EXPECT_EQ(kinds, (std::vector<ConsoleOp::Kind>{ConsoleOp::Kind::kBeep, ConsoleOp::Kind::kFinalScreen,
                                                 ConsoleOp::Kind::kBeep}));
  EXPECT_EQ(toolkit.cursor_shape(), platform::CursorShape::kNormal);
  EXPECT_EQ(toolkit.cursor_column(), 1);
  EXPECT_EQ(toolkit.cursor_row(), 21);
}

TEST(ProgramTest, InstructionsReturnToANewMainScreenWithItemOneHighlighted) {
  ScriptedConsole console;
  ui::Toolkit toolkit(console);
  ProgramState state;
  int reads = 0;
  console.on_read = [&](const ScriptedConsole& c) {
    if (++reads == 4) {
      // The second menu: drawn anew, highlight back on item 1.
      EXPECT_EQ(c.CellAt(30, 13), (Cell{'S', 0x1E}));
      EXPECT_EQ(c.CellAt(30, 14), (Cell{'I', 0x1F}));
      EXPECT_EQ(c.TextAt(23, 21, 35), " Start TAVRO Program Version 1.33S ");
    }
  };
  console.QueueKeys({key::kDown, key::kEnter, key::kEscape, 'e'});
  EXPECT_EQ(RunMainMenuLoop(toolkit, state), 0);
  EXPECT_EQ(reads, 4);
  EXPECT_EQ(state.MainMenuChoice, 3);
}

}  // namespace
}  // namespace tavro
