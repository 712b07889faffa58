/*
 * Queues scripted keys, pastes and mouse events into a fake console, runs a form over them and
 * compares what came out. The focus tests use controls that append to one shared log, so the order
 * of calls between controls shows, not just the calls within one. The button and scroll bar tests
 * read character codes and attributes instead, after a draw has been presented. Input has to be
 * queued before Run, which reads until something ends the form. The order in which controls are
 * added matters too, since it settles the first focus, the Tab order and who is asked first for a
 * hot key.
 */
#include "ui/form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_console.h"
#include "ui/button.h"
#include "ui/modal.h"
#include "ui/scroll_bar.h"

namespace tavro::ui {
namespace {

using platform::CursorShape;
using platform::ScriptedConsole;

// A control that writes down what the form asks of it.
class Probe : public Control {
 public:
  // The log is kept by reference, so it has to outlive the probe. Giving several probes the same
  // vector is what puts their calls in one sequence.
  Probe(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

  // Right and bottom lie before left and top, so the area is empty until the fixture sets a real
  // one.
  Rect area{1, 1, 0, 0};
  // Zero means no hot key; ClaimHotKey tests for it first, so a key code of 0 is not claimed by
  // accident.
  int hot_key = 0;
  // The answer given when the hot key matches. With kLeaveFocusFirst the form takes the focus from
  // its holder before HandleHotKey and gives it back afterwards; with kAtOnce it does neither.
  HotKeyClaim claim = HotKeyClaim::kLeaveFocusFirst;
  bool focusable = true;
  bool takes_keys = true;

  // A plus marks a draw with the focus and a minus one without, so the log shows which look was
  // asked for.
  void Draw(bool focused) override { log_.push_back(name_ + (focused ? " draw+" : " draw-")); }
  bool CanTakeFocus() const override { return focusable; }
  void TakeFocus() override { log_.push_back(name_ + " take"); }
  void Leave() override { log_.push_back(name_ + " leave"); }
  HotKeyClaim ClaimHotKey(int key) const override {
    return hot_key != 0 && key == hot_key ? claim : HotKeyClaim::kNone;
  }
  void HandleHotKey(int key, Form&) override { log_.push_back(name_ + " hot " + std::to_string(key)); }
  // The return value tells the form whether the key was used up. The code is logged as a number,
  // which shows whether a letter arrived as typed or upper-cased.
  bool HandleKey(int key, Form&) override {
    log_.push_back(name_ + " key " + std::to_string(key));
    return takes_keys;
  }
  bool HandlePaste(std::string_view text, Form&) override {
    log_.push_back(name_ + " paste " + std::string(text));
    return true;
  }
  bool Contains(int column, int row) const override { return area.Contains(column, row); }
  // had_focus is the state before the event: a press that moves the focus here logs "unfocused"
  // although "take" already stands in the log. Whatever is neither a press nor a drag is logged as
  // a release.
  bool HandleMouse(const Event& event, bool had_focus, Form&) override {
    const char* what = event.IsPress() ? "press" : event.kind == Event::Kind::kMouseDrag ? "drag" : "release";
    log_.push_back(name_ + " " + what + (had_focus ? " focused" : " unfocused"));
    return true;
  }
  // The cursor sits at the top left of the area, with a shape the form has to apply while this
  // control has the focus.
  std::optional<TextCursor> Cursor() const override { return TextCursor{CursorShape::kInsert, area.left, area.top}; }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// Members are built in this order, so the console must come before the toolkit, the log before the
// probes, and the toolkit before the form. Destruction runs backwards, so the form goes before the
// controls added to it.
struct FormFixture : ::testing::Test {
  ScriptedConsole console;
  Toolkit toolkit{console};
  std::vector<std::string> log;
  Probe a{"a", log};
  Probe b{"b", log};
  Probe c{"c", log};
  FormKeys keys;
  Form form{toolkit};

  // Each probe gets one row of its own, so the row of a click alone decides which probe it hits.
  FormFixture() {
    a.area = {1, 1, 10, 1};
    b.area = {1, 2, 10, 2};
    c.area = {1, 3, 10, 3};
  }
  // Runs the form over the queued input, ending it with Escape.
  int RunToEscape() {
    // Escape goes behind whatever the test has queued already, so a test queues its own input
    // before calling this.
    console.QueueKey(key::kEscape);
    return form.Run();
  }
};

TEST_F(FormFixture, OpensWithTheFirstControlThatCanTakeTheFocus) {
  a.focusable = false;
  // The form keys come first here, yet the focus goes past them and past a to b.
  form.Add(keys);
  form.Add(a);
  form.Add(b);
  form.Add(c);
  EXPECT_EQ(RunToEscape(), kFormEscaped);
  // The take comes before the opening draws, so b is drawn once, already with the focus.
  EXPECT_EQ(log, (std::vector<std::string>{"b take", "a draw-", "b draw+", "c draw-"}));
}

TEST_F(FormFixture, TabAndShiftTabWrapAroundAndSkipWhatCannotTakeTheFocus) {
  b.focusable = false;
  form.Add(a);
  form.Add(b);
  form.Add(c);
  form.Add(keys);
  console.QueueKeys({key::kTab, key::kTab, key::kShiftTab});
  RunToEscape();
  // A move of the focus logs leave and an unfocused draw for the old control, then take and a
  // focused draw for the new one. The probe in between is not redrawn, and the closing Escape adds
  // nothing.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "a take", "a draw+", "b draw-", "c draw-",  // open
                     "a leave", "a draw-", "c take", "c draw+",  // Tab
                     "c leave", "c draw-", "a take", "a draw+",  // Tab wraps to a
                     "a leave", "a draw-", "c take", "c draw+",  // Shift+Tab wraps back to c
                 }));
}

TEST_F(FormFixture, EscapeEndsTheFormWithoutTellingTheFocusedControl) {
  form.Add(a);
  form.Add(keys);
  log.clear();
  EXPECT_EQ(RunToEscape(), kFormEscaped);
  // There is no leave and no unfocused draw: Escape returns with the focus still on a, unlike F10
  // in the next test.
  EXPECT_EQ(log, (std::vector<std::string>{"a take", "a draw+"}));
}

TEST_F(FormFixture, FinishLeavesTheFocusedControlFirst) {
  form.Add(a);
  form.Add(keys);
  // F10 ends the run by itself, so no Escape is queued behind it.
  console.QueueKey(key::kF10);
  EXPECT_EQ(form.Run(), kFormFinished);
  EXPECT_EQ(log, (std::vector<std::string>{"a take", "a draw+", "a leave", "a draw-"}));
}

TEST_F(FormFixture, HotKeysAskTheFocusedControlFirstThenInOrderWithLettersUpperCased) {
  a.hot_key = 'X';
  b.hot_key = 'X';
  c.hot_key = 'Y';
  form.Add(a);
  form.Add(b);
  form.Add(c);
  form.Add(keys);
  console.QueueKeys({key::kTab, key::kTab});  // c has the focus
  console.QueueKey('x');                      // a claims before b; c is left, then retakes the focus
  console.QueueKey('y');                      // c, focused, claims first
  console.QueueKey('z');                      // nobody: to the focused control, as typed
  RunToEscape();
  // Skips 12 entries: one take and three draws at the opening, then four for each of the two Tabs,
  // 4 + 2 x 4.
  const std::vector<std::string> tail(log.begin() + 12, log.end());
  // The codes tell claimed keys from passed ones: 'x' reaches its claimant as 88, which is 'X',
  // and 'y' as 89, while the unclaimed 'z' stays 122. Even c, claiming its own key, is left first
  // and takes the focus again afterwards.
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "c leave",
                      "c draw-",
                      "a hot 88",
                      "c take",
                      "c draw+",
                      "c leave",
                      "c draw-",
                      "c hot 89",
                      "c take",
                      "c draw+",
                      "c key 122",
                  }));
}

TEST_F(FormFixture, AClaimAtOnceLeavesTheFocusAlone) {
  b.hot_key = 'Q';
  b.claim = HotKeyClaim::kAtOnce;
  form.Add(a);
  form.Add(b);
  form.Add(keys);
  console.QueueKey('q');
  RunToEscape();
  // The 'q' arrives as 81, which is 'Q', and no leave or take surrounds it.
  EXPECT_EQ(log, (std::vector<std::string>{"a take", "a draw+", "b draw-", "b hot 81"}));
}

TEST_F(FormFixture, APasteGoesWholeToTheFocusedControl) {
  form.Add(a);
  form.Add(keys);
  // The text holds a line break, a tab and an escape character. Read as keys, these could move the
  // focus or end the form; as a paste they must arrive as one unchanged string.
  console.QueuePaste("two\r\nlines\t\x1b");
  RunToEscape();
  // The closing Escape logs nothing, so the paste is still the last entry.
  EXPECT_EQ(log.back(), "a paste two\r\nlines\t\x1b");
}

TEST_F(FormFixture, ClicksGoToTheControlUnderThePointer) {
  form.Add(a);
  form.Add(b);
  form.Add(keys);
  console.QueuePress(5, 2);  // b: a is left, b takes the focus, then handles the press
  // Row 9 lies in nobody's area. The press tied the mouse to b, so the drag and the release go
  // there without a new search by position.
  console.QueueDrag(5, 9);   // outside b, still b's drag
  console.QueueRelease(5, 9);
  console.QueuePress(5, 2);  // b again, now focused
  console.QueueRelease(5, 2);
  console.QueueClick(5, 20);  // nothing there
  RunToEscape();
  // Skips the three opening entries: a's take and the draws of a and b.
  const std::vector<std::string> tail(log.begin() + 3, log.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "a leave",
                      "a draw-",
                      "b take",
                      "b draw+",
                      "b press unfocused",
                      "b drag focused",
                      "b release focused",
                      "b press focused",
                      "b release focused",
                  }));
}

TEST_F(FormFixture, TheTextCursorFollowsTheFocusAndIsGivenBackAfterwards) {
  // The area moves so that the probe's cursor place, (4,7), differs from the (2,21) set below. A
  // form that failed to put the cursor back would then be noticed.
  a.area = {4, 7, 9, 7};
  form.Add(a);
  form.Add(keys);
  toolkit.NormalCursor();
  toolkit.PlaceCursor(2, 21);
  const bool pointer_before = toolkit.pointer_visible();
  std::optional<platform::CursorShape> shape_while_running;
  // Runs whenever the console is read, thus in the middle of the form's run. Just the first shape
  // is kept; if no read happened, the optional would stay empty and the comparison below would
  // fail.
  console.on_read = [&](const ScriptedConsole&) {
    if (!shape_while_running) shape_while_running = toolkit.cursor_shape();
  };
  RunToEscape();
  EXPECT_EQ(shape_while_running, CursorShape::kInsert);
  EXPECT_EQ(toolkit.cursor_shape(), CursorShape::kNormal);
  EXPECT_EQ(toolkit.cursor_column(), 2);
  EXPECT_EQ(toolkit.cursor_row(), 21);
  EXPECT_EQ(toolkit.pointer_visible(), pointer_before);
}

// --- buttons ---

struct ButtonFixture : ::testing::Test {
  ScriptedConsole console;
  Toolkit toolkit{console};
  Button process{toolkit};
  Button abort{toolkit};
  FormKeys keys;
  Form form{toolkit};

  ButtonFixture() {
    // In order: text and frame without the focus, the marked letters without it, then the same two
    // with the focus.
    toolkit.colours().ButtonColours = {0x1E, 0x1A, 0x0C, 0x09};
    process.SetPosition(28, 21);
    // The tildes mark the highlighted part and take no cell. This leaves 25 characters, so with a
    // frame cell on either side the button spans columns 28 to 54.
    process.SetText("   ~F10~ to Process File   ");
    process.SetResult(3);
    process.SetHotKey(key::kF10);
    abort.SetPosition(43, 10);
    abort.SetText(" ~A~bort ");
    abort.SetResult(4);
    abort.SetHotKey('A');
  }
};

// Both ends are inclusive, and a from beyond to gives an empty string. Characters are narrowed to
// one byte, so the result compares with plain literals.
std::string RowText(const ScriptedConsole& console, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column)
    text.push_back(static_cast<char>(console.CellAt(column, row).character));
  return text;
}

TEST_F(ButtonFixture, TheTwoLooksOfAButton) {
  process.Draw(false);
  // Draw changes the toolkit's grid; Present carries it to the console, whose cells are read
  // below.
  toolkit.Present();
  // Frame style 1 from (28,21) to (54,23), text on row 22 from column 29.
  EXPECT_EQ(console.CellAt(28, 21).character, 0xDA);
  EXPECT_EQ(console.CellAt(54, 21).character, 0xBF);
  EXPECT_EQ(console.CellAt(28, 23).character, 0xC0);
  EXPECT_EQ(console.CellAt(54, 23).character, 0xD9);
  EXPECT_EQ(console.CellAt(55, 22).character, ' ');  // nothing past the frame
  EXPECT_EQ(RowText(console, 22, 29, 53), "   F10 to Process File   ");
  EXPECT_EQ(console.CellAt(28, 21).attribute, 0x1E);
  EXPECT_EQ(console.CellAt(29, 22).attribute, 0x1E);
  // The text starts at column 29 with three blanks, so the marked F10 covers columns 32 to 34 and
  // the plain colour returns at 35.
  EXPECT_EQ(console.CellAt(32, 22).attribute, 0x1A);  // F
  EXPECT_EQ(console.CellAt(34, 22).attribute, 0x1A);  // 0
  EXPECT_EQ(console.CellAt(35, 22).attribute, 0x1E);

  process.Draw(true);
  toolkit.Present();
  // Frame style 5: single top and left, double right and bottom.
  EXPECT_EQ(console.CellAt(28, 21).character, 0xDA);
  EXPECT_EQ(console.CellAt(54, 21).character, 0xB7);
  EXPECT_EQ(console.CellAt(54, 22).character, 0xBA);
  EXPECT_EQ(console.CellAt(28, 23).character, 0xD4);
  EXPECT_EQ(console.CellAt(40, 23).character, 0xCD);
  EXPECT_EQ(console.CellAt(54, 23).character, 0xBC);
  EXPECT_EQ(console.CellAt(54, 23).attribute, 0x0C);
  EXPECT_EQ(console.CellAt(33, 22).attribute, 0x09);
  EXPECT_EQ(console.CellAt(36, 22).attribute, 0x0C);
}

TEST_F(ButtonFixture, AButtonGivesItsResultByHotKeyEnterOrClick) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    int click_column;  // 0: no click
    int result;
  };
  // The focus starts on process, the first one added, so one Tab reaches abort and a second wraps
  // back to process. Results 3 and 4 are those set in the fixture.
  const Case cases[] = {
      {"F10 anywhere", {key::kF10}, 0, 3},  // the button claims F10 before the form keys
      {"A, lower case", {'a'}, 0, 4},
      {"Enter on the focused button", {key::kTab, key::kTab, key::kEnter}, 0, 3},
      {"Enter on the other focused button", {key::kTab, key::kEnter}, 0, 4},
      {"a click on the other button", {}, 45, 4},
      {"Escape", {key::kEscape}, 0, 4},
  };
  for (const Case& c : cases) {
    // A new form for each case puts the focus back on the first button, whatever the case before
    // did.
    Form run(toolkit);
    run.Add(process);
    run.Add(abort);
    run.Add(keys);
    for (int k : c.keys) console.QueueKey(k);
    // Row 11 is the text row of abort, whose frame covers rows 10 to 12 and columns 43 to 51.
    // Columns count from 1, which leaves 0 free to mean no click.
    if (c.click_column != 0) console.QueueClick(c.click_column, 11);
    EXPECT_EQ(run.Run(), c.result) << c.what;
  }
}

TEST_F(ButtonFixture, AButtonTakesTheFocusAndIsDrawnFocusedWhenItsHotKeyEndsTheForm) {
  // With abort added first, the focus opens there, so F10 has to move it to process before the
  // form ends.
  form.Add(abort);
  form.Add(process);
  form.Add(keys);
  console.QueueKey(key::kF10);
  EXPECT_EQ(form.Run(), 3);
  // Nothing is presented here by the test, so these cells show that Run itself brought the final
  // looks to the console.
  EXPECT_EQ(console.CellAt(54, 23).character, 0xBC);  // process, focused look
  EXPECT_EQ(console.CellAt(43, 10).character, 0xDA);
  EXPECT_EQ(console.CellAt(43 + 8, 10).character, 0xBF);  // abort, unfocused again
}

// --- the scroll bar ---

TEST(ScrollBarTest, ThumbRules) {
  // A view: line n of 10 on a track of 7 cells; first cell for line 1, last from line 10 on.
  const int ten_lines[] = {0, 1, 2, 2, 3, 4, 4, 5, 6, 6};
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(ScrollBar::ThumbForView(n, 10, 7), ten_lines[n - 1]) << "line " << n;
  // A view of 100 lines on 18 cells: T x 18 div N, the last cell from T = N on.
  EXPECT_EQ(ScrollBar::ThumbForView(1, 100, 18), 0);
  EXPECT_EQ(ScrollBar::ThumbForView(50, 100, 18), 9);
  EXPECT_EQ(ScrollBar::ThumbForView(99, 100, 18), 17);
  // 150 x 18 / 100 would be 27; a line beyond the end is held on the last cell as well.
  EXPECT_EQ(ScrollBar::ThumbForView(150, 100, 18), 17);
  // A view shorter than its track.
  EXPECT_EQ(ScrollBar::ThumbForView(2, 5, 18), 7);
  // A position: the first entry on the first cell, the last on the last.
  EXPECT_EQ(ScrollBar::ThumbForPosition(0, 20, 9), 0);
  EXPECT_EQ(ScrollBar::ThumbForPosition(19, 20, 9), 8);
  // Positions count from 0, so entry 10 of 21 is exactly halfway: 10 x 8 / 20 = 4.
  EXPECT_EQ(ScrollBar::ThumbForPosition(10, 21, 9), 4);
  // A single entry leaves no steps to divide by; the thumb must simply stay on the first cell.
  EXPECT_EQ(ScrollBar::ThumbForPosition(0, 1, 9), 0);
}

TEST(ScrollBarTest, DrawsArrowsTrackAndThumbAndTurnsPressesIntoActions) {
  ScriptedConsole console;
  Toolkit toolkit(console);
  // Column 63, top row 9, nine cells: the arrows take rows 9 and 17, leaving a track of seven
  // cells on rows 10 to 16. Thumb index 3 is therefore row 13.
  const ScrollBar bar(63, 9, 9);
  bar.Draw(toolkit, 0x1F, 3);
  toolkit.Present();
  EXPECT_EQ(console.CellAt(63, 9).character, 0x18);
  EXPECT_EQ(console.CellAt(63, 17).character, 0x19);
  EXPECT_EQ(console.CellAt(63, 13).character, 0x08);
  for (int row : {10, 11, 12, 14, 15, 16}) EXPECT_EQ(console.CellAt(63, row).character, 0xB0) << row;
  for (int row = 9; row <= 17; ++row) EXPECT_EQ(console.CellAt(63, row).attribute, 0x1F) << row;

  using Kind = ScrollPress::Kind;
  // The thumb index is passed in with the press, so a caller must give the one it last drew with;
  // otherwise page and thumb presses are told apart wrongly.
  EXPECT_EQ(bar.Press(63, 9, 3).kind, Kind::kLineUp);
  EXPECT_EQ(bar.Press(63, 17, 3).kind, Kind::kLineDown);
  EXPECT_EQ(bar.Press(63, 10, 3).kind, Kind::kPageUp);
  EXPECT_EQ(bar.Press(63, 10, 3).track_index, 0);
  EXPECT_EQ(bar.Press(63, 16, 3).kind, Kind::kPageDown);
  // The track index counts from the cell below the up arrow: 16 - 10 = 6.
  EXPECT_EQ(bar.Press(63, 16, 3).track_index, 6);
  EXPECT_EQ(bar.Press(63, 16, 3).track_length, 7);
  EXPECT_EQ(bar.Press(63, 13, 3).kind, Kind::kThumb);
  EXPECT_EQ(bar.Press(62, 13, 3).kind, Kind::kNone);
  EXPECT_EQ(bar.Press(63, 18, 3).kind, Kind::kNone);

  // Blanking covers the arrow rows too, so nothing of the earlier bar stays behind.
  bar.DrawBlank(toolkit, 0x17);
  toolkit.Present();
  for (int row = 9; row <= 17; ++row) EXPECT_EQ(console.CellAt(63, row), (platform::Cell{' ', 0x17})) << row;
}

TEST(ModalGuardTest, GivesBackCursorShapePlaceAndPointer) {
  ScriptedConsole console;
  Toolkit toolkit(console);
  toolkit.InsertCursor();
  toolkit.PlaceCursor(30, 12);
  toolkit.HidePointer();
  {
    // The guard records the state here and restores it when the block ends, which is why the
    // checks stand after the block. Shape, place and pointer are all changed inside, so none can
    // pass by having been left alone.
    ModalGuard guard(toolkit);
    toolkit.CursorOff();
    toolkit.PlaceCursor(1, 1);
    toolkit.ShowPointer();
  }
  EXPECT_EQ(toolkit.cursor_shape(), CursorShape::kInsert);
  EXPECT_EQ(toolkit.cursor_column(), 30);
  EXPECT_EQ(toolkit.cursor_row(), 12);
  EXPECT_FALSE(toolkit.pointer_visible());
}

}  // namespace
}  // namespace tavro::ui
