#include "archive/zip/zip_file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tavro::zip {

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::string SystemReason(int error_number) { return std::strerror(error_number); }

std::string PreadAll(int fd, std::uint64_t offset, char* out, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::pread(fd, out, length, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemReason(errno);
    }
    if (n == 0) return "unexpected end of file";
    out += n;
    length -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return "";
}

std::string PwriteAll(int fd, std::uint64_t offset, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t n = ::pwrite(fd, data, length, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return SystemReason(errno);
    }
    if (n == 0) return SystemReason(ENOSPC);
    data += n;
    length -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return "";
}

namespace {

// Written data is handed to writeback in pieces of this size, so that writing
// to disk overlaps the rest of the copy and the final fsync has less to wait for.
constexpr std::uint64_t kWriteBehind = std::uint64_t{8} << 20;

std::string CopyThroughBuffer(int in, std::uint64_t in_offset, int out, std::uint64_t out_offset,
                              std::uint64_t length) {
  constexpr std::size_t kBufferSize = 1 << 20;
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, length)));
  std::uint64_t written_from = out_offset;  // not yet handed to writeback
  while (length > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length));
    std::string error = PreadAll(in, in_offset, buffer.data(), n);
    if (error.empty()) error = PwriteAll(out, out_offset, buffer.data(), n);
    if (!error.empty()) return error;
    in_offset += n;
    out_offset += n;
    length -= n;
    if (out_offset - written_from >= kWriteBehind) {
      ::sync_file_range(out, static_cast<off_t>(written_from), static_cast<off_t>(out_offset - written_from),
                        SYNC_FILE_RANGE_WRITE);
      written_from = out_offset;
    }
  }
  return "";
}

}  // namespace

std::string CopyRange(int in, std::uint64_t in_offset, int out, std::uint64_t out_offset,
                      std::uint64_t length) {
  while (length > 0) {
    auto from = static_cast<loff_t>(in_offset);
    auto to = static_cast<loff_t>(out_offset);
    const auto n = static_cast<std::size_t>(std::min(length, kWriteBehind));
    ssize_t done = ::copy_file_range(in, &from, out, &to, n, 0);
    if (done < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP ||
          error == ENOTSUP || error == EBADF) {
        return CopyThroughBuffer(in, in_offset, out, out_offset, length);
      }
      return SystemReason(error);
    }
    if (done == 0) return "unexpected end of file";
    ::sync_file_range(out, static_cast<off_t>(out_offset), done, SYNC_FILE_RANGE_WRITE);
    in_offset += static_cast<std::uint64_t>(done);
    out_offset += static_cast<std::uint64_t>(done);
    length -= static_cast<std::uint64_t>(done);
  }
  return "";
}

std::string SyncDirectory(int dirfd) {
  if (::fsync(dirfd) == 0 || errno == EINVAL || errno == EROFS) return "";
  return SystemReason(errno);
}

std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  const auto now = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  char name[64];
  std::snprintf(name, sizeof name, ".tavro-%ld-%llx.tmp", static_cast<long>(::getpid()),
                (now * 0x9E3779B97F4A7C15ULL) ^ counter.fetch_add(1));
  return name;
}

TempFile::~TempFile() {
  if (!name_.empty()) ::unlinkat(dirfd_, name_.c_str(), 0);
}

std::string TempFile::Create(int dirfd, Kind kind) {
  dirfd_ = dirfd;
  // Unnamed files can be given a name through /proc when linkat with
  // AT_EMPTY_PATH is not permitted; without /proc a named file is used.
  if (kind == Kind::kUnnamedWherePossible && ::access("/proc/self/fd", X_OK) == 0) {
    int fd = ::openat(dirfd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
      fd_.Reset(fd);
      unnamed_ = true;
      return "";
    }
    const int error = errno;
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL && error != ENOTSUP) {
      return SystemReason(error);
    }
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName();
    int fd = ::openat(dirfd, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      fd_.Reset(fd);
      name_ = std::move(name);
      unnamed_ = false;
      return "";
    }
    if (errno != EEXIST) return SystemReason(errno);
  }
  return SystemReason(EEXIST);
}

std::string TempFile::LinkUnnamed(const std::string& name) {
  if (::linkat(fd_.Get(), "", dirfd_, name.c_str(), AT_EMPTY_PATH) == 0) return "";
  if (errno == EEXIST) return SystemReason(EEXIST);
  const std::string proc = "/proc/self/fd/" + std::to_string(fd_.Get());
  if (::linkat(AT_FDCWD, proc.c_str(), dirfd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return "";
  return SystemReason(errno);
}

std::string TempFile::Install(const std::string& target, bool replace) {
  if (unnamed_ && !replace) {
    std::string error = LinkUnnamed(target);
    if (error.empty()) unnamed_ = false;
    return error;
  }
  if (unnamed_) {
    for (int attempt = 0; attempt < 100 && name_.empty(); ++attempt) {
      std::string name = TemporaryName();
      std::string error = LinkUnnamed(name);
      if (error.empty()) {
        name_ = std::move(name);
      } else if (error != SystemReason(EEXIST)) {
        return error;
      }
    }
    if (name_.empty()) return SystemReason(EEXIST);
    unnamed_ = false;
  }
  if (replace) {
    if (::renameat(dirfd_, name_.c_str(), dirfd_, target.c_str()) != 0) return SystemReason(errno);
    name_.clear();
    return "";
  }
  if (::renameat2(dirfd_, name_.c_str(), dirfd_, target.c_str(), RENAME_NOREPLACE) == 0) {
    name_.clear();
    return "";
  }
  if (errno != EINVAL && errno != ENOSYS) return SystemReason(errno);
  // File systems without RENAME_NOREPLACE: a hard link fails the same way on an existing name.
  if (::linkat(dirfd_, name_.c_str(), dirfd_, target.c_str(), 0) != 0) return SystemReason(errno);
  ::unlinkat(dirfd_, name_.c_str(), 0);
  name_.clear();
  return "";
}

}  // namespace tavro::zip
