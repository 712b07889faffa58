/*
 * Connects the archiver's output and pauses to the toolkit's screen, and its child programs to the
 * handed-over terminal. HandOver brackets the runs that need the real terminal, and RunChild and
 * InterpreterFailed belong inside it; the other methods write through the toolkit. The RunArchiver
 * overloads supply this screen and, where none is given, the updater factory.
 */
#include "screens/archiver_screen.h"

#include "archive/run_archiver.h"
#include "archive/zip_engine_updater.h"
#include "platform/os/display_name.h"
#include "platform/os/process.h"
#include "ui/modal.h"

namespace tavro {

void ToolkitArchiverScreen::WriteLine(std::string_view text) {
  constexpr std::size_t kWidth = platform::kScreenColumns;
  std::string continued;
  while (text.size() > kWidth) {
    // The search includes index 80, so a blank just past the edge still allows a full first line
    // of 80 characters.
    const std::size_t blank = text.rfind(' ', kWidth);
    // Continued text starts with two blanks. Breaking at the second of them would rebuild the same
    // text and loop forever, so a long word is left to the screen.
    if (blank == std::string_view::npos || blank <= 2) break;
    toolkit_.WriteTextLine(text.substr(0, blank));
    // `text` may be a view into `continued`, so the new string is built in full before the
    // assignment and `text` is pointed at it straight afterwards.
    continued = "  " + std::string(text.substr(blank + 1));
    text = continued;
  }
  toolkit_.WriteTextLine(text);
}

Result<platform::ChildOutcome> ToolkitArchiverScreen::RunChild(const std::string& interpreter,
                                                               const std::string& command_line) {
  return platform::RunProgram(interpreter, {interpreter, command_line});
}

void ToolkitArchiverScreen::InterpreterFailed(const InterpreterFailure& failure) {
  platform::Console& console = toolkit_.console();
  switch (failure.kind) {
    case InterpreterFailure::Kind::kNotRun:
      console.WaitForKeyHandedOver("Not run: " + failure.reason + ". " + std::string(kPressAnyKey));
      // Returns at once, without the line break the other two kinds write after their prompt.
      return;
    case InterpreterFailure::Kind::kCannotStart:
      console.WaitForKeyHandedOver("Cannot start " + platform::NameForDisplay(failure.interpreter) + ": " +
                                   failure.reason + ". " + std::string(kPressAnyKey));
      break;
    case InterpreterFailure::Kind::kEnded:
      console.WaitForKeyHandedOver("The archiver run ended with " + platform::DescribeOutcome(failure.outcome) + ". " +
                                   std::string(kPressAnyKey));
      break;
  }
  console.WriteHandedOver("\r\n");  // the next run's output starts below the prompt
}

void ToolkitArchiverScreen::BeginRuns() {
  toolkit_.HidePointer();
  toolkit_.ClearScreen();
  // Shows the cleared screen now, before the first line is written.
  toolkit_.Present();
}

void ToolkitArchiverScreen::Clear() { toolkit_.ClearScreen(); }

void ToolkitArchiverScreen::WriteTextLine(std::string_view text) { toolkit_.WriteTextLine(text); }

void ToolkitArchiverScreen::Beep() { toolkit_.Beep(); }

void ToolkitArchiverScreen::PauseAfterFailure() {
  toolkit_.WriteTextLine(kPressAnyKey);
  // The output goes on below the prompt afterwards.
  ui::ModalGuard guard(toolkit_);
  // Only a key or a button press ends the wait; other events, such as mouse movement, do not.
  ui::RunModal(toolkit_, [](const ui::Event& event) { return event.IsKey() || event.IsPress(); });
}

// The console's callback can return only an int, so the full Status leaves through the captured
// variable, and the 0 or 1 merely tells the console whether the run succeeded.
Status ToolkitArchiverScreen::HandOver(const RunScreen& screen, const std::function<Status()>& run) {
  platform::Console& console = toolkit_.console();
  Status status = Status::Ok();
  console.HandOver(screen.cleared, [&] {
    if (!screen.top_line.empty()) console.WriteHandedOver(screen.top_line + "\r\n");
    status = run();
    return status ? 0 : 1;
  });
  return status;
}

void RunArchiver(ui::Toolkit& toolkit, ProgramState& state, ArchiveUpdaterFactory& updaters) {
  ToolkitArchiverScreen screen(toolkit);
  // Calls the overload from run_archiver.h that takes the state first, not this function again.
  // The screen lives on the stack, just for this call.
  RunArchiver(state, screen, updaters);
}

void RunArchiver(ui::Toolkit& toolkit, ProgramState& state) {
  ZipEngineUpdaterFactory engine;
  RunArchiver(toolkit, state, engine);
}

}  // namespace tavro
