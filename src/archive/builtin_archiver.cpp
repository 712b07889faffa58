#include "archive/builtin_archiver.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/text_file.h"

namespace tavro {
namespace {

class ArchiverOutput {
 public:
  // `creates`: the run would have created a missing archive.
  ArchiverOutput(ui::Toolkit& toolkit, std::string archive_path, bool existed, bool creates)
      : toolkit_(toolkit), archive_path_(std::move(archive_path)), existed_(existed), creates_(creates) {}

  void Line(std::string_view text) { toolkit_.WriteTextLine(text); }

  // The temporary files of killed earlier updates that this one removed.
  void Leftovers(const UpdateSummary& summary) {
    for (const std::string& name : summary.removed_leftovers) {
      Line("  Removed " + name + ", left by an update that did not finish.");
    }
  }

  // What the update left out of an archive that did not fit its end record.
  void Notes(const UpdateSummary& summary) {
    for (const std::string& note : summary.notes) {
      std::string text = note;
      text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
      Line("  " + text + ".");
    }
  }

  // The error and what became of the archive; the run has failed.
  bool Failed(std::string_view message) {
    Line("  Error: " + std::string(message));
    if (existed_) {
      Line("  " + archive_path_ + " was left as it was.");
    } else if (creates_) {
      Line("  " + archive_path_ + " was not created.");
    }
    return false;
  }

 private:
  ui::Toolkit& toolkit_;
  std::string archive_path_;
  bool existed_;
  bool creates_;
};

bool AddFile(ui::Toolkit& toolkit, const ArchiverRun& run, ArchiveUpdaterFactory& updaters) {
  const std::string archive_path = ArchivePathWithExtension(run.archive_name);
  const bool existed = platform::PathExists(archive_path);
  ArchiverOutput out(toolkit, archive_path, existed, true);
  out.Line((existed ? "Updating ZIP: " : "Creating ZIP: ") + archive_path);
  if (run.authenticity) {
    out.Line("  Authenticity verification (-!) is not available here; adding without it.");
  }

  const std::optional<std::string> source = platform::FindDirectoryEntry(run.file_name);
  if (!source) return out.Failed(run.file_name + " is not in the current directory.");

  const std::unique_ptr<ArchiveUpdater> updater = updaters.Create(archive_path);
  UpdateSummary summary;
  Status status = updater->Open();
  if (status) status = updater->PutFile(run.file_name, *source);
  if (status) status = updater->Commit(&summary);
  out.Leftovers(summary);
  if (!status) return out.Failed(status.message());

  for (const auto& [name, change] : summary.entries) {
    out.Line((change == EntryChange::kReplaced ? "  Replacing: " : "  Adding: ") + name);
  }
  out.Notes(summary);
  return true;
}

bool SetComment(ui::Toolkit& toolkit, const ArchiverRun& run, ArchiveUpdaterFactory& updaters) {
  const std::string archive_path = ArchivePathWithExtension(run.archive_name);
  const bool existed = platform::PathExists(archive_path);
  ArchiverOutput out(toolkit, archive_path, existed, false);
  out.Line("Commenting ZIP: " + archive_path);

  const char* comment_file = std::getenv(std::string(kCommentVariable).c_str());
  if (comment_file == nullptr || *comment_file == '\0') {
    return out.Failed(std::string(kCommentVariable) + " is not set, so there is no comment file to read.");
  }
  Result<platform::FileStart> read = platform::ReadFileUpTo(comment_file, kMaxCommentBytes);
  if (!read) {
    return out.Failed("cannot read the comment file " + std::string(comment_file) + ": " + read.status().message() +
                      ".");
  }
  if (read->more) {
    return out.Failed("the comment file " + std::string(comment_file) + " holds more than 65,535 bytes.");
  }
  const std::string& comment = read->bytes;
  if (!existed) return out.Failed("there is no archive " + archive_path + " to comment.");

  const std::unique_ptr<ArchiveUpdater> updater = updaters.Create(archive_path);
  UpdateSummary summary;
  Status status = updater->Open();
  if (status) status = updater->SetComment(comment);
  if (status) status = updater->Commit(&summary);
  out.Leftovers(summary);
  if (!status) return out.Failed(status.message());

  out.Line("  Comment set from " + std::string(comment_file) + " (" + std::to_string(comment.size()) +
           (comment.size() == 1 ? " byte)." : " bytes)."));
  out.Notes(summary);
  return true;
}

}  // namespace

bool RunBuiltInArchiver(ui::Toolkit& toolkit, const ArchiverRun& run, ArchiveUpdaterFactory& updaters) {
  switch (run.operation) {
    case ArchiverOperation::kAddFile: return AddFile(toolkit, run, updaters);
    case ArchiverOperation::kSetComment: return SetComment(toolkit, run, updaters);
  }
  return false;
}

}  // namespace tavro
