#pragma once
// Directories as the file dialog browses them: the process's working
// directory, canonical absolute paths, one pass over a directory's entries,
// and the details of one file. Nothing here changes the working directory.
// A path longer than the system takes whole (PATH_MAX) is walked through
// directory descriptors, so a directory that deep is listed as any other.

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "state/status.h"

namespace tavro::platform {

enum class EntryKind {
  kFile,       // a regular file, or a symbolic link to one
  kDirectory,  // a directory, or a symbolic link to one
  kOther,      // anything else: devices, pipes, sockets, dangling links
};

// The process's working directory as an absolute path without symbolic
// links ("/" when it cannot be found, for instance because it was removed).
std::string WorkingDirectory();

// `path` resolved against `base` when it is relative, then made canonical
// (absolute, no ".", "..", symbolic links or doubled "/"). Nothing when it
// does not name a directory that exists.
std::optional<std::string> CanonicalDirectory(std::string_view base, std::string_view path);

// The directory that holds `directory` (a canonical path); "/" for "/".
std::string ParentDirectory(std::string_view directory);

// `directory` and `name` joined with one "/" ("/" + name in the root).
std::string JoinPath(std::string_view directory, std::string_view name);

// Calls `each` with every entry of `directory` except "." and "..", in the
// order the directory holds them. Symbolic links are followed to find the
// kind. Fails with the system's reason and errno when the directory cannot
// be opened or read; `each` may have seen some entries by then.
Status ReadDirectory(const std::string& directory,
                     const std::function<void(std::string_view name, EntryKind kind)>& each);

struct FileDetails {
  std::uint64_t size = 0;
  std::time_t modified = 0;
  bool read_only = false;  // the owner may not write it
};

// The details of the file a path names (following symbolic links).
std::optional<FileDetails> ReadFileDetails(const std::string& path);

}  // namespace tavro::platform
