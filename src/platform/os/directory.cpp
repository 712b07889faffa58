/*
 * Answers questions about directories and files through POSIX calls, keeping no state between
 * calls and reporting failure as a value: a fallback "/", an empty optional or a failed Status.
 * Joining a path and taking its parent are pure string work, while CanonicalDirectory asks the
 * file system. Its results suit ParentDirectory, which cuts at the last slash and would go wrong
 * on a trailing slash or "..". ReadDirectory hands entries to its callback while the directory is
 * still open.
 */
#include "platform/os/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tavro::platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kDirectory;
  return EntryKind::kOther;
}

}  // namespace

std::string WorkingDirectory() {
  std::vector<char> buffer(PATH_MAX);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the path is longer than the buffer, which then doubles for another try; other
    // errors end the search.
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

std::string ParentDirectory(std::string_view directory) {
  const std::size_t slash = directory.find_last_of('/');
  // For "/usr" the last slash is at 0 and the cut would leave an empty string, so the root is
  // returned; "/a/b" gives "/a".
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(directory.substr(0, slash));
}

std::optional<std::string> CanonicalDirectory(std::string_view base, std::string_view path) {
  const std::string full = !path.empty() && path.front() == '/' ? std::string(path) : JoinPath(base, path);
  // With a null second argument realpath allocates its result with malloc, hence free as the
  // deleter.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(full.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  struct stat st {};
  if (::stat(resolved.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::string(resolved.get());
}

Status ReadDirectory(const std::string& directory,
                     const std::function<void(std::string_view name, EntryKind kind)>& each) {
  std::unique_ptr<DIR, DirCloser> dir(::opendir(directory.c_str()));
  if (!dir) return Status::Fail(std::strerror(errno), errno);
  const int fd = ::dirfd(dir.get());
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells them apart; the
    // callback or fstatat may have left it set.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) return errno == 0 ? Status::Ok() : Status::Fail(std::strerror(errno), errno);
    // The view points into the entry, which the next readdir may overwrite, so a callback that
    // keeps the name must copy it.
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::kOther;
    switch (entry->d_type) {
      case DT_REG: kind = EntryKind::kFile; break;
      case DT_DIR: kind = EntryKind::kDirectory; break;
      case DT_LNK:
      case DT_UNKNOWN: {
        // Links count as what they point to; a dangling link is neither.
        struct stat st {};
        // Looked up relative to the open directory, since the bare name would otherwise be sought
        // in the working directory.
        if (::fstatat(fd, entry->d_name, &st, 0) == 0) kind = KindOfMode(st.st_mode);
        break;
      }
      default: break;
    }
    each(name, kind);
  }
}

std::optional<FileDetails> ReadFileDetails(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  FileDetails details;
  details.size = static_cast<std::uint64_t>(st.st_size);
  details.modified = st.st_mtime;
  details.read_only = (st.st_mode & S_IWUSR) == 0;
  return details;
}

}  // namespace tavro::platform
