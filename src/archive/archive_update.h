#pragma once
// The engine sequence of one all-or-nothing update of an archive, shared by
// the built-in archiver's runs and the batch mode: open the archive, queue
// the files and the comment, and commit.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_updater.h"
#include "archive/archiver_output.h"
#include "state/status.h"

namespace tavro {

struct ArchiveChanges {
  // Entry name and the path of the file that holds its bytes.
  std::vector<std::pair<std::string, std::string>> files;
  std::optional<std::string> comment;
};

enum class UpdateMode {
  kWrite,      // commits the update
  kCheckOnly,  // opens the archive and queues the changes, and writes nothing
};

// Carries out `changes` on the archive at `archive_path` through an updater
// of `updaters`. The temporary files of killed earlier updates that the
// commit removed are reported on `output`, also when the update then fails.
Result<UpdateSummary> UpdateArchive(ArchiveUpdaterFactory& updaters, const std::string& archive_path,
                                    const ArchiveChanges& changes, UpdateMode mode, ArchiverOutput& output);

}  // namespace tavro
