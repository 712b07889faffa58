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

struct ZipUpdate::State {
  struct Queued {
    std::string name;
    std::string source;
    EntryContent content = EntryContent::kBinary;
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

std::string Bytes(std::uint64_t n) { return WithCommas(n) + (n == 1 ? " byte" : " bytes"); }

// What an update leaves out of an archive that did not fit its end record
// exactly. The entries are all kept; only bytes outside them go.
std::vector<std::string> DroppedParts(const Directory& dir, bool comment_replaced) {
  std::vector<std::string> notes;
  if (dir.zip64_end_size_short) {
    notes.push_back("wrote the ZIP64 end record's size anew (it gave " + Bytes(dir.zip64_end_size_given) +
                    ", its fields take 44)");
  }
  if (dir.bytes_before_locator != 0) {
    notes.push_back("dropped " + Bytes(dir.bytes_before_locator) + " between the ZIP64 end record and its locator");
  }
  if (dir.bytes_after_end != 0) notes.push_back("dropped " + Bytes(dir.bytes_after_end) + " after the end record");
  if (dir.comment_cut_short && !comment_replaced) {
    notes.push_back("kept the " + Bytes(dir.comment.size()) +
                    " of the comment that the file holds (its end record gives " + WithCommas(dir.comment_size_given) +
                    ")");
  }
  return notes;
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

}  // namespace

Result<std::string> FollowArchiveLinks(const std::string& path) {
  std::string current = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno == ENOENT) return current;
      return SystemFailure(errno);
    }
    if (!S_ISLNK(st.st_mode)) return current;
    std::string target(4096, '\0');
    ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0) return SystemFailure(errno);
    target.resize(static_cast<std::size_t>(n));
    const std::size_t slash = current.rfind('/');
    if (target.front() == '/' || slash == std::string::npos) {
      current = target;
    } else {
      current = current.substr(0, slash + 1) + target;
    }
  }
  return SystemFailure(ELOOP);
}

namespace {

constexpr char kReadOnly[] = "read-only";

// Fails with why the file (or directory) cannot be written: kReadOnly, "the
// file system is read-only" or the system's reason. The write bits are
// looked at as well as access(), because a privileged user passes every
// access check and a read-only archive must still be refused.
Status Writable(int dirfd, const char* name, const struct stat& st, bool directory) {
  const int mode = directory ? W_OK | X_OK : W_OK;
  if (::faccessat(dirfd, name, mode, AT_EACCESS) != 0) {
    if (errno == EROFS) return Status::Fail("the file system is read-only", EROFS);
    if (errno != EACCES && errno != EPERM) return SystemFailure(errno);
    return Status::Fail(kReadOnly, errno);
  }
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Status::Fail(kReadOnly, EACCES);
  return Status::Ok();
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
      Status written = PwriteAll(out, data_at + packed_size, reinterpret_cast<const char*>(packed.data()), have);
      if (!written) return EntryWriteError{false, written.message()};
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
    Status copied = CopyRange(source, 0, out, data_at, size);
    if (!copied) return EntryWriteError{false, copied.message()};
    e->method = kMethodStored;
    e->compressed_size = size;
  } else {
    e->method = kMethodDeflated;
    e->compressed_size = packed_size;
  }
  const std::string header = LocalHeader(*e);
  Status written = PwriteAll(out, at, header.data(), header.size());
  if (!written) return EntryWriteError{false, written.message()};
  *end = data_at + e->compressed_size;
  return std::nullopt;
}

// Reads a new entry back from the written archive: its local header, and its
// data against the CRC-32 and size it was written with.
Status CheckEntryData(int fd, const Directory& dir, const CentralEntry& e) {
  auto bad = [](const char* what) { return Status::Fail(what); };
  std::string header(kLocalHeaderSize, '\0');
  Status status = PreadAll(fd, e.local_offset, header.data(), header.size());
  if (!status) return status;
  if (Load32(header, 0) != kLocalHeaderSignature) return bad("no local header for a new entry");
  std::string name(Load16(header, 26), '\0');
  status = PreadAll(fd, e.local_offset + kLocalHeaderSize, name.data(), name.size());
  if (!status) return status;
  if (name != dir.Name(e)) return bad("a new entry's local header names another file");
  std::uint64_t at = e.local_offset + kLocalHeaderSize + name.size() + Load16(header, 28);
  if (at > e.extent_end || e.extent_end - at < e.compressed_size) return bad("a new entry overlaps the directory");

  std::vector<unsigned char> in(kIoBufferSize);
  std::vector<unsigned char> plain(kIoBufferSize);
  uLong crc = crc32(0, Z_NULL, 0);
  std::uint64_t size = 0;
  std::uint64_t left = e.compressed_size;
  Inflater inflater;
  if (e.method == kMethodDeflated && !inflater.ok()) return bad("cannot start the decompressor");
  bool stream_end = false;
  while (left > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
    status = PreadAll(fd, at, reinterpret_cast<char*>(in.data()), n);
    if (!status) return status;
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
      if (result != Z_OK && result != Z_STREAM_END) return bad("a new entry does not decompress");
      const std::size_t have = plain.size() - z.avail_out;
      crc = crc32_z(crc, plain.data(), have);
      size += have;
      stream_end = result == Z_STREAM_END;
    }
    if (stream_end && (z.avail_in > 0 || left > 0)) return bad("a new entry has bytes after its data");
  }
  if (e.method == kMethodDeflated && !stream_end) return bad("a new entry's data is cut short");
  if (crc != e.crc || size != e.uncompressed_size) return bad("a new entry's CRC-32 does not match");
  return Status::Ok();
}

// Reads the written archive back through its end record and central
// directory and compares them with what was meant to be written.
// `dir` is where the directory is read to (its memory used again).
Status CheckWrittenArchive(int fd, std::uint64_t size, std::uint64_t central_offset, std::size_t kept,
                           const std::vector<NewEntry>& added, const std::string& comment, Directory& dir) {
  FileSource source(fd, size);
  Status status = ReadDirectory(source, LocalHeaders::kSkip, &dir);
  if (!status) return status;
  if (dir.entries.size() != kept + added.size() || dir.central_offset != central_offset || dir.offset_shift != 0 ||
      dir.comment != comment || dir.Tolerated()) {
    return Status::Fail("its directory differs from the one written");
  }
  for (std::size_t k = 0; k < added.size(); ++k) {
    const CentralEntry& e = dir.entries[kept + k];
    const NewEntry& n = added[k];
    if (dir.Name(e) != n.name || e.local_offset != n.local_offset || e.crc != n.crc ||
        e.compressed_size != n.compressed_size || e.uncompressed_size != n.uncompressed_size || e.method != n.method) {
      return Status::Fail("a new entry's directory record differs from the one written");
    }
    status = CheckEntryData(fd, dir, e);
    if (!status) return status;
  }
  return Status::Ok();
}

// Collects the central directory in a bounded buffer and writes it out in
// pieces as it grows.
class CentralWriter {
 public:
  CentralWriter(int fd, std::uint64_t at) : fd_(fd), start_(at), at_(at) {}
  Status Add(std::string_view record) { return AddRecords(record, 1); }
  // `count` records that stand together in `bytes`; a large run is written
  // as it is, without a copy.
  Status AddRecords(std::string_view bytes, std::uint64_t count) {
    count_ += count;
    if (bytes.size() < kFlushSize) {
      buffer_ += bytes;
      return buffer_.size() >= kFlushSize ? Flush() : Status::Ok();
    }
    Status status = Flush();
    if (!status) return status;
    status = PwriteAll(fd_, at_, bytes.data(), bytes.size());
    at_ += bytes.size();
    return status;
  }
  Status Flush() {
    Status status = PwriteAll(fd_, at_, buffer_.data(), buffer_.size());
    at_ += buffer_.size();
    buffer_.clear();
    return status;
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

// One commit, phase by phase. Each phase returns a failure with the whole
// message for the user; the original archive is untouched until Install.
class CommitJob {
 public:
  CommitJob(ZipUpdate::State& s, const std::string& shown, LeftoverSweep* sweep)
      : s_(s), shown_(shown), dir_(s.directory), sweep_(sweep) {
    unchanged_ = s.exists ? "; " + shown + " is unchanged" : "; " + shown + " was not created";
  }

  CommitReport& report() { return report_; }

  // Opens the queued sources and notes which entries they replace.
  Status OpenSources();
  // The archive at its name is still the one that was read: nothing else
  // changed, replaced or created it since Open.
  Status StillAsRead() const;
  // Removes what killed updates of this archive left behind, then makes
  // the file that becomes the new archive.
  Status CreateNewFile();
  // Everything before the central directory except the extents of replaced
  // entries, copied by the kernel. Prefix data is kept with them.
  Status CopyKeptBytes();
  // The queued files as new entries after the kept ones.
  Status WriteNewEntries();
  // The central directory (kept records as they were, offsets moved where
  // their entries moved, then the new records) and the end records.
  Status WriteDirectory();
  // Reads the new file back through its directory and checks the new entries.
  Status CheckNewFile();
  // The original's mode and owner (owner where permitted), or those of a new
  // file, and the data flushed to disk.
  Status FinishNewFile();
  // Renames the new file over the archive (or links it to a new name) and
  // flushes the directory.
  Status Install();

 private:
  struct Range {
    std::uint64_t begin, end;
  };

  Status WriteFailed(const std::string& reason) const {
    return Status::Fail("cannot write " + shown_ + ": " + reason + unchanged_);
  }
  Status WriteFailed(const Status& failure) const {
    return Status::Fail("cannot write " + shown_ + ": " + failure.message() + unchanged_, failure.error_number());
  }
  std::uint64_t MovedTo(std::uint64_t offset) const {
    std::uint64_t shift = 0;
    for (const Range& r : removed_) {
      if (r.begin < offset) shift += r.end - r.begin;
    }
    return offset - shift;
  }

  ZipUpdate::State& s_;
  const std::string& shown_;
  const Directory& dir_;
  LeftoverSweep* sweep_;
  std::string unchanged_;
  CommitReport report_;

  std::vector<UniqueFd> sources_;
  std::vector<struct stat> source_st_;
  std::vector<bool> replaced_;
  std::vector<Range> removed_;
  TempFile temp_;
  std::uint64_t pos_ = 0;  // the end of what is written so far
  std::vector<NewEntry> added_;
  std::size_t kept_ = 0;
  std::uint64_t central_start_ = 0;
  std::string comment_;
};

Status CommitJob::OpenSources() {
  report_.created = !s_.exists;
  report_.comment_set = s_.comment.has_value();
  source_st_.resize(s_.queue.size());
  replaced_.assign(dir_.entries.size(), false);
  for (std::size_t k = 0; k < s_.queue.size(); ++k) {
    const ZipUpdate::State::Queued& q = s_.queue[k];
    UniqueFd fd(::open(q.source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd || ::fstat(fd.Get(), &source_st_[k]) != 0) {
      const int error = errno;
      return Status::Fail("cannot read " + q.source + ": " + SystemReason(error) + unchanged_, error);
    }
    if (!S_ISREG(source_st_[k].st_mode)) {
      return Status::Fail("cannot add " + q.source + ": not a regular file" + unchanged_);
    }
    sources_.push_back(std::move(fd));
    EntryAction action = EntryAction::kAdded;
    for (std::size_t i = 0; i < dir_.entries.size(); ++i) {
      if (SameNameIgnoringCase(dir_.Name(dir_.entries[i]), q.name)) {
        replaced_[i] = true;
        action = EntryAction::kReplaced;
      }
    }
    report_.entries.emplace_back(q.name, action);
  }
  return Status::Ok();
}

Status CommitJob::StillAsRead() const {
  struct stat now {};
  const bool present = ::fstatat(s_.dir.Get(), s_.base_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
  if (s_.exists && (!present || !SameFile(now, s_.st))) {
    return Status::Fail("cannot update " + shown_ + ": it was changed by another program meanwhile; try again");
  }
  if (!s_.exists && present) {
    return Status::Fail("cannot create " + shown_ + ": a file of that name appeared meanwhile; try again", EEXIST);
  }
  return Status::Ok();
}

Status CommitJob::CreateNewFile() {
  report_.removed_leftovers = sweep_ != nullptr ? sweep_->Remove(s_.dir.Get(), s_.base_name)
                                                : RemoveLeftoverTemporaryFiles(s_.dir.Get(), s_.base_name);
  Status status = temp_.Create(s_.dir.Get(), s_.base_name, TempFile::Kind::kUnnamedWherePossible);
  if (!status) {
    return Status::Fail(
        "cannot write " + shown_ + ": cannot create a file in " + s_.dir_path + ": " + status.message() + unchanged_,
        status.error_number());
  }
  return Status::Ok();
}

Status CommitJob::CopyKeptBytes() {
  for (std::size_t i = 0; i < dir_.entries.size(); ++i) {
    if (replaced_[i]) removed_.push_back({dir_.entries[i].local_offset, dir_.entries[i].extent_end});
  }
  std::sort(removed_.begin(), removed_.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
  std::uint64_t read_at = 0;
  auto copy_kept = [&](std::uint64_t up_to) {
    Status status = CopyRange(s_.archive.Get(), read_at, temp_.Fd(), pos_, up_to - read_at);
    pos_ += up_to - read_at;
    return status;
  };
  for (const Range& r : removed_) {
    Status status = copy_kept(r.begin);
    if (!status) return WriteFailed(status);
    read_at = r.end;
  }
  Status status = copy_kept(dir_.central_offset);
  if (!status) return WriteFailed(status);
  return Status::Ok();
}

Status CommitJob::WriteNewEntries() {
  added_.resize(s_.queue.size());
  for (std::size_t k = 0; k < s_.queue.size(); ++k) {
    std::uint64_t end = 0;
    added_[k].text = s_.queue[k].content == EntryContent::kText;
    auto failure =
        WriteNewEntry(temp_.Fd(), pos_, sources_[k].Get(), source_st_[k], s_.queue[k].name, &added_[k], &end);
    if (failure) {
      if (failure->source_side) {
        return Status::Fail("cannot read " + s_.queue[k].source + ": " + failure->reason + unchanged_);
      }
      return WriteFailed(failure->reason);
    }
    pos_ = end;
  }
  return Status::Ok();
}

Status CommitJob::WriteDirectory() {
  const int out = temp_.Fd();
  CentralWriter central(out, pos_);
  std::string record;
  // The records of entries that keep their offsets are written as the old
  // directory holds them, each run of them in one piece.
  std::size_t run_begin = 0;
  std::size_t run_size = 0;
  std::uint64_t run_count = 0;
  auto end_run = [&] {
    Status status = central.AddRecords(std::string_view(dir_.central).substr(run_begin, run_size), run_count);
    kept_ += run_count;
    run_size = 0;
    run_count = 0;
    return status;
  };
  for (std::size_t i = 0; i < dir_.entries.size(); ++i) {
    if (replaced_[i]) continue;
    const CentralEntry& e = dir_.entries[i];
    const std::uint64_t new_offset = MovedTo(e.local_offset);
    // The record holds the offset as stored, before any shift was corrected.
    if (new_offset == e.local_offset - dir_.offset_shift) {
      if (run_count > 0 && run_begin + run_size != e.record_offset) {
        Status status = end_run();
        if (!status) return WriteFailed(status);
      }
      if (run_count == 0) run_begin = e.record_offset;
      run_size += e.record_size;
      ++run_count;
      continue;
    }
    if (run_count > 0) {
      Status status = end_run();
      if (!status) return WriteFailed(status);
    }
    if (!MovedCentralRecord(dir_.Record(e), e, new_offset, &record)) {
      return Status::Fail("cannot update " + shown_ + ": the directory record of " + PrintableName(dir_.Name(e)) +
                          " has no room for a ZIP64 offset" + unchanged_);
    }
    Status status = central.Add(record);
    if (!status) return WriteFailed(status);
    ++kept_;
  }
  if (run_count > 0) {
    Status status = end_run();
    if (!status) return WriteFailed(status);
  }
  for (const NewEntry& e : added_) {
    Status status = central.Add(CentralRecord(e));
    if (!status) return WriteFailed(status);
  }
  Status status = central.Flush();
  if (!status) return WriteFailed(status);
  comment_ = s_.comment ? *s_.comment : dir_.comment;
  const std::string end_records =
      EndRecords(central.Count(), central.Start(), central.Size(), comment_, dir_.has_zip64_end);
  central_start_ = central.Start();
  pos_ = central.Start() + central.Size();
  status = PwriteAll(out, pos_, end_records.data(), end_records.size());
  if (!status) return WriteFailed(status);
  pos_ += end_records.size();
  if (::ftruncate(out, static_cast<off_t>(pos_)) != 0) return WriteFailed(SystemFailure(errno));
  // The directory goes to the disk while it is read back and checked, so the
  // flush that follows has less to wait for.
  ::sync_file_range(out, static_cast<off_t>(central_start_), static_cast<off_t>(pos_ - central_start_),
                    SYNC_FILE_RANGE_WRITE);
  return Status::Ok();
}

Status CommitJob::CheckNewFile() {
  // The read-back reads into the old directory's memory; the old one is no longer needed.
  Status status = CheckWrittenArchive(temp_.Fd(), pos_, central_start_, kept_, added_, comment_, s_.directory);
  if (!status) {
    return Status::Fail("cannot update " + shown_ + ": the new archive failed its check (" + status.message() + ")" +
                        unchanged_);
  }
  return Status::Ok();
}

Status CommitJob::FinishNewFile() {
  const int out = temp_.Fd();
  if (s_.exists) {
    if (s_.st.st_uid != ::geteuid() || s_.st.st_gid != ::getegid()) {
      // The owner where permitted, else at least the group; neither is required.
      if (::fchown(out, s_.st.st_uid, s_.st.st_gid) != 0 && ::fchown(out, static_cast<uid_t>(-1), s_.st.st_gid) != 0) {
        errno = 0;
      }
    }
    if (::fchmod(out, s_.st.st_mode & 07777) != 0) return WriteFailed(SystemFailure(errno));
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(out, 0666 & ~mask) != 0) return WriteFailed(SystemFailure(errno));
  }
  if (::fsync(out) != 0) return WriteFailed(SystemFailure(errno));
  return Status::Ok();
}

Status CommitJob::Install() {
  Status status = temp_.Install(s_.base_name, s_.exists);
  if (!status) {
    if (!s_.exists && status.error_number() == EEXIST) {
      return Status::Fail("cannot create " + shown_ + ": a file of that name appeared meanwhile; try again", EEXIST);
    }
    return Status::Fail("cannot replace " + shown_ + ": " + status.message() + unchanged_, status.error_number());
  }
  status = SyncDirectory(s_.dir.Get());
  if (!status) {
    return Status::Fail(
        shown_ + " was updated, but flushing its directory " + s_.dir_path + " failed: " + status.message(),
        status.error_number());
  }
  return Status::Ok();
}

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

  Result<std::string> target = FollowArchiveLinks(archive_path_);
  if (!target) return Status::Fail("cannot open " + shown + ": " + target.status().message());
  const std::size_t slash = target->rfind('/');
  s.dir_path = slash == std::string::npos ? "." : slash == 0 ? "/" : target->substr(0, slash);
  s.base_name = slash == std::string::npos ? *target : target->substr(slash + 1);
  if (s.base_name.empty() || s.base_name == "." || s.base_name == "..") {
    return Status::Fail("cannot update " + shown + ": it names a directory, not a file");
  }

  s.dir.Reset(::open(s.dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!s.dir) {
    const std::string why = SystemReason(errno);
    return Status::Fail("cannot open " + shown + ": directory " + s.dir_path + ": " + why);
  }

  // The lock is on the archive's file. An update that replaced the archive
  // while this one waited leaves the lock on a file that is no longer at the
  // name, so after the lock the name is looked at again, and the file found
  // there is opened and locked in its turn.
  const auto deadline = std::chrono::steady_clock::now() + lock_wait_;
  for (;;) {
    s.archive.Reset(::openat(s.dir.Get(), s.base_name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!s.archive) {
      if (errno != ENOENT) {
        const std::string why = SystemReason(errno);
        return Status::Fail("cannot open " + shown + ": " + why);
      }
      s.exists = false;
      break;
    }
    s.exists = true;
    if (::fstat(s.archive.Get(), &s.st) != 0) {
      const std::string why = SystemReason(errno);
      return Status::Fail("cannot open " + shown + ": " + why);
    }
    if (!S_ISREG(s.st.st_mode)) return Status::Fail("cannot update " + shown + ": not a regular file");
    const LockOutcome lock = LockExclusive(s.archive.Get(), deadline);
    if (lock == LockOutcome::kBusy) {
      return Status::Fail("cannot update " + shown +
                              ": the archive is busy, another update of it is still running; "
                              "try again later",
                          EWOULDBLOCK);
    }
    // Without locks (kUnsupported) the check before the rename still
    // catches a change made meanwhile.
    struct stat at_name {};
    if (::fstatat(s.dir.Get(), s.base_name.c_str(), &at_name, AT_SYMLINK_NOFOLLOW) == 0 &&
        at_name.st_dev == s.st.st_dev && at_name.st_ino == s.st.st_ino) {
      // What the lock's holder left is what is read.
      if (::fstat(s.archive.Get(), &s.st) != 0) {
        const std::string why = SystemReason(errno);
        return Status::Fail("cannot open " + shown + ": " + why);
      }
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return Status::Fail("cannot update " + shown +
                              ": the archive is busy, another update of it is still running; "
                              "try again later",
                          EWOULDBLOCK);
    }
  }
  if (s.exists) {
    Status writable = Writable(s.dir.Get(), s.base_name.c_str(), s.st, false);
    if (!writable) {
      const std::string why = writable.message() == kReadOnly ? "the file is read-only" : writable.message();
      return Status::Fail("cannot update " + shown + ": " + why, writable.error_number());
    }
  }
  struct stat dir_st {};
  if (::fstat(s.dir.Get(), &dir_st) != 0) {
    const std::string why = SystemReason(errno);
    return Status::Fail("cannot open " + shown + ": " + why);
  }
  Status writable = Writable(s.dir.Get(), ".", dir_st, true);
  if (!writable) {
    const std::string why =
        writable.message() == kReadOnly ? "the directory " + s.dir_path + " is read-only" : writable.message();
    return Status::Fail("cannot update " + shown + ": " + why, writable.error_number());
  }

  if (s.exists) {
    FileSource source(s.archive.Get(), static_cast<std::uint64_t>(s.st.st_size));
    Status read;
    try {
      read = ReadDirectory(source, LocalHeaders::kCheck, &s.directory);
    } catch (const std::bad_alloc&) {
      read = Status::Fail("not enough memory for its central directory");
    }
    if (!read) return Status::Fail("cannot read " + shown + ": " + read.message(), read.error_number());
  }
  s.opened = true;
  return Status::Ok();
}

Status ZipUpdate::PutFile(std::string entry_name, std::string source_path, EntryContent content) {
  if (!state_ || !state_->opened) {
    return Status::Fail("cannot add " + source_path + " to " + archive_path_ + ": the archive is not open");
  }
  if (entry_name.empty() || entry_name.size() > kMaxNameSize || entry_name.find('\0') != std::string::npos) {
    return Status::Fail("cannot add " + source_path + " to " + archive_path_ +
                        ": an entry name is 1 to 65,535 bytes without NUL");
  }
  struct stat st {};
  if (::stat(source_path.c_str(), &st) != 0) {
    const int error = errno;
    return Status::Fail("cannot read " + source_path + ": " + SystemReason(error), error);
  }
  if (!S_ISREG(st.st_mode)) return Status::Fail("cannot add " + source_path + ": not a regular file");
  for (State::Queued& q : state_->queue) {
    if (SameNameIgnoringCase(q.name, entry_name)) {
      q = {std::move(entry_name), std::move(source_path), content};
      return Status::Ok();
    }
  }
  state_->queue.push_back({std::move(entry_name), std::move(source_path), content});
  return Status::Ok();
}

Status ZipUpdate::SetComment(std::string bytes) {
  if (!state_ || !state_->opened) {
    return Status::Fail("cannot set the comment of " + archive_path_ + ": the archive is not open");
  }
  if (bytes.size() > kMaxCommentSize) {
    return Status::Fail("cannot set the comment of " + archive_path_ + ": the comment is " + WithCommas(bytes.size()) +
                        " bytes long, and a ZIP comment holds at most 65,535");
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
  // One commit per Open; the lock goes with the state when this returns.
  const std::unique_ptr<State> owned = std::move(state_);
  State& s = *owned;
  CommitJob job(s, archive_path_, sweep_);
  if (s.queue.empty() && !s.comment) {
    if (report) *report = job.report();
    return Status::Ok();
  }
  IgnoreFileSizeSignal ignore_file_size_signal;
  // Taken now: the directory is let go of before the new file is checked.
  std::vector<std::string> notes = DroppedParts(s.directory, s.comment.has_value());

  Status status = job.OpenSources();
  if (status) status = job.StillAsRead();
  if (status) status = job.CreateNewFile();
  if (status) status = job.CopyKeptBytes();
  if (status) status = job.WriteNewEntries();
  if (status) status = job.WriteDirectory();
  if (status) status = job.CheckNewFile();
  if (status) status = job.FinishNewFile();
  // Checked once more right before the rename, for programs that take no lock.
  if (status) status = job.StillAsRead();
  if (status) status = job.Install();
  if (report) {
    if (status) {
      *report = std::move(job.report());
      report->notes = std::move(notes);
    } else {
      *report = CommitReport{};
      report->removed_leftovers = std::move(job.report().removed_leftovers);
    }
  }
  return status;
}

}  // namespace tavro::zip
