/*
 * Passes a set of changes to one updater in a fixed order: open, files, comment, commit.
 */
#include "archive/archive_update.h"

#include <memory>

namespace tavro {

Result<UpdateSummary> UpdateArchive(ArchiveUpdaterFactory& updaters, const std::string& archive_path,
                                    const ArchiveChanges& changes, UpdateMode mode, ArchiverOutput& output) {
  const std::unique_ptr<ArchiveUpdater> updater = updaters.Create(archive_path);
  Status status = updater->Open();
  for (const auto& [entry_name, source_path] : changes.files) {
    // After a failure the loop runs on without further calls, so the first error is the one
    // returned.
    if (status) status = updater->PutFile(entry_name, source_path);
  }
  if (status && changes.comment) status = updater->SetComment(*changes.comment);
  UpdateSummary summary;
  // In any other mode the earlier steps still report their errors, and the summary stays empty.
  if (status && mode == UpdateMode::kWrite) status = updater->Commit(&summary);
  // Comes before the status test, so removals recorded by a failed commit are still reported.
  for (const std::string& name : summary.removed_leftovers) {
    output.WriteLine("  Removed " + name + ", left by an update that did not finish.");
  }
  if (!status) return status;
  return summary;
}

}  // namespace tavro
