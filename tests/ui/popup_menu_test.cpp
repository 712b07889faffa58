#include "ui/popup_menu.h"

#include <gtest/gtest.h>

#include "platform/scripted_console.h"
#include "ui/toolkit.h"

namespace tavro::ui {
namespace {

// The menu's size follows from its widest item.
TEST(PopupMenuTest, GeometryFollowsFromTheItems) {
  platform::ScriptedConsole console;
  Toolkit toolkit(console);
  PopupMenu menu(toolkit);
  menu.SetTopLeft(10, 4);
  menu.AddItem({"~A~b", 'A', ""});
  menu.AddItem({"~L~onger one", 'L', ""});
  EXPECT_EQ(menu.frame(), (Rect{10, 4, 10 + 10 + 6 - 1, 4 + 2 + 2 - 1}));
  EXPECT_EQ(menu.ItemColumn(), 13);
}

TEST(PopupMenuTest, UnavailableItemsAreSkippedAndEscapeCanBeAllowed) {
  platform::ScriptedConsole console;
  Toolkit toolkit(console);
  PopupMenu menu(toolkit);
  menu.SetTopLeft(10, 4);
  menu.AddItem({"~O~ne", 'O', ""});
  menu.AddItem({"~T~wo", 'T', "", false});
  menu.AddItem({"T~h~ree", 'H', ""});
  console.QueueKeys({'t', key::kDown, key::kEnter});
  EXPECT_EQ(menu.Run(), 3);
  EXPECT_EQ(console.CellAt(13, 6).attribute, 0x1C);  // drawn in the unavailable colour

  PopupMenu escapable(toolkit);
  escapable.SetTopLeft(10, 4);
  escapable.AddItem({"~O~ne", 'O', ""});
  escapable.SetEscapeLeaves(true);
  console.QueueKey(key::kEscape);
  EXPECT_EQ(escapable.Run(), 0);
}

}  // namespace
}  // namespace tavro::ui
