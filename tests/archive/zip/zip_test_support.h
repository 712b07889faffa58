#pragma once
// Helpers shared by the ZIP engine tests: a scratch directory, whole-file
// reads and writes, and running the independent readers (unzip, zipinfo, 7z,
// Python's zipfile) on an archive.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/shell_command.h"

namespace tavro::zip::test {

// A fresh directory, removed with everything in it (read-only parts too).
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Names in the directory, sorted.
  std::vector<std::string> List() const;

 private:
  std::string path_;
};

// Names in a directory, sorted, dot files included.
std::vector<std::string> ListDir(const std::string& path);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
void SetMtime(const std::string& path, time_t mtime);
// Deterministic bytes that deflate cannot shrink.
std::string RandomBytes(std::size_t size, std::uint32_t seed);

// The argument quoted for /bin/sh.
std::string Quote(const std::string& arg);

// Its output holds standard output and standard error.
using RunResult = tavro::testing::CommandRun;
// Runs `command` with /bin/sh in directory `dir`.
RunResult Run(const std::string& command, const std::string& dir = ".");

// Runs `unzip -tq`, `zipinfo` and `7z t` on the archive; returns an empty
// string when all three accept it, otherwise what they said.
std::string ReadersReject(const std::string& archive);

// Runs `unzip -tq` on the archive; returns an empty string when it finds
// no error, otherwise what it said.
std::string UnzipRejects(const std::string& archive);

// Runs verify_zip.py with these arguments after the archive; returns an empty
// string on "OK", otherwise its output.
std::string PythonRejects(const std::string& archive, const std::string& arguments);

}  // namespace tavro::zip::test
