// The word-wrapping text control on its own, in a form beside a button on
// the scripted console: its look with and without the focus in the
// colours the screen sets, the leave key, the line stored on leaving, and
// the cursor shapes.
#include "screens/text_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "support/scripted_console.h"
#include "ui/button.h"
#include "ui/form.h"

namespace tavro {
namespace {

using platform::CursorShape;
using platform::Grid;
using platform::ScriptedConsole;

struct Seen {
  Grid screen;
  CursorShape shape;
  int column, row;
  std::string first_line;  // line 1 of the attached lines
};

// The control's outer area (5,3)-(24,8): the frame on its border, the text
// from (6,4) to (22,7), the scroll bar in column 23.
struct TextControlTest : ::testing::Test {
  ScriptedConsole console;
  ui::Toolkit toolkit{console};
  DescriptionLineArray lines{};
  DescriptionLineEndArray ends{};
  EditHistory history;
  std::vector<Seen> seen;

  TextControlTest() {
    lines[0] = "Alpha beta";
    toolkit.colours().FrameColours = {0x41, 0x42, 0x43, 0x44};
    toolkit.colours().EditColours = {0x51, 0x52, 0x53, 0x54};
    console.on_read = [this](const ScriptedConsole& c) {
      seen.push_back({c.Screen(), c.Cursor(), c.CursorColumn(), c.CursorRow(), lines[0].str()});
    };
  }

  // Runs the form (the control first, then a button) over the queued keys;
  // the control's leave key is F3.
  int Run() {
    TextControl text(toolkit, 5, 3, 20, 6);
    text.AttachLines(lines, ends, history);
    text.FrameOn();
    text.Rewrap();
    text.SetLeaveKey(key::kF3);
    ui::Button button(toolkit);
    button.SetPosition(5, 10);
    button.SetText(" ~O~K ");
    button.SetResult(ui::kFormFinished);
    ui::FormKeys keys;
    ui::Form form(toolkit);
    form.Add(text);
    form.Add(button);
    form.Add(keys);
    return form.Run();
  }
};

TEST_F(TextControlTest, ItsLookWithAndWithoutTheFocus) {
  console.QueueKeys({key::kTab, key::kEscape});
  EXPECT_EQ(Run(), ui::kFormEscaped);
  ASSERT_EQ(seen.size(), 2U);
  struct Look {
    const char* what;
    int frame_corner, frame_attribute, text_attribute, bar_top, bar_bottom;
  };
  const Look looks[] = {
      {"focused: double frame in the 3rd frame colour, text in the 2nd edit colour, the scroll bar", 0xC9, 0x43, 0x52,
       0x18, 0x19},
      {"unfocused: single frame in the 1st, text in the 1st, no scroll bar", 0xDA, 0x41, 0x51, ' ', ' '},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    const Grid& g = seen[i].screen;
    const Look& look = looks[i];
    SCOPED_TRACE(look.what);
    EXPECT_EQ(g.at(5, 3).character, look.frame_corner);
    EXPECT_EQ(g.at(5, 3).attribute, look.frame_attribute);
    EXPECT_EQ(g.at(24, 8).attribute, look.frame_attribute);
    EXPECT_EQ(g.at(6, 4).character, 'A');
    // Each line is followed by blanks to the width, all in the text's attribute.
    for (int column = 6; column <= 22; ++column) EXPECT_EQ(g.at(column, 4).attribute, look.text_attribute) << column;
    EXPECT_EQ(g.at(22, 7).character, ' ');
    EXPECT_EQ(g.at(22, 7).attribute, look.text_attribute);
    EXPECT_EQ(g.at(23, 4).character, look.bar_top);
    EXPECT_EQ(g.at(23, 7).character, look.bar_bottom);
  }
}

TEST_F(TextControlTest, TheLeaveKeyStoresTheLineAndMovesTheFocusOn) {
  // Overtype at line 1, column 1; F3 leaves the control; Enter on the
  // focused button ends the form.
  console.QueueKeys({'x', key::kF3, key::kEnter});
  EXPECT_EQ(Run(), ui::kFormFinished);
  ASSERT_EQ(seen.size(), 3U);
  EXPECT_EQ(seen[1].screen.at(6, 4).character, 'x');
  EXPECT_EQ(seen[1].first_line, "Alpha beta") << "the cursor line is a working copy until the control is left";
  EXPECT_EQ(seen[2].first_line, "xlpha beta");
  EXPECT_EQ(seen[2].screen.at(5, 3).character, 0xDA) << "the focus went on to the button";
  EXPECT_EQ(lines[0], "xlpha beta");
}

TEST_F(TextControlTest, TheCursorFollowsTheTextInBothModes) {
  console.QueueKeys({key::kRight, key::kRight, key::kInsert, key::kDown, key::kInsert, key::kEscape});
  Run();
  ASSERT_EQ(seen.size(), 6U);
  struct Place {
    CursorShape shape;
    int column, row;
  };
  const Place places[] = {
      {CursorShape::kNormal, 6, 4},
      {CursorShape::kNormal, 7, 4},
      {CursorShape::kNormal, 8, 4},
      // Down onto the empty line 2: just past its end, column 1.
      {CursorShape::kInsert, 8, 4},
      {CursorShape::kInsert, 6, 5},
      {CursorShape::kNormal, 6, 5},
  };
  for (std::size_t i = 0; i < std::size(places); ++i) {
    EXPECT_EQ(seen[i].shape, places[i].shape) << i;
    EXPECT_EQ(seen[i].column, places[i].column) << i;
    EXPECT_EQ(seen[i].row, places[i].row) << i;
  }
}

}  // namespace
}  // namespace tavro
