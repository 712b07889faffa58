// The browse window on the scripted console, set up as the instructions
// viewer uses it: rectangle (6,2)-(74,23), double frame, a vertical scroll
// bar, no sideways scrolling, 20 rows of text of lines "Line 1" ... "Line N".
#include "ui/browse_window.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/scripted_console.h"

namespace tavro::ui {
namespace {

using platform::Cell;
using platform::ScriptedConsole;

constexpr WindowColours kViewerColours = {.border = 0x17, .body = 0x1B, .title = 0x1F, .close_button = 0x1E};
constexpr Cell kBackdrop = {0xB0, 0x0F};

struct Viewer {
  ScriptedConsole console;
  Toolkit toolkit{console};
  std::vector<std::string> texts;
  std::vector<std::string_view> lines;
  BrowseWindow window{toolkit};
  // What the screen showed before each event was read.
  struct Seen {
    int top = 0;     // the line number on row 3 of the window, 0 for a blank row
    int slider = 0;  // the row of the slider on the bar's column, 0 for none
  };
  std::vector<Seen> seen;
  int bar_column = 74;
  int first_text_row = 3;

  explicit Viewer(int count, int width = 65) {
    toolkit.FillScreen(kBackdrop.attribute, kBackdrop.character);
    for (int i = 1; i <= count; ++i) texts.push_back("Line " + std::to_string(i));
    lines.assign(texts.begin(), texts.end());
    window.SetLines(lines, width);
    window.SetScrollBars(true, false);
    window.SetHorizontalLimit(1);
    window.SetResizable(false);
    window.SetZoomable(false);
    window.SetTitle("TAVRO Version 1.33S Instructions");
    window.SetRectangle({6, 2, 74, 23});
    window.SetFrameStyle(2);
    window.SetColours(kViewerColours);
    console.on_read = [this](const ScriptedConsole& c) { seen.push_back({TopShown(c), SliderShown(c)}); };
  }

  int TopShown(const ScriptedConsole& c) const {
    const Rect a = window.rectangle();
    const std::string text = c.TextAt(a.left + 1, a.top + 1, 10);
    return text.rfind("Line ", 0) == 0 ? std::stoi(text.substr(5)) : 0;
  }
  int SliderShown(const ScriptedConsole& c) const {
    const Rect a = window.rectangle();
    for (int row = a.top + 2; row <= a.bottom - 2; ++row) {
      if (c.CellAt(a.right, row).character == 0x08) return row;
    }
    return 0;
  }
  // Runs the window over the queued input, then Escape.
  void Run() {
    console.QueueKey(key::kEscape);
    window.Run();
    EXPECT_EQ(console.PendingEvents(), 0u);
  }
};

TEST(BrowseWindowTest, FrameTitleCloseButtonScrollBarBodyAndShadow) {
  Viewer v(59);
  Cell cursor_seen{};
  v.console.on_read = [&](const ScriptedConsole& c) {
    EXPECT_EQ(c.Cursor(), platform::CursorShape::kOff);
    EXPECT_TRUE(v.toolkit.pointer_visible());
    cursor_seen = c.CellAt(6, 2);
  };
  v.toolkit.NormalCursor();
  v.toolkit.PlaceCursor(3, 4);
  v.console.QueueKey(key::kEscape);
  v.console.on_present = [&](const Grid& g) {
    if (g.at(6, 2).character != 0xC9) return;  // only frames with the window up
    // Double frame in the border colour.
    EXPECT_EQ(g.at(6, 2), (Cell{0xC9, 0x17}));
    EXPECT_EQ(g.at(74, 2), (Cell{0xBB, 0x17}));
    EXPECT_EQ(g.at(6, 23), (Cell{0xC8, 0x17}));
    EXPECT_EQ(g.at(74, 23), (Cell{0xBC, 0x17}));
    EXPECT_EQ(g.at(7, 2), (Cell{0xCD, 0x17}));
    EXPECT_EQ(g.at(23, 2), (Cell{0xCD, 0x17}));
    EXPECT_EQ(g.at(56, 2), (Cell{0xCD, 0x17}));
    EXPECT_EQ(g.at(40, 23), (Cell{0xCD, 0x17}));
    EXPECT_EQ(g.at(6, 12), (Cell{0xBA, 0x17}));
    // Title in columns 24 to 55 of row 2, in the title colour.
    const std::string title = "TAVRO Version 1.33S Instructions";
    for (int i = 0; i < 32; ++i) {
      EXPECT_EQ(g.at(24 + i, 2), (Cell{static_cast<std::uint8_t>(title[static_cast<std::size_t>(i)]), 0x1F}));
    }
    // Close button on columns 8 to 10.
    EXPECT_EQ(g.at(8, 2), (Cell{'[', 0x17}));
    EXPECT_EQ(g.at(9, 2), (Cell{0xFE, 0x1E}));
    EXPECT_EQ(g.at(10, 2), (Cell{']', 0x17}));
    // Scroll bar on column 74: arrows, slider on row 4, track, in the border colour.
    EXPECT_EQ(g.at(74, 3), (Cell{0x18, 0x17}));
    EXPECT_EQ(g.at(74, 4), (Cell{0x08, 0x17}));
    for (int row = 5; row <= 21; ++row) EXPECT_EQ(g.at(74, row), (Cell{0xB0, 0x17})) << row;
    EXPECT_EQ(g.at(74, 22), (Cell{0x19, 0x17}));
    // Body: line r on row r + 2 from column 7, padded to column 73, in the body colour.
    EXPECT_EQ(g.at(7, 3), (Cell{'L', 0x1B}));
    EXPECT_EQ(g.at(12, 3), (Cell{'1', 0x1B}));
    EXPECT_EQ(g.at(13, 3), (Cell{' ', 0x1B}));
    EXPECT_EQ(g.at(73, 3), (Cell{' ', 0x1B}));
    EXPECT_EQ(g.at(12, 22), (Cell{'2', 0x1B}));
    EXPECT_EQ(g.at(13, 22), (Cell{'0', 0x1B}));
    EXPECT_EQ(g.at(73, 22), (Cell{' ', 0x1B}));
    // Shadow: columns 75-76 of rows 3 to 23 and columns 8 to 76 of row 24
    // in 0x07, keeping the backdrop's characters; the rest untouched.
    for (int row = 3; row <= 23; ++row) {
      EXPECT_EQ(g.at(75, row), (Cell{0xB0, 0x07})) << row;
      EXPECT_EQ(g.at(76, row), (Cell{0xB0, 0x07})) << row;
    }
    for (int column = 8; column <= 76; ++column) EXPECT_EQ(g.at(column, 24), (Cell{0xB0, 0x07})) << column;
    EXPECT_EQ(g.at(75, 2), kBackdrop);
    EXPECT_EQ(g.at(77, 3), kBackdrop);
    EXPECT_EQ(g.at(7, 24), kBackdrop);
    EXPECT_EQ(g.at(77, 24), kBackdrop);
    EXPECT_EQ(g.at(5, 10), kBackdrop);
    EXPECT_EQ(g.at(40, 1), kBackdrop);
  };
  v.window.Run();
  EXPECT_EQ(cursor_seen.character, 0xC9);  // the window was up while input was read
  // Closed: the cursor is given back; released, the backdrop is whole again.
  EXPECT_EQ(v.console.Cursor(), platform::CursorShape::kNormal);
  EXPECT_EQ(v.console.CursorColumn(), 3);
  EXPECT_EQ(v.console.CursorRow(), 4);
  v.window.Release();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(v.toolkit.grid().at(column, row), kBackdrop);
  }
}

TEST(BrowseWindowTest, RowsPastTheLastLineAreBlank) {
  Viewer v(59);
  v.console.QueueKeys({key::kCtrlPgDn});
  for (int i = 0; i < 19; ++i) v.console.QueueKey(key::kDown);
  std::vector<std::string> rows;
  v.console.QueueKey(key::kEscape);
  v.console.on_read = [&](const ScriptedConsole& c) {
    if (c.PendingEvents() == 1) {
      for (int row = 3; row <= 22; ++row) rows.push_back(c.TextAt(7, row, 67));
      for (int row = 4; row <= 22; ++row) EXPECT_EQ(c.CellAt(40, row).attribute, 0x1B);
    }
  };
  v.window.Run();
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[0], "Line 59" + std::string(60, ' '));
  for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_EQ(rows[r], std::string(67, ' ')) << r;
}

// Key sequences -> the line on the top row and the slider's row, for the
// length of the real instructions (59) and for texts shorter than, as long
// as, and one longer than the window's 20 rows.
TEST(BrowseWindowTest, KeysScrollWithinTheirBounds) {
  struct Case {
    int count;
    std::vector<int> keys;
    int top;
    int slider;
  };
  auto times = [](int key, int n) { return std::vector<int>(static_cast<std::size_t>(n), key); };
  auto then = [](std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  using namespace key;
  const std::vector<Case> cases = {
      {59, {}, 1, 4},
      {59, {kUp}, 1, 4},
      {59, {kPgUp}, 1, 4},
      {59, {kDown}, 2, 4},          // 4 + 2*18/59
      {59, times(kDown, 4), 5, 5},  // 4 + 5*18/59
      {59, {kDown, kUp}, 1, 4},
      {59, {kPgDn}, 21, 10},                // 4 + 21*18/59
      {59, {kPgDn, kPgDn}, 41, 16},         // 21 + 19 < 59
      {59, {kPgDn, kPgDn, kPgDn}, 41, 16},  // line 59 is inside the window
      {59, {kPgDn, kDown, kPgUp}, 2, 4},
      {59, {kDown, kPgUp}, 1, 4},  // never below 1
      {59, {kCtrlPgDn}, 40, 16},   // line 59 on the bottom row
      {59, {kCtrlPgDn, kCtrlPgDn}, 40, 16},
      {59, {kCtrlPgDn, kPgDn}, 40, 16},
      {59, {kCtrlPgDn, kPgUp}, 20, 10},
      {59, {kCtrlPgDn, kCtrlPgUp}, 1, 4},
      {59, then({kCtrlPgDn}, times(kDown, 18)), 58, 21},  // 4 + 58*18/59 = 21
      {59, then({kCtrlPgDn}, times(kDown, 19)), 59, 21},  // line 59 alone on the top row
      {59, then({kCtrlPgDn}, times(kDown, 25)), 59, 21},
      {59, {kLeft, kRight, kHome, kEnd, kEnter, 'a', kF1, kInsert, kTab}, 1, 4},
      {5, {kCtrlPgDn}, 1, 4},
      {5, {kPgDn}, 1, 4},
      {5, {kDown}, 2, 11},  // 4 + 2*18/5
      {5, times(kDown, 10), 5, 21},
      {20, {kCtrlPgDn}, 1, 4},
      {20, {kPgDn}, 1, 4},
      {20, times(kDown, 19), 20, 21},
      {20, times(kDown, 25), 20, 21},
      {21, {kCtrlPgDn}, 2, 5},  // 4 + 2*18/21
      {21, {kPgDn}, 21, 21},    // 1 + 19 < 21
      {21, {kPgDn, kPgDn}, 21, 21},
      {21, {kPgDn, kCtrlPgDn}, 2, 5},
  };
  for (const Case& c : cases) {
    std::string name = "N=" + std::to_string(c.count) + ":";
    for (int k : c.keys) name += " " + key::KeyName(k);
    Viewer v(c.count);
    for (int k : c.keys) v.console.QueueKey(k);
    v.Run();
    ASSERT_FALSE(v.seen.empty()) << name;
    EXPECT_EQ(v.seen.back().top, c.top) << name;
    EXPECT_EQ(v.seen.back().slider, c.slider) << name;
    EXPECT_EQ(v.window.top_line(), c.top) << name;
  }
}

TEST(BrowseWindowTest, EscapeAndF10CloseAndEnterDoesNot) {
  for (int closing : {key::kEscape, key::kF10}) {
    Viewer v(59);
    v.console.QueueKeys({key::kEnter, closing, 'x'});
    v.window.Run();
    EXPECT_EQ(v.console.PendingEvents(), 1u) << key::KeyName(closing);
  }
}

TEST(BrowseWindowTest, MouseOnArrowsTrackAndCloseButton) {
  struct Case {
    int count;
    std::vector<std::pair<int, int>> presses;
    int top;
  };
  const std::vector<Case> cases = {
      {59, {{74, 22}}, 2},  // the down arrow acts as Down
      {59, {{74, 22}, {74, 22}, {74, 3}}, 2},
      {59, {{74, 3}}, 1},
      {59, {{74, 21}}, 59},            // the track's last cell gives N
      {59, {{74, 12}}, 29},            // 59 * 9 div 18
      {59, {{74, 4}}, 1},              // the track's first cell gives line 1 (59 * 1 div 18 would be 3)
      {59, {{74, 5}}, 6},              // 59 * 2 div 18
      {59, {{74, 21}, {74, 22}}, 59},  // Down stops at N
      {10, {{74, 4}}, 1},              // 10 * 1 div 18 = 0, at least 1
      {10, {{74, 13}}, 5},
      {59, {{40, 12}, {6, 12}, {74, 23}, {74, 2}}, 1},  // the text, the frame and the corners do nothing
  };
  for (const Case& c : cases) {
    Viewer v(c.count);
    for (auto [column, row] : c.presses) v.console.QueueClick(column, row);
    v.Run();
    EXPECT_EQ(v.seen.back().top, c.top) << c.count << " lines, first press at row " << c.presses[0].second;
  }
  // Any of the close button's three cells closes the window at the press.
  for (int column : {8, 9, 10}) {
    Viewer v(59);
    v.console.QueuePress(column, 2);
    v.console.QueueKey('x');
    v.window.Run();
    EXPECT_EQ(v.console.PendingEvents(), 1u) << column;
  }
}

TEST(BrowseWindowTest, DraggingOnTheTrackFollowsThePointer) {
  Viewer v(59);
  v.console.QueuePress(74, 4);
  v.console.QueueDrag(74, 12);
  v.console.QueueDrag(74, 30);  // below the track: its last cell
  v.console.QueueRelease(74, 30);
  v.console.QueueDrag(74, 5);  // the button is up: nothing
  v.Run();
  std::vector<int> tops;
  for (const auto& s : v.seen) tops.push_back(s.top);
  EXPECT_EQ(tops, (std::vector<int>{1, 1, 29, 59, 59, 59}));
}

// Moving keeps every coordinate relative to the window: the text, the bar,
// its arrows and track and the close button follow; what the window leaves
// comes back.
TEST(BrowseWindowTest, MovedByKeysOrByItsTopBorderItStillScrollsAndCloses) {
  struct Case {
    const char* name;
    std::function<void(ScriptedConsole&)> move;
    Rect moved;
  };
  const std::vector<Case> cases = {
      {"Ctrl+F5 and arrows",
       [](ScriptedConsole& c) {
         c.QueueKeys({key::kCtrlF5, key::kLeft, key::kLeft, key::kLeft, key::kDown, key::kPgDn, 'q', key::kEnter});
       },
       {3, 3, 71, 24}},
      {"dragging the top border",
       [](ScriptedConsole& c) {
         c.QueuePress(30, 2);
         c.QueueDrag(29, 2);
         c.QueueDrag(27, 3);
         c.QueueRelease(27, 3);
       },
       {3, 3, 71, 24}},
      {"kept on the grid by keys",
       [](ScriptedConsole& c) {
         c.QueueKey(key::kCtrlF5);
         for (int i = 0; i < 12; ++i) c.QueueKeys({key::kRight, key::kDown});
         c.QueueKey(key::kEscape);  // ends the move, does not close
       },
       {12, 4, 80, 25}},
      {"kept on the grid by the mouse",
       [](ScriptedConsole& c) {
         c.QueuePress(20, 2);
         c.QueueDrag(2, 1);
         c.QueueDrag(8, 1);
         c.QueueRelease(8, 1);
       },
       {1, 1, 69, 22}},  // the grabbed cell stays 14 columns right of the corner
  };
  for (const Case& c : cases) {
    Viewer v(59);
    c.move(v.console);
    const Rect& m = c.moved;
    // In the new place: a click on the down arrow scrolls, the slider shows it, the close button closes.
    v.console.QueueClick(m.right, m.bottom - 1);
    v.console.QueueKey(key::kDown);
    std::optional<Grid> before_close;
    v.console.on_read = [&](const ScriptedConsole& con) {
      if (con.PendingEvents() == 2) before_close = con.Screen();
    };
    v.console.QueuePress(m.left + 3, m.top);
    v.console.QueueKey('x');
    v.window.Run();
    EXPECT_EQ(v.console.PendingEvents(), 1u) << c.name;
    EXPECT_EQ(v.window.rectangle(), m) << c.name;
    EXPECT_EQ(v.window.top_line(), 3) << c.name;
    ASSERT_TRUE(before_close) << c.name;
    const Grid& g = *before_close;
    EXPECT_EQ(g.at(m.left, m.top), (Cell{0xC9, 0x17})) << c.name;
    EXPECT_EQ(g.at(m.left + 3, m.top), (Cell{0xFE, 0x1E})) << c.name;
    EXPECT_EQ(g.at(m.left + 18, m.top), (Cell{'T', 0x1F})) << c.name;
    EXPECT_EQ(g.at(m.left + 1, m.top + 1), (Cell{'L', 0x1B})) << c.name;
    EXPECT_EQ(g.at(m.left + 6, m.top + 1), (Cell{'3', 0x1B})) << c.name;
    EXPECT_EQ(g.at(m.right, m.top + 1), (Cell{0x18, 0x17})) << c.name;
    EXPECT_EQ(g.at(m.right, m.top + 2), (Cell{0x08, 0x17})) << c.name;  // 3*18/59 = 0
    EXPECT_EQ(g.at(m.right, m.bottom - 1), (Cell{0x19, 0x17})) << c.name;
    // The old place shows the backdrop wherever the window no longer lies.
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const bool covered = Rect{m.left, m.top, m.right + 2, m.bottom + 1}.Contains(column, row);
        if (!covered) {
          ASSERT_EQ(g.at(column, row), kBackdrop) << c.name << " at " << column << "," << row;
        }
      }
    }
    v.window.Release();
    EXPECT_EQ(v.toolkit.grid().at(m.left, m.top), kBackdrop) << c.name;
  }
}

TEST(BrowseWindowTest, TheWheelScrollsThreeLinesANotchWhereverThePointerIs) {
  Viewer v(59);
  v.console.QueueWheel(30, 10, +1);  // on the text
  v.console.QueueWheel(30, 2, +2);   // on the top border
  v.console.QueueWheel(1, 1, -1);    // outside the window
  v.console.QueueWheel(74, 12, -3);  // on the scroll bar, to line 1 and no further
  v.Run();
  std::vector<int> tops;
  for (const Viewer::Seen& seen : v.seen) tops.push_back(seen.top);
  EXPECT_EQ(tops, (std::vector<int>{1, 4, 7, 10, 7, 4, 1, 1}));  // what each read found shown
}

TEST(BrowseWindowTest, EveryRunOpensAtLineOne) {
  Viewer v(59);
  v.console.QueueKey(key::kPgDn);
  v.Run();
  EXPECT_EQ(v.seen.back().top, 21);
  v.seen.clear();
  v.Run();
  EXPECT_EQ(v.seen.front().top, 1);
  EXPECT_EQ(v.seen.front().slider, 4);
}

// Holding a key down faster than the screen is drawn: the keys waiting are
// handled first and the screen is shown once they are done.
TEST(BrowseWindowTest, KeysTypedAheadAreHandledBeforeTheScreenIsShownAgain) {
  Viewer v(59);
  v.console.SetTypeAhead(true);
  std::vector<int> shown;
  v.console.on_present = [&](const Grid& g) {
    std::string row;
    for (int column = 7; column < 17; ++column) row.push_back(static_cast<char>(g.at(column, 3).character));
    shown.push_back(row.rfind("Line ", 0) == 0 ? std::stoi(row.substr(5)) : 0);
  };
  for (int i = 0; i < 5; ++i) v.console.QueueKey(key::kDown);
  v.console.QueuePause(33);
  for (int i = 0; i < 5; ++i) v.console.QueueKey(key::kDown);
  v.console.QueuePause(33);
  v.console.QueueKey(key::kEscape);
  v.window.Run();
  // Shown when the first burst is done, when the second is, and on closing.
  EXPECT_EQ(shown, (std::vector<int>{6, 11, 11}));
}

TEST(BrowseWindowTest, ResizingZoomingAndSidewaysScrollingWhereAllowed) {
  Viewer v(59, 100);
  for (auto& text : v.texts) text = "<" + text + std::string(90, '.') + ">";
  v.lines.assign(v.texts.begin(), v.texts.end());
  v.window.SetLines(v.lines, 100);
  v.window.SetScrollBars(true, true);
  v.window.SetHorizontalLimit(0);  // back to the default: the end of a full-width line
  v.window.SetResizable(true);
  v.window.SetZoomable(true);
  std::vector<Rect> areas;
  std::vector<int> columns;
  std::vector<std::string> first_rows;
  v.console.on_read = [&](const ScriptedConsole& c) {
    areas.push_back(v.window.rectangle());
    columns.push_back(v.window.first_column());
    const Rect a = v.window.rectangle();
    first_rows.push_back(c.TextAt(a.left + 1, a.top + 1, 3));
  };
  // The reads, numbered from 0; the state seen before each.
  v.console.QueueKeys({key::kRight, key::kRight});  // 0, 1
  v.console.QueueKey(key::kEnd);                    // 2: first column 3
  v.console.QueueClick(7, 23);                      // 3, 4: the left arrow, after End (100 - 67 + 1)
  v.console.QueueKey(key::kHome);                   // 5
  v.console.QueuePress(74, 23);                     // 6: the corner, dragged
  v.console.QueueDrag(60, 15);                      // 7
  v.console.QueueRelease(60, 15);                   // 8: (6,2)-(60,15)
  v.console.QueueClick(30, 2);                      // 9, 10: starts and ends a drag that moves nothing
  v.console.QueueClick(30, 2);                      // 11, 12: a double click zooms
  v.console.QueueClick(30, 1);                      // 13, 14
  v.console.QueueClick(30, 1);                      // 15, 16: and back
  v.Run();                                          // 17: Escape
  ASSERT_EQ(areas.size(), 18u);
  EXPECT_EQ(columns[2], 3);
  EXPECT_EQ(first_rows[2], "ine");
  EXPECT_EQ(columns[3], 34);
  EXPECT_EQ(columns[4], 33);
  EXPECT_EQ(columns[6], 1);
  EXPECT_EQ(first_rows[6], "<Li");
  EXPECT_EQ(areas[8], (Rect{6, 2, 60, 15}));
  EXPECT_EQ(areas[11], (Rect{6, 2, 60, 15}));
  EXPECT_EQ(areas[12], (Rect{1, 1, 80, 25}));
  EXPECT_EQ(areas[16], (Rect{6, 2, 60, 15}));
  // The resized window's bars: vertical on column 60 rows 3-14, horizontal on row 15.
  const Grid& g = v.console.Screen();
  EXPECT_EQ(g.at(60, 3).character, 0x18);
  EXPECT_EQ(g.at(60, 4).character, 0x08);
  EXPECT_EQ(g.at(60, 14).character, 0x19);
  EXPECT_EQ(g.at(7, 15).character, 0x1B);
  EXPECT_EQ(g.at(8, 15).character, 0x08);
  EXPECT_EQ(g.at(59, 15).character, 0x1A);
  EXPECT_EQ(g.at(74, 23), kBackdrop);  // the old corner is uncovered
}

}  // namespace
}  // namespace tavro::ui
