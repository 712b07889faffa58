#include "screens/farewell.h"

namespace tavro {

void ShowFarewellScreen(ui::Toolkit& toolkit) {
  toolkit.ClearScreen();
  toolkit.CursorOff();
  toolkit.console().Beep();
  toolkit.FrameBox({3, 3, 79, 20}, 0x0F, 2);
  toolkit.WriteCentred(18, 0x01, "Thank You!");
  toolkit.PlaceCursor(1, 21);
  // The console leaves full-screen mode and writes the screen down to the
  // frame's bottom row; the prompt continues on row 21.
  toolkit.console().ShowFinalScreen(toolkit.grid(), 20, 21);
  toolkit.console().Beep();
  toolkit.NormalCursor();
}

}  // namespace tavro
