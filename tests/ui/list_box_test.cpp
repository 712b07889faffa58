// The list box as a control of a form: its looks (label, entries, the cut
// mark, the current entry with and without the focus, the scroll bar or its
// blank column, the empty text), its keys and letter search, and the mouse.
#include "ui/list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_console.h"
#include "ui/button.h"

namespace tavro::ui {
namespace {

// A key has no place on the screen, so column and row stay 0.
Event Key(int code) { return Event{Event::Kind::kKey, code, 0, 0, false, {}}; }
Event Mouse(Event::Kind kind, int column, int row, bool double_click = false) {
  return Event{kind, key::kMouseClick, column, row, double_click, {}};
}
// Positive notches scroll towards the end of the list, negative ones towards its start.
Event Wheel(int column, int row, int notches) {
  Event event{Event::Kind::kWheel, 0, column, row, false, {}};
  event.wheel = notches;
  return event;
}

constexpr std::uint8_t kNormal = 0x30, kCurrent = 0x3E, kCurrentFocused = 0x1F;
constexpr std::uint8_t kBackground = 0x1B;

// A button, then the list: columns 5 to 14, rows 3 to 7 (5 rows), its
// scroll bar in column 15, its label "~F~iles:" at (5,2); 12 entries.
struct ListBoxTest : ::testing::Test {
  // Built in this order because the controls and the form need the toolkit, and the toolkit needs
  // the console.
  platform::ScriptedConsole console;
  Toolkit toolkit{console};
  Button button{toolkit};
  ListBox list{toolkit};
  Form form{toolkit};
  // Five names begin with an a in either case, at 0, 3, 5, 9 and 11, so repeated letter searches
  // have somewhere to go and wrap. The last name is too long for the list's width.
  std::vector<std::string> names = {"apple", "Banana", "cherry", "avocado",     "blueberry", "apricot",
                                    "date",  "elder",  "fig",    "Avocado two", "grape",     "a very long name"};
  std::vector<std::size_t> chosen;

  ListBoxTest() {
    toolkit.colours().ListColours = {kNormal, kCurrent, kCurrentFocused, 0x1E};
    // In order: label, its marked letter, then the same two while the list has the focus.
    toolkit.colours().FrameColours = {0x4E, 0x4C, 0x4F, 0x4D};
    button.SetText("~O~K");
    button.SetPosition(40, 1);
    list.SetArea(5, 3, 10, 5);
    list.SetLabel(5, 2, "~F~iles:");
    list.SetBackground(kBackground);
    // The views point into names, so the strings must stay in place while the list searches them.
    list.SetSearchNames([this](std::size_t i) { return std::string_view(names[i]); });
    list.SetOnChoose([this](std::size_t entry, Form&) { chosen.push_back(entry); });
    Fill(names.size());
    // The button goes in first, so opening the form leaves the list without the focus.
    form.Add(button);
    form.Add(list);
  }
  // The count may be smaller than names, which is how the tests get an empty or a short list
  // without touching the names themselves.
  void Fill(std::size_t count) {
    list.SetEntries(count, [this](std::size_t i) { return names[i]; });
  }
  // Reads the toolkit's own grid, so a test can look right after a draw without presenting it.
  const Cell& At(int column, int row) const { return toolkit.grid().at(column, row); }
  std::string Text(int column, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>(At(column + i, row).character);
    return text;
  }
  // Checks the full width of the entry, blanks included, but not column 15, where the scroll bar
  // has its own colours.
  void ExpectRow(int row, std::uint8_t attribute) const {
    for (int column = 5; column <= 14; ++column)
      EXPECT_EQ(At(column, row).attribute, attribute) << column << "," << row;
  }
};

TEST_F(ListBoxTest, LabelEntriesCutMarkCurrentEntryAndScrollBar) {
  list.Draw(false);
  EXPECT_EQ(Text(5, 2, 6), "Files:");
  EXPECT_EQ(At(5, 2).attribute, 0x4C);
  EXPECT_EQ(At(6, 2).attribute, 0x4E);
  EXPECT_EQ(Text(5, 3, 10), " apple    ");
  EXPECT_EQ(Text(5, 4, 10), " Banana   ");
  ExpectRow(3, kCurrent);
  ExpectRow(4, kNormal);
  EXPECT_EQ(Text(15, 3, 1), "\x1E");
  // The arrows take rows 3 and 7, which leaves three track cells, rows 4 to 6.
  EXPECT_EQ(Text(15, 4, 1), "\xFE") << "the thumb on the first track cell for the first entry";
  EXPECT_EQ(Text(15, 5, 1), "\xB0");
  EXPECT_EQ(Text(15, 7, 1), "\x1F");
  EXPECT_EQ(At(15, 5).attribute, kNormal);

  list.Draw(true);
  EXPECT_EQ(At(5, 2).attribute, 0x4D);
  EXPECT_EQ(At(6, 2).attribute, 0x4F);
  ExpectRow(3, kCurrentFocused);

  // Moving draws the list again by itself. With five rows, entry 11 on the bottom row puts entry
  // 11 - 4 = 7 at the top.
  list.MoveTo(11);
  EXPECT_EQ(list.top(), 7u);
  // One leading blank, eight characters of the name and the mark fill the ten columns.
  EXPECT_EQ(Text(5, 7, 10), " a very l\xAF") << "a text too long for the width ends in the cut mark";
  ExpectRow(7, kCurrentFocused);
  EXPECT_EQ(Text(15, 6, 1), "\xFE") << "the thumb on the last track cell for the last entry";
}

TEST_F(ListBoxTest, AnEmptyListShowsItsTextAndAShortListNoScrollBar) {
  list.SetEmptyText("No Files");
  Fill(0);
  list.Draw(true);
  EXPECT_FALSE(list.current().has_value());
  EXPECT_EQ(Text(5, 3, 10), " No Files ");
  // Without entries, the text stands in the place of the current one and takes its colour.
  ExpectRow(3, kCurrentFocused);
  EXPECT_EQ(Text(5, 4, 10), std::string(10, ' '));
  ExpectRow(4, kNormal);
  for (int row = 3; row <= 7; ++row) EXPECT_EQ(At(15, row), (Cell{' ', kBackground})) << row;

  Fill(5);  // as many entries as rows: still no bar
  list.Draw(false);
  EXPECT_FALSE(list.HasScrollBar());
  // The blank and nine letters fill the width exactly, so no cut mark appears.
  EXPECT_EQ(Text(5, 7, 10), " blueberry");
  EXPECT_EQ(At(15, 3), (Cell{' ', kBackground}));
  EXPECT_FALSE(list.Contains(15, 3)) << "the bar's column is not the list's without a bar";
}

TEST_F(ListBoxTest, KeysMoveWithinTheEntriesAndLettersFindTheNextName) {
  struct Case {
    std::vector<int> keys;
    std::size_t current;
    std::size_t top;
  };
  // A page is five entries: from End, PgUp goes from 11 to 6 and the top from 7 to 2. A letter
  // looks onward from the current entry, so three a's from 0 stop at 3, 5 and 9, and the top
  // follows to 9 - 4 = 5. End then b wraps to entry 1, and a letter without a match leaves the
  // list where it was.
  const Case cases[] = {
      {{key::kUp}, 0, 0},
      {{key::kDown}, 1, 0},
      {{key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown}, 6, 2},  // scrolls as little as it must
      {{key::kEnd}, 11, 7},
      {{key::kEnd, key::kDown}, 11, 7},
      {{key::kEnd, key::kHome}, 0, 0},
      {{key::kPgDn}, 5, 5},
      {{key::kPgDn, key::kPgDn, key::kPgDn}, 11, 7},
      {{key::kEnd, key::kPgUp}, 6, 2},
      {{'a'}, 3, 0},
      {{'a', 'a', 'a'}, 9, 5},            // "Avocado two": letters without regard to case
      {{'a', 'a', 'a', 'a', 'a'}, 0, 0},  // round past the last "a" to the first
      {{'B'}, 1, 0},
      {{key::kEnd, 'b'}, 1, 1},
      {{'z'}, 0, 0},
  };
  for (const Case& c : cases) {
    // Refilling and reopening start each case at entry 0 with top 0, whatever the last one left.
    // Opening gives the button the focus, so it has to be moved to the list before any key.
    Fill(names.size());
    form.Open();
    form.FocusTo(list);
    std::string keys;
    for (int code : c.keys) {
      form.HandleEvent(Key(code));
      keys += key::KeyName(code) + " ";
    }
    EXPECT_EQ(list.current(), c.current) << keys;
    EXPECT_EQ(list.top(), c.top) << keys;
    // The first visible entry is on row 3, so entry 9 with top 5 is on row 7.
    EXPECT_EQ(list.RowOf(c.current), 3 + static_cast<int>(c.current - c.top)) << keys;
    ExpectRow(list.RowOf(c.current), kCurrentFocused);
  }
  // The last case left entry 0 current, which is the one Enter reports.
  form.HandleEvent(Key(key::kEnter));
  EXPECT_EQ(chosen, (std::vector<std::size_t>{0}));
}

TEST_F(ListBoxTest, PressesDoubleClicksTheScrollBarDragsAndTheWheel) {
  form.Open();
  ASSERT_TRUE(form.HasFocus(button));
  // With the top at 0, row 5 shows entry 5 - 3 = 2.
  form.HandleEvent(Mouse(Event::Kind::kMousePress, 8, 5));
  EXPECT_TRUE(form.HasFocus(list)) << "a press on an entry gives the list the focus";
  EXPECT_EQ(list.current(), 2u);
  // A drag event below the list moves on by one entry wherever the pointer is, so two of them go
  // from 2 to 4.
  form.HandleEvent(Mouse(Event::Kind::kMouseDrag, 8, 9));  // below the list: one further
  form.HandleEvent(Mouse(Event::Kind::kMouseDrag, 8, 9));
  EXPECT_EQ(list.current(), 4u);
  form.HandleEvent(Mouse(Event::Kind::kMouseRelease, 8, 9));
  form.HandleEvent(Mouse(Event::Kind::kMouseDrag, 8, 3));
  EXPECT_EQ(list.current(), 4u) << "the release ended the drag";
  EXPECT_TRUE(chosen.empty());

  form.HandleEvent(Mouse(Event::Kind::kMousePress, 8, 4, true));
  form.HandleEvent(Mouse(Event::Kind::kMouseRelease, 8, 4));
  EXPECT_EQ(chosen, (std::vector<std::size_t>{1})) << "a double click chooses";

  form.HandleEvent(Mouse(Event::Kind::kMousePress, 15, 7));  // the down arrow
  EXPECT_EQ(list.current(), 2u);
  // For entry 2 the thumb is still on row 4, so row 6 counts as below it. The page moves current
  // and top by five each, to 7 and 5.
  form.HandleEvent(Mouse(Event::Kind::kMousePress, 15, 6));  // the track below the thumb: a page
  EXPECT_EQ(list.current(), 7u);
  EXPECT_EQ(list.top(), 5u);
  form.HandleEvent(Mouse(Event::Kind::kMousePress, 15, 3));  // the up arrow
  EXPECT_EQ(list.current(), 6u);

  // Three entries on would make the top 8, but the last full view starts at 12 - 5 = 7. Entry 6
  // then lies above the view, so 7 becomes current.
  form.HandleEvent(Wheel(8, 3, +1));
  EXPECT_EQ(list.top(), 7u) << "three entries a notch, no further than the end";
  EXPECT_EQ(list.current(), 7u) << "the current entry kept in view";
  // Two notches back are six entries, from 7 to 1. The view now ends at entry 5, which becomes
  // current in place of 7.
  form.HandleEvent(Wheel(8, 3, -2));
  EXPECT_EQ(list.top(), 1u);
  EXPECT_EQ(list.current(), 5u);
  form.HandleEvent(Wheel(8, 2, -1));  // on the label: not the list's
  EXPECT_EQ(list.top(), 1u);
}

}  // namespace
}  // namespace tavro::ui
