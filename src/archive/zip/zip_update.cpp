#include "archive/zip/zip_update.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "archive/zip/zip_directory.h"
#include "archive/zip/zip_file_ops.h"
#include "archive/zip/zip_format.h"
#include "archive/zip/zip_records.h"

namespace tavro::zip {

Status Status::Ok() { return Status{}; }

Status Status::Fail(std::string message) {
  Status s;
  s.ok = false;
  s.message = std::move(message);
  return s;
}

struct ZipUpdate::State {
  struct Queued {
    std::string name;
    std::string source;
  };

  bool opened = false;
  std::string dir_path;   // the directory of the file that is updated
  std::string base_name;  // its name there (symbolic links followed)
  UniqueFd dir;
  UniqueFd archive;
  bool exists = false;
  struct stat st {};
  Directory directory;
  std::vector<Queued> queue;
  std::optional<std::string> comment;
};

namespace {

constexpr std::size_t kIoBufferSize = 64 * 1024;

std::string WithCommas(std::uint64_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return digits;
}

// Writes past RLIMIT_FSIZE raise SIGXFSZ, which would end the program; while
// an update runs they fail with EFBIG instead, like any other write error.
class IgnoreFileSizeSignal {
 public:
  IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &saved_);
  }
  ~IgnoreFileSizeSignal() { ::sigaction(SIGXFSZ, &saved_, nullptr); }
  IgnoreFileSizeSignal(const IgnoreFileSizeSignal&) = delete;
  IgnoreFileSizeSignal& operator=(const IgnoreFileSizeSignal&) = delete;

 private:
  struct sigaction saved_ {};
};

// Follows symbolic links in the last component of `path`, so that the file
// they lead to is updated and the links stay. A dangling link leads to the
// name where a new archive is created.
bool FollowLinks(const std::string& path, std::string* resolved, std::string* error) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno == ENOENT) {
        *resolved = current;
        return true;
      }
      *error = SystemReason(errno);
      return false;
    }
    if (!S_ISLNK(st.st_mode)) {
      *resolved = current;
      return true;
    }
    std::string target(4096, '\0');
    ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) {
      *error = SystemReason(errno);
      return false;
    }
    target.resize(static_cast<std::size_t>(n));
    const std::size_t slash = current.rfind('/');
    if (target.front() == '/' || slash == std::string::npos) {
      current = target;
    } else {
      current = current.substr(0, slash + 1) + target;
    }
  }
  *error = SystemReason(ELOOP);
  return false;
}

// Why the file (or directory) cannot be written, or an empty string. The
// write bits are looked at as well as access(), because a privileged user
// passes every access check and a read-only archive must still be refused.
std::string NotWritable(int dirfd, const char* name, const struct stat& st, bool directory) {
  const int mode = directory ? W_OK | X_OK : W_OK;
  if (::faccessat(dirfd, name, mode, AT_EACCESS) != 0) {
    if (errno == EROFS) return "the file system is read-only";
    if (errno != EACCES && errno != EPERM) return SystemReason(errno);
    return "read-only";
  }
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return "read-only";
  return "";
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

class Deflater {
 public:
  Deflater() { ok_ = deflateInit2(&z_, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Deflater() {
    if (ok_) deflateEnd(&z_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  bool ok() const { return ok_; }
  z_stream& z() { return z_; }

 private:
  z_stream z_{};
  bool ok_ = false;
};

class Inflater {
 public:
  Inflater() { ok_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  bool ok() const { return ok_; }
  z_stream& z() { return z_; }

 private:
  z_stream z_{};
  bool ok_ = false;
};

struct EntryWriteError {
  bool source_side = false;  // reading the source failed, not writing the archive
  std::string reason;
};

// Writes one new entry (local header and data) at `at` in `out` and returns
// where it ends. Memory is two fixed buffers whatever the file's size.
std::optional<EntryWriteError> WriteNewEntry(int out, std::uint64_t at, int source, const struct stat& st,
                                             const std::string& name, NewEntry* e, std::uint64_t* end) {
  e->name = name;
  SetEntryTimeAndMode(st.st_mtime, st.st_mode, e);
  e->local_offset = at;
  e->zip64_sizes = static_cast<std::uint64_t>(st.st_size) >= kMax32;
  const std::uint64_t data_at = at + LocalHeaderSize(*e);

  Deflater deflater;
  if (!deflater.ok()) return EntryWriteError{false, "cannot start the compressor"};
  z_stream& z = deflater.z();
  std::vector<unsigned char> in(kIoBufferSize);
  std::vector<unsigned char> packed(kIoBufferSize);
  uLong crc = crc32(0, Z_NULL, 0);
  std::uint64_t size = 0;
  std::uint64_t packed_size = 0;
  for (;;) {
    ssize_t n = ::read(source, in.data(), in.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return EntryWriteError{true, SystemReason(errno)};
    }
    const auto got = static_cast<std::size_t>(n);
    crc = crc32_z(crc, in.data(), got);
    size += got;
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(got);
    const int flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    do {
      z.next_out = packed.data();
      z.avail_out = static_cast<uInt>(packed.size());
      result = deflate(&z, flush);
      if (result == Z_STREAM_ERROR) return EntryWriteError{false, "the compressor failed"};
      const std::size_t have = packed.size() - z.avail_out;
      std::string error =
          PwriteAll(out, data_at + packed_size, reinterpret_cast<const char*>(packed.data()), have);
      if (!error.empty()) return EntryWriteError{false, error};
      packed_size += have;
    } while (z.avail_out == 0);
    if (flush == Z_FINISH) {
      if (result != Z_STREAM_END) return EntryWriteError{false, "the compressor failed"};
      break;
    }
  }
  if (size != static_cast<std::uint64_t>(st.st_size)) {
    return EntryWriteError{true, "the file changed while it was read"};
  }
  e->crc = static_cast<std::uint32_t>(crc);
  e->uncompressed_size = size;
  if (packed_size >= size) {
    // Deflate did not shrink it: store the bytes as they are.
    std::string error = CopyRange(source, 0, out, data_at, size);
    if (!error.empty()) return EntryWriteError{false, error};
    e->method = kMethodStored;
    e->compressed_size = size;
  } else {
    e->method = kMethodDeflated;
    e->compressed_size = packed_size;
  }
  const std::string header = LocalHeader(*e);
  std::string error = PwriteAll(out, at, header.data(), header.size());
  if (!error.empty()) return EntryWriteError{false, error};
  *end = data_at + e->compressed_size;
  return std::nullopt;
}

// Reads a new entry back from the written archive: its local header, and its
// data against the CRC-32 and size it was written with.
std::string CheckEntryData(int fd, const Directory& dir, const CentralEntry& e) {
  std::string header(kLocalHeaderSize, '\0');
  std::string error = PreadAll(fd, e.local_offset, header.data(), header.size());
  if (!error.empty()) return error;
  if (Load32(header, 0) != kLocalHeaderSignature) return "no local header for a new entry";
  std::string name(Load16(header, 26), '\0');
  error = PreadAll(fd, e.local_offset + kLocalHeaderSize, name.data(), name.size());
  if (!error.empty()) return error;
  if (name != dir.Name(e)) return "a new entry's local header names another file";
  std::uint64_t at = e.local_offset + kLocalHeaderSize + name.size() + Load16(header, 28);
  if (at > e.extent_end || e.extent_end - at < e.compressed_size) return "a new entry overlaps the directory";

  std::vector<unsigned char> in(kIoBufferSize);
  std::vector<unsigned char> plain(kIoBufferSize);
  uLong crc = crc32(0, Z_NULL, 0);
  std::uint64_t size = 0;
  std::uint64_t left = e.compressed_size;
  Inflater inflater;
  if (e.method == kMethodDeflated && !inflater.ok()) return "cannot start the decompressor";
  bool stream_end = false;
  while (left > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
    error = PreadAll(fd, at, reinterpret_cast<char*>(in.data()), n);
    if (!error.empty()) return error;
    at += n;
    left -= n;
    if (e.method == kMethodStored) {
      crc = crc32_z(crc, in.data(), n);
      size += n;
      continue;
    }
    z_stream& z = inflater.z();
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    while (z.avail_in > 0 && !stream_end) {
      z.next_out = plain.data();
      z.avail_out = static_cast<uInt>(plain.size());
      const int result = inflate(&z, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END) return "a new entry does not decompress";
      const std::size_t have = plain.size() - z.avail_out;
      crc = crc32_z(crc, plain.data(), have);
      size += have;
      stream_end = result == Z_STREAM_END;
    }
    if (stream_end && (z.avail_in > 0 || left > 0)) return "a new entry has bytes after its data";
  }
  if (e.method == kMethodDeflated && !stream_end) return "a new entry's data is cut short";
  if (crc != e.crc || size != e.uncompressed_size) return "a new entry's CRC-32 does not match";
  return "";
}

// Reads the written archive back through its end record and central
// directory and compares them with what was meant to be written.
std::string CheckWrittenArchive(int fd, std::uint64_t size, std::uint64_t central_offset,
                                std::size_t kept, const std::vector<NewEntry>& added,
                                const std::string& comment) {
  FileSource source(fd, size);
  Directory dir;
  std::string error = ReadDirectory(source, LocalHeaders::kSkip, &dir);
  if (!error.empty()) return error;
  if (dir.entries.size() != kept + added.size() || dir.central_offset != central_offset ||
      dir.offset_shift != 0 || dir.comment != comment) {
    return "its directory differs from the one written";
  }
  for (std::size_t k = 0; k < added.size(); ++k) {
    const CentralEntry& e = dir.entries[kept + k];
    const NewEntry& n = added[k];
    if (dir.Name(e) != n.name || e.local_offset != n.local_offset || e.crc != n.crc ||
        e.compressed_size != n.compressed_size || e.uncompressed_size != n.uncompressed_size ||
        e.method != n.method) {
      return "a new entry's directory record differs from the one written";
    }
    error = CheckEntryData(fd, dir, e);
    if (!error.empty()) return error;
  }
  return "";
}

// Collects the central directory in a bounded buffer and writes it out in
// pieces as it grows.
class CentralWriter {
 public:
  CentralWriter(int fd, std::uint64_t at) : fd_(fd), start_(at), at_(at) {}
  std::string Add(std::string_view record) {
    buffer_ += record;
    ++count_;
    return buffer_.size() >= kFlushSize ? Flush() : "";
  }
  std::string Flush() {
    std::string error = PwriteAll(fd_, at_, buffer_.data(), buffer_.size());
    at_ += buffer_.size();
    buffer_.clear();
    return error;
  }
  std::uint64_t Start() const { return start_; }
  std::uint64_t Size() const { return at_ + buffer_.size() - start_; }
  std::uint64_t Count() const { return count_; }

 private:
  static constexpr std::size_t kFlushSize = 256 * 1024;
  int fd_;
  std::uint64_t start_;
  std::uint64_t at_;
  std::uint64_t count_ = 0;
  std::string buffer_;
};

}  // namespace

ZipUpdate::ZipUpdate(std::string archive_path) : archive_path_(std::move(archive_path)) {}
ZipUpdate::~ZipUpdate() = default;
ZipUpdate::ZipUpdate(ZipUpdate&&) noexcept = default;
ZipUpdate& ZipUpdate::operator=(ZipUpdate&&) noexcept = default;

Status ZipUpdate::Open() {
  state_ = std::make_unique<State>();
  State& s = *state_;
  const std::string& shown = archive_path_;
  if (archive_path_.empty()) return Status::Fail("cannot open the archive: no file name given");

  std::string target;
  std::string error;
  if (!FollowLinks(archive_path_, &target, &error)) return Status::Fail("cannot open " + shown + ": " + error);
  const std::size_t slash = target.rfind('/');
  s.dir_path = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  s.base_name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (s.base_name.empty() || s.base_name == "." || s.base_name == "..") {
    return Status::Fail("cannot update " + shown + ": it names a directory, not a file");
  }

  s.dir.Reset(::open(s.dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!s.dir) {
    const std::string why = SystemReason(errno);
    return Status::Fail("cannot open " + shown + ": directory " + s.dir_path + ": " + why);
  }
  s.archive.Reset(::openat(s.dir.Get(), s.base_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!s.archive) {
    if (errno != ENOENT) {
      const std::string why = SystemReason(errno);
      return Status::Fail("cannot open " + shown + ": " + why);
    }
    s.exists = false;
  } else {
    s.exists = true;
    if (::fstat(s.archive.Get(), &s.st) != 0) {
      const std::string why = SystemReason(errno);
      return Status::Fail("cannot open " + shown + ": " + why);
    }
    if (!S_ISREG(s.st.st_mode)) return Status::Fail("cannot update " + shown + ": not a regular file");
    std::string why = NotWritable(s.dir.Get(), s.base_name.c_str(), s.st, false);
    if (why == "read-only") return Status::Fail("cannot update " + shown + ": the file is read-only");
    if (!why.empty()) return Status::Fail("cannot update " + shown + ": " + why);
  }
  struct stat dir_st {};
  if (::fstat(s.dir.Get(), &dir_st) != 0) {
    const std::string why = SystemReason(errno);
    return Status::Fail("cannot open " + shown + ": " + why);
  }
  std::string why = NotWritable(s.dir.Get(), ".", dir_st, true);
  if (why == "read-only") {
    return Status::Fail("cannot update " + shown + ": the directory " + s.dir_path + " is read-only");
  }
  if (!why.empty()) return Status::Fail("cannot update " + shown + ": " + why);

  if (s.exists && s.st.st_size > 0) {
    FileSource source(s.archive.Get(), static_cast<std::uint64_t>(s.st.st_size));
    try {
      error = ReadDirectory(source, LocalHeaders::kCheck, &s.directory);
    } catch (const std::bad_alloc&) {
      error = "not enough memory for its central directory";
    }
    if (!error.empty()) return Status::Fail("cannot read " + shown + ": " + error);
  }
  s.opened = true;
  return Status::Ok();
}

Status ZipUpdate::PutFile(std::string entry_name, std::string source_path) {
  if (!state_ || !state_->opened) {
    return Status::Fail("cannot add " + source_path + " to " + archive_path_ + ": the archive is not open");
  }
  if (entry_name.empty() || entry_name.size() > kMaxNameSize ||
      entry_name.find('\0') != std::string::npos) {
    return Status::Fail("cannot add " + source_path + " to " + archive_path_ +
                        ": an entry name is 1 to 65,535 bytes without NUL");
  }
  struct stat st {};
  if (::stat(source_path.c_str(), &st) != 0) {
    const std::string why = SystemReason(errno);
    return Status::Fail("cannot read " + source_path + ": " + why);
  }
  if (!S_ISREG(st.st_mode)) return Status::Fail("cannot add " + source_path + ": not a regular file");
  for (State::Queued& q : state_->queue) {
    if (SameNameIgnoringCase(q.name, entry_name)) {
      q = {std::move(entry_name), std::move(source_path)};
      return Status::Ok();
    }
  }
  state_->queue.push_back({std::move(entry_name), std::move(source_path)});
  return Status::Ok();
}

Status ZipUpdate::SetComment(std::string bytes) {
  if (!state_ || !state_->opened) {
    return Status::Fail("cannot set the comment of " + archive_path_ + ": the archive is not open");
  }
  if (bytes.size() > kMaxCommentSize) {
    return Status::Fail("cannot set the comment of " + archive_path_ + ": the comment is " +
                        WithCommas(bytes.size()) + " bytes long, and a ZIP comment holds at most 65,535");
  }
  if (bytes.find(std::string_view("PK\x05\x06", 4)) != std::string::npos) {
    return Status::Fail("cannot set the comment of " + archive_path_ +
                        ": the comment holds the bytes PK ^E ^F (50 4B 05 06), which ZIP readers "
                        "take for the end of the archive");
  }
  state_->comment = std::move(bytes);
  return Status::Ok();
}

Status ZipUpdate::Commit(CommitReport* report) {
  if (!state_ || !state_->opened) return Status::Fail("cannot update " + archive_path_ + ": the archive is not open");
  const std::unique_ptr<State> owned = std::move(state_);  // one commit per Open
  State& s = *owned;
  const std::string& shown = archive_path_;
  const std::string unchanged = s.exists ? "; " + shown + " is unchanged" : "; " + shown + " was not created";
  const Directory& dir = s.directory;

  CommitReport result;
  result.created = !s.exists;
  result.comment_set = s.comment.has_value();
  if (s.queue.empty() && !s.comment) {
    if (report) *report = result;
    return Status::Ok();
  }
  IgnoreFileSizeSignal ignore_file_size_signal;

  // Sources, and which entries they replace.
  std::vector<UniqueFd> sources;
  std::vector<struct stat> source_st(s.queue.size());
  std::vector<bool> replaced(dir.entries.size(), false);
  for (std::size_t k = 0; k < s.queue.size(); ++k) {
    const State::Queued& q = s.queue[k];
    UniqueFd fd(::open(q.source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd || ::fstat(fd.Get(), &source_st[k]) != 0) {
      const std::string why = SystemReason(errno);
      return Status::Fail("cannot read " + q.source + ": " + why + unchanged);
    }
    if (!S_ISREG(source_st[k].st_mode)) return Status::Fail("cannot add " + q.source + ": not a regular file" + unchanged);
    sources.push_back(std::move(fd));
    EntryAction action = EntryAction::kAdded;
    for (std::size_t i = 0; i < dir.entries.size(); ++i) {
      if (SameNameIgnoringCase(dir.Name(dir.entries[i]), q.name)) {
        replaced[i] = true;
        action = EntryAction::kReplaced;
      }
    }
    result.entries.emplace_back(q.name, action);
  }

  auto archive_still_as_read = [&]() -> std::optional<Status> {
    struct stat now {};
    const bool present = ::fstatat(s.dir.Get(), s.base_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    if (s.exists && (!present || !SameFile(now, s.st))) {
      return Status::Fail("cannot update " + shown + ": it was changed by another program meanwhile; try again");
    }
    if (!s.exists && present) {
      return Status::Fail("cannot create " + shown + ": a file of that name appeared meanwhile; try again");
    }
    return std::nullopt;
  };
  if (auto changed = archive_still_as_read()) return *changed;

  TempFile temp;
  std::string error = temp.Create(s.dir.Get(), TempFile::Kind::kUnnamedWherePossible);
  if (!error.empty()) {
    return Status::Fail("cannot write " + shown + ": cannot create a file in " + s.dir_path + ": " + error + unchanged);
  }
  const int out = temp.Fd();
  auto write_failed = [&](const std::string& reason) {
    return Status::Fail("cannot write " + shown + ": " + reason + unchanged);
  };

  // Kept bytes: everything before the central directory except the extents of
  // replaced entries, copied by the kernel. Prefix data is kept with them.
  struct Range {
    std::uint64_t begin, end;
  };
  std::vector<Range> removed;
  for (std::size_t i = 0; i < dir.entries.size(); ++i) {
    if (replaced[i]) removed.push_back({dir.entries[i].local_offset, dir.entries[i].extent_end});
  }
  std::sort(removed.begin(), removed.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
  std::uint64_t pos = 0;
  std::uint64_t read_at = 0;
  auto copy_kept = [&](std::uint64_t up_to) {
    std::string e = CopyRange(s.archive.Get(), read_at, out, pos, up_to - read_at);
    pos += up_to - read_at;
    return e;
  };
  for (const Range& r : removed) {
    error = copy_kept(r.begin);
    if (!error.empty()) return write_failed(error);
    read_at = r.end;
  }
  error = copy_kept(dir.central_offset);
  if (!error.empty()) return write_failed(error);
  auto moved_to = [&](std::uint64_t offset) {
    std::uint64_t shift = 0;
    for (const Range& r : removed) {
      if (r.begin < offset) shift += r.end - r.begin;
    }
    return offset - shift;
  };

  // New entries.
  std::vector<NewEntry> added(s.queue.size());
  for (std::size_t k = 0; k < s.queue.size(); ++k) {
    std::uint64_t end = 0;
    auto failure = WriteNewEntry(out, pos, sources[k].Get(), source_st[k], s.queue[k].name, &added[k], &end);
    if (failure) {
      if (failure->source_side) return Status::Fail("cannot read " + s.queue[k].source + ": " + failure->reason + unchanged);
      return write_failed(failure->reason);
    }
    pos = end;
  }

  // Central directory: kept records as they were, offsets moved where their
  // entries moved, then the new records.
  CentralWriter central(out, pos);
  std::string record;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < dir.entries.size(); ++i) {
    if (replaced[i]) continue;
    const CentralEntry& e = dir.entries[i];
    if (!MovedCentralRecord(dir.Record(e), e, moved_to(e.local_offset), &record)) {
      return Status::Fail("cannot update " + shown + ": the directory record of " + PrintableName(dir.Name(e)) +
                          " has no room for a ZIP64 offset" + unchanged);
    }
    error = central.Add(record);
    if (!error.empty()) return write_failed(error);
    ++kept;
  }
  for (const NewEntry& e : added) {
    error = central.Add(CentralRecord(e));
    if (!error.empty()) return write_failed(error);
  }
  error = central.Flush();
  if (!error.empty()) return write_failed(error);
  const std::string comment = s.comment ? *s.comment : dir.comment;
  const bool zip64_end = dir.has_zip64_end;
  s.directory = Directory{};  // the read-back check below reads a directory of its own
  const std::string end_records =
      EndRecords(central.Count(), central.Start(), central.Size(), comment, zip64_end);
  pos = central.Start() + central.Size();
  error = PwriteAll(out, pos, end_records.data(), end_records.size());
  if (!error.empty()) return write_failed(error);
  pos += end_records.size();
  if (::ftruncate(out, static_cast<off_t>(pos)) != 0) return write_failed(SystemReason(errno));

  error = CheckWrittenArchive(out, pos, central.Start(), kept, added, comment);
  if (!error.empty()) {
    return Status::Fail("cannot update " + shown + ": the new archive failed its check (" + error + ")" + unchanged);
  }

  // Mode and owner of the original (owner where permitted), or those of a new file.
  if (s.exists) {
    if (s.st.st_uid != ::geteuid() || s.st.st_gid != ::getegid()) {
      if (::fchown(out, s.st.st_uid, s.st.st_gid) != 0) ::fchown(out, static_cast<uid_t>(-1), s.st.st_gid);
    }
    if (::fchmod(out, s.st.st_mode & 07777) != 0) return write_failed(SystemReason(errno));
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(out, 0666 & ~mask) != 0) return write_failed(SystemReason(errno));
  }
  if (::fsync(out) != 0) return write_failed(SystemReason(errno));

  if (auto changed = archive_still_as_read()) return *changed;
  error = temp.Install(s.base_name, s.exists);
  if (!error.empty()) {
    if (!s.exists && error == SystemReason(EEXIST)) {
      return Status::Fail("cannot create " + shown + ": a file of that name appeared meanwhile; try again");
    }
    return Status::Fail("cannot replace " + shown + ": " + error + unchanged);
  }
  error = SyncDirectory(s.dir.Get());
  if (!error.empty()) {
    return Status::Fail(shown + " was updated, but flushing its directory " + s.dir_path + " failed: " + error);
  }
  if (report) *report = std::move(result);
  return Status::Ok();
}

}  // namespace tavro::zip
