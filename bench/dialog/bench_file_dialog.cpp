// Opens the ZIP file selection screen on a directory of 100,000 entries
// (20,000 matching "*.ZIP", 79,000 other files, 1,000 directories) on the
// scripted console and reports the time until both lists are built and
// drawn, next to the time of `find DIR -maxdepth 1 -iname '*.zip' | sort -r`
// on the same directory; then the cost of moving the highlight in that list
// and in a list of ten; and the peak memory.
//
//   bench_file_dialog [DIRECTORY]   (the directory is made when it is missing)

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "screens/choose_zip_file.h"
#include "support/scripted_console.h"
#include "ui/file_dialog.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kZipFiles = 20'000;
constexpr int kOtherFiles = 79'000;
constexpr int kDirectories = 1'000;
constexpr int kMoves = 2'000;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long PeakRssKb(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  return usage.ru_maxrss;
}

std::size_t CountEntries(const std::string& directory) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return 0;
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") ++count;
  }
  ::closedir(dir);
  return count;
}

void Touch(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::close(fd) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

void MakeDirectory(const std::string& directory) {
  const std::size_t wanted = kZipFiles + kOtherFiles + kDirectories;
  if (CountEntries(directory) == wanted) return;
  std::printf("making %s (%zu entries)...\n", directory.c_str(), wanted);
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  char name[64];
  for (int i = 0; i < kZipFiles; ++i) {
    // Both cases, so that the mask's indifference to case is part of the work.
    std::snprintf(name, sizeof name, i % 2 == 0 ? "/ARCHIVE%05d.ZIP" : "/upload%05d.zip", i);
    Touch(directory + name);
  }
  for (int i = 0; i < kOtherFiles; ++i) {
    static const char* const kPatterns[] = {"/readme%05d.txt", "/old%05d.zip.bak", "/data%05d.ZIPX", "/file%05d"};
    std::snprintf(name, sizeof name, kPatterns[i % 4], i);
    Touch(directory + name);
  }
  for (int i = 0; i < kDirectories; ++i) {
    std::snprintf(name, sizeof name, "/dir%04d", i);
    std::filesystem::create_directory(directory + name);
  }
}

struct Timings {
  double open_ms = 0;      // from the call until the dialog waits for its first key
  double per_move_us = 0;  // one Down in the file list
};

// One pass of the ZIP file selection screen in `directory`: Tab to the file
// list, `moves` moves of the highlight, Esc. Moves go down through the list,
// or (`to_and_fro`) three down and three up again, so that a list of ten
// moves as often as a long one.
Timings RunScreen(const std::string& directory, int moves, bool to_and_fro = false) {
  std::filesystem::current_path(directory);
  tavro::platform::ScriptedConsole console;
  tavro::ui::Toolkit toolkit(console);
  tavro::ProgramState state;
  state.VersionText = "1.33S";
  state.ReleaseDateText = "March 29, 1994";
  console.QueueKey(tavro::key::kTab);
  for (int i = 0; i < moves; ++i) {
    console.QueueKey(!to_and_fro || i % 6 < 3 ? tavro::key::kDown : tavro::key::kUp);
  }
  console.QueueKey(tavro::key::kEscape);

  Timings timings;
  int reads = 0;
  Clock::time_point first_move;
  const Clock::time_point start = Clock::now();
  console.on_read = [&](const tavro::platform::ScriptedConsole&) {
    ++reads;
    if (reads == 1) timings.open_ms = MsSince(start);
    if (reads == 2) first_move = Clock::now();
    if (reads == moves + 2) {
      timings.per_move_us = moves > 0 ? MsSince(first_move) * 1000.0 / moves : 0;
    }
  };
  (void)tavro::ChooseZipFile(toolkit, state);
  return timings;
}

// The bytes the dialog's two lists hold for the names of `directory`.
std::size_t ListBytes(const std::string& directory, std::size_t* files, std::size_t* name_bytes) {
  tavro::platform::ScriptedConsole console;
  tavro::ui::Toolkit toolkit(console);
  tavro::ui::FileDialog dialog(toolkit);
  dialog.SetStartDirectory(directory);
  dialog.SetFileMask("*.ZIP");
  dialog.SetFileAttributes(47);
  dialog.SetSortOrder(tavro::ui::FileSortKey::kName, tavro::ui::SortDirection::kDescending);
  console.QueueKey(tavro::key::kEscape);
  dialog.Run();
  *files = dialog.files().size();
  *name_bytes = 0;
  for (std::size_t i = 0; i < dialog.files().size(); ++i) *name_bytes += dialog.files()[i].size();
  for (std::size_t i = 0; i < dialog.directories().size(); ++i) *name_bytes += dialog.directories()[i].size();
  return dialog.files().BytesHeld() + dialog.directories().BytesHeld();
}

double TimeFindSort(const std::string& directory) {
  const std::string command = "find '" + directory + "' -maxdepth 1 -iname '*.zip' | sort -r > /dev/null";
  const Clock::time_point start = Clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "find | sort failed\n");
    std::exit(1);
  }
  return MsSince(start);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string directory = argc > 1 ? argv[1] : TAVRO_BENCH_DIALOG_DIR;
  MakeDirectory(directory);
  const std::string small = directory + "-ten";
  if (CountEntries(small) != 10) {
    std::filesystem::remove_all(small);
    std::filesystem::create_directories(small);
    for (int i = 0; i < 10; ++i) Touch(small + "/SMALL" + std::to_string(i) + ".ZIP");
  }
  const std::filesystem::path working = std::filesystem::current_path();
  const long rss_before = PeakRssKb(RUSAGE_SELF);

  // Warm the page cache for both, then take five rounds of each.
  TimeFindSort(directory);
  RunScreen(directory, 0);
  std::vector<double> dialog_ms;
  std::vector<double> find_ms;
  for (int round = 0; round < 5; ++round) {
    dialog_ms.push_back(RunScreen(directory, 0).open_ms);
    find_ms.push_back(TimeFindSort(directory));
  }
  const Timings through = RunScreen(directory, kMoves);
  const Timings big = RunScreen(directory, kMoves, true);
  const Timings ten = RunScreen(small, kMoves, true);
  std::filesystem::current_path(working);
  std::size_t files = 0;
  std::size_t name_bytes = 0;
  const std::size_t held = ListBytes(directory, &files, &name_bytes);

  std::printf("directory: %s (%d entries: %d matching *.ZIP, %d other files, %d directories)\n", directory.c_str(),
              kZipFiles + kOtherFiles + kDirectories, kZipFiles, kOtherFiles, kDirectories);
  std::printf("dialog built and drawn:   median %.1f ms, best %.1f ms (5 rounds)\n", Median(dialog_ms),
              *std::min_element(dialog_ms.begin(), dialog_ms.end()));
  std::printf("find | sort -r:           median %.1f ms, best %.1f ms (5 rounds)\n", Median(find_ms),
              *std::min_element(find_ms.begin(), find_ms.end()));
  std::printf("ratio (medians):          %.2f\n", Median(dialog_ms) / Median(find_ms));
  std::printf("highlight move:           %.2f us in 20,000 files, %.2f us in 10 files (to and fro, %d moves)\n",
              big.per_move_us, ten.per_move_us, kMoves);
  std::printf("                          %.2f us per Down straight through the 20,000 (scrolling)\n",
              through.per_move_us);
  std::printf("lists hold:               %zu bytes for %zu files + %d directories (%zu bytes of names)\n", held, files,
              kDirectories, name_bytes);
  std::printf("peak RSS:                 %ld KB before, %ld KB after the dialogs; find/sort children %ld KB\n",
              rss_before, PeakRssKb(RUSAGE_SELF), PeakRssKb(RUSAGE_CHILDREN));
  return 0;
}
