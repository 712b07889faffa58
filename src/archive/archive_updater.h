#pragma once
// What the built-in archiver needs of a ZIP update engine: one all-or-nothing
// update of one archive. The program's engine sits behind it
// (zip_engine_updater.h); tests put a fake in its place.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavro {

// A failure is a value with a message the user can act on.
struct UpdateStatus {
  bool ok = true;
  std::string message;
  static UpdateStatus Ok() { return {}; }
  static UpdateStatus Fail(std::string message) { return {false, std::move(message)}; }
  explicit operator bool() const { return ok; }
};

enum class EntryChange { kAdded, kReplaced };

struct UpdateSummary {
  bool created = false;  // the archive did not exist before
  std::vector<std::pair<std::string, EntryChange>> entries;
  bool comment_set = false;
};

class ArchiveUpdater {
 public:
  virtual ~ArchiveUpdater() = default;
  // Reads and checks the archive; a missing file starts a new one.
  virtual UpdateStatus Open() = 0;
  // Queues the bytes of `source_path` under `entry_name`; an entry whose
  // name matches without regard to case is replaced.
  virtual UpdateStatus PutFile(std::string entry_name, std::string source_path) = 0;
  // The archive comment, byte for byte (0 to 65,535 bytes).
  virtual UpdateStatus SetComment(std::string bytes) = 0;
  // Writes the update: all of it, or nothing at all.
  virtual UpdateStatus Commit(UpdateSummary* summary) = 0;
};

class ArchiveUpdaterFactory {
 public:
  virtual ~ArchiveUpdaterFactory() = default;
  virtual std::unique_ptr<ArchiveUpdater> Create(std::string archive_path) = 0;
};

}  // namespace tavro
