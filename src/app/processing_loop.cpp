#include "app/processing_loop.h"

#include <optional>

#include "app/archive_description_text.h"
#include "description/description_files.h"
#include "screens/archiver_screen.h"
#include "screens/choose_process_options.h"
#include "screens/choose_zip_file.h"
#include "screens/edit_description.h"

namespace tavro {
namespace {

// Steps 4 to 7 of a pass: each screen returns what the user chose, and the
// pass alone turns that into the program-wide state and decides what comes
// next. A step after an abort does not run.
void RunPass(ui::Toolkit& toolkit, ProgramState& state, bool description_file_loaded) {
  state.ProcessAborted = 0;
  const ZipChoice zip = ChooseZipFile(toolkit, state);
  state.ZipFileName = zip.name;
  if (zip.cancelled) {
    state.ProcessAborted = 1;
    return;
  }
  // Without a description file here, the archive's own description (if
  // it holds one) is the start text rather than the prompt.
  if (!description_file_loaded) {
    if (std::optional<DescriptionLineArray> own = ArchiveDescriptionLines(state.ZipFileName)) {
      state.DescriptionLines = *own;
      state.DescriptionLineEnds = LineEndsAsRead(*own);
    }
  }

  const ArchiveDescriptionSource archive_description = [&state] { return ArchiveDescriptionLines(state.ZipFileName); };
  // The undo steps of this pass, kept across the editor's showings.
  EditHistory history;
  while (EditDescription(toolkit, state.DescriptionLines, state.DescriptionLineEnds, history, state.ZipFileName,
                         archive_description) == EditorOutcome::kShowAgain) {}

  const std::optional<ProcessOptionFlags> options = ChooseProcessOptions(toolkit, state.ZipFileName);
  if (!options) {
    state.ProcessAborted = 1;
    return;
  }
  state.ProcessOptions = *options;

  WriteDescriptionFiles(state);
  RunArchiver(toolkit, state);
}

}  // namespace

void RunProcessingLoop(ui::Toolkit& toolkit, ProgramState& state) {
  while (state.ProcessAborted != 1) {
    toolkit.CursorOff();
    SetDefaultFirstLine(state);
    const bool loaded = LoadDescriptionFile(state);
    RunPass(toolkit, state, loaded);
    toolkit.HidePointer();
  }
}

}  // namespace tavro
