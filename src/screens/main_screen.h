#pragma once
// The main screen and its pop-up main menu.

#include <cstdint>

#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// The items of the main menu, numbered as the menu numbers them (the value
// kept in MainMenuChoice).
enum class MenuChoice : std::uint8_t { kStart = 1, kInstructions = 2, kExit = 3 };

// The dark-shade backdrop with the blue message box (22,20)-(58,22) whose
// inner row 21 is the menu's message line.
void DrawMainScreen(ui::Toolkit& toolkit);

// Runs the main menu until the user chooses an item and returns it. Sets
// the program-wide message colour.
MenuChoice RunMainMenu(ui::Toolkit& toolkit, const ProgramState& state);

}  // namespace tavro
