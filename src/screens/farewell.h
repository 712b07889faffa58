#pragma once

#include "ui/toolkit.h"

namespace tavro {

// The farewell screen, drawn on the user's normal screen after full-screen
// mode has been left, so that its frame and "Thank You!" stay after the
// program has ended and the shell's prompt continues at row 21.
void ShowFarewellScreen(ui::Toolkit& toolkit);

}  // namespace tavro
