#pragma once
// Where the archiver's runs write, declared here so that the runs know no
// screen: the program's screen (a face above the toolkit, in app/) or the
// batch mode's standard output and error. Both the built-in archiver and
// the runs handed to the command interpreter write through it.

#include <functional>
#include <string>
#include <string_view>

#include "platform/os/process.h"
#include "state/status.h"

namespace tavro {

// Why a run handed to the command interpreter failed.
struct InterpreterFailure {
  enum class Kind {
    kNotRun,       // its command line was refused; `reason` says why
    kCannotStart,  // the interpreter could not be started; `reason` is the system's
    kEnded,        // it ran and ended other than with exit code 0; see `outcome`
  };
  Kind kind = Kind::kNotRun;
  std::string interpreter;
  std::string command_line;  // kEnded: the line it ran
  std::string reason;
  platform::ChildOutcome outcome;
};

class ArchiverOutput {
 public:
  virtual ~ArchiverOutput() = default;
  // One line of the archiver's report of its work. A face that shows lines
  // in a width of its own breaks a longer one at its last blank that fits,
  // and goes on indented.
  virtual void WriteLine(std::string_view text) = 0;
  // Starts `interpreter` with the one argument `command_line` and waits
  // until it ends; what it prints goes where this output shows.
  virtual Result<platform::ChildOutcome> RunChild(const std::string& interpreter, const std::string& command_line) = 0;
  // Tells why a run through the command interpreter failed.
  virtual void InterpreterFailed(const InterpreterFailure& failure) = 0;
};

// How the screen stands as a run begins, for a run handed to the command
// interpreter, which writes on the terminal's own screen rather than on the
// program's: whether the screen has been cleared since the last run, and
// the line the program wrote at its top since (the comment run's tail).
struct RunScreen {
  bool cleared = false;
  std::string top_line;
};

// The program's screen during a pass's archiver runs: the output above and
// what the pass does with the screen around the runs.
class ArchiverScreen : public ArchiverOutput {
 public:
  // Hides the mouse pointer, clears the screen (the text cursor at the top
  // left) and shows it.
  virtual void BeginRuns() = 0;
  // Clears the screen, the text cursor at the top left, without showing it.
  virtual void Clear() = 0;
  // One line as the screen's teletype writes it, wrapped where the screen wraps.
  virtual void WriteTextLine(std::string_view text) = 0;
  virtual void Beep() = 0;
  // Keeps a failed run's output in view until the user presses a key (or clicks).
  virtual void PauseAfterFailure() = 0;
  // Hands the terminal over for `run` (a run through the command
  // interpreter), as `screen` says it stands; returns what `run` returns.
  virtual Status HandOver(const RunScreen& screen, const std::function<Status()>& run) = 0;
};

}  // namespace tavro
