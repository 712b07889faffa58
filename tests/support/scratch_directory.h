#pragma once
// Scratch directories for tests, removed with everything in them (whatever
// their permissions) when the object goes:
//
// - ScratchTree: a fresh directory under the system's temporary directory
//   (its canonical path), with helpers to make files, directories and links
//   in it.
// - WorkingDirectoryScope: makes a directory the current directory for the
//   life of the object.
// - ScratchDirectory: a ScratchTree that is the current directory for its
//   life, with helpers to put bytes in files there and read them back.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavro::testing {

class ScratchTree {
 public:
  ScratchTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = std::filesystem::canonical(pattern).string();
  }
  ~ScratchTree() {
    std::error_code ignored;
    MakeRemovable(root_);
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

  void File(std::string_view relative, std::string_view bytes = {}) const { Put(Path(relative), bytes); }
  void Directory(std::string_view relative) const { std::filesystem::create_directories(Path(relative)); }
  void Link(std::string_view target, std::string_view relative) const {
    std::filesystem::create_symlink(std::string(target), Path(relative));
  }

  static void Put(const std::filesystem::path& name, std::string_view bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name.string());
  }
  static std::string Get(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + name.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  // Directories a test made unreadable or unwritable are opened up first.
  static void MakeRemovable(const std::filesystem::path& dir) {
    std::error_code ignored;
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
      }
    }
  }

  std::string root_;
};

class WorkingDirectoryScope {
 public:
  explicit WorkingDirectoryScope(const std::filesystem::path& directory) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~WorkingDirectoryScope() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  WorkingDirectoryScope(const WorkingDirectoryScope&) = delete;
  WorkingDirectoryScope& operator=(const WorkingDirectoryScope&) = delete;

 private:
  std::filesystem::path previous_;
};

class ScratchDirectory : public ScratchTree {
 public:
  ScratchDirectory() : path_(root()), here_(path_) {}

  const std::filesystem::path& path() const { return path_; }

  // The names in the directory (no "." or "..").
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.insert(entry.path().filename().string());
    return names;
  }

 private:
  std::filesystem::path path_;
  WorkingDirectoryScope here_;  // left before the tree is removed
};

}  // namespace tavro::testing
