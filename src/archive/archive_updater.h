#pragma once
// What the built-in archiver needs of a ZIP update engine: one all-or-nothing
// update of one archive. The program's engine sits behind it
// (zip_engine_updater.h); tests put a fake in its place.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "state/status.h"

namespace tavro {

enum class EntryChange { kAdded, kReplaced };

struct UpdateSummary {
  bool created = false;  // the archive did not exist before
  std::vector<std::pair<std::string, EntryChange>> entries;
  bool comment_set = false;
  // Parts of an archive that did not fit its end record exactly which the
  // update left out, one line each ("dropped 17 bytes after the end record").
  std::vector<std::string> notes;
  // Temporary files of earlier updates of this archive whose process is
  // gone, removed before this one wrote anything; filled in even when the
  // update then fails.
  std::vector<std::string> removed_leftovers;
};

class ArchiveUpdater {
 public:
  virtual ~ArchiveUpdater() = default;
  // Reads and checks the archive; a missing file starts a new one.
  virtual Status Open() = 0;
  // Queues the bytes of `source_path` under `entry_name`; an entry whose
  // name matches without regard to case is replaced. What is put is a
  // description file, stored as text (the ZIP "text" internal attribute).
  virtual Status PutFile(std::string entry_name, std::string source_path) = 0;
  // The archive comment, byte for byte (0 to 65,535 bytes).
  virtual Status SetComment(std::string bytes) = 0;
  // Writes the update: all of it, or nothing at all.
  virtual Status Commit(UpdateSummary* summary) = 0;
};

class ArchiveUpdaterFactory {
 public:
  virtual ~ArchiveUpdaterFactory() = default;
  virtual std::unique_ptr<ArchiveUpdater> Create(std::string archive_path) = 0;
};

}  // namespace tavro
