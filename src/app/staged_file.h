#pragma once
// The batch mode's staged copies: a description's bytes (or a comment read
// from standard input) in a private file of the temporary directory
// ($TMPDIR, or /tmp), since the archiver adds files. The file is removed
// when the run ends, and by an ending signal (ending_signal_cleanup). Its
// name says whose it is, "tavro-FILE_ID.DIZ-PID-XXXXXX", so that what a
// killed run (SIGKILL, a power cut) left can be told from a file in use:
// RemoveLeftoverStagedFiles removes those whose process is gone, as the ZIP
// engine does with the temporary files of killed updates.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "state/status.h"

namespace tavro {

class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  // `what`: FILE_ID.DIZ, DESC.SDI or comment. The file gets the mode of a
  // file the user creates.
  Status Create(std::string_view what, std::string_view bytes);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int token_ = -1;
};

// The directory staged copies are made in.
std::string StagingDirectory();

// The process id in `name` when it has the form of a staged copy's name; 0 otherwise.
pid_t StagedFileOwner(std::string_view name);

// Removes the staged copies in `directory` that belong to this user and
// whose process no longer runs; returns their names.
std::vector<std::string> RemoveLeftoverStagedFiles(const std::string& directory);

}  // namespace tavro
