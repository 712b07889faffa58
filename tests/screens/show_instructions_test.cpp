// ShowInstructions on the scripted console: its steps in order, the screen
// it shows, scrolling the real text, and the key click it leaves on.
#include "screens/show_instructions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "instructions/instruction_lines.h"
#include "support/scripted_console.h"

namespace tavro {
namespace {

using platform::Cell;
using platform::ConsoleOp;
using platform::ScriptedConsole;

constexpr Cell kBackdrop = {0xB0, 0x0F};

struct Screen {
  ScriptedConsole console;
  ui::Toolkit toolkit{console};
  ProgramState state;
  std::vector<InstructionLine> text = FillInstructionLines();
  long count() const { return static_cast<long>(text.size()); }

  Screen() {
    state.VersionText = "1.33S";
    toolkit.FillScreen(0x0F, 0xB2);  // the main screen's shade, which the backdrop covers
  }
  // Line `number` (1-based) as a row of the window shows it: 67 cells.
  std::string Shown(long number) const {
    std::string row = number >= 1 && number <= count() ? text[static_cast<std::size_t>(number - 1)].str() : "";
    return row + std::string(67 - row.size(), ' ');
  }
};

std::size_t IndexOf(const std::vector<ConsoleOp>& log, ConsoleOp::Kind kind, int a = -1, int b = -1) {
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind == kind && (a < 0 || log[i].a == a) && (b < 0 || log[i].b == b)) return i;
  }
  return log.size();
}

TEST(ShowInstructionsTest, BackdropKeyboardSettingsPointerThenTheWindowAtLineOne) {
  Screen s;
  std::vector<Cell> outside;
  std::vector<std::string> rows;
  s.console.on_read = [&](const ScriptedConsole& c) {
    for (int column = 1; column <= 80; ++column) outside.push_back(c.CellAt(column, 1));
    for (int row = 2; row <= 25; ++row) outside.push_back(c.CellAt(1, row));
    outside.push_back(c.CellAt(80, 25));
    outside.push_back(c.CellAt(77, 10));
    for (int row = 3; row <= 22; ++row) rows.push_back(c.TextAt(7, row, 67));
    EXPECT_EQ(c.TextAt(24, 2, 32), "TAVRO Version 1.33S Instructions");
    for (int column = 24; column <= 55; ++column) EXPECT_EQ(c.CellAt(column, 2).attribute, 0x1F);
    EXPECT_EQ(c.CellAt(23, 2), (Cell{0xCD, 0x17}));
    EXPECT_EQ(c.CellAt(56, 2), (Cell{0xCD, 0x17}));
    EXPECT_EQ(c.TextAt(8, 2, 3), "[\xFE]");
    EXPECT_EQ(c.CellAt(9, 2).attribute, 0x1E);
    EXPECT_EQ(c.CellAt(7, 3).attribute, 0x1B);
    EXPECT_EQ(c.CellAt(74, 4), (Cell{0x08, 0x17}));
    EXPECT_EQ(c.CellAt(75, 10), (Cell{0xB0, 0x07}));  // the shadow keeps the backdrop's shade
    EXPECT_EQ(c.Cursor(), platform::CursorShape::kOff);
  };
  s.console.QueueKey(key::kEscape);
  EXPECT_FALSE(s.toolkit.key_click());
  ShowInstructions(s.toolkit, s.state);

  for (const Cell& cell : outside) EXPECT_EQ(cell, kBackdrop);
  ASSERT_EQ(rows.size(), 20u);
  for (long r = 0; r < 20; ++r) EXPECT_EQ(rows[static_cast<std::size_t>(r)], s.Shown(r + 1)) << r;

  // The pointer onto the slider, then the window.
  const auto& log = s.console.Log();
  const std::size_t pointer = IndexOf(log, ConsoleOp::Kind::kPlacePointer, 74, 4);
  const std::size_t shown = IndexOf(log, ConsoleOp::Kind::kShowPointer);
  ASSERT_LT(pointer, log.size());
  EXPECT_LT(pointer, shown);
  EXPECT_TRUE(s.toolkit.key_click());
  // The Escape that closed the window clicked.
  EXPECT_TRUE(s.console.OpsOf(ConsoleOp::Kind::kTone).empty());
  const auto tones = s.console.OpsOf(ConsoleOp::Kind::kKeyClick);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].a, 50);
  EXPECT_EQ(tones[0].b, 5);

  // Released: the light-shade backdrop everywhere until the caller paints.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(s.toolkit.grid().at(column, row), kBackdrop);
  }
}

// The real text: Ctrl+PgDn puts its last line on the bottom row, Down goes
// on until the last line stands alone on top, PgDn then does nothing, and
// the slider follows row 4 + (T x 18 div N).
TEST(ShowInstructionsTest, TheWholeTextScrollsToItsLastLineAndBack) {
  Screen s;
  const long n = s.count();
  ASSERT_GT(n, 40);  // the real text is more than two windows long
  struct Seen {
    std::string top, bottom;
    int slider;
  };
  std::vector<Seen> seen;
  s.console.on_read = [&](const ScriptedConsole& c) {
    int slider = 0;
    for (int row = 4; row <= 21; ++row) {
      if (c.CellAt(74, row).character == 0x08) slider = row;
    }
    seen.push_back({c.TextAt(7, 3, 67), c.TextAt(7, 22, 67), slider});
  };
  auto slider_for = [n](long top) { return top >= n ? 21 : 4 + static_cast<int>(top * 18 / n); };
  s.console.QueueKey(key::kCtrlPgDn);                                    // 1: T = N - 19
  for (int i = 0; i < 19; ++i) s.console.QueueKey(key::kDown);           // 2-20: T = N
  s.console.QueueKeys({key::kDown, key::kPgDn, key::kLeft, key::kEnd});  // 21-24: nothing moves
  s.console.QueueKey(key::kCtrlPgUp);                                    // 25: back to line 1
  s.console.QueueKey(key::kEscape);
  ShowInstructions(s.toolkit, s.state);

  ASSERT_EQ(seen.size(), 26u);
  EXPECT_EQ(seen[1].top, s.Shown(n - 19));
  EXPECT_EQ(seen[1].bottom, s.Shown(n));
  EXPECT_EQ(seen[1].slider, slider_for(n - 19));
  for (std::size_t i = 20; i <= 24; ++i) {
    EXPECT_EQ(seen[i].top, s.Shown(n)) << i;
    EXPECT_EQ(seen[i].bottom, std::string(67, ' ')) << i;
    EXPECT_EQ(seen[i].slider, 21) << i;
  }
  EXPECT_EQ(seen[10].top, s.Shown(n - 10));
  EXPECT_EQ(seen[10].slider, slider_for(n - 10));
  EXPECT_EQ(seen[25].top, s.Shown(1));
  EXPECT_EQ(seen[25].slider, 4);
}

TEST(ShowInstructionsTest, TheWheelScrollsThreeLinesANotch) {
  Screen s;
  const long n = s.count();
  std::vector<std::string> tops;
  s.console.on_read = [&](const ScriptedConsole& c) { tops.push_back(c.TextAt(7, 3, 67)); };
  s.console.QueueWheel(40, 10, +2);  // 1-2: lines 4, 7
  s.console.QueueWheel(1, 25, -1);   // 3: anywhere on the screen, line 4
  s.console.QueueWheel(40, 10, -5);  // 4-8: no further than line 1
  s.console.QueueKey(key::kCtrlPgDn);
  for (int i = 0; i < 8; ++i) s.console.QueueWheel(40, 10, +1);  // 10-17: no further than line N
  s.console.QueueKey(key::kEscape);
  ShowInstructions(s.toolkit, s.state);

  ASSERT_EQ(tops.size(), 18u);
  EXPECT_EQ(tops[1], s.Shown(4));
  EXPECT_EQ(tops[2], s.Shown(7));
  EXPECT_EQ(tops[3], s.Shown(4));
  EXPECT_EQ(tops[5], s.Shown(1));
  EXPECT_EQ(tops[8], s.Shown(1));
  EXPECT_EQ(tops[10], s.Shown(n - 16));
  EXPECT_EQ(tops[17], s.Shown(n));
}

TEST(ShowInstructionsTest, ASecondShowingOpensAtLineOneAgain) {
  Screen s;
  std::vector<std::string> first_rows;
  s.console.on_read = [&](const ScriptedConsole& c) { first_rows.push_back(c.TextAt(7, 3, 67)); };
  s.console.QueueKeys({key::kPgDn, key::kEscape});
  ShowInstructions(s.toolkit, s.state);
  s.console.QueueKey(key::kF10);
  ShowInstructions(s.toolkit, s.state);
  ASSERT_EQ(first_rows.size(), 3u);
  EXPECT_EQ(first_rows[1], s.Shown(21));
  EXPECT_EQ(first_rows[2], s.Shown(1));
}

// Through the main menu: no click before the instructions have been shown,
// a click after every key and mouse button event from then on.
TEST(ShowInstructionsTest, TheKeyClickStartsWithTheFirstShowingAndStaysOn) {
  ScriptedConsole console;
  ui::Toolkit toolkit(console);
  ProgramState state;
  std::vector<std::size_t> clicks_before_read;
  console.on_read = [&](const ScriptedConsole& c) {
    std::size_t clicks = 0;
    for (const ConsoleOp& op : c.OpsOf(ConsoleOp::Kind::kKeyClick)) clicks += op.a == 50 && op.b == 5 ? 1 : 0;
    clicks_before_read.push_back(clicks);
  };
  console.QueueKeys({key::kDown, key::kUp, 'i'});  // main menu: 'i' opens the instructions
  console.QueueClick(9, 2);                        // the close button
  console.QueueKeys({key::kDown, key::kEnter});    // main menu again: Instructions
  console.QueueKey(key::kEscape);
  console.QueueKey('e');  // Exit
  EXPECT_EQ(RunMainMenuLoop(toolkit, state), 0);
  // Reads: Down, Up, i (no clicks), press, release, Down, Enter, Escape, e.
  EXPECT_EQ(clicks_before_read, (std::vector<std::size_t>{0, 0, 0, 0, 1, 2, 3, 4, 5}));
  std::size_t clicks = 0;
  for (const ConsoleOp& op : console.OpsOf(ConsoleOp::Kind::kKeyClick)) clicks += op.a == 50 && op.b == 5 ? 1 : 0;
  EXPECT_EQ(clicks, 6u);
}

}  // namespace
}  // namespace tavro
