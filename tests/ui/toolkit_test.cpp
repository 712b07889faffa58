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

// What the slide-in shows at each present, and the clock when it is read.
struct SlideInRun {
  std::vector<std::string> frames;  // columns 15 to 22 of row 2
  std::vector<Event> events;        // read after the slide-in, in order
};

SlideInRun SlideInThenRead(ScriptedConsole& console, int reads) {
  Toolkit toolkit(console);
  toolkit.FillScreen(0x0F, '.');
  SlideInRun run;
  console.on_present = [&](const Grid& grid) {
    std::string row;
    for (int column = 15; column <= 22; ++column) row.push_back(static_cast<char>(grid.at(column, 2).character));
    run.frames.push_back(row);
  };
  toolkit.SlideIn(15, 2, 0x1E, "ABCDEFGH");
  console.on_present = nullptr;
  for (int i = 0; i < reads; ++i) run.events.push_back(toolkit.ReadEvent());
  return run;
}

TEST(SlideInTest, InputDuringTheStepsCompletesTheTextAtOnceAndIsReadNextInOrder) {
  ScriptedConsole console;
  console.ArriveAt(100);  // two steps in: "x", a click and "y" come together
  console.QueueKey('x');
  console.QueueClick(30, 7);
  console.QueueKey('y');
  const SlideInRun run = SlideInThenRead(console, 4);
  EXPECT_EQ(run.frames, (std::vector<std::string>{"H.......", "GH......", "ABCDEFGH"}));
  EXPECT_EQ(console.OpsOf(ConsoleOp::Kind::kTone).size(), 2u);
  EXPECT_EQ(console.NowMs(), 100u);
  ASSERT_EQ(run.events.size(), 4u);
  EXPECT_EQ(run.events[0].code, 'x');
  EXPECT_TRUE(run.events[1].IsPress());
  EXPECT_EQ(run.events[1].column, 30);
  EXPECT_EQ(run.events[2].kind, Event::Kind::kMouseRelease);
  EXPECT_EQ(run.events[3].code, 'y');
}

TEST(SlideInTest, InputTypedAheadShowsTheTextWithoutSteps) {
  ScriptedConsole console;
  console.SetTypeAhead(true);
  console.QueueText("ab");
  const SlideInRun run = SlideInThenRead(console, 2);
  EXPECT_EQ(run.frames, std::vector<std::string>{"ABCDEFGH"});
  EXPECT_TRUE(console.OpsOf(ConsoleOp::Kind::kTone).empty());
  EXPECT_EQ(console.NowMs(), 0u);
  EXPECT_EQ(run.events[0].code, 'a');
  EXPECT_EQ(run.events[1].code, 'b');
}

TEST(SlideInTest, InputAfterTheLastStepWaitsForTheReader) {
  ScriptedConsole console;
  console.ArriveAt(8 * 50 + 1);  // just after the last step's silence
  console.QueueKey('z');
  const SlideInRun run = SlideInThenRead(console, 1);
  ASSERT_EQ(run.frames.size(), 8u);  // every step
  EXPECT_EQ(run.frames[7], "ABCDEFGH");
  EXPECT_EQ(console.OpsOf(ConsoleOp::Kind::kTone).size(), 8u);
  EXPECT_EQ(run.events[0].code, 'z');
  EXPECT_EQ(console.NowMs(), 401u);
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
  EXPECT_TRUE(console.OpsOf(ConsoleOp::Kind::kKeyClick).empty());
  toolkit.SetKeyClick(true);
  for (int i = 0; i < 4; ++i) toolkit.ReadEvent();
  const auto clicks = console.OpsOf(ConsoleOp::Kind::kKeyClick);
  ASSERT_EQ(clicks.size(), 3u);  // 'b', press, release; not the drag
  EXPECT_EQ(clicks[0].a, 50);
  EXPECT_EQ(clicks[0].b, 5);
  // The key click is the console's own, which never waits: no tone that
  // keeps its time, no sleep.
  EXPECT_TRUE(console.OpsOf(ConsoleOp::Kind::kTone).empty());
  EXPECT_TRUE(console.OpsOf(ConsoleOp::Kind::kSleep).empty());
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
