/*
 * Writes bytes to a uniquely named file that lives as long as its object, and clears away such
 * files left by processes that have ended. Create builds the name from prefix, kind, process id
 * and random suffix; StagedFileOwner takes the same form apart for the clearing, so the two must
 * change together. The path and the signal cleanup's token are set as soon as the file exists, so
 * the destructor removes it even after a failed write.
 */
#include "app/staged_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/os/ending_signal_cleanup.h"

namespace tavro {
namespace {

constexpr std::string_view kPrefix = "tavro-";
// A new kind passed to Create must be listed here too, or its leftovers are not recognised.
constexpr std::string_view kKinds[] = {"FILE_ID.DIZ", "DESC.SDI", "comment"};
constexpr std::size_t kUniqueLength = 6;  // the XXXXXX of mkostemp

bool AllOf(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kUniqueCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

}  // namespace

// Unlinks first and forgets second, so the file is never on disk without its entry in the signal
// cleanup.
StagedFile::~StagedFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
  platform::ending_signal_cleanup::Forget(token_);
}

// Meant for one call per object: a second would overwrite path_ and token_ and so lose track of
// the first file.
Status StagedFile::Create(std::string_view what, std::string_view bytes) {
  std::string pattern = StagingDirectory();
  pattern += '/';
  pattern += kPrefix;
  pattern += what;
  pattern += '-' + std::to_string(::getpid()) + "-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    return Status::Fail("cannot make a temporary file in " + pattern + ": " + std::strerror(error), error);
  }
  path_ = pattern;
  token_ = platform::ending_signal_cleanup::Remember(AT_FDCWD, path_);
  // The mask can only be read by setting it, so it is put back at once. mkostemp makes the file
  // 0600; with a mask of 022 the fchmod turns that into 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  int failure = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
  std::size_t done = 0;
  // A write may take only part of the bytes, so the loop goes on from `done`; one interrupted by a
  // signal is repeated.
  while (failure == 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = errno;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // A close error counts only when nothing failed earlier, so the first cause is the one reported.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    return Status::Fail("cannot write the temporary file " + path_ + ": " + std::strerror(failure), failure);
  }
  return Status::Ok();
}

std::string StagingDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return (dir != nullptr && *dir != '\0') ? dir : "/tmp";
}

pid_t StagedFileOwner(std::string_view name) {
  if (!name.starts_with(kPrefix)) return 0;
  name.remove_prefix(kPrefix.size());
  for (const std::string_view kind : kKinds) {
    if (!name.starts_with(kind) || name.size() <= kind.size() || name[kind.size()] != '-') continue;
    // For "tavro-comment-4321-aB3xY9" this is "4321-aB3xY9": the dash is at 4, six characters
    // follow it, and the result is 4321. At most nine digits are taken, which keeps the number
    // within 32 bits.
    const std::string_view rest = name.substr(kind.size() + 1);  // PID-XXXXXX
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash > 9 || !AllOf(rest.substr(0, dash), kDigits)) return 0;
    const std::string_view unique = rest.substr(dash + 1);
    if (unique.size() != kUniqueLength || !AllOf(unique, kUniqueCharacters)) return 0;
    const long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
    return pid > 0 ? static_cast<pid_t>(pid) : 0;
  }
  return 0;
}

std::vector<std::string> RemoveLeftoverStagedFiles(const std::string& directory) {
  std::vector<std::string> removed;
  // Checks and removals go through this descriptor, so they act on the directory being listed even
  // if its path is renamed meanwhile.
  const int dirfd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return removed;
  DIR* dir = ::fdopendir(dirfd);
  // On success the stream owns dirfd and closedir closes it; only a failure leaves it to be closed
  // here.
  if (dir == nullptr) {
    ::close(dirfd);
    return removed;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = StagedFileOwner(entry->d_name);
    // Gone: no process of that id exists here. One that exists, even under
    // another user (EPERM), may still be using it.
    if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    // Only a regular file of this user's own: the directory is shared.
    struct stat st {};
    if (::fstatat(dirfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid()) {
      continue;
    }
    if (::unlinkat(dirfd, entry->d_name, 0) == 0) removed.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return removed;
}

}  // namespace tavro
