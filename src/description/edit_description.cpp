#include "description/edit_description.h"

namespace tavro {

void EditDescription(ui::Toolkit& toolkit, ProgramState& state) {
  (void)toolkit;
  if (state.ProcessAborted == 1) return;
}

}  // namespace tavro
