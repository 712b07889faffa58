#include "app/processing_loop.h"

#include "app/archiver_screen_output.h"
#include "archive/choose_zip_file.h"
#include "description/description_files.h"
#include "description/edit_description.h"

namespace tavro {

void RunProcessingLoop(ui::Toolkit& toolkit, ProgramState& state) {
  // Every step reports through the program-wide state; ProcessAborted is
  // the only result the loop looks at. Steps after an abort still run and
  // do nothing where they test the flag.
  while (state.ProcessAborted != 1) {
    toolkit.CursorOff();
    SetDefaultFirstLine(state);
    const bool loaded = LoadDescriptionFile(state);
    ChooseZipFile(toolkit, state);
    // Without a description file here, the archive's own description (if
    // it holds one) is the start text rather than the prompt.
    if (!loaded && state.ProcessAborted != 1) LoadArchiveDescription(state);
    EditDescription(toolkit, state);
    WriteDescriptionFiles(state);
    RunArchiver(toolkit, state);
    toolkit.HidePointer();
  }
}

}  // namespace tavro
