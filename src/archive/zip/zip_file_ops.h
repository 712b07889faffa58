#pragma once
// POSIX file operations of the update engine: whole reads and writes, kernel
// copies of byte ranges, the lock on an archive, and the temporary file that
// becomes the new archive. A failure is a Status whose message is the
// system's reason ("No space left on device") and whose error number is the
// errno behind it.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/status.h"

namespace tavro::zip {

using Status = tavro::Status;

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
// The failure of a system call: its reason and errno.
Status SystemFailure(int error_number);

Status PreadAll(int fd, std::uint64_t offset, char* out, std::size_t length);
Status PwriteAll(int fd, std::uint64_t offset, const char* data, std::size_t length);

// Copies `length` bytes from `in` at `in_offset` to `out` at `out_offset` with
// copy_file_range, which lets the kernel share blocks where the file system
// can (reflink) and copy them itself otherwise. Falls back to read and write
// through a fixed buffer where the kernel cannot copy between the two files.
// Each 8 MiB piece is handed to writeback as soon as it is copied.
Status CopyRange(int in, std::uint64_t in_offset, int out, std::uint64_t out_offset, std::uint64_t length);

// fsync of a directory; file systems that cannot flush directories are not an error.
Status SyncDirectory(int dirfd);

// The exclusive advisory lock (flock) on an open archive, tried until it is
// had or `wait` has passed. Released when the descriptor is closed.
enum class LockOutcome {
  kLocked,
  kBusy,         // another process held it for all of `wait`
  kUnsupported,  // the file system has no locks (some network file systems)
};
LockOutcome LockExclusive(int fd, std::chrono::steady_clock::time_point deadline);

// The file that becomes the new archive, in the archive's directory.
//
// Where the file system offers O_TMPFILE the file has no name while it is
// written, so a killed process leaves nothing behind. It gets a name only to
// be renamed over the archive: linkat to a temporary name, then rename. A kill
// between those two calls is the one moment a named temporary file can be
// left. Elsewhere a named temporary file is used from the start and removed
// on every path the program controls. The name says whose it is (see
// TemporaryName), so a later update of the same archive can remove it once
// its process is gone.
//
// A named temporary file is reported to the temporary-file hooks (see
// SetTemporaryFileHooks) while its name stands.
class TempFile {
 public:
  enum class Kind { kUnnamedWherePossible, kNamed };

  TempFile() = default;
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // `archive_name`: the name of the archive in that directory.
  Status Create(int dirfd, const std::string& archive_name, Kind kind);
  int Fd() const { return fd_.Get(); }
  bool Unnamed() const { return unnamed_; }
  const std::string& Name() const { return name_; }  // empty while unnamed

  // Gives the file the name `target` in its directory: over an existing file
  // when `replace`, otherwise only if no entry of that name exists (a
  // failure with error number EEXIST).
  Status Install(const std::string& target, bool replace);

 private:
  Status LinkUnnamed(const std::string& name);
  // name_ has been given to the file / has gone from the directory.
  void Named();
  void NameGone();

  int dirfd_ = -1;
  int hook_token_ = -1;
  std::string archive_name_;
  UniqueFd fd_;
  std::string name_;
  bool unnamed_ = false;
};

// A clean-up hook: `named` is called when a temporary file of an update
// gets a name in the directory `dirfd` and returns a token; `gone` with that
// token once the name has gone (renamed over the archive or removed). A
// program that can be ended by a signal in the middle of an update uses it
// to remove the file then. Unset (the default), nothing is called.
struct TemporaryFileHooks {
  int (*named)(int dirfd, const char* name) = nullptr;
  void (*gone)(int token) = nullptr;
};
void SetTemporaryFileHooks(TemporaryFileHooks hooks);

// A name for a temporary file of the archive `archive_name` made by this
// process: ".ARCHIVE.tavro-PID-UNIQUE.tmp" (the archive's name cut so that
// the whole stays within a file name's 255 bytes).
std::string TemporaryName(const std::string& archive_name);

// The process id in `name` when it is a temporary file name of the archive
// `archive_name`; 0 otherwise.
pid_t TemporaryFileOwner(const std::string& name, const std::string& archive_name);

// Removes the temporary files of `archive_name` in the directory whose
// process no longer runs on this machine, and returns their names.
// Files of processes that still run (or that this process may not signal)
// are left alone. Reads the whole directory.
std::vector<std::string> RemoveLeftoverTemporaryFiles(int dirfd, const std::string& archive_name);

// The same for a run that updates many archives: each directory is read once,
// by the first update in it, for the temporary-file names of all its
// archives; later updates there look only at the names of their own archive
// that this listing found. A directory of many files thus costs one listing
// per run, not one per archive.
class LeftoverSweep {
 public:
  std::vector<std::string> Remove(int dirfd, const std::string& archive_name);

 private:
  struct Listed {
    dev_t device;
    ino_t inode;
    std::vector<std::string> names;  // temporary-file names of any archive
  };
  std::vector<Listed> directories_;
};

}  // namespace tavro::zip
