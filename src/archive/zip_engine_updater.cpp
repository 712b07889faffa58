/*
 * Adapts the ZIP update engine to the archiver's updater interface: Open, PutFile and SetComment
 * pass straight through, while Commit also translates the engine's report into the caller's
 * summary. The factory owns the leftover sweep that its updaters share, and constructing it
 * installs the temporary-file hooks before it can make an updater.
 */
#include "archive/zip_engine_updater.h"

#include <utility>

#include "archive/zip/zip_file_ops.h"
#include "archive/zip/zip_update.h"
#include "platform/os/ending_signal_cleanup.h"

namespace tavro {
namespace {

class ZipEngineUpdater : public ArchiveUpdater {
 public:
  ZipEngineUpdater(std::string archive_path, zip::LeftoverSweep* sweep) : update_(std::move(archive_path)) {
    update_.SetLeftoverSweep(sweep);
  }

  Status Open() override { return update_.Open(); }
  Status PutFile(std::string entry_name, std::string source_path) override {
    // What the archiver adds are description files: text.
    return update_.PutFile(std::move(entry_name), std::move(source_path), zip::EntryContent::kText);
  }
  Status SetComment(std::string bytes) override { return update_.SetComment(std::move(bytes)); }
  Status Commit(UpdateSummary* summary) override {
    zip::CommitReport report;
    Status status = update_.Commit(&report);
    // Passed on before the status is looked at, so a failed commit still tells how many leftovers
    // went; the other summary fields are then left as the caller had them.
    if (summary != nullptr) summary->removed_leftovers = report.removed_leftovers;
    if (status && summary != nullptr) {
      summary->created = report.created;
      summary->comment_set = report.comment_set;
      summary->notes = report.notes;
      summary->entries.clear();
      for (const auto& [name, action] : report.entries) {
        summary->entries.emplace_back(
            name, action == zip::EntryAction::kReplaced ? EntryChange::kReplaced : EntryChange::kAdded);
      }
    }
    return status;
  }

 private:
  zip::ZipUpdate update_;
};

}  // namespace

// The lambdas capture nothing, so the hooks stay valid after this factory is gone.
ZipEngineUpdaterFactory::ZipEngineUpdaterFactory() : sweep_(std::make_unique<zip::LeftoverSweep>()) {
  // A signal that ends the program in the middle of an update removes the
  // update's named temporary file.
  zip::SetTemporaryFileHooks(
      {[](int dirfd, const char* name) { return platform::ending_signal_cleanup::Remember(dirfd, name); },
       [](int token) { platform::ending_signal_cleanup::Forget(token); }});
}
// Defined here because the header only forward-declares LeftoverSweep, and unique_ptr needs the
// complete type to delete it.
ZipEngineUpdaterFactory::~ZipEngineUpdaterFactory() = default;

std::unique_ptr<ArchiveUpdater> ZipEngineUpdaterFactory::Create(std::string archive_path) {
  // The updater gets a bare pointer and the factory keeps ownership, so the factory should outlive
  // its updaters.
  return std::make_unique<ZipEngineUpdater>(std::move(archive_path), sweep_.get());
}

}  // namespace tavro
