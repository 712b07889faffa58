/*
 * Paints the backdrop and the message box, then runs a three-item pop-up menu whose help texts
 * appear on that box's inner row, so the screen is drawn before the menu runs.
 */
#include "screens/main_screen.h"

#include <string>

#include "screens/backdrop.h"
#include "ui/popup_menu.h"

namespace tavro {

void DrawMainScreen(ui::Toolkit& toolkit) {
  PaintBackdrop(toolkit);
  toolkit.FilledBoxWithShadow({22, 20, 58, 22}, 0x1E, 1);
  // The hot-key letter of the first menu item.
  toolkit.PlacePointer(30, 13);
}

MenuChoice RunMainMenu(ui::Toolkit& toolkit, const ProgramState& state) {
  toolkit.colours().MessageColour = 0x1F;
  const std::string version(state.VersionText.view());

  ui::PopupMenu menu(toolkit);
  menu.SetTopLeft(26, 12);
  menu.AddItem({" ~S~tart Program          ", 'S', " Start TAVRO Program Version " + version + " "});
  menu.AddItem({" ~I~nstructions           ", 'I', "  Display Instructions for TAVRO "});
  menu.AddItem({" ~E~xit Program           ", 'E', " Exit TAVRO Program Version " + version + " "});
  menu.SetMessagePosition(23, 21);
  menu.SetColours({.highlighted_hot = 0x1E, .highlighted = 0x7F, .hot = 0x1F, .normal = 0x1A, .unavailable = 0x1C});
  menu.SetFrame(4, " Main Menu ");
  menu.SetHighlight(1);
  menu.SetCloseButton(false);
  menu.SetEscapeLeaves(false);
  // The cast relies on the AddItem order above matching the values 1 to 3 of MenuChoice; an added
  // or moved item needs the enum changed with it.
  return static_cast<MenuChoice>(menu.Run());
}

}  // namespace tavro
