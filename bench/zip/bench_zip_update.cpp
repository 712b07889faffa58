// Adds a 400-byte FILE_ID.DIZ to stored archives of about 10 MB (1,000
// entries) and 1 GiB (10,000 entries) with the update engine, and in the same
// run times `zip ARCHIVE FILE_ID.DIZ` + `sync ARCHIVE` and `cp ARCHIVE COPY` +
// `sync COPY`. Reports medians, the ratios, the engine's peak memory (maximum
// resident set of the child process that runs the update), and how long
// removing a file of the archive's size takes: a cost that replacing the
// archive carries and copying it does not. A 100 MB archive of 1,000 entries
// shows that memory follows the number of entries, not the data.
//
//   bench_zip_update [--dir DIR] [--runs-small N] [--runs-large N] [--small-only]
//
// DIR (default: $TMPDIR or /tmp) must hold about 3.2 GiB; a scratch directory
// is made in it and removed at the end. Point it at an XFS file system made
// with reflink=1 to see kept entries shared instead of copied.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/zip/zip_file_ops.h"
#include "archive/zip/zip_format.h"
#include "archive/zip/zip_records.h"
#include "archive/zip/zip_update.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using tavro::zip::NewEntry;

[[noreturn]] void Die(const std::string& message) {
  std::fprintf(stderr, "bench_zip_update: %s\n", message.c_str());
  std::exit(1);
}

// One child process: its wall time from start to end and its peak memory.
struct ChildRun {
  double seconds = 0;
  long max_rss_kib = 0;
};

ChildRun RunChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) Die("cannot start " + args[0]);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) < 0) Die("wait4 failed");
  ChildRun run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.max_rss_kib = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Die(args[0] + " failed");
  return run;
}

// A stored archive of `count` entries of `entry_size` bytes each, with bytes
// that look random, written with the engine's own record builders.
void MakeStoredArchive(const std::string& path, int count, std::size_t entry_size) {
  tavro::zip::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  if (!fd) Die("cannot create " + path);
  std::vector<unsigned char> data(entry_size);
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  std::string central;
  std::uint64_t pos = 0;
  for (int i = 0; i < count; ++i) {
    for (auto& b : data) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      b = static_cast<unsigned char>(state);
    }
    NewEntry e;
    char name[32];
    std::snprintf(name, sizeof name, "data/file%05d.bin", i);
    e.name = name;
    tavro::zip::SetEntryTimeAndMode(1700000000, 0644, &e);
    e.method = tavro::zip::kMethodStored;
    e.crc = static_cast<std::uint32_t>(crc32_z(0, data.data(), data.size()));
    e.compressed_size = e.uncompressed_size = data.size();
    e.local_offset = pos;
    const std::string header = tavro::zip::LocalHeader(e);
    tavro::zip::Status written = tavro::zip::PwriteAll(fd.Get(), pos, header.data(), header.size());
    if (written) {
      written =
          tavro::zip::PwriteAll(fd.Get(), pos + header.size(), reinterpret_cast<const char*>(data.data()), data.size());
    }
    if (!written) Die("cannot write " + path + ": " + written.message());
    pos += header.size() + data.size();
    central += tavro::zip::CentralRecord(e);
  }
  const std::string end = tavro::zip::EndRecords(static_cast<std::uint64_t>(count), pos, central.size(), "", false);
  central += end;
  const tavro::zip::Status written = tavro::zip::PwriteAll(fd.Get(), pos, central.data(), central.size());
  if (!written) Die("cannot write " + path + ": " + written.message());
}

void CopyFile(const std::string& from, const std::string& to) {
  tavro::zip::UniqueFd in(::open(from.c_str(), O_RDONLY));
  tavro::zip::UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  struct stat st {};
  if (!in || !out || ::fstat(in.Get(), &st) != 0) Die("cannot copy " + from);
  const tavro::zip::Status copied =
      tavro::zip::CopyRange(in.Get(), 0, out.Get(), 0, static_cast<std::uint64_t>(st.st_size));
  if (!copied) Die("cannot copy " + from + ": " + copied.message());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string FileSystemName(const std::string& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return "unknown";
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53: return "ext2/3/4";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x01021994: return "tmpfs";
    case 0x794C7630: return "overlayfs";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "type 0x%lx", static_cast<unsigned long>(fs.f_type));
      return hex;
    }
  }
}

std::string Millis(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000);
  return text;
}

struct SizeCase {
  const char* title;
  int entries;
  std::size_t entry_size;
  int runs;
};

void RunCase(const std::string& dir, const std::string& self, const SizeCase& c) {
  const std::string fixture = dir + "/fixture.zip";
  const std::string work = dir + "/GAME.ZIP";
  const std::string copy = dir + "/COPY.ZIP";
  const std::string diz = dir + "/FILE_ID.DIZ";
  MakeStoredArchive(fixture, c.entries, c.entry_size);
  struct stat st {};
  ::stat(fixture.c_str(), &st);
  std::string text;
  while (text.size() < 398) text += "GAME v1.0 - the benchmark's description line\r\n";
  text.resize(398);
  text += "\r\n";
  tavro::zip::UniqueFd out(::open(diz.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  if (!out || !tavro::zip::PwriteAll(out.Get(), 0, text.data(), text.size())) Die("cannot write " + diz);

  std::vector<double> engine, zip, cp, removal;
  std::vector<long> engine_rss, zip_rss;
  for (int run = 0; run < c.runs; ++run) {
    // Each method starts from a fresh copy whose pages are cached and clean.
    // Removing the previous run's copy is timed: replacing an archive costs
    // the file system the same removal of the old file, which cp never does.
    auto fresh = [&] {
      CopyFile(fixture, work);
      if (::access(copy.c_str(), F_OK) == 0) {
        ::sync();
        const auto start = Clock::now();
        ::unlink(copy.c_str());
        removal.push_back(std::chrono::duration<double>(Clock::now() - start).count());
      }
      ::sync();
    };
    fresh();
    ChildRun e = RunChild({self, "--child", work, diz});
    engine.push_back(e.seconds);
    engine_rss.push_back(e.max_rss_kib);
    if (run == 0) {
      const std::string check = "unzip -tq '" + work + "' > /dev/null";
      if (std::system(check.c_str()) != 0) Die("unzip rejects the updated archive");
    }
    fresh();
    ChildRun z = RunChild({"zip", "-q", work, diz});
    ChildRun zs = RunChild({"sync", work});
    zip.push_back(z.seconds + zs.seconds);
    zip_rss.push_back(z.max_rss_kib);
    fresh();
    ChildRun p = RunChild({"cp", work, copy});
    ChildRun ps = RunChild({"sync", copy});
    cp.push_back(p.seconds + ps.seconds);
  }
  const double me = Median(engine), mz = Median(zip), mc = Median(cp);
  const double mr = removal.empty() ? 0 : Median(removal);
  std::printf("%-22s %7d %10.1f MiB %11s %11s %11s %10.2f %9.2f %11s %9ld KiB %9ld KiB\n", c.title, c.entries,
              static_cast<double>(st.st_size) / (1 << 20), Millis(me).c_str(), Millis(mz).c_str(), Millis(mc).c_str(),
              me / mz, me / mc, Millis(mr).c_str(), *std::max_element(engine_rss.begin(), engine_rss.end()),
              *std::max_element(zip_rss.begin(), zip_rss.end()));
  std::fflush(stdout);
  ::unlink(fixture.c_str());
  ::unlink(work.c_str());
  ::unlink(copy.c_str());
}

int Child(const std::string& archive, const std::string& source) {
  tavro::zip::ZipUpdate update(archive);
  tavro::zip::Status s = update.Open();
  if (s) s = update.PutFile("FILE_ID.DIZ", source);
  if (s) s = update.Commit();
  if (!s) {
    std::fprintf(stderr, "%s\n", s.message().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--child") return Child(argv[2], argv[3]);
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  int runs_small = 15;
  int runs_large = 5;
  bool small_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--dir" && i + 1 < argc) {
      base = argv[++i];
    } else if (arg == "--runs-small" && i + 1 < argc) {
      runs_small = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--runs-large" && i + 1 < argc) {
      runs_large = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--small-only") {
      small_only = true;
    } else {
      Die("usage: bench_zip_update [--dir DIR] [--runs-small N] [--runs-large N] [--small-only]");
    }
  }
  struct statvfs vfs {};
  const std::uint64_t need = small_only ? (64u << 20) : (std::uint64_t{33} << 27);  // 64 MiB or ~4.1 GiB
  if (::statvfs(base.c_str(), &vfs) != 0) Die("cannot use " + base);
  if (static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize < need) {
    Die(base + " has too little free space; pass --dir with a directory on a larger file system");
  }
  std::string dir = base + "/tavro-zip-bench-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) Die("cannot make a directory in " + base);
  std::string self(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  if (n <= 0) Die("cannot find this program");
  self.resize(static_cast<std::size_t>(n));

  std::printf("ZIP update: add a 400-byte FILE_ID.DIZ to a stored archive, in %s (%s)\n", dir.c_str(),
              FileSystemName(dir).c_str());
  std::printf("medians; zip+sync = `zip ARCHIVE FILE_ID.DIZ; sync ARCHIVE`, cp+sync = `cp ARCHIVE COPY; sync COPY`\n");
  std::printf("rm old = removing a cached copy of the same size, part of any replacement (engine and zip)\n");
  std::printf("%-22s %7s %14s %11s %11s %11s %10s %9s %11s %13s %13s\n", "archive", "entries", "size", "engine",
              "zip+sync", "cp+sync", "eng/zip", "eng/cp", "rm old", "engine RSS", "zip RSS");
  RunCase(dir, self, {"10 MB, 1,000 entries", 1000, 10000, runs_small});
  if (!small_only) {
    // Ten times the data in as many entries: memory must stay where it was.
    RunCase(dir, self, {"100 MB, 1,000 entries", 1000, 100000, runs_large});
    RunCase(dir, self, {"1 GiB, 10,000 entries", 10000, 107374, runs_large});
  }
  std::filesystem::remove_all(dir);
  return 0;
}
