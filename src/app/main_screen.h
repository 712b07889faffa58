#pragma once
// The main screen and its pop-up main menu.

#include <cstdint>

#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// The dark-shade backdrop with the blue message box (22,20)-(58,22) whose
// inner row 21 is the menu's message line.
void DrawMainScreen(ui::Toolkit& toolkit);

// Runs the main menu until the user chooses an item; returns 1 Start,
// 2 Instructions or 3 Exit. Sets the program-wide message colour.
std::uint8_t RunMainMenu(ui::Toolkit& toolkit, const ProgramState& state);

}  // namespace tavro
