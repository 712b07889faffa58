#pragma once
// The ZIP update engine: adds or replaces entries and sets the comment of a
// ZIP archive, all or nothing.
//
//   ZipUpdate update("GAME.ZIP");
//   Status s = update.Open();                          // reads and checks the archive
//   if (s) s = update.PutFile("FILE_ID.DIZ", "FILE_ID.DIZ");
//   if (s) s = update.SetComment(comment_bytes);
//   CommitReport report;
//   if (s) s = update.Commit(&report);                 // writes beside, checks, renames over
//   if (!s) print(s.message());
//
// The new archive is written beside the original: kept entries are copied
// unchanged by the kernel, new entries are deflated (or stored when deflate
// does not shrink them), the result is read back and checked, flushed, given
// the original's mode and owner, and renamed over the original. A refused or
// failed update leaves the original exactly as it was.
//
// An update holds an exclusive advisory lock (flock) on the archive from
// Open to the end of Commit, so two updates of one archive never interleave:
// the second waits for the first (at most the lock wait) and then reads the
// archive the first one left. Programs that take no lock are not kept out;
// a change they make between Open and Commit is detected before the rename.

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "state/status.h"

namespace tavro::zip {

using Status = tavro::Status;

class LeftoverSweep;

// How long an update waits for another update of the same archive to end
// before it reports the archive busy.
inline constexpr std::chrono::milliseconds kDefaultLockWait{3000};

enum class EntryAction { kAdded, kReplaced };

// What an added entry holds, as its "text" internal attribute tells readers.
enum class EntryContent { kBinary, kText };

struct CommitReport {
  bool created = false;                                      // the archive did not exist before
  std::vector<std::pair<std::string, EntryAction>> entries;  // per queued entry, in order
  bool comment_set = false;
  // What the update did not keep of an archive that did not fit its end
  // record exactly, one line each ("dropped 17 bytes after the end record").
  std::vector<std::string> notes;
  // Temporary files of earlier updates of this archive whose process is
  // gone, removed by this one (filled in whether or not the commit succeeds).
  std::vector<std::string> removed_leftovers;
};

// The file an update of `path` works on: symbolic links in the last
// component of `path` are followed (chains too), so that the file they lead
// to is updated and the links stay. A dangling link leads to the name where
// a new archive is created. `path` itself when it is no link.
Result<std::string> FollowArchiveLinks(const std::string& path);

class ZipUpdate {
 public:
  explicit ZipUpdate(std::string archive_path);
  ~ZipUpdate();
  ZipUpdate(ZipUpdate&&) noexcept;
  ZipUpdate& operator=(ZipUpdate&&) noexcept;
  ZipUpdate(const ZipUpdate&) = delete;
  ZipUpdate& operator=(const ZipUpdate&) = delete;

  // How long Open waits for the lock (kDefaultLockWait unless set).
  void SetLockWait(std::chrono::milliseconds wait) { lock_wait_ = wait; }

  // Leftover temporary files of killed updates are looked for through
  // `sweep`, which lists each directory once for all the updates that share
  // it (it must outlive Commit); without one, Commit reads the directory.
  void SetLeftoverSweep(LeftoverSweep* sweep) { sweep_ = sweep; }

  // Locks, reads and checks the archive. A missing file starts a new
  // archive; an existing file too short for an end record (0 bytes
  // included) is not an archive and is refused. A symbolic
  // link is followed: its target is updated and the link stays. An archive
  // that another update holds for longer than the lock wait ("busy"), a
  // read-only archive or directory, a file that is not a ZIP archive and a
  // damaged or truncated archive are refused.
  Status Open();

  // Queues the bytes of `source_path` under `entry_name`. Entries whose names
  // match without regard to case are replaced by this one, all case variants
  // alike; a later PutFile of a matching name takes the place of this one.
  // A kText entry is marked as text in its central record.
  Status PutFile(std::string entry_name, std::string source_path, EntryContent content = EntryContent::kBinary);

  // Sets the archive comment to `bytes` exactly (0 to 65,535 bytes). Without
  // a call the archive keeps its comment.
  Status SetComment(std::string bytes);

  // Writes the update. All or nothing; afterwards Open must be called again
  // for another update, and the lock is released. With nothing queued the
  // archive is left alone.
  Status Commit(CommitReport* report = nullptr);

  struct State;

 private:
  std::string archive_path_;
  std::chrono::milliseconds lock_wait_ = kDefaultLockWait;
  LeftoverSweep* sweep_ = nullptr;
  std::unique_ptr<State> state_;
};

}  // namespace tavro::zip
