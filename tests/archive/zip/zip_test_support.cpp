/*
 * Gives the ZIP tests a temporary directory that cleans up after itself, whole-file input and
 * output, and shell runs of independent archive readers. The file helpers throw std::runtime_error
 * on failure, so a broken setup is not mistaken for a bad archive. The reader checks all go
 * through Run and return an empty string for acceptance, so a test compares with "" and a failure
 * prints the reader's own words.
 */
#include "archive/zip/zip_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace tavro::zip::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string base = fs::temp_directory_path().string() + "/tavro-zip-XXXXXX";
  // mkdtemp replaces the six X in place, so base holds the real name only after this call.
  if (::mkdtemp(base.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = base;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path_, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // The iterator enters a directory at the next increment, so its permissions must be opened
    // before that. Links are skipped because chmod follows them and could change something
    // outside.
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
  ::chmod(path_.c_str(), 0700);
  fs::remove_all(path_, ec);
}

std::vector<std::string> ScratchDir::List() const { return ListDir(path_); }

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  // Opened at its end, the stream gives the file size through tellg.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw std::runtime_error("cannot read " + path);
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void SetMtime(const std::string& path, time_t mtime) {
  struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat " + path);
}

std::string RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(rng() & 0xFF);
  return out;
}

std::string Quote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

RunResult Run(const std::string& command, const std::string& dir) {
  // The braces make the redirection cover all parts of a compound command, and && stops it when cd
  // fails.
  return tavro::testing::RunShellCommand("cd " + Quote(dir) + " && { " + command + " ; } 2>&1");
}

std::string ReadersReject(const std::string& archive) {
  std::string said;
  for (const std::string& command :
       {"unzip -tq " + Quote(archive), "zipinfo " + Quote(archive), "7z t -bd " + Quote(archive)}) {
    RunResult r = Run(command);
    if (r.exit_code != 0) said += command + " exited with " + std::to_string(r.exit_code) + ":\n" + r.output;
  }
  return said;
}

std::string UnzipRejects(const std::string& archive) {
  RunResult r = Run("unzip -tq " + Quote(archive));
  if (r.exit_code == 0) return "";
  return "unzip -tq exited with " + std::to_string(r.exit_code) + ":\n" + r.output;
}

std::string PythonRejects(const std::string& archive, const std::string& arguments) {
  RunResult r = Run("python3 " + Quote(ZIP_VERIFY_SCRIPT) + " " + Quote(archive) + " " + arguments);
  // The output must match exactly, so a stray warning counts as a rejection even with exit code 0.
  if (r.exit_code == 0 && r.output == "OK\n") return "";
  return "verify_zip.py exited with " + std::to_string(r.exit_code) + ": " + r.output;
}

}  // namespace tavro::zip::test
