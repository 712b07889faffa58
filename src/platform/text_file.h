#pragma once
// Files in the current directory as the description files need them: the
// DOS directory search, a file read with read-only access, and the whole
// replacement of a file's contents. Every failure throws a RuntimeError
// whose place names the operation and the file.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::platform {

// The DOS directory search for `name` in the current directory: an entry of
// exactly that name, of any kind (file, directory, link, other), or else an
// entry whose name matches without regard to (ASCII) case. Returns the name
// as it stands in the directory; of several case variants the one that
// sorts first bytewise. An unreadable directory finds nothing.
std::optional<std::string> FindDirectoryEntry(std::string_view name);

// A file opened for reading with read-only access, so that a read-only file
// can be read. Places: "opening NAME", "reading NAME", "closing NAME".
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::string name);
  ~ReadOnlyFile();
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Up to `size` bytes; 0 at the end of the file.
  std::size_t Read(char* buffer, std::size_t size);
  void Close();

 private:
  std::string name_;
  int fd_ = -1;
};

// Gives the file `name` (in the current directory, or through a symbolic
// link where it is one) exactly `contents`, or leaves it as it was.
//
// The new contents go to a temporary file beside the target, are flushed to
// disk, and the temporary file is renamed over the target only when it is
// complete; on failure it is removed. An existing target must be writable:
// a directory, a file that cannot be opened for writing, a file that is not
// a regular file, and a file with no write permission bit at all (the
// read-only attribute, which even the superuser respects here) fail with
// DOS error 5 at "writing NAME". An existing file keeps its mode and, where
// permitted, its owner; a new file gets mode 0666 less the umask.
// Places: "writing NAME", "creating NAME" (the temporary file),
// "replacing NAME" (the rename).
void ReplaceFileContents(const std::string& name, std::string_view contents);

// Files the archiver reads, whose failures it reports in its own lines
// rather than stopping the program.

// Whether `path` names something (following symbolic links).
bool PathExists(const std::string& path);

// Reads the file at `path` into `bytes`, at most `limit` bytes of it.
// Returns 0, or the errno of the failed open or read. `*too_long` tells
// whether the file holds more than `limit` bytes.
int ReadFileUpTo(const std::string& path, std::size_t limit, std::string* bytes, bool* too_long);

}  // namespace tavro::platform
