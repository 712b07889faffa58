#include "archive/zip_engine_updater.h"

#include <utility>

#include "archive/run_archiver.h"
#include "archive/zip/zip_update.h"

namespace tavro {
namespace {

UpdateStatus FromEngine(const zip::Status& status) {
  return status ? UpdateStatus::Ok() : UpdateStatus::Fail(status.message);
}

class ZipEngineUpdater : public ArchiveUpdater {
 public:
  explicit ZipEngineUpdater(std::string archive_path) : update_(std::move(archive_path)) {}

  UpdateStatus Open() override { return FromEngine(update_.Open()); }
  UpdateStatus PutFile(std::string entry_name, std::string source_path) override {
    return FromEngine(update_.PutFile(std::move(entry_name), std::move(source_path)));
  }
  UpdateStatus SetComment(std::string bytes) override { return FromEngine(update_.SetComment(std::move(bytes))); }
  UpdateStatus Commit(UpdateSummary* summary) override {
    zip::CommitReport report;
    const zip::Status status = update_.Commit(&report);
    if (status && summary != nullptr) {
      summary->created = report.created;
      summary->comment_set = report.comment_set;
      summary->entries.clear();
      for (const auto& [name, action] : report.entries) {
        summary->entries.emplace_back(name,
                                      action == zip::EntryAction::kReplaced ? EntryChange::kReplaced : EntryChange::kAdded);
      }
    }
    return FromEngine(status);
  }

 private:
  zip::ZipUpdate update_;
};

}  // namespace

std::unique_ptr<ArchiveUpdater> ZipEngineUpdaterFactory::Create(std::string archive_path) {
  return std::make_unique<ZipEngineUpdater>(std::move(archive_path));
}

void RunArchiver(ui::Toolkit& toolkit, ProgramState& state) {
  ZipEngineUpdaterFactory engine;
  RunArchiver(toolkit, state, engine);
}

}  // namespace tavro
