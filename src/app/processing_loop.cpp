#include "app/processing_loop.h"

namespace tavro {

void RunProcessingLoop(ui::Toolkit& toolkit, ProgramState& state) {
  (void)toolkit;
  (void)state;
}

}  // namespace tavro
