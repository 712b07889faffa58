#pragma once
// Files in the current directory as the description files need them: a file
// read with read-only access, and the whole replacement of a file's
// contents. Every failure throws a RuntimeError whose place names the
// operation, the file and the reason, and stops the program (files whose
// failures the caller handles are in platform/os/files.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace tavro::platform {

// A regular file opened for reading with read-only access, so that a
// read-only file can be read. Anything else of that name (a directory, a
// FIFO, a socket, a device, through a symbolic link or not) fails at once
// with DOS error 5, never waiting for a writer. Places: "opening NAME",
// "reading NAME", "closing NAME", each followed by the reason in words:
// "opening FILE_ID.DIZ (not a regular file)".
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

// Gives the entry `name` (in the current directory) exactly `contents` as
// a regular file, or leaves it as it was.
//
// The new contents go to a temporary file beside the entry, are flushed to
// disk, and the temporary file is renamed over the entry only when it is
// complete; on failure it is removed. The rename replaces the entry itself:
// a symbolic link of that name (dangling or not) becomes the new regular
// file, and whatever it pointed to is never opened for writing. An existing
// regular file must be writable: one that cannot be opened for writing, and
// one with no write permission bit at all (the read-only attribute, which
// even the superuser respects here) fail with DOS error 5 at "writing NAME";
// so do a directory and any other entry that is not a regular file or a
// link. An existing file keeps its mode and, where permitted, its owner; a
// new file (a replaced link too) gets mode 0666 less the umask.
// Places: "writing NAME", "creating NAME" (the temporary file),
// "replacing NAME" (the rename), each followed by the reason in words.
void ReplaceFileContents(const std::string& name, std::string_view contents);

}  // namespace tavro::platform
