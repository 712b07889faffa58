/*
 * Runs a Toolkit against a ScriptedConsole, which hands out queued input, logs tones and sleeps
 * and keeps its own clock. Timing can therefore be checked in exact milliseconds and sound as log
 * entries. Input comes back through ReadEvent in the order it was queued, and drawn text is read
 * from the console or from the Toolkit's grid.
 */
#include "ui/toolkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_console.h"

namespace tavro::ui {
namespace {

using platform::ConsoleOp;
using platform::ScriptedConsole;

TEST(SlideInTest, GrowsOutOfTheStartColumnOneCharacterPerStepWithAClickEach) {
  ScriptedConsole console;
  Toolkit toolkit(console);
  toolkit.FillScreen(0x0F, 0xB2);
  std::vector<std::string> frames;
  // Called with the grid at each present, so the number of strings also proves one present per
  // step. The text enters tail first: D starts at column 15 and is pushed right until A takes that
  // column. Column 19 is one past the text and must keep its shade.
  console.on_present = [&](const Grid& grid) {
    std::string row;
    for (int column = 15; column <= 19; ++column) row.push_back(static_cast<char>(grid.at(column, 2).character));
    frames.push_back(row);
  };
  toolkit.SlideIn(15, 2, 0x1E, "ABCD");

  const std::string shade(1, '\xB2');
  EXPECT_EQ(frames, (std::vector<std::string>{"D" + shade + shade + shade + shade, "CD" + shade + shade + shade,
                                              "BCD" + shade + shade, "ABCD" + shade}));
  EXPECT_EQ(console.CellAt(15, 2).attribute, 0x1E);
  EXPECT_EQ(console.CellAt(19, 2).attribute, 0x0F);

  // After each step: a 500 Hz click of 20 ms, then 30 ms of silence.
  std::vector<std::pair<ConsoleOp::Kind, int>> sounds;
  // A tone packs frequency and length into one number, 500 * 1000 + 20 = 500020, while a sleep has
  // just its length. The whole log is compared, so an extra operation of another kind would fail
  // too.
  for (const ConsoleOp& op : console.Log())
    sounds.emplace_back(op.kind, op.kind == ConsoleOp::Kind::kTone ? op.a * 1000 + op.b : op.a);
  std::vector<std::pair<ConsoleOp::Kind, int>> expected;
  for (int i = 0; i < 4; ++i) {
    expected.emplace_back(ConsoleOp::Kind::kTone, 500 * 1000 + 20);
    expected.emplace_back(ConsoleOp::Kind::kSleep, 30);
  }
  EXPECT_EQ(sounds, expected);
  EXPECT_EQ(console.NowMs(), 4u * 50u);
}

TEST(ToolkitEventTest, ASecondPressOnTheSameCellSoonAfterIsADoubleClick) {
  ScriptedConsole console;
  Toolkit toolkit(console);
  console.QueueClick(10, 5);
  console.QueuePause(200);
  console.QueueClick(10, 5);  // double click
  console.QueueClick(10, 5);  // a third press starts a new pair
  console.QueuePause(500);
  console.QueueClick(10, 5);  // too late
  console.QueueClick(11, 5);  // another cell
  std::vector<bool> doubles;
  // Each QueueClick gives a press and a release, so five clicks make ten reads; a pause gives no
  // event of its own.
  for (int i = 0; i < 10; ++i) {
    const Event event = toolkit.ReadEvent();
    EXPECT_EQ(event.code, key::kMouseClick);
    if (event.IsPress()) doubles.push_back(event.double_click);
  }
  EXPECT_EQ(doubles, (std::vector<bool>{false, true, false, false, false}));
}

TEST(ToolkitEventTest, KeyClickFollowsKeysAndButtonEventsOnlyWhenSwitchedOn) {
  ScriptedConsole console;
  Toolkit toolkit(console);
  console.QueueKey('a');
  console.QueueKey('b');
  console.QueuePress(1, 1);
  console.QueueDrag(2, 1);
  console.QueueRelease(2, 1);
  EXPECT_EQ(toolkit.ReadEvent().code, 'a');
  EXPECT_TRUE(console.OpsOf(ConsoleOp::Kind::kTone).empty());
  toolkit.SetKeyClick(true);
  for (int i = 0; i < 4; ++i) toolkit.ReadEvent();
  const auto tones = console.OpsOf(ConsoleOp::Kind::kTone);
  ASSERT_EQ(tones.size(), 3u);  // 'b', press, release; not the drag
  EXPECT_EQ(tones[0].a, 50);
  EXPECT_EQ(tones[0].b, 5);
}

TEST(TeletypeTest, ClearScreenThenLinesFromTheTopLeftScrollingAtTheBottom) {
  ScriptedConsole console;
  Toolkit toolkit(console);
  toolkit.FillScreen(0x1E, 0xB2);
  toolkit.ClearScreen();
  EXPECT_EQ(toolkit.grid().at(40, 12), (Cell{' ', 0x07}));
  toolkit.WriteTextLine("first");
  toolkit.WriteTextLine(std::string(85, 'x'));  // wraps onto the next row
  EXPECT_EQ(console.TextAt(1, 1, 5), "first");
  EXPECT_EQ(console.TextAt(80, 2, 1), "x");
  EXPECT_EQ(console.TextAt(1, 3, 6), "xxxxx ");
  EXPECT_EQ(toolkit.cursor_row(), 4);
  for (int i = 0; i < 22; ++i) toolkit.WriteTextLine("line " + std::to_string(i));
  EXPECT_EQ(console.TextAt(1, 24, 7), "line 21");
  EXPECT_EQ(console.TextAt(1, 1, 5), "xxxxx");  // "first" and the first row of x scrolled away
  EXPECT_EQ(toolkit.cursor_row(), 25);
}

}  // namespace
}  // namespace tavro::ui
