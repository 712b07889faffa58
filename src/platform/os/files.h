#pragma once
// Files looked up and read by the archiver and the batch mode, which report
// a failure in their own lines rather than stopping the program: the DOS
// directory search, whether a path names something, and the start of a
// file or of standard input. Nothing here throws.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "state/status.h"

namespace tavro::platform {

// The DOS directory search for `name` in the current directory: an entry of
// exactly that name, of any kind (file, directory, link, other), or else an
// entry whose name matches without regard to (ASCII) case. Returns the name
// as it stands in the directory; of several case variants the one that
// sorts first bytewise. An unreadable directory finds nothing.
std::optional<std::string> FindDirectoryEntry(std::string_view name);

// Whether `path` names something (following symbolic links).
bool PathExists(const std::string& path);

struct FileStart {
  std::string bytes;  // at most the limit asked for
  bool more = false;  // the file holds more bytes than that
};

// The first `limit` bytes of the regular file at `path` (symbolic links
// followed). A FIFO, socket or device is refused without being waited on or
// read ("Not a regular file"); a failed open or read gives the system's
// reason and errno.
Result<FileStart> ReadFileUpTo(const std::string& path, std::size_t limit);

// The same for standard input, whatever it is (a pipe, a terminal, a file),
// read until its end or the limit; here waiting is what the user asked for.
Result<FileStart> ReadStandardInputUpTo(std::size_t limit);

}  // namespace tavro::platform
