// A framed window on the grid (its look, what it saves and gives back,
// moving it by the mouse and by keys) and its frame as a form participant.
#include "ui/window.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_console.h"
#include "ui/button.h"
#include "ui/window_frame_control.h"

namespace tavro::ui {
namespace {

using platform::ScriptedConsole;

// Four different attributes, so the attribute of a cell tells which part of the window painted it.
constexpr WindowColours kColours = {.border = 0x17, .body = 0x1B, .title = 0x1E, .close_button = 0x1C};
constexpr Cell kBackdrop = {0xB0, 0x0F};

// Builds a press to hand straight to a window or form. It does not pass through ReadEvent, so a
// double click is whatever the caller says it is.
Event Press(int column, int row, bool double_click = false) {
  return Event{Event::Kind::kMousePress, key::kMouseClick, column, row, double_click, {}};
}
Event Drag(int column, int row) { return Event{Event::Kind::kMouseDrag, key::kMouseClick, column, row, false, {}}; }
Event Release(int column, int row) {
  return Event{Event::Kind::kMouseRelease, key::kMouseClick, column, row, false, {}};
}

// A 20 x 6 window at (11,5)-(30,10) titled " Box " over a shaded backdrop.
struct WindowFixture : ::testing::Test {
  ScriptedConsole console;
  Toolkit toolkit{console};
  Window window{toolkit, Settings()};

  static WindowSettings Settings() {
    WindowSettings settings;
    settings.area = {11, 5, 30, 10};
    settings.frame_style = 1;
    settings.title = " Box ";
    settings.colours = kColours;
    return settings;
  }
  WindowFixture() {
    // Runs before any test calls Draw, so the window finds this backdrop and the word on it to
    // save.
    toolkit.FillScreen(kBackdrop.attribute, kBackdrop.character);
    toolkit.Write(12, 6, 0x4F, "under");  // what the window covers comes back
  }
  const Cell& At(int column, int row) const { return toolkit.grid().at(column, row); }
  std::string Text(int column, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(At(column + i, row).character);
    return text;
  }
  // Every cell outside `area` and its shadow shows the backdrop.
  void ExpectBackdropOutside(const Rect& area) const {
    const Rect covered = WithShadow(area);
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      for (int column = 1; column <= platform::kScreenColumns; ++column) {
        if (covered.Contains(column, row)) continue;
        if (row == 6 && column >= 12 && column <= 16) {
          EXPECT_EQ(At(column, row).attribute, 0x4F) << column << "," << row;
          continue;
        }
        // ASSERT leaves this helper at the first wrong cell, which avoids up to 2000 failures for
        // one misplaced window; the calling test goes on.
        ASSERT_EQ(At(column, row), kBackdrop) << column << "," << row;
      }
    }
  }
};

TEST_F(WindowFixture, FrameTitleCloseButtonBodyAndShadowThenWhatLayBeneath) {
  window.Draw();
  EXPECT_EQ(At(11, 5).character, 0xDA);
  EXPECT_EQ(At(30, 10).character, 0xD9);
  EXPECT_EQ(At(11, 5).attribute, kColours.border);
  // The title centred on the top border: (20 - 5) div 2 = 7 columns in.
  EXPECT_EQ(window.TitleColumn(), 18);
  EXPECT_EQ(Text(18, 5, 5), " Box ");
  EXPECT_EQ(At(19, 5).attribute, kColours.title);
  // The close button takes the third to fifth columns of the window, 11 + 2 = 13 to 15. Its
  // brackets keep the border colour and the middle cell has its own.
  EXPECT_EQ(Text(13, 5, 3), "[\xFE]");
  EXPECT_EQ(At(13, 5).attribute, kColours.border);
  EXPECT_EQ(At(14, 5).attribute, kColours.close_button);
  EXPECT_EQ(At(15, 5).attribute, kColours.border);
  EXPECT_EQ(Text(12, 6, 18), std::string(18, ' ')) << "the body is blank, over what was there";
  EXPECT_EQ(At(12, 6).attribute, kColours.body);
  // The shadow: two columns right from the second row, the row below from the third column; characters kept.
  EXPECT_EQ(At(31, 6), (Cell{0xB0, kShadowAttribute}));
  EXPECT_EQ(At(32, 10), (Cell{0xB0, kShadowAttribute}));
  EXPECT_EQ(At(31, 5), kBackdrop);
  EXPECT_EQ(At(13, 11), (Cell{0xB0, kShadowAttribute}));
  EXPECT_EQ(At(12, 11), kBackdrop);
  EXPECT_TRUE(toolkit.pointer_visible());

  // Both brackets count as the close button. Its cells are left out of the drag border, so a press
  // at column 14 closes the window and does not grab it, while the corners can be grabbed.
  EXPECT_TRUE(window.OnCloseButton(13, 5));
  EXPECT_TRUE(window.OnCloseButton(15, 5));
  EXPECT_FALSE(window.OnCloseButton(16, 5));
  EXPECT_FALSE(window.OnDragBorder(14, 5));
  EXPECT_TRUE(window.OnDragBorder(11, 5));
  EXPECT_TRUE(window.OnDragBorder(30, 5));
  EXPECT_FALSE(window.OnDragBorder(20, 6));

  window.Remove();
  EXPECT_EQ(Text(12, 6, 5), "under");
  ExpectBackdropOutside({-9, -9, -9, -9});  // nothing covered any more
}

TEST_F(WindowFixture, MovingStaysOnTheGridAndGivesBackWhatItUncovers) {
  window.Draw();
  struct Case {
    int dx, dy;
    Rect area;
    bool moved;
  };
  // In turn from (11,5)-(30,10).
  const Case cases[] = {
      {3, 2, {14, 7, 33, 12}, true},     {-100, 0, {1, 7, 20, 12}, true},  // to the left edge and no further
      {-1, 0, {1, 7, 20, 12}, false},    {0, 100, {1, 20, 20, 25}, true},  // the bottom row is the last
      {200, -200, {61, 1, 80, 6}, true},
  };
  // Each case starts where the last one ended, so their order matters. The size stays 20 x 6 and
  // each axis is limited by itself: 200 to the right stops at left column 80 - 20 + 1 = 61, 200 up
  // at row 1. The window has to fit but its shadow does not, which at right edge 80 falls off the
  // grid.
  for (const Case& c : cases) {
    EXPECT_EQ(window.MoveBy(c.dx, c.dy), c.moved) << c.dx << "," << c.dy;
    EXPECT_EQ(window.settings().area, c.area) << c.dx << "," << c.dy;
    EXPECT_EQ(At(c.area.left, c.area.top).character, 0xDA);
    EXPECT_EQ(Text(window.TitleColumn(), c.area.top, 5), " Box ");
    ExpectBackdropOutside(c.area);
  }
}

TEST_F(WindowFixture, ADragOnTheTopBorderMovesTheGrabbedCellWithThePointer) {
  window.Draw();
  EXPECT_FALSE(window.HandleDrag(Press(14, 5))) << "the close button is no place to grab";
  EXPECT_FALSE(window.HandleDrag(Drag(20, 8)));
  EXPECT_FALSE(window.HandleDrag(Press(20, 7))) << "nor is the body";
  EXPECT_EQ(window.settings().area, (Rect{11, 5, 30, 10}));

  EXPECT_TRUE(window.HandleDrag(Press(20, 5)));  // 9 columns right of the corner
  EXPECT_TRUE(window.dragging());
  // The grabbed cell stays under the pointer: left is 25 - 9 = 16 and top is 9. With the pointer
  // at column 3 left would be -6, so the window stops at column 1.
  EXPECT_TRUE(window.HandleDrag(Drag(25, 9)));
  EXPECT_EQ(window.settings().area, (Rect{16, 9, 35, 14}));
  EXPECT_TRUE(window.HandleDrag(Drag(3, 9)));  // as far left as the grid lets it
  EXPECT_EQ(window.settings().area, (Rect{1, 9, 20, 14}));
  EXPECT_TRUE(window.HandleDrag(Release(3, 9)));
  EXPECT_FALSE(window.dragging());
  EXPECT_FALSE(window.HandleDrag(Drag(30, 12))) << "the release ended the drag";
  EXPECT_EQ(window.settings().area, (Rect{1, 9, 20, 14}));
  ExpectBackdropOutside({1, 9, 20, 14});
}

TEST_F(WindowFixture, ArrowKeysMoveItUntilEnterOrEscapeOtherInputDoesNothing) {
  window.Draw();
  // MoveByKeys reads the console itself, so its input is queued first. Each arrow moves one cell:
  // left ends at 11 + 2 - 1 = 12 and top at 5 + 1 - 3 = 3. The 'x', the PgDn and the click are
  // read and dropped.
  console.QueueKeys({key::kRight, key::kRight, key::kDown, 'x', key::kPgDn});
  console.QueueClick(1, 1);
  console.QueueKeys({key::kUp, key::kUp, key::kUp, key::kLeft, key::kEnter, key::kRight});
  window.MoveByKeys();
  EXPECT_EQ(window.settings().area, (Rect{12, 3, 31, 8}));
  EXPECT_EQ(console.PendingEvents(), 1u) << "the key after Enter is not the move's";
}

// The frame as the first participant of a form, a button after it.
struct FrameControlFixture : WindowFixture {
  // The form is declared after the participants added to it, so it is destroyed before them.
  WindowFrameControl frame;
  Button button{toolkit};
  Form form{toolkit};
  int double_clicks = 0;

  FrameControlFixture() {
    window.Draw();
    frame.SetWindow(&window);
    frame.SetCloseResult(7);
    button.SetText("~G~o");
    button.SetPosition(15, 7);
    button.SetResult(kFormFinished);
    form.Add(frame);
    form.Add(button);
    form.Open();
  }
};

TEST_F(FrameControlFixture, TheCloseButtonEndsTheFormAndTheFocusStaysOnTheControls) {
  EXPECT_TRUE(form.HasFocus(button)) << "the frame never takes the focus";
  form.HandleEvent(Press(20, 5));
  // A press and release without a move is an empty drag: it must neither end the form nor take the
  // focus from the button.
  form.HandleEvent(Release(20, 5));
  EXPECT_FALSE(form.ended());
  EXPECT_TRUE(form.HasFocus(button));
  // The press alone closes; no release is needed.
  form.HandleEvent(Press(14, 5));
  EXPECT_EQ(form.result(), 7);
}

TEST_F(FrameControlFixture, DragsAndCtrlF5MoveAMovableWindowOnly) {
  form.HandleEvent(Press(20, 5));
  form.HandleEvent(Drag(22, 6));
  form.HandleEvent(Release(22, 6));
  EXPECT_EQ(window.settings().area, (Rect{13, 6, 32, 11}));
  // Ctrl+F5 makes the frame read on from the console until Enter, so the keys that steer the move
  // must be queued before HandleEvent is called.
  console.QueueKeys({key::kLeft, key::kEnter});
  form.HandleEvent(Event{Event::Kind::kKey, key::kCtrlF5, 0, 0, false, {}});
  EXPECT_EQ(window.settings().area, (Rect{12, 6, 31, 11}));
  EXPECT_EQ(console.PendingEvents(), 0u);

  frame.SetMovable(false);
  // Row 6 is the top border after the moves above, so this press would start a drag if the window
  // were still movable.
  form.HandleEvent(Press(20, 6));
  form.HandleEvent(Drag(25, 9));
  form.HandleEvent(Release(25, 9));
  EXPECT_EQ(frame.ClaimHotKey(key::kCtrlF5), HotKeyClaim::kNone);
  EXPECT_EQ(window.settings().area, (Rect{12, 6, 31, 11}));
  form.HandleEvent(Press(15, 6));  // the close button still closes
  EXPECT_EQ(form.result(), 7);
}

TEST_F(FrameControlFixture, ABoundDoubleClickOnTheTopBorderTakesThePlaceOfADrag) {
  frame.SetOnBorderDoubleClick([this] { ++double_clicks; });
  form.HandleEvent(Press(20, 5));
  form.HandleEvent(Release(20, 5));
  // With a callback set, a double-click press runs it and starts no drag, so the Drag that follows
  // moves nothing. The plain press before it does not count.
  form.HandleEvent(Press(20, 5, true));
  form.HandleEvent(Drag(25, 9));
  form.HandleEvent(Release(25, 9));
  EXPECT_EQ(double_clicks, 1);
  EXPECT_EQ(window.settings().area, (Rect{11, 5, 30, 10})) << "no drag after the double click";
  EXPECT_FALSE(form.ended());
}

TEST_F(FrameControlFixture, WithoutACloseResultTheCloseButtonIsPartOfNothing) {
  // A close result of 0 switches the button off, even with the form already open: its cells no
  // longer count as part of the frame, and a press there does not end the form.
  frame.SetCloseResult(0);
  EXPECT_FALSE(frame.Contains(14, 5));
  form.HandleEvent(Press(14, 5));
  EXPECT_FALSE(form.ended());
}

}  // namespace
}  // namespace tavro::ui
