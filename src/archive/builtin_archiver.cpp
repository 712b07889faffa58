/*
 * Carries out one archiver run, adding a description file or setting the comment, and reports it
 * line by line. Both kinds settle the archive's path, note whether it exists, check their input
 * and leave the writing to UpdateArchive. Failures inside a run go through RunReport::Failed,
 * which prints the error and what became of the archive and returns the Status to hand back.
 * Existence has to be noted before the update, since afterwards a new archive would look like an
 * old one.
 */
#include "archive/builtin_archiver.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "archive/archive_update.h"
#include "platform/os/display_name.h"
#include "platform/os/files.h"

namespace tavro {
namespace {

// "FILE_ID.DIZ", "FILE_ID.DIZ and DESC.SDI".
std::string Joined(const std::vector<std::string>& names) {
  // The separator is put before a name, so the first gets none and three names read "A, B and C".
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) joined += i + 1 == names.size() ? " and " : ", ";
    joined += names[i];
  }
  return joined;
}

// Failed ends its line with a full stop of its own, so one already there is taken off.
std::string WithoutFullStop(std::string_view text) {
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return std::string(text);
}

// The lines of one run on the output, and its failure.
class RunReport {
 public:
  // `creates`: the run would have created a missing archive. `added_before`:
  // what earlier runs of the pass added; `not_done`: this run's change, as
  // said when it was not made ("the comment was not set").
  RunReport(ArchiverOutput& output, std::string archive_path, bool existed, bool creates,
            const std::vector<std::string>& added_before, std::string not_done)
      : output_(output),
        archive_path_(platform::NameForDisplay(archive_path)),
        existed_(existed),
        creates_(creates),
        added_before_(added_before),
        not_done_(std::move(not_done)) {}

  void Line(std::string_view text) { output_.WriteLine(text); }

  // What the update left out of an archive that did not fit its end record.
  void Notes(const UpdateSummary& summary) {
    for (const std::string& note : summary.notes) {
      std::string text = note;
      // Turns "dropped 17 bytes" into "Dropped 17 bytes". The inner cast is needed because toupper
      // is undefined for negative values other than EOF.
      text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
      Line("  " + text + ".");
    }
  }

  // The error and what became of the archive; the run has failed.
  // `reason`: the error in short, for the line that says what was done.
  Status Failed(std::string_view message, std::string_view reason = {}) {
    Line("  Error: " + std::string(message));
    // Earlier additions are asked about first, because an archive that has gained entries in this
    // pass was not left as it was. With FILE_ID.DIZ added and DIZCMT unset, the line reads
    // "FILE_ID.DIZ was added; the comment was not set: DIZCMT is not set." A comment run on a
    // missing archive with nothing added before matches no branch, and the error line stands
    // alone.
    if (!added_before_.empty()) {
      Line("  " + Joined(added_before_) + (added_before_.size() == 1 ? " was added; " : " were added; ") + not_done_ +
           ": " + WithoutFullStop(reason.empty() ? message : reason) + ".");
    } else if (existed_) {
      Line("  " + archive_path_ + " was left as it was.");
    } else if (creates_) {
      Line("  " + archive_path_ + " was not created.");
    }
    return Status::Fail(std::string(message));
  }

 private:
  ArchiverOutput& output_;
  // Converted for display by the constructor: for messages, not for opening the archive.
  std::string archive_path_;
  bool existed_;
  bool creates_;
  // A reference, so the caller's list must outlive the report.
  const std::vector<std::string>& added_before_;
  std::string not_done_;
};

Status AddFile(const ArchiverRun& run, ArchiveUpdaterFactory& updaters, ArchiverOutput& output,
               const std::vector<std::string>& added_before) {
  const std::string archive_path = ArchivePathWithExtension(run.archive_name);
  const bool existed = platform::PathExists(archive_path);
  RunReport out(output, archive_path, existed, true, added_before, run.file_name + " was not");
  out.Line((existed ? "Updating ZIP: " : "Creating ZIP: ") + platform::NameForDisplay(archive_path));
  if (run.authenticity) {
    out.Line("  Authenticity verification (-!) is not available here; adding without it.");
  }

  const std::optional<std::string> source = platform::FindDirectoryEntry(run.file_name);
  if (!source) return out.Failed(run.file_name + " is not in the current directory.");

  // Entry name and source path are separate: the entry is called run.file_name whatever path the
  // lookup returned.
  const Result<UpdateSummary> summary =
      UpdateArchive(updaters, archive_path, {{{run.file_name, *source}}, std::nullopt}, UpdateMode::kWrite, output);
  if (!summary) return out.Failed(summary.status().message());

  // Printed from the summary once the update has succeeded, so no entry is announced that was then
  // not written.
  for (const auto& [name, change] : summary->entries) {
    out.Line((change == EntryChange::kReplaced ? "  Replacing: " : "  Adding: ") + name);
  }
  // A typo in the file dialog makes a new archive: it is said in words.
  if (summary->created) out.Line("  Created " + platform::NameForDisplay(archive_path) + ", a new archive.");
  out.Notes(*summary);
  return Status::Ok();
}

Status SetComment(const ArchiverRun& run, ArchiveUpdaterFactory& updaters, ArchiverOutput& output,
                  const std::vector<std::string>& added_before) {
  const std::string archive_path = ArchivePathWithExtension(run.archive_name);
  const bool existed = platform::PathExists(archive_path);
  RunReport out(output, archive_path, existed, false, added_before, "the comment was not set");
  out.Line("Commenting ZIP: " + platform::NameForDisplay(archive_path));

  // The string copy supplies the terminating zero that a string_view does not promise. The result
  // points into the environment, so it outlives that temporary.
  const char* variable_value = std::getenv(std::string(kCommentVariable).c_str());
  if (variable_value == nullptr || *variable_value == '\0') {
    return out.Failed(std::string(kCommentVariable) + " is not set, so there is no comment file to read.",
                      std::string(kCommentVariable) + " is not set");
  }
  const char* comment_file = variable_value;
  const std::string comment_file_shown = platform::NameForDisplay(comment_file);
  // The read stops at the limit and `more` tells that bytes remain, so a longer comment is refused
  // whole and not cut.
  Result<platform::FileStart> read = platform::ReadFileUpTo(comment_file, kMaxCommentBytes);
  if (!read) {
    return out.Failed("cannot read the comment file " + comment_file_shown + ": " + read.status().message() + ".");
  }
  if (read->more) {
    return out.Failed("the comment file " + comment_file_shown + " holds more than 65,535 bytes.");
  }
  const std::string& comment = read->bytes;
  // Comes after the comment file's checks, so a fault there is named first. Without this stop, the
  // updater would start a new archive for the missing one.
  if (!existed) return out.Failed("there is no archive " + platform::NameForDisplay(archive_path) + " to comment.");

  // An empty comment file still sets the optional, which makes a comment of zero bytes a change,
  // unlike the nullopt of an adding run.
  const Result<UpdateSummary> summary =
      UpdateArchive(updaters, archive_path, {{}, comment}, UpdateMode::kWrite, output);
  if (!summary) return out.Failed(summary.status().message());

  out.Line("  Comment set from " + comment_file_shown + " (" + std::to_string(comment.size()) +
           (comment.size() == 1 ? " byte)." : " bytes)."));
  out.Notes(*summary);
  return Status::Ok();
}

}  // namespace

Status RunBuiltInArchiver(const ArchiverRun& run, ArchiveUpdaterFactory& updaters, ArchiverOutput& output,
                          const std::vector<std::string>& added_before) {
  switch (run.operation) {
    case ArchiverOperation::kAddFile: return AddFile(run, updaters, output, added_before);
    case ArchiverOperation::kSetComment: return SetComment(run, updaters, output, added_before);
  }
  // Reached only with a value outside the enum; no report exists at this point, so nothing is
  // written to the output.
  return Status::Fail("unknown archiver operation");
}

}  // namespace tavro
