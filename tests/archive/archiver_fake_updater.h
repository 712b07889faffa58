#pragma once
// A stand-in for the ZIP update engine behind the built-in archiver. It
// keeps each archive as a list of entries and a comment in memory, follows
// the updater's contract (a missing archive starts empty, names are matched
// without regard to case, nothing changes unless the commit succeeds), and
// logs every call. On a commit it writes a small marker file at the
// archive's path, so the archive exists on disk afterwards as a real one would.

#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_updater.h"
#include "support/scratch_directory.h"

namespace tavro::testing {

struct FakeArchive {
  std::vector<std::pair<std::string, std::string>> entries;  // name, bytes
  std::string comment;
};

class FakeUpdaterFactory : public ArchiveUpdaterFactory {
 public:
  std::map<std::string, FakeArchive> archives;  // by path, as committed
  std::vector<std::string> log;                 // "create P", "put E S", "comment N", "commit P"
  // Failures to inject: the message a call returns, for the n-th Create (0-based).
  std::map<int, std::string> fail_open;
  std::map<int, std::string> fail_commit;
  // Called at the start of every commit, before it takes effect.
  std::function<void(const std::string& archive_path)> on_commit;
  int created = 0;

  std::unique_ptr<ArchiveUpdater> Create(std::string archive_path) override {
    log.push_back("create " + archive_path);
    return std::make_unique<Updater>(*this, std::move(archive_path), created++);
  }

 private:
  static bool SameWithoutCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
        return false;
    }
    return true;
  }

  class Updater : public ArchiveUpdater {
   public:
    Updater(FakeUpdaterFactory& owner, std::string path, int index)
        : owner_(owner), path_(std::move(path)), index_(index) {}

    Status Open() override {
      if (owner_.fail_open.count(index_)) return Status::Fail(owner_.fail_open[index_]);
      const auto it = owner_.archives.find(path_);
      existed_ = it != owner_.archives.end();
      if (existed_) pending_ = it->second;
      return Status::Ok();
    }
    Status PutFile(std::string entry_name, std::string source_path) override {
      owner_.log.push_back("put " + entry_name + " " + source_path);
      std::string bytes;
      try {
        bytes = ScratchDirectory::Get(source_path);
      } catch (const std::exception& e) {
        return Status::Fail(e.what());
      }
      std::erase_if(pending_.entries, [&](const auto& entry) { return SameWithoutCase(entry.first, entry_name); });
      const bool replaced = Existing(entry_name);
      pending_.entries.emplace_back(entry_name, std::move(bytes));
      changes_.emplace_back(entry_name, replaced ? EntryChange::kReplaced : EntryChange::kAdded);
      return Status::Ok();
    }
    Status SetComment(std::string bytes) override {
      owner_.log.push_back("comment " + std::to_string(bytes.size()));
      pending_.comment = std::move(bytes);
      comment_set_ = true;
      return Status::Ok();
    }
    Status Commit(UpdateSummary* summary) override {
      if (owner_.on_commit) owner_.on_commit(path_);
      if (owner_.fail_commit.count(index_)) return Status::Fail(owner_.fail_commit[index_]);
      owner_.log.push_back("commit " + path_);
      owner_.archives[path_] = pending_;
      ScratchDirectory::Put(path_, "fake archive");
      if (summary != nullptr) {
        summary->created = !existed_;
        summary->entries = changes_;
        summary->comment_set = comment_set_;
      }
      return Status::Ok();
    }

   private:
    bool Existing(const std::string& name) const {
      const auto it = owner_.archives.find(path_);
      if (it == owner_.archives.end()) return false;
      for (const auto& entry : it->second.entries) {
        if (SameWithoutCase(entry.first, name)) return true;
      }
      return false;
    }

    FakeUpdaterFactory& owner_;
    std::string path_;
    int index_;
    bool existed_ = false;
    bool comment_set_ = false;
    FakeArchive pending_;
    std::vector<std::pair<std::string, EntryChange>> changes_;
  };
};

}  // namespace tavro::testing
