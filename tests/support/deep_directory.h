#pragma once
// A directory whose path is longer than the system takes whole (PATH_MAX):
// a chain of directories of 200-character names made through directory
// descriptors in `root`, with files made in the deepest one the same way.
// Removed, chain and files, when the object goes (std::filesystem cannot
// reach that deep).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::testing {

class DeepDirectory {
 public:
  // The chain's directories are named `name_letter` x 200.
  DeepDirectory(const std::string& root, std::size_t at_least, char name_letter = 'd')
      : root_(root), component_(200, name_letter) {
    path_ = root_;
    int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0 && path_.size() < at_least) {
      if (::mkdirat(fd, component_.c_str(), 0755) != 0) break;
      const int inner = ::openat(fd, component_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = inner;
      path_ += "/" + component_;
      ++depth_;
    }
    if (fd < 0 || path_.size() < at_least) throw std::runtime_error("cannot make a deep directory");
    ::close(fd);
  }
  ~DeepDirectory() {
    // Bottom up: every directory of the chain, each emptied first.
    std::vector<int> fds = {::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    for (int i = 0; i < depth_ && fds.back() >= 0; ++i) {
      fds.push_back(::openat(fds.back(), component_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    for (const std::string& name : made_) {
      if (fds.back() >= 0) ::unlinkat(fds.back(), name.c_str(), 0);
    }
    for (std::size_t i = fds.size() - 1; i > 0; --i) {
      if (fds[i] >= 0) ::close(fds[i]);
      if (fds[i - 1] >= 0) ::unlinkat(fds[i - 1], component_.c_str(), AT_REMOVEDIR);
    }
    if (fds.front() >= 0) ::close(fds.front());
  }
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  const std::string& path() const { return path_; }
  // The path of the directory above the deepest one.
  std::string parent() const { return path_.substr(0, path_.size() - component_.size() - 1); }
  const std::string& component() const { return component_; }

  // A file or a symbolic link (to `link_target`) in the deepest directory.
  void File(std::string_view name, std::string_view bytes = {}) { Make(name, bytes, nullptr); }
  void Link(std::string_view link_target, std::string_view name) { Make(name, {}, &link_target); }

 private:
  void Make(std::string_view name, std::string_view bytes, const std::string_view* link_target) {
    const int dir = OpenDeepest();
    const std::string n(name);
    bool ok = dir >= 0;
    if (ok && link_target != nullptr) {
      ok = ::symlinkat(std::string(*link_target).c_str(), dir, n.c_str()) == 0;
    } else if (ok) {
      const int fd = ::openat(dir, n.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
      if (fd >= 0) ::close(fd);
    }
    if (dir >= 0) ::close(dir);
    if (!ok) throw std::runtime_error("cannot make " + n + " in the deep directory");
    made_.push_back(n);
  }
  int OpenDeepest() const {
    int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < depth_ && fd >= 0; ++i) {
      const int inner = ::openat(fd, component_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = inner;
    }
    return fd;
  }

  std::string root_;
  std::string component_;
  std::string path_;
  int depth_ = 0;
  std::vector<std::string> made_;  // in the deepest directory
};

}  // namespace tavro::testing
