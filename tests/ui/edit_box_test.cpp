// The one-line edit box as a control of a form: its looks and label, the
// first printable key replacing the text, editing within the maximum
// length, scrolling sideways with the cursor, clicks, Enter and leaving.
#include "ui/edit_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_console.h"
#include "ui/button.h"

namespace tavro::ui {
namespace {

Event Key(int code) { return Event{Event::Kind::kKey, code, 0, 0, false, {}}; }
Event Press(int column, int row) { return Event{Event::Kind::kMousePress, key::kMouseClick, column, row, false, {}}; }

// The box at (10,4), 6 columns, at most 9 characters, labelled "~N~ame:" at
// (10,3); then a button. Tab moves between them.
struct EditBoxTest : ::testing::Test {
  platform::ScriptedConsole console;
  Toolkit toolkit{console};
  FormKeys keys;
  EditBox box{toolkit};
  Button button{toolkit};
  Form form{toolkit};
  std::vector<std::string> log;

  EditBoxTest() {
    toolkit.colours().EditColours = {0x30, 0x71, 0x17, 0x47};
    toolkit.colours().FrameColours = {0x4E, 0x4C, 0x4F, 0x4D};
    box.SetPosition(10, 4);
    box.SetWidth(6);
    box.SetMaxLength(9);
    box.SetLabel(10, 3, "~N~ame:");
    box.SetText("ab");
    box.SetOnEnter([this](Form&) { log.push_back("enter " + box.text()); });
    box.SetOnLeave([this] { log.push_back("leave " + box.text()); });
    button.SetText("~G~o");
    button.SetPosition(30, 4);
    form.Add(keys);
    form.Add(box);
    form.Add(button);
  }
  std::string Shown() const {
    std::string text;
    for (int column = 10; column < 16; ++column) text += static_cast<char>(toolkit.grid().at(column, 4).character);
    return text;
  }
  std::uint8_t Attr(int column, int row) const { return toolkit.grid().at(column, row).attribute; }
  void Type(std::string_view text) {
    for (char c : text) form.HandleEvent(Key(static_cast<unsigned char>(c)));
  }
};

TEST_F(EditBoxTest, TheTwoLooksAndTheLabel) {
  box.Draw(false);
  EXPECT_EQ(Shown(), "ab    ");
  for (int column = 10; column < 16; ++column) EXPECT_EQ(Attr(column, 4), 0x30);
  EXPECT_EQ(Attr(16, 4), 0x07) << "nothing past the width";
  EXPECT_EQ(static_cast<char>(toolkit.grid().at(10, 3).character), 'N');
  EXPECT_EQ(Attr(10, 3), 0x4C);
  EXPECT_EQ(Attr(11, 3), 0x4E);

  form.Open();  // the box takes the focus
  for (int column = 10; column < 16; ++column) EXPECT_EQ(Attr(column, 4), 0x71);
  EXPECT_EQ(Attr(10, 3), 0x4D);
  EXPECT_EQ(Attr(11, 3), 0x4F);
  EXPECT_EQ(toolkit.cursor_shape(), platform::CursorShape::kNormal);
  EXPECT_EQ(toolkit.cursor_column(), 12) << "after the text";
  EXPECT_EQ(toolkit.cursor_row(), 4);
}

TEST_F(EditBoxTest, TheFirstPrintableKeyReplacesTheTextAnEditingKeyKeepsIt) {
  struct Case {
    std::vector<int> keys;
    std::string text;
    int cursor_column;
  };
  const Case cases[] = {
      {{'x'}, "x", 11},
      {{'x', 'y'}, "xy", 12},
      {{key::kLeft, 'x'}, "axb", 12},
      {{key::kHome, key::kDelete}, "b", 10},
      {{key::kBackspace, 'c'}, "ac", 12},
      {{key::kEnd, key::kRight, key::kRight}, "ab", 12},
      {{key::kF1, 'x'}, "x", 11},  // a key that is not the box's leaves the rule armed
  };
  for (const Case& c : cases) {
    box.SetText("ab");
    form.Open();
    for (int code : c.keys) form.HandleEvent(Key(code));
    EXPECT_EQ(box.text(), c.text) << key::KeyName(c.keys.front());
    EXPECT_EQ(toolkit.cursor_column(), c.cursor_column) << key::KeyName(c.keys.front());
    EXPECT_EQ(Shown().substr(0, c.text.size()), c.text);
  }
}

TEST_F(EditBoxTest, TheMaximumLengthAndScrollingSidewaysWithTheCursor) {
  form.Open();
  Type("abcdefghijk");
  EXPECT_EQ(box.text(), "abcdefghi") << "nine characters at most";
  EXPECT_EQ(Shown(), "efghi ") << "the cursor after the text stays in the last column";
  EXPECT_EQ(toolkit.cursor_column(), 15);
  form.HandleEvent(Key(key::kHome));
  EXPECT_EQ(Shown(), "abcdef");
  EXPECT_EQ(toolkit.cursor_column(), 10);
  form.HandleEvent(Key(key::kEnd));
  EXPECT_EQ(Shown(), "efghi ");

  box.SetText("a much longer text than allowed");
  EXPECT_EQ(box.text(), "a much lo");
  box.SetMaxLength(4);
  EXPECT_EQ(box.text(), "a mu");
}

TEST_F(EditBoxTest, ClicksPlaceTheCursorEnterAndLeavingTellTheOwner) {
  box.SetText("abcdefgh");  // shows "defgh " with the cursor after the text
  form.Open();
  form.HandleEvent(Key(key::kTab));
  EXPECT_TRUE(form.HasFocus(button));
  EXPECT_EQ(log, (std::vector<std::string>{"leave abcdefgh"}));

  form.HandleEvent(Press(12, 4));  // on the "f"
  EXPECT_TRUE(form.HasFocus(box));
  EXPECT_EQ(toolkit.cursor_column(), 12);
  form.HandleEvent(Key(key::kLeft));
  Type("X");
  EXPECT_EQ(box.text(), "abcdXefgh");
  form.HandleEvent(Press(15, 4));  // past the text's end on the screen: after the last character
  Type("Y");
  EXPECT_EQ(box.text(), "abcdXefgh") << "nine characters at most";
  EXPECT_EQ(toolkit.cursor_column(), 15);
  form.HandleEvent(Key(key::kEnter));
  EXPECT_EQ(log.back(), "enter abcdXefgh");
  EXPECT_FALSE(form.ended());
}

}  // namespace
}  // namespace tavro::ui
