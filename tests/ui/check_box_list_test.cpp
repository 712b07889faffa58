// The check-box list as a control of a form: its three looks, its keys and
// hot keys, clicks on its rows, and the text cursor on the current mark.
#include "ui/check_box_list.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_console.h"
#include "ui/button.h"

namespace tavro::ui {
namespace {

Event Key(int code) { return Event{Event::Kind::kKey, code, 0, 0, false, {}}; }
Event Press(int column, int row) { return Event{Event::Kind::kMousePress, key::kMouseClick, column, row, false, {}}; }

// A form of the form keys, a button, the list (columns 5 to 24, rows 3 to
// 6: three items and a row below them) and a second button.
struct CheckBoxListTest : ::testing::Test {
  platform::ScriptedConsole console;
  Toolkit toolkit{console};
  FormKeys keys;
  Button before{toolkit};
  CheckBoxList list{toolkit};
  Button after{toolkit};
  Form form{toolkit};

  CheckBoxListTest() {
    toolkit.colours().CheckBoxColours = {0x1F, 0x1E, 0x74, 0x2C};
    toolkit.colours().EditColours = {0x30, 0x1F, 0x17, 0x47};
    // Row 6 of the list's area holds no item: what is there must stay.
    toolkit.FillArea({1, 6, 80, 6}, 0x0F, '#');
    before.SetPosition(30, 1);
    before.SetText("~O~ne");
    after.SetPosition(30, 10);
    after.SetText("~T~wo");
    list.SetArea({5, 3, 24, 6});
    list.AddItem("~A~lpha", 'A', true);
    list.AddItem("~B~eta", 'B', false);
    list.AddItem("Gam~m~a with a text too long", 'M', false);
    form.Add(keys);
    form.Add(before);
    form.Add(list);
    form.Add(after);
  }

  std::string Text(int row) const {
    std::string text;
    for (int column = 5; column <= 24; ++column) text += static_cast<char>(toolkit.grid().at(column, row).character);
    return text;
  }
  std::uint8_t Attr(int column, int row) const { return toolkit.grid().at(column, row).attribute; }
  // Every cell of an item row in `text` except the hot-key letter at `hot_column`.
  void ExpectRowLook(int row, int hot_column, std::uint8_t text, std::uint8_t hot) const {
    for (int column = 5; column <= 24; ++column) {
      EXPECT_EQ(Attr(column, row), column == hot_column ? hot : text) << "cell " << column << "," << row;
    }
  }
  std::vector<int> States() const { return {list.ItemState(1), list.ItemState(2), list.ItemState(3)}; }
};

TEST_F(CheckBoxListTest, ItemsShowTheirMarksPaddedToTheWidthInTheLookOfTheFocus) {
  list.Draw(false);
  EXPECT_EQ(Text(3), "[\xFB] Alpha           ");
  EXPECT_EQ(Text(4), "[ ] Beta            ");
  EXPECT_EQ(Text(5), "[ ] Gamma with a tex");
  EXPECT_EQ(Text(6), std::string(20, '#')) << "the row below the items is not the list's to draw";
  EXPECT_EQ(Attr(25, 3), 0x07) << "nothing right of the area";
  ExpectRowLook(3, 9, 0x1F, 0x1E);
  ExpectRowLook(4, 9, 0x1F, 0x1E);
  ExpectRowLook(5, 12, 0x1F, 0x1E);

  list.Draw(true);  // item 1 under the item cursor
  ExpectRowLook(3, 9, 0x74, 0x2C);
  ExpectRowLook(4, 9, 0x1F, 0x1E);
  EXPECT_EQ(Attr(6, 6), 0x0F);
}

TEST_F(CheckBoxListTest, HotKeysFromAnywhereSpaceArrowsAndEnter) {
  form.Open();
  ASSERT_TRUE(form.HasFocus(before));
  form.HandleEvent(Key('b'));  // lower case, from the button
  EXPECT_TRUE(form.HasFocus(list));
  EXPECT_EQ(list.CurrentItem(), 2);
  EXPECT_EQ(States(), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(Text(4), "[\xFB] Beta            ");
  ExpectRowLook(4, 9, 0x74, 0x2C);
  ExpectRowLook(3, 9, 0x1F, 0x1E);
  EXPECT_EQ(toolkit.cursor_shape(), platform::CursorShape::kNormal);
  EXPECT_EQ(toolkit.cursor_column(), 6) << "on the mark";
  EXPECT_EQ(toolkit.cursor_row(), 4);

  form.HandleEvent(Key('M'));  // the list's own hot key while it has the focus
  EXPECT_EQ(list.CurrentItem(), 3);
  EXPECT_EQ(States(), (std::vector<int>{1, 1, 1}));
  form.HandleEvent(Key(key::kSpace));
  EXPECT_EQ(States(), (std::vector<int>{1, 1, 0}));

  form.HandleEvent(Key(key::kDown));  // 3 -> 1
  EXPECT_EQ(list.CurrentItem(), 1);
  form.HandleEvent(Key(key::kUp));  // 1 -> 3
  EXPECT_EQ(list.CurrentItem(), 3);
  form.HandleEvent(Key(key::kUp));
  EXPECT_EQ(list.CurrentItem(), 2);
  EXPECT_EQ(toolkit.cursor_row(), 4);
  ExpectRowLook(4, 9, 0x74, 0x2C);
  ExpectRowLook(5, 12, 0x1F, 0x1E);
  form.HandleEvent(Key('z'));  // nobody's key
  EXPECT_EQ(States(), (std::vector<int>{1, 1, 0})) << "moving and other keys change no state";

  form.HandleEvent(Key(key::kEnter));
  EXPECT_TRUE(form.HasFocus(after));
  ExpectRowLook(4, 9, 0x1F, 0x1E);
  EXPECT_FALSE(form.ended());
}

TEST_F(CheckBoxListTest, APressOnAnItemRowInvertsItWhetherOrNotTheListHadTheFocus) {
  form.Open();
  form.HandleEvent(Press(10, 6));  // in the area, but below the items
  form.HandleEvent(Press(25, 4));  // right of the area
  EXPECT_TRUE(form.HasFocus(before));
  EXPECT_EQ(States(), (std::vector<int>{1, 0, 0}));

  form.HandleEvent(Press(24, 5));
  EXPECT_TRUE(form.HasFocus(list));
  EXPECT_EQ(list.CurrentItem(), 3);
  EXPECT_EQ(States(), (std::vector<int>{1, 0, 1}));
  ExpectRowLook(5, 12, 0x74, 0x2C);

  form.HandleEvent(Press(5, 3));
  EXPECT_EQ(list.CurrentItem(), 1);
  EXPECT_EQ(States(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(Text(3), "[ ] Alpha           ");
  EXPECT_EQ(toolkit.cursor_column(), 6);
  EXPECT_EQ(toolkit.cursor_row(), 3);
}

}  // namespace
}  // namespace tavro::ui
