/*
 * Does the file work behind replacing an archive: copying ranges, locking, flushing, and creating,
 * installing and clearing up temporary files. CopyRange first tries to share blocks, then to copy
 * inside the kernel, then to go through PreadAll and PwriteAll. A TempFile is created, written
 * through its descriptor and then installed under its final name; as long as it has a temporary
 * name, its destructor unlinks that name. Temporary names carry the process id, by which
 * RemoveStale recognises what a dead process left behind. The hooks in g_hooks are shared by all
 * TempFile objects.
 */
#include "archive/zip/zip_file_ops.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace tavro::zip {

// Closes the descriptor held so far before taking the new one; the default of -1 just closes. `fd`
// must not be the number already held, which would be closed and then kept.
void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::string SystemReason(int error_number) { return std::strerror(error_number); }

Status SystemFailure(int error_number) { return Status::Fail(SystemReason(error_number), error_number); }

// Loops because pread may return fewer bytes than asked for. It leaves the descriptor's file
// position alone, and a length of 0 succeeds without a system call.
Status PreadAll(int fd, std::uint64_t offset, char* out, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::pread(fd, out, length, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemFailure(errno);
    }
    // The file ended while bytes were still wanted. No errno belongs to this, so the failure
    // carries only words.
    if (n == 0) return Status::Fail("unexpected end of file");
    out += n;
    length -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return Status::Ok();
}

Status PwriteAll(int fd, std::uint64_t offset, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::pwrite(fd, data, length, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemFailure(errno);
    }
    // A write that accepts nothing sets no errno and would repeat forever, so it is reported as a
    // full disk.
    if (n == 0) return SystemFailure(ENOSPC);
    data += n;
    length -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return Status::Ok();
}

namespace {

// Written data is handed to writeback in pieces of this size, so that writing
// to disk overlaps the rest of the copy and the final fsync has less to wait for.
constexpr std::uint64_t kWriteBehind = std::uint64_t{8} << 20;

Status CopyThroughBuffer(int in, std::uint64_t in_offset, int out, std::uint64_t out_offset, std::uint64_t length) {
  constexpr std::size_t kBufferSize = 1 << 20;
  // No larger than the range itself, so a small copy does not allocate the full 1 MiB.
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, length)));
  std::uint64_t written_from = out_offset;  // not yet handed to writeback
  while (length > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length));
    Status status = PreadAll(in, in_offset, buffer.data(), n);
    if (status) status = PwriteAll(out, out_offset, buffer.data(), n);
    if (!status) return status;
    in_offset += n;
    out_offset += n;
    length -= n;
    // With full 1 MiB pieces this is reached after every eighth. The call only starts writeback
    // and its result is ignored; a tail shorter than 8 MiB is left to a later flush.
    if (out_offset - written_from >= kWriteBehind) {
      ::sync_file_range(out, static_cast<off_t>(written_from), static_cast<off_t>(out_offset - written_from),
                        SYNC_FILE_RANGE_WRITE);
      written_from = out_offset;
    }
  }
  return Status::Ok();
}

}  // namespace

Status CopyRange(int in, std::uint64_t in_offset, int out, std::uint64_t out_offset, std::uint64_t length) {
  // Where the file system shares blocks (reflink), the whole aligned part is
  // shared in one call; pieces would cost a call, and a flush request, each.
  constexpr std::uint64_t kBlock = 4096;
  // Cuts the length down to whole 4096-byte blocks. For 10,000,000 bytes that is 2441 blocks or
  // 9,998,336 bytes, and the remaining 1,664 go through the loop below.
  const std::uint64_t aligned = length & ~(kBlock - 1);
  if (in_offset % kBlock == 0 && out_offset % kBlock == 0 && aligned >= kWriteBehind) {
    file_clone_range clone{};
    clone.src_fd = in;
    clone.src_offset = in_offset;
    clone.src_length = aligned;
    clone.dest_offset = out_offset;
    // A failed clone is not an error: the offsets and length stay as they were, and the loop below
    // copies the whole range.
    if (::ioctl(out, FICLONERANGE, &clone) == 0) {
      in_offset += aligned;
      out_offset += aligned;
      length -= aligned;
    }
  }
  while (length > 0) {
    // Copies of the offsets, because copy_file_range advances what it is given. Passing them also
    // leaves the file positions of both descriptors untouched.
    auto from = static_cast<loff_t>(in_offset);
    auto to = static_cast<loff_t>(out_offset);
    const auto n = static_cast<std::size_t>(std::min(length, kWriteBehind));
    ssize_t done = ::copy_file_range(in, &from, out, &to, n, 0);
    if (done < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      // These errors can mean that the kernel will not copy between this pair of files. The buffer
      // copy resumes at the current offsets, so finished pieces are not repeated, and a descriptor
      // that is really bad fails again there with its own error.
      if (error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP ||
          error == EBADF) {
        return CopyThroughBuffer(in, in_offset, out, out_offset, length);
      }
      return SystemFailure(error);
    }
    if (done == 0) return Status::Fail("unexpected end of file");
    ::sync_file_range(out, static_cast<off_t>(out_offset), done, SYNC_FILE_RANGE_WRITE);
    in_offset += static_cast<std::uint64_t>(done);
    out_offset += static_cast<std::uint64_t>(done);
    length -= static_cast<std::uint64_t>(done);
  }
  return Status::Ok();
}

Status SyncDirectory(int dirfd) {
  // EINVAL and EROFS count as success: the first comes from file systems that cannot flush a
  // directory, the second from read-only ones.
  if (::fsync(dirfd) == 0 || errno == EINVAL || errno == EROFS) return Status::Ok();
  return SystemFailure(errno);
}

// flock has no timeout, so the lock is polled without blocking. The first try comes before the
// deadline is looked at, so a deadline already past still gets one attempt; the last sleep may
// overrun it by about 10 ms. An errno other than EINTR or EWOULDBLOCK ends the wait at once as
// kUnsupported.
LockOutcome LockExclusive(int fd, std::chrono::steady_clock::time_point deadline) {
  constexpr auto kPoll = std::chrono::milliseconds(10);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockOutcome::kLocked;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockOutcome::kUnsupported;
    if (std::chrono::steady_clock::now() >= deadline) return LockOutcome::kBusy;
    std::this_thread::sleep_for(kPoll);
  }
}

namespace {

constexpr std::string_view kTempMarker = ".tavro-";
constexpr std::string_view kTempSuffix = ".tmp";
// Room for the marker, a pid, a unique part and the suffix within NAME_MAX.
constexpr std::size_t kLongestArchivePart = 200;

// "." and the archive's name, cut to fit: the part every temporary file of
// that archive starts with.
std::string TemporaryPrefix(const std::string& archive_name) {
  std::string prefix = "." + archive_name.substr(0, kLongestArchivePart);
  prefix += kTempMarker;
  return prefix;
}

bool AllOf(std::string_view text, const char* allowed) {
  // Empty text is refused, so a name lacking its pid or its unique part does not pass as a
  // temporary file.
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

}  // namespace

// The counter makes calls at the same clock reading differ, also between threads. A clash is still
// possible, so callers create the name exclusively and retry on EEXIST. The pid is printed in
// decimal and the rest in lower-case hex, the digits TemporaryFileOwner accepts; a change to one
// needs the other.
std::string TemporaryName(const std::string& archive_name) {
  static std::atomic<unsigned> counter{0};
  const auto now = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  char unique[64];
  std::snprintf(unique, sizeof unique, "%ld-%llx", static_cast<long>(::getpid()),
                (now * 0x9E3779B97F4A7C15ULL) ^ counter.fetch_add(1));
  return TemporaryPrefix(archive_name) + unique + std::string(kTempSuffix);
}

// Takes the name apart again. For the archive GAME.ZIP, ".GAME.ZIP.tavro-4321-1a2b.tmp" leaves
// "4321-1a2b" between prefix and suffix, the dash is at 4 and the result is 4321.
pid_t TemporaryFileOwner(const std::string& name, const std::string& archive_name) {
  const std::string prefix = TemporaryPrefix(archive_name);
  // The length test comes first: it keeps the subtractions below from wrapping and the prefix and
  // suffix from overlapping.
  if (name.size() <= prefix.size() + kTempSuffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - kTempSuffix.size(), kTempSuffix.size(), kTempSuffix) != 0) {
    return 0;
  }
  // PID-UNIQUE between the prefix and the suffix.
  const std::string_view middle =
      std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - kTempSuffix.size());
  const std::size_t dash = middle.find('-');
  // At most 9 digits are accepted, so the value stays under 1,000,000,000 and std::stol cannot
  // overflow.
  if (dash == std::string_view::npos || !AllOf(middle.substr(0, dash), "0123456789") ||
      !AllOf(middle.substr(dash + 1), "0123456789abcdef") || dash > 9) {
    return 0;
  }
  const long pid = std::stol(std::string(middle.substr(0, dash)));
  return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

namespace {

// The names in the directory that have the form of a temporary file of some
// archive ("....tavro-....tmp").
std::vector<std::string> TemporaryFileNames(int dirfd) {
  std::vector<std::string> names;
  // Opens the directory afresh, because closedir closes the descriptor it was given and reading
  // moves its position; `dirfd` keeps both. A directory that cannot be listed simply yields no
  // names, so the clean-up is skipped without an error.
  const int listing = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return names;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with('.') && name.ends_with(kTempSuffix) && name.find(kTempMarker) != std::string_view::npos) {
      // Stores a copy, since the next readdir may overwrite the entry that `name` points into.
      names.emplace_back(name);
    }
  }
  ::closedir(dir);
  return names;
}

// Removes those of `names` that are temporary files of `archive_name` whose
// process is gone. What is removed, or no longer there, leaves `names`.
std::vector<std::string> RemoveStale(int dirfd, std::vector<std::string>& names, const std::string& archive_name) {
  std::vector<std::string> removed;
  std::vector<std::string> kept;
  for (std::string& name : names) {
    const pid_t owner = TemporaryFileOwner(name, archive_name);
    // Belongs to another archive, or is no temporary name at all. It stays listed, because
    // LeftoverSweep uses the same list for other archives.
    if (owner == 0) {
      kept.push_back(std::move(name));
      continue;
    }
    // Gone: no process of that id exists here. One that exists, even under
    // another user (EPERM), may still be writing it.
    if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) {
      kept.push_back(std::move(name));
      continue;
    }
    struct stat st {};
    // Without following links, a symbolic link is judged as itself and not by its target. What has
    // vanished or is not a regular file is dropped from the list without being removed.
    if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(dirfd, name.c_str(), 0) == 0) {
      removed.push_back(std::move(name));
    } else {
      // Could not be removed; staying in the list, it is tried again by a later sweep for this
      // archive.
      kept.push_back(std::move(name));
    }
  }
  names = std::move(kept);
  return removed;
}

}  // namespace

std::vector<std::string> RemoveLeftoverTemporaryFiles(int dirfd, const std::string& archive_name) {
  std::vector<std::string> names = TemporaryFileNames(dirfd);
  return RemoveStale(dirfd, names, archive_name);
}

std::vector<std::string> LeftoverSweep::Remove(int dirfd, const std::string& archive_name) {
  struct stat st {};
  // Without an identity for the directory there is nothing to file a listing under, so this call
  // reads it uncached.
  if (::fstat(dirfd, &st) != 0) return RemoveLeftoverTemporaryFiles(dirfd, archive_name);
  for (Listed& listed : directories_) {
    // Device and inode identify the directory, since the same one may be opened under different
    // descriptor numbers.
    if (listed.device == st.st_dev && listed.inode == st.st_ino) return RemoveStale(dirfd, listed.names, archive_name);
  }
  directories_.push_back({st.st_dev, st.st_ino, TemporaryFileNames(dirfd)});
  return RemoveStale(dirfd, directories_.back().names, archive_name);
}

namespace {
// Read without a lock, so the hooks must be set before other threads use a TempFile.
TemporaryFileHooks g_hooks;
}  // namespace

void SetTemporaryFileHooks(TemporaryFileHooks hooks) { g_hooks = hooks; }

// Call only after name_ is set, as the hook is given that string. A negative token counts as none,
// and `gone` is then not called for it.
void TempFile::Named() {
  if (g_hooks.named != nullptr) hook_token_ = g_hooks.named(dirfd_, name_.c_str());
}

// Call only once the directory entry is gone. Clearing name_ keeps the destructor from unlinking
// it again, and resetting the token keeps `gone` from being called twice.
void TempFile::NameGone() {
  name_.clear();
  if (hook_token_ >= 0 && g_hooks.gone != nullptr) g_hooks.gone(hook_token_);
  hook_token_ = -1;
}

// An unnamed file needs no unlink: the kernel frees it when fd_ closes. After a successful Install
// name_ is empty, so the installed file stays. dirfd_ is borrowed and must still be open here.
TempFile::~TempFile() {
  if (!name_.empty()) {
    ::unlinkat(dirfd_, name_.c_str(), 0);
    NameGone();
  }
}

Status TempFile::Create(int dirfd, const std::string& archive_name, Kind kind) {
  dirfd_ = dirfd;
  archive_name_ = archive_name;
  // Unnamed files can be given a name through /proc when linkat with
  // AT_EMPTY_PATH is not permitted; without /proc a named file is used.
  if (kind == Kind::kUnnamedWherePossible && ::access("/proc/self/fd", X_OK) == 0) {
    int fd = ::openat(dirfd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
      fd_.Reset(fd);
      unnamed_ = true;
      return Status::Ok();
    }
    const int error = errno;
    // These errors mean that O_TMPFILE is not available here, so a named file is tried. Others,
    // such as a full disk or missing permission, are returned.
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL && error != ENOTSUP) {
      return SystemFailure(error);
    }
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(archive_name_);
    // O_EXCL makes the call fail if the name exists, so another process's file is never opened;
    // only that case leads to a new name.
    int fd = ::openat(dirfd, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      fd_.Reset(fd);
      name_ = std::move(name);
      Named();
      unnamed_ = false;
      return Status::Ok();
    }
    if (errno != EEXIST) return SystemFailure(errno);
  }
  return SystemFailure(EEXIST);
}

Status TempFile::LinkUnnamed(const std::string& name) {
  if (::linkat(fd_.Get(), "", dirfd_, name.c_str(), AT_EMPTY_PATH) == 0) return Status::Ok();
  // A taken name would fail through /proc as well. Returning EEXIST lets Install choose another
  // temporary name, or report that the target exists.
  if (errno == EEXIST) return SystemFailure(EEXIST);
  const std::string proc = "/proc/self/fd/" + std::to_string(fd_.Get());
  // The /proc entry is a symbolic link to the open file, so it has to be followed for the file
  // itself to be linked.
  if (::linkat(AT_FDCWD, proc.c_str(), dirfd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return Status::Ok();
  return SystemFailure(errno);
}

Status TempFile::Install(const std::string& target, bool replace) {
  // Linking fails on an existing name, which is just what is wanted without `replace`. name_ stays
  // empty, so the destructor does not remove the target.
  if (unnamed_ && !replace) {
    Status status = LinkUnnamed(target);
    if (status) unnamed_ = false;
    return status;
  }
  if (unnamed_) {
    // linkat cannot replace a file, so the unnamed file first gets a temporary name that can be
    // renamed over the target.
    for (int attempt = 0; attempt < 100 && name_.empty(); ++attempt) {
      std::string name = TemporaryName(archive_name_);
      Status status = LinkUnnamed(name);
      if (status) {
        name_ = std::move(name);
        Named();
      } else if (status.error_number() != EEXIST) {
        return status;
      }
    }
    if (name_.empty()) return SystemFailure(EEXIST);
    unnamed_ = false;
  }
  if (replace) {
    // The rename swaps the files in one step, so the target name refers to the old archive or the
    // new one throughout. If it fails, name_ is still set and the destructor removes the temporary
    // file.
    if (::renameat(dirfd_, name_.c_str(), dirfd_, target.c_str()) != 0) return SystemFailure(errno);
    NameGone();
    return Status::Ok();
  }
  if (::renameat2(dirfd_, name_.c_str(), dirfd_, target.c_str(), RENAME_NOREPLACE) == 0) {
    NameGone();
    return Status::Ok();
  }
  // Only these two errors suggest that the flag is not supported; others, EEXIST among them, are
  // final.
  if (errno != EINVAL && errno != ENOSYS) return SystemFailure(errno);
  // File systems without RENAME_NOREPLACE: a hard link fails the same way on an existing name.
  if (::linkat(dirfd_, name_.c_str(), dirfd_, target.c_str(), 0) != 0) return SystemFailure(errno);
  ::unlinkat(dirfd_, name_.c_str(), 0);
  NameGone();
  return Status::Ok();
}

}  // namespace tavro::zip
