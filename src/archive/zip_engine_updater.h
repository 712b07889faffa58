#pragma once
// The program's ZIP update engine (archive/zip) behind the built-in
// archiver's updater interface.

#include <memory>
#include <string>

#include "archive/archive_updater.h"

namespace tavro {

class ZipEngineUpdaterFactory : public ArchiveUpdaterFactory {
 public:
  std::unique_ptr<ArchiveUpdater> Create(std::string archive_path) override;
};

}  // namespace tavro
