#include "app/processing_loop.h"

#include <optional>

#include "app/archive_description_text.h"
#include "archive/archiver_run.h"
#include "description/description_files.h"
#include "platform/os/files.h"
#include "screens/archiver_screen.h"
#include "screens/choose_process_options.h"
#include "screens/choose_zip_file.h"
#include "screens/edit_description.h"

namespace tavro {
namespace {

// Steps 4 to 7 of a pass: each screen returns what the user chose, and the
// pass alone turns that into the program-wide state and decides what comes
// next. A step after an abort does not run. `start_text_here`: the text
// comes from a description file here, or is what an aborted pass left.
// `history`: the editor's undo steps, which an aborted pass hands on.
void RunPass(ui::Toolkit& toolkit, ProgramState& state, bool start_text_here, EditHistory& history) {
  state.ProcessAborted = 0;
  const ZipChoice zip = ChooseZipFile(toolkit, state);
  state.ZipFileName = zip.name;
  if (zip.cancelled) {
    state.ProcessAborted = 1;
    return;
  }
  // The titles name the file the pass works on, and say when it is new.
  const std::string archive = ArchivePathWithExtension(state.ZipFileName);
  EditorArchiveNote note;
  note.new_archive = !platform::PathExists(archive);
  // Without a start text here, the archive's own description (if it holds
  // one) is the start text rather than the prompt; with one, the editor
  // says when the archive holds another.
  if (const std::optional<DescriptionLineArray> own = ArchiveDescriptionLines(state.ZipFileName)) {
    if (!start_text_here) {
      state.DescriptionLines = *own;
      state.DescriptionLineEnds = LineEndsAsRead(*own);
    }
    note.other_text = state.DescriptionLines != *own;
  }

  const ArchiveDescriptionSource archive_description = [&state] { return ArchiveDescriptionLines(state.ZipFileName); };
  while (EditDescription(toolkit, state.DescriptionLines, state.DescriptionLineEnds, history, archive,
                         archive_description, note) == EditorOutcome::kShowAgain) {}

  const std::optional<ProcessOptionFlags> options = ChooseProcessOptions(toolkit, archive, note.new_archive);
  if (!options) {
    // The text stays as the editor left it, for the next pass.
    state.DescriptionKept = 1;
    state.ProcessAborted = 1;
    return;
  }
  state.DescriptionKept = 0;
  state.ProcessOptions = *options;

  WriteDescriptionFiles(state);
  RunArchiver(toolkit, state);
}

}  // namespace

void RunProcessingLoop(ui::Toolkit& toolkit, ProgramState& state) {
  EditHistory history;
  RunProcessingLoop(toolkit, state, history);
}

void RunProcessingLoop(ui::Toolkit& toolkit, ProgramState& state, EditHistory& history) {
  while (state.ProcessAborted != 1) {
    toolkit.CursorOff();
    // After an abort in the options dialog the next pass goes on from the
    // text the user left, with its undo steps; otherwise it starts anew.
    bool start_text_here = state.DescriptionKept == 1;
    if (!start_text_here) {
      history = {};
      SetDefaultFirstLine(state);
      start_text_here = LoadDescriptionFile(state);
    }
    RunPass(toolkit, state, start_text_here, history);
    toolkit.HidePointer();
  }
}

}  // namespace tavro
