/*
 * Runs pop-up menus and other modal screens over queued keys and checks the returned choice, the
 * menu's size and the state left behind. The keys are queued before Run, which reads them until
 * the screen closes. A menu returns the number of the chosen item counted from 1, or 0 when it was
 * left with Escape. The last test sets a cursor and pointer state, runs one screen and compares
 * the state afterwards.
 */
#include "ui/popup_menu.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/scripted_console.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/toolkit.h"

namespace tavro::ui {
namespace {

using platform::CursorShape;
using platform::ScriptedConsole;

// The menu's size follows from its widest item.
TEST(PopupMenuTest, GeometryFollowsFromTheItems) {
  platform::ScriptedConsole console;
  Toolkit toolkit(console);
  PopupMenu menu(toolkit);
  menu.SetTopLeft(10, 4);
  menu.AddItem({"~A~b", 'A', ""});
  menu.AddItem({"~L~onger one", 'L', ""});
  // The widest item is 10 cells without its tildes, and 6 more make the width 16. Two items and
  // two frame rows make the height 4. Right and bottom are inclusive, hence the - 1.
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
  // The 't' belongs to an unavailable item and chooses nothing, Down passes over it from the first
  // item to the third, and Enter takes that one. Its number is 3 because unavailable items are
  // counted too.
  console.QueueKeys({'t', key::kDown, key::kEnter});
  EXPECT_EQ(menu.Run(), 3);
  // The second item is on row 6: top row 4, one row of frame, then the first item on row 5.
  EXPECT_EQ(console.CellAt(13, 6).attribute, 0x1C);  // drawn in the unavailable colour

  PopupMenu escapable(toolkit);
  escapable.SetTopLeft(10, 4);
  escapable.AddItem({"~O~ne", 'O', ""});
  escapable.SetEscapeLeaves(true);
  console.QueueKey(key::kEscape);
  EXPECT_EQ(escapable.Run(), 0);
}

// Every modal screen gives back the text cursor's shape and place and the
// pointer as they were, whatever it did with them while it ran.
TEST(ModalScreensTest, GiveBackCursorShapePlaceAndPointer) {
  struct Case {
    const char* what;
    // Each entry queues the key that closes its own screen before running it.
    std::function<void(Toolkit&, ScriptedConsole&)> run;
  };
  const Case cases[] = {
      {"pop-up menu",
       [](Toolkit& toolkit, ScriptedConsole& console) {
         PopupMenu menu(toolkit);
         menu.SetTopLeft(10, 4);
         menu.AddItem({"~O~ne", 'O', ""});
         console.QueueKey(key::kEnter);
         EXPECT_EQ(menu.Run(), 1);
       }},
      {"message box",
       [](Toolkit& toolkit, ScriptedConsole& console) {
         MessageBox box(toolkit);
         box.SetTitle(" Note ");
         box.AddLine("A line.");
         console.QueueKey(key::kSpace);
         box.Run();
       }},
      {"file dialog",
       [](Toolkit& toolkit, ScriptedConsole& console) {
         FileDialog dialog(toolkit);
         dialog.SetStartDirectory("/");
         console.QueueKey(key::kEscape);
         EXPECT_EQ(dialog.Run(), kDialogCancelled);
       }},
  };
  for (const Case& c : cases) {
    for (CursorShape shape : {CursorShape::kOff, CursorShape::kNormal, CursorShape::kInsert}) {
      ScriptedConsole console;
      Toolkit toolkit(console);
      toolkit.SetCursorShape(shape);
      toolkit.PlaceCursor(7, 21);
      // The pointer starts hidden because the screens show it while they run, which makes putting
      // it back visible to the test.
      toolkit.HidePointer();
      bool pointer_shown_while_running = false;
      // Each read overwrites the flag, so it ends with the pointer's state at the last read before
      // the screen closed.
      console.on_read = [&](const ScriptedConsole&) { pointer_shown_while_running = toolkit.pointer_visible(); };
      c.run(toolkit, console);
      // Shows that the screen did change the pointer, without which the next check would prove
      // nothing about restoring it.
      EXPECT_TRUE(pointer_shown_while_running) << c.what;
      EXPECT_FALSE(toolkit.pointer_visible()) << c.what;
      EXPECT_EQ(toolkit.cursor_shape(), shape) << c.what;
      EXPECT_EQ(toolkit.cursor_column(), 7) << c.what;
      EXPECT_EQ(toolkit.cursor_row(), 21) << c.what;
    }
  }
}

}  // namespace
}  // namespace tavro::ui
