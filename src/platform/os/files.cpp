/*
 * Looks up and reads files with plain descriptors, turning failures into returned values instead
 * of exceptions. Both public readers share ReadUpTo, which fills a FileStart block by block and
 * notes whether bytes remained past the limit. They differ in what comes before: standard input is
 * read as it stands, while a path must pass the regular-file check both before and after opening.
 * The name search tries the exact name first and scans the directory only when that misses.
 */
#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavro::platform {
namespace {

// Independent of the locale: bytes from 0x80 up are left alone and so must match exactly.
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameWithoutCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// Reads `fd` to its end, keeping the first `limit` bytes in `start`;
// returns 0 or the errno of a failed read.
int ReadUpTo(int fd, std::size_t limit, FileStart* start) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    // With a limit of 10000, a first full block leaves room for 1808 bytes; a second full block is
    // cut to that and sets `more`. A block that fits exactly leaves room 0, and one further read
    // decides between the end and more. `start` must not already hold more than `limit` bytes, or
    // the subtraction would wrap.
    const std::size_t room = limit - start->bytes.size();
    const std::size_t got = static_cast<std::size_t>(n);
    start->bytes.append(buffer, got < room ? got : room);
    if (got > room) {
      start->more = true;
      return 0;
    }
  }
}

}  // namespace

std::optional<std::string> FindDirectoryEntry(std::string_view name) {
  const std::string exact(name);
  struct stat st {};
  // lstat, so that a dangling link still counts as an entry of that name.
  if (::lstat(exact.c_str(), &st) == 0) return exact;

  DIR* dir = ::opendir(".");
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    if (!SameWithoutCase(candidate, name)) continue;
    // Directory order is arbitrary, so the smallest match is kept to make the answer repeatable:
    // "README" wins over "readme".
    if (!found || candidate < std::string_view(*found)) found = std::string(candidate);
  }
  ::closedir(dir);
  return found;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

Result<FileStart> ReadStandardInputUpTo(std::size_t limit) {
  FileStart start;
  // Reading goes by blocks, so bytes beyond the limit may already be consumed and dropped; a later
  // read of standard input would not resume at the limit.
  if (const int failure = ReadUpTo(STDIN_FILENO, limit, &start); failure != 0) {
    return Status::Fail(std::strerror(failure), failure);
  }
  return start;
}

Result<FileStart> ReadFileUpTo(const std::string& path, std::size_t limit) {
  auto system_failure = [](int error) { return Status::Fail(std::strerror(error), error); };
  // Gives nothing for a regular file and otherwise the refusal to return, so both checks below
  // report alike.
  auto not_regular = [](const struct stat& st) -> std::optional<Status> {
    if (S_ISREG(st.st_mode)) return std::nullopt;
    if (S_ISDIR(st.st_mode)) return Status::Fail(std::strerror(EISDIR), EISDIR);
    return Status::Fail("Not a regular file");
  };
  // As for the description files: looked at first, opened without waiting,
  // and checked again once open.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return system_failure(errno);
  if (auto refused = not_regular(st)) return *refused;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return system_failure(errno);
  if (::fstat(fd, &st) != 0) {
    // Saved first, because close may change errno.
    const int error = errno;
    ::close(fd);
    return system_failure(error);
  }
  if (auto refused = not_regular(st)) {
    ::close(fd);
    return *refused;
  }
  FileStart start;
  const int failure = ReadUpTo(fd, limit, &start);
  ::close(fd);
  if (failure != 0) return system_failure(failure);
  return start;
}

}  // namespace tavro::platform
