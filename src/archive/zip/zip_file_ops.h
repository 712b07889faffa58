#pragma once
// POSIX file operations of the update engine: whole reads and writes, kernel
// copies of byte ranges, and the temporary file that becomes the new archive.
// Functions return an empty string on success, otherwise the system's reason
// ("No space left on device").

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavro::zip {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1);

 private:
  int fd_ = -1;
};

std::string SystemReason(int error_number);

std::string PreadAll(int fd, std::uint64_t offset, char* out, std::size_t length);
std::string PwriteAll(int fd, std::uint64_t offset, const char* data, std::size_t length);

// Copies `length` bytes from `in` at `in_offset` to `out` at `out_offset` with
// copy_file_range, which lets the kernel share blocks where the file system
// can (reflink) and copy them itself otherwise. Falls back to read and write
// through a fixed buffer where the kernel cannot copy between the two files.
// Each 8 MiB piece is handed to writeback as soon as it is copied.
std::string CopyRange(int in, std::uint64_t in_offset, int out, std::uint64_t out_offset,
                      std::uint64_t length);

// fsync of a directory; file systems that cannot flush directories are not an error.
std::string SyncDirectory(int dirfd);

// The file that becomes the new archive, in the archive's directory.
//
// Where the file system offers O_TMPFILE the file has no name while it is
// written, so a killed process leaves nothing behind. It gets a name only to
// be renamed over the archive: linkat to a temporary name, then rename. A kill
// between those two calls is the one moment a named temporary file
// (".tavro-<pid>-<hex>.tmp") can be left. Elsewhere a named temporary file is
// used from the start and removed on every path the program controls.
class TempFile {
 public:
  enum class Kind { kUnnamedWherePossible, kNamed };

  TempFile() = default;
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  std::string Create(int dirfd, Kind kind);
  int Fd() const { return fd_.Get(); }
  bool Unnamed() const { return unnamed_; }
  const std::string& Name() const { return name_; }  // empty while unnamed

  // Gives the file the name `target` in its directory: over an existing file
  // when `replace`, otherwise only if no entry of that name exists (EEXIST).
  std::string Install(const std::string& target, bool replace);

 private:
  std::string LinkUnnamed(const std::string& name);

  int dirfd_ = -1;
  UniqueFd fd_;
  std::string name_;
  bool unnamed_ = false;
};

// A name for a temporary file in the archive's directory.
std::string TemporaryName();

}  // namespace tavro::zip
