#include "platform/os/description_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/os/ending_signal_cleanup.h"
#include "platform/os/runtime_error.h"

namespace tavro::platform {
namespace {

std::string Place(std::string_view operation, std::string_view name) {
  std::string place(operation);
  place += ' ';
  place += name;
  return place;
}

[[noreturn]] void Fail(int errno_value, std::string_view operation, std::string_view name) {
  throw RuntimeError::FromErrno(errno_value, Place(operation, name));
}

[[noreturn]] void FailWith(int dos_number, std::string_view operation, std::string_view name, std::string_view reason) {
  throw RuntimeError(dos_number, Place(operation, name), reason);
}

constexpr std::string_view kNotRegular = "not a regular file";

// Why an entry of this type is not read or written as a description file,
// or nullptr for a regular file.
const char* NotRegularReason(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "is a directory";
  return kNotRegular.data();
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The directory part of `path` with its trailing "/", or "" for a bare name.
std::string DirectoryPrefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes all of `data`; a write that stores nothing counts as a full disk.
int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Gives the new file the old one's owner and group where permitted. Only
// the superuser may give a file away; for anyone else the new file stays
// theirs, as a file they write anew would be, so a refusal is no failure.
void KeepOwner(int fd, uid_t owner, gid_t group) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (st.st_uid == owner && st.st_gid == group)) return;
  if (::fchown(fd, owner, group) != 0) return;
}

void FlushDirectory(const std::string& prefix) {
  const std::string dir = prefix.empty() ? std::string(".") : prefix;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The file is in place once the rename has succeeded; flushing the
  // directory only makes that survive a crash sooner, so a failure here
  // (some file systems refuse it) changes nothing the user could act on.
  const int ignored = ::fsync(fd);
  static_cast<void>(ignored);
  ::close(fd);
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(std::string name) : name_(std::move(name)) {
  // The entry is looked at before it is opened, so that a device is never
  // opened at all and a socket (which cannot be opened) is named for what
  // it is. Opening without waiting keeps a FIFO that appears meanwhile from
  // hanging the program; fstat then checks what was opened.
  struct stat st {};
  if (::stat(name_.c_str(), &st) != 0) Fail(errno, "opening", name_);
  if (const char* why = NotRegularReason(st.st_mode)) FailWith(kDosAccessDenied, "opening", name_, why);
  fd_ = ::open(name_.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) Fail(errno, "opening", name_);
  int failure = 0;
  const char* why = nullptr;
  if (::fstat(fd_, &st) != 0) {
    failure = errno;
  } else if ((why = NotRegularReason(st.st_mode)) == nullptr) {
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) < 0) failure = errno;
  }
  if (failure != 0 || why != nullptr) {
    ::close(fd_);
    fd_ = -1;
    if (why != nullptr) FailWith(kDosAccessDenied, "opening", name_, why);
    Fail(failure, "opening", name_);
  }
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t ReadOnlyFile::Read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) Fail(errno, "reading", name_);
  }
}

void ReadOnlyFile::Close() {
  const int fd = std::exchange(fd_, -1);
  if (fd >= 0 && ::close(fd) != 0) Fail(errno, "closing", name_);
}

void ReplaceFileContents(const std::string& name, std::string_view contents) {
  mode_t mode = 0666 & ~CurrentUmask();
  bool keep_owner = false;
  uid_t owner = 0;
  gid_t group = 0;

  struct stat entry {};
  if (::lstat(name.c_str(), &entry) == 0 && !S_ISLNK(entry.st_mode)) {
    if (const char* why = NotRegularReason(entry.st_mode)) FailWith(kDosAccessDenied, "writing", name, why);
    // Opening for writing (without cutting) asks the system whether the
    // existing file may be written: a file without permission gives EACCES,
    // a read-only file system EROFS. O_NOFOLLOW: a link that took the
    // file's place meanwhile is not followed.
    const int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) Fail(errno, "writing", name);
    struct stat st {};
    const int stat_result = ::fstat(fd, &st);
    const int stat_errno = errno;
    ::close(fd);
    if (stat_result != 0) Fail(stat_errno, "writing", name);
    if (const char* why = NotRegularReason(st.st_mode)) FailWith(kDosAccessDenied, "writing", name, why);
    if ((st.st_mode & 0222) == 0) FailWith(kDosAccessDenied, "writing", name, "read-only");
    mode = st.st_mode & 07777;
    keep_owner = true;
    owner = st.st_uid;
    group = st.st_gid;
  }
  // A symbolic link (dangling or not) is replaced by the new file below:
  // the temporary file is made beside the link and renamed over the link
  // itself, so the file it points to is never written.

  const std::string prefix = DirectoryPrefix(name);
  std::string temp_name = prefix + "." + BaseName(name) + ".XXXXXX";
  const int fd = ::mkostemp(temp_name.data(), O_CLOEXEC);
  if (fd < 0) Fail(errno, "creating", name);
  // An ending signal from here on removes it.
  struct Remembered {
    int token;
    ~Remembered() { ending_signal_cleanup::Forget(token); }
  } remembered{ending_signal_cleanup::Remember(AT_FDCWD, temp_name)};

  int failure = WriteAll(fd, contents);
  // Before the mode is set, since a change of owner may clear mode bits.
  if (failure == 0 && keep_owner) KeepOwner(fd, owner, group);
  if (failure == 0 && ::fchmod(fd, mode) != 0) failure = errno;
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    ::unlink(temp_name.c_str());
    Fail(failure, "writing", name);
  }
  if (::rename(temp_name.c_str(), name.c_str()) != 0) {
    failure = errno;
    ::unlink(temp_name.c_str());
    Fail(failure, "replacing", name);
  }
  ending_signal_cleanup::Forget(std::exchange(remembered.token, -1));
  FlushDirectory(prefix);
}

}  // namespace tavro::platform
