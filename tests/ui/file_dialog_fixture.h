#pragma once
// Helpers for the file dialog's tests: a scratch directory tree that is
// removed afterwards, a scope that makes a directory the working directory,
// and a scripted console with a toolkit that keeps a copy of the screen as
// it stood before each event was read.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scripted_console.h"
#include "ui/file_dialog.h"
#include "ui/toolkit.h"

namespace tavro::testing {

class ScratchTree {
 public:
  ScratchTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-dialog-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = std::filesystem::canonical(pattern).string();
  }
  ~ScratchTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;

  const std::string& root() const { return root_; }
  std::string Path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

  void File(std::string_view relative, std::string_view bytes = {}) const {
    std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + Path(relative));
  }
  void Directory(std::string_view relative) const { std::filesystem::create_directories(Path(relative)); }
  void Link(std::string_view target, std::string_view relative) const {
    std::filesystem::create_symlink(std::string(target), Path(relative));
  }

 private:
  std::string root_;
};

// Makes a directory the working directory for the life of the object.
class WorkingDirectoryScope {
 public:
  explicit WorkingDirectoryScope(const std::string& directory) : previous_(std::filesystem::current_path()) {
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

struct DialogConsole {
  platform::ScriptedConsole console;
  ui::Toolkit toolkit{console};
  // The screen as it stood before each event was read: frames[k] before event k.
  std::vector<platform::Grid> frames;

  DialogConsole() {
    console.on_read = [this](const platform::ScriptedConsole& c) { frames.push_back(c.Screen()); };
  }
  const platform::Cell& CellBefore(std::size_t event, int column, int row) const {
    return frames.at(event).at(column, row);
  }
  std::string TextBefore(std::size_t event, int column, int row, int length) const {
    std::string text;
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(frames.at(event).at(column + i, row).character));
    return text;
  }
};

// A dialog set up the way the ZIP file selection screen sets it up, in
// `directory`: mask "*.ZIP", attribute set 47, the screen's colours and
// window, descending name order.
inline void SetUpLikeZipSelection(ui::FileDialog& dialog, ui::Toolkit& toolkit, const std::string& directory) {
  dialog.SetStartDirectory(directory);
  dialog.SetFileMask("*.ZIP");
  dialog.SetFileAttributes(47);
  toolkit.colours().FrameColours = {0x4E, 0x4C, 0x4F, 0x4C};
  toolkit.colours().ListColours = {0x20, 0x2F, 0x2F, 0x2E};
  toolkit.colours().EditColours = {0x30, 0x71, 0x17, 0x47};
  toolkit.colours().ButtonColours = {0x20, 0x2E, 0x2F, 0x2E};
  dialog.SetTitle(" Choose ZIP File to Process ");
  dialog.SetRectangle(17, 4, 63, 23);
  dialog.SetFrameStyle(3);
  dialog.SetWindowColours(0x0E, 0x1B, 0x74, 0x04);
  dialog.SetRestoreOnClose(true);
  dialog.SetCloseButton(false);
  dialog.SetMovable(false);
  dialog.SetSortOrder(ui::FileSortKey::kName, ui::SortDirection::kDescending);
}

}  // namespace tavro::testing
