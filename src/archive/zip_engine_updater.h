#pragma once
// The program's ZIP update engine (archive/zip) behind the built-in
// archiver's updater interface.

#include <memory>
#include <string>

#include "archive/archive_updater.h"

namespace tavro {
namespace zip {
class LeftoverSweep;
}

// The updaters it makes share one look for leftover temporary files, so a
// run over many archives of a directory lists that directory once.
class ZipEngineUpdaterFactory : public ArchiveUpdaterFactory {
 public:
  ZipEngineUpdaterFactory();
  ~ZipEngineUpdaterFactory() override;
  std::unique_ptr<ArchiveUpdater> Create(std::string archive_path) override;

 private:
  std::unique_ptr<zip::LeftoverSweep> sweep_;
};

}  // namespace tavro
