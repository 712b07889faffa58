/*
 * Carries out one archiver run in a child process, after two checks that can refuse it beforehand:
 * the command line first, then the length of the archive file. Each failing step completes the
 * same failure record, reports it on the output and returns a failed status, so a caller has the
 * reason both shown and in hand. The child is started only when both checks pass.
 */
#include "archive/interpreter_run.h"

#include <cstdlib>

#include "archive/archive_lookup.h"
#include "archive/zip/zip_entry_reader.h"
#include "platform/os/display_name.h"

namespace tavro {

// An unset variable and an empty one both come back as "", so callers need a single test.
std::string CommandInterpreter() {
  const char* comspec = std::getenv(std::string(kInterpreterVariable).c_str());
  return comspec == nullptr ? std::string() : std::string(comspec);
}

Status RunThroughInterpreter(const std::string& interpreter, const ArchiverRun& run, ArchiverOutput& output) {
  InterpreterFailure failure;
  failure.interpreter = interpreter;
  const Result<std::string> command_line = CheckedDosCommandLine(run);
  if (!command_line) {
    failure.kind = InterpreterFailure::Kind::kNotRun;
    failure.reason = command_line.status().message();
    output.InterpreterFailed(failure);
    return Status::Fail("not run: " + failure.reason);
  }
  // A failed upload's 0 bytes are no archive: the DOS archiver is not
  // given them to write into either. The file is the one the DOS archiver
  // takes the name for, in any letter case.
  const Result<ArchiveLookup> found = LookUpArchive(run.archive_name);
  // A failed lookup does not refuse the run: the name with its extension is used instead, and the
  // length check decides.
  const std::string archive = found ? found->path : ArchivePathWithExtension(run.archive_name);
  if (const Status length = zip::CheckArchiveFileLength(archive); !length) {
    failure.kind = InterpreterFailure::Kind::kNotRun;
    failure.reason = platform::NameForDisplay(archive) + " is " + length.message() + "; remove it to make a new one";
    output.InterpreterFailed(failure);
    return Status::Fail("not run: " + failure.reason);
  }
  // Set only now, so the two refusals above are reported without a command line.
  failure.command_line = command_line.value();
  const Result<platform::ChildOutcome> outcome = output.RunChild(interpreter, failure.command_line);
  if (!outcome) {
    failure.kind = InterpreterFailure::Kind::kCannotStart;
    failure.reason = outcome.status().message();
    output.InterpreterFailed(failure);
    // The system's error number is passed on with the text.
    return Status::Fail("cannot start " + interpreter + ": " + failure.reason, outcome.status().error_number());
  }
  if (outcome->Succeeded()) return Status::Ok();
  failure.kind = InterpreterFailure::Kind::kEnded;
  failure.outcome = outcome.value();
  output.InterpreterFailed(failure);
  return Status::Fail("the archiver run '" + failure.command_line + "' ended with " +
                      platform::DescribeOutcome(failure.outcome));
}

}  // namespace tavro
