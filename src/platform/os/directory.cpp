/*
 * Resolves, lists and inspects directories by path. A string shorter than PATH_MAX goes straight
 * to the system calls; a longer one goes through OpenDirectory, which returns a descriptor the
 * caller must close or hand on. CanonicalDirectory picks realpath or the component-by-component
 * CanonicalLongDirectory by the same length test. No state is kept between calls, and failures
 * come back as an empty optional, a failed Status or, for the working directory, "/".
 */
#include "platform/os/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The components of `path`, without empty ones.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    // A find that fails gives npos, which min turns into the end of the path, so the last
    // component needs no case of its own.
    const std::size_t slash = std::min(path.find('/', at), path.size());
    if (slash > at) parts.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  return parts;
}

// Opens the directory `path` with `flags` (O_DIRECTORY and O_CLOEXEC
// added). A path the system cannot take whole (PATH_MAX and longer) is
// walked through directory descriptors, a piece shorter than PATH_MAX at
// a time. -1 with errno on failure.
int OpenDirectory(const std::string& path, int flags) {
  flags |= O_DIRECTORY | O_CLOEXEC;
  if (path.size() < PATH_MAX) return ::open(path.c_str(), flags);
  // O_PATH asks for no read permission on the directory, so directories that may be searched but
  // not listed can still be passed through.
  int fd = ::open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  const std::vector<std::string> parts = Components(path);
  std::size_t next = 0;
  while (fd >= 0 && next < parts.size()) {
    std::string piece;
    // The 1 counts the joining slash, and the strict comparison leaves room for the terminating
    // null. With PATH_MAX 4096, a piece of 4000 bytes and a name of 95 make 4096, so that name
    // starts the next piece.
    while (next < parts.size() && piece.size() + parts[next].size() + 1 < PATH_MAX) {
      if (!piece.empty()) piece += '/';
      piece += parts[next++];
    }
    if (piece.empty()) piece = parts[next++];  // one name too long for any path: the system says so
    // Only the last piece is opened with the caller's flags; the steps before it just serve as
    // starting points for the next openat.
    const int inner = ::openat(fd, piece.c_str(), next == parts.size() ? flags : O_PATH | O_DIRECTORY | O_CLOEXEC);
    // close may overwrite errno, and the caller reads the value openat left.
    const int error = errno;
    ::close(fd);
    errno = error;
    fd = inner;
  }
  // A path of nothing but slashes has no components, so the loop never ran and fd is still the
  // O_PATH descriptor, which cannot be read. It is opened again with the caller's flags.
  if (fd >= 0 && parts.empty() && (flags & O_PATH) == 0) {
    const int root = ::openat(fd, ".", flags);
    ::close(fd);
    fd = root;
  }
  return fd;
}

std::string PathOf(const std::vector<std::string>& components) {
  std::string path;
  for (const std::string& c : components) path += "/" + c;
  return path.empty() ? "/" : path;
}

// CanonicalDirectory for an absolute path too long for realpath: each
// component looked at through the descriptor of the directory before it,
// links replaced by what they name.
std::optional<std::string> CanonicalLongDirectory(const std::string& full) {
  constexpr int kMostLinks = 40;
  // Holds only real directories, already resolved, so ".." can simply drop the last one; at the
  // root it has no effect.
  std::vector<std::string> done;
  std::vector<std::string> todo = Components(full);
  std::reverse(todo.begin(), todo.end());  // the next component last
  int links = 0;
  while (!todo.empty()) {
    const std::string part = std::move(todo.back());
    todo.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      if (!done.empty()) done.pop_back();
      continue;
    }
    // Opened anew from the root for every component; the resolved part may itself outgrow
    // PATH_MAX, which OpenDirectory copes with.
    const int dir = OpenDirectory(PathOf(done), O_PATH);
    if (dir < 0) return std::nullopt;
    struct stat st {};
    const bool seen = ::fstatat(dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    std::string target;
    if (seen && S_ISLNK(st.st_mode)) {
      target.resize(PATH_MAX);
      const ssize_t n = ::readlinkat(dir, part.c_str(), target.data(), target.size());
      // readlinkat writes no terminating null, so the count sets the length. A failed read leaves
      // the target empty, which ends the search below.
      target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::close(dir);
    if (!seen) return std::nullopt;
    if (S_ISDIR(st.st_mode)) {
      // Counting links ends a cycle: the 41st link followed gives nothing.
      done.push_back(part);
    } else if (S_ISLNK(st.st_mode) && !target.empty() && ++links <= kMostLinks) {
      if (target.front() == '/') done.clear();
      std::vector<std::string> inserted = Components(target);
      // Inserted in reverse to keep the next component last. With c, b left to do and a link to
      // x/y, the list becomes c, b, y, x, and x is taken next.
      todo.insert(todo.end(), inserted.rbegin(), inserted.rend());
    } else {
      return std::nullopt;
    }
  }
  return PathOf(done);
}

}  // namespace

std::string WorkingDirectory() {
  std::vector<char> buffer(PATH_MAX);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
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
  // "/usr/lib" has its last slash at 4 and gives "/usr"; "/usr" has it at 0, where cutting would
  // leave an empty string.
  if (slash == std::string_view::npos || slash == 0) return "/";
  return std::string(directory.substr(0, slash));
}

std::optional<std::string> CanonicalDirectory(std::string_view base, std::string_view path) {
  // An empty path counts as relative and so names the base itself.
  const std::string full = !path.empty() && path.front() == '/' ? std::string(path) : JoinPath(base, path);
  if (full.size() >= PATH_MAX && full.front() == '/') return CanonicalLongDirectory(full);
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(full.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  struct stat st {};
  // realpath also resolves plain files, so the type is checked separately.
  if (::stat(resolved.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::string(resolved.get());
}

Status ReadDirectory(const std::string& directory,
                     const std::function<void(std::string_view name, EntryKind kind)>& each) {
  const int opened = OpenDirectory(directory, O_RDONLY);
  if (opened < 0) return Status::Fail(std::strerror(errno), errno);
  // Once fdopendir succeeds the stream owns the descriptor and closedir closes it; only the
  // failure branch closes it by hand.
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(opened));
  if (!dir) {
    const int error = errno;
    ::close(opened);
    return Status::Fail(std::strerror(error), error);
  }
  const int fd = ::dirfd(dir.get());
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) return errno == 0 ? Status::Ok() : Status::Fail(std::strerror(errno), errno);
    // Points into the entry readdir returned, which the next call may overwrite, so the callback
    // must copy a name it wants to keep.
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::kOther;
    switch (entry->d_type) {
      case DT_REG: kind = EntryKind::kFile; break;
      case DT_DIR: kind = EntryKind::kDirectory; break;
      case DT_LNK:
      // Some file systems do not report a type, so the entry has to be looked up.
      case DT_UNKNOWN: {
        // Links count as what they point to; a dangling link is neither.
        struct stat st {};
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
  if (path.size() < PATH_MAX) {
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  } else {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    // Only the directory part is walked; the last name is then looked up relative to it, so the
    // file itself is never opened.
    const int dir = OpenDirectory(slash == 0 ? "/" : path.substr(0, slash), O_PATH);
    if (dir < 0) return std::nullopt;
    const int found = ::fstatat(dir, path.c_str() + slash + 1, &st, 0);
    ::close(dir);
    if (found != 0) return std::nullopt;
  }
  FileDetails details;
  details.size = static_cast<std::uint64_t>(st.st_size);
  details.modified = st.st_mtime;
  // Judged by the owner's write bit alone, whoever runs the program.
  details.read_only = (st.st_mode & S_IWUSR) == 0;
  return details;
}

}  // namespace tavro::platform
