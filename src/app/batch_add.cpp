#include "app/batch_add.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archiver_run.h"
#include "archive/builtin_archiver.h"
#include "archive/zip/zip_file_ops.h"
#include "description/description_files.h"
#include "platform/ending_signal_cleanup.h"
#include "platform/process.h"
#include "platform/runtime_error.h"
#include "platform/text_file.h"
#include "platform/utf8_text.h"
#include "state/program_state.h"

namespace tavro {
namespace {

constexpr std::string_view kProgramName = "tavro";

std::string Errno(int number) { return std::strerror(number); }

// Whether `text` names `name` as a word of its own ("cannot read a.zip: ...").
bool Names(std::string_view text, std::string_view name) {
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    const bool starts = at == 0 || text[at - 1] == ' ';
    const bool ends = end == text.size() || text[end] == ' ' || text[end] == ':';
    if (starts && ends) return true;
  }
  return false;
}

// The first `limit` bytes of the input file at `path`, or the batch mode's
// message for one it cannot use. A FIFO with no writer or a device is
// refused, never waited on.
tavro::Result<platform::FileStart> ReadInputFile(const std::string& path, std::string_view what, std::size_t limit) {
  tavro::Result<platform::FileStart> read = platform::ReadFileUpTo(path, limit);
  if (read) return read;
  const std::string named = std::string(what) + " " + path;
  const int error = read.status().error_number();
  if (error == EISDIR) return tavro::Status::Fail("the " + named + " is a directory", EISDIR);
  // The one refusal that comes without an errno: anything else that is not a regular file.
  if (error == 0) return tavro::Status::Fail("the " + named + " is not a regular file", EINVAL);
  return tavro::Status::Fail("cannot read the " + named + ": " + read.status().message(), error);
}

// A description file as the archives will hold it.
struct Description {
  std::string_view entry_name;  // FILE_ID.DIZ or DESC.SDI
  DescriptionLineArray lines{};
  std::string bytes;  // by the writing rules
};

// UTF-8 text in code page 437, unless `raw`; a warning for every character
// that has no form there.
std::string InCodePage437(std::string bytes, bool cut_short, bool raw, const std::string& path, std::ostream& err) {
  if (raw) return bytes;
  std::optional<platform::Cp437Text> converted = platform::Utf8ToCp437(bytes, cut_short);
  if (!converted) return bytes;
  for (const platform::Cp437Text::Replaced& r : converted->replaced) {
    err << path << ':' << r.line << ": " << platform::CodePointName(r.code_point)
        << " has no code page 437 form, written as ?\n";
  }
  return std::move(converted->bytes);
}

tavro::Result<Description> ReadDescription(const std::string& path, std::string_view entry_name, bool raw,
                                           std::ostream& err) {
  tavro::Result<platform::FileStart> read = ReadInputFile(path, "description file", kDescriptionReadLimit);
  if (!read) return read.status();
  read->bytes = InCodePage437(std::move(read->bytes), read->more, raw, path, err);
  DescriptionTextReader reader;
  if (reader.Feed(read->bytes) && read->more) {
    return tavro::Status::Fail(
        "the description file " + path + " holds more than 1,048,576 bytes before its tenth line ends", EFBIG);
  }
  Description description;
  description.entry_name = entry_name;
  description.lines = reader.Finish();
  description.bytes = FormatDescriptionText(description.lines);
  for (const DescriptionProblem& problem : reader.problems()) {
    err << path << ':' << problem.line << ": " << DescribeProblem(problem.kind) << '\n';
  }
  return description;
}

tavro::Result<std::string> ReadComment(const std::string& path, bool raw, std::ostream& err) {
  // UTF-8 takes up to four bytes for a character: that many bytes may still
  // make a comment of 65,535 once converted.
  tavro::Result<platform::FileStart> read = ReadInputFile(path, "comment file", 4 * kMaxCommentBytes);
  if (!read) return read.status();
  std::string comment = read->more ? std::string() : InCodePage437(std::move(read->bytes), false, raw, path, err);
  if (read->more || comment.size() > kMaxCommentBytes) {
    return tavro::Status::Fail("the comment file " + path + " holds more than 65,535 bytes", EFBIG);
  }
  return comment;
}

// A description's bytes in a private file, since the updater adds files;
// removed when the run ends. Its mode is that of a file the user creates.
class StagedFile {
 public:
  StagedFile() = default;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
    platform::ending_signal_cleanup::Forget(token_);
  }

  tavro::Status Create(std::string_view entry_name, std::string_view bytes) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    pattern += "/tavro-" + std::string(entry_name) + "-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return tavro::Status::Fail("cannot make a temporary file in " + pattern + ": " + Errno(errno), errno);
    path_ = pattern;
    token_ = platform::ending_signal_cleanup::Remember(AT_FDCWD, path_);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    int failure = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    std::size_t done = 0;
    while (failure == 0 && done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0)
        failure = errno;
      else
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0)
      return tavro::Status::Fail("cannot write the temporary file " + path_ + ": " + Errno(failure), failure);
    return tavro::Status::Ok();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int token_ = -1;
};

// What every archive gets, read once before the first archive is touched.
struct Inputs {
  std::vector<Description> descriptions;  // FILE_ID.DIZ first, then DESC.SDI
  std::optional<std::string> comment;
};

// "FILE_ID.DIZ, DESC.SDI, comment"
std::string WhatIsAdded(const Inputs& inputs) {
  std::string text;
  for (const Description& d : inputs.descriptions) {
    if (!text.empty()) text += ", ";
    text += d.entry_name;
  }
  if (inputs.comment) text += text.empty() ? "comment" : ", comment";
  return text;
}

class Batch {
 public:
  Batch(const BatchAddRequest& request, std::ostream& out, std::ostream& err)
      : request_(request), out_(out), err_(err) {}

  // "tavro: SUBJECT: REASON"; with `if_unnamed`, the subject is left out
  // when the reason names it already (as the ZIP engine's messages do).
  void Error(std::string_view subject, std::string_view reason, bool if_unnamed = true) {
    err_ << kProgramName << ": ";
    if (!subject.empty() && !(if_unnamed && Names(reason, subject))) err_ << subject << ": ";
    err_ << reason << '\n';
  }

  bool ReadInputs(Inputs* inputs) {
    const std::pair<const std::string*, std::string_view> files[] = {{&request_.diz_file, kDizFileName},
                                                                     {&request_.sdi_file, kSdiFileName}};
    bool ok = true;
    for (const auto& [path, entry] : files) {
      if (path->empty()) continue;
      tavro::Result<Description> description = ReadDescription(*path, entry, request_.raw, err_);
      if (!description) {
        Error("", description.status().message());
        ok = false;
        continue;
      }
      inputs->descriptions.push_back(std::move(description.value()));
    }
    if (!request_.comment_file.empty()) {
      tavro::Result<std::string> comment = ReadComment(request_.comment_file, request_.raw, err_);
      if (!comment) {
        Error("", comment.status().message());
        ok = false;
      } else {
        inputs->comment = std::move(comment.value());
      }
    }
    return ok;
  }

  // The built-in archiver: one update of each archive through `updaters`.
  int UpdateWithEngine(const Inputs& inputs, ArchiveUpdaterFactory& updaters) {
    if (request_.authenticity && !inputs.descriptions.empty()) {
      Error("", "the built-in archiver has no authenticity verification (-!); adding without it");
    }
    std::vector<StagedFile> staged(inputs.descriptions.size());
    if (!request_.dry_run) {
      for (std::size_t i = 0; i < staged.size(); ++i) {
        if (tavro::Status s = staged[i].Create(inputs.descriptions[i].entry_name, inputs.descriptions[i].bytes); !s) {
          Error("", s.message());
          return 1;
        }
      }
    }
    const std::string added = WhatIsAdded(inputs);
    int status = 0;
    for (const std::string& name : request_.archives) {
      const std::string path = ArchivePathWithExtension(name);
      if (inputs.descriptions.empty() && !platform::PathExists(path)) {
        Error(path, "there is no such archive to comment");
        status = 1;
        continue;
      }
      const std::unique_ptr<ArchiveUpdater> updater = updaters.Create(path);
      Status result = updater->Open();
      if (!request_.dry_run) {
        for (std::size_t i = 0; result && i < staged.size(); ++i) {
          result = updater->PutFile(std::string(inputs.descriptions[i].entry_name), staged[i].path());
        }
      }
      if (result && inputs.comment) result = updater->SetComment(*inputs.comment);
      if (result && !request_.dry_run) {
        UpdateSummary summary;
        result = updater->Commit(&summary);
      }
      if (!result) {
        Error(path, result.message());
        status = 1;
        continue;
      }
      out_ << path << (request_.dry_run ? ": would add " : ": added ") << added << '\n';
    }
    return status;
  }

  // The DOS archiver through the command interpreter `interpreter`, run
  // as the full-screen mode runs it; its output goes to standard error,
  // so standard output keeps one line per archive.
  int UpdateWithInterpreter(const Inputs& inputs, const std::string& interpreter) {
    if (!request_.dry_run) {
      ProgramState state;
      for (const Description& d : inputs.descriptions) {
        state.DescriptionLines = d.lines;
        try {
          WriteDescriptionFile(state, d.entry_name);
        } catch (const platform::RuntimeError& failure) {
          Error("", failure.Message());
          return 1;
        }
      }
      if (inputs.comment) ::setenv(std::string(kCommentVariable).c_str(), request_.comment_file.c_str(), 1);
    }
    const std::string added = WhatIsAdded(inputs);
    int status = 0;
    for (const std::string& name : request_.archives) {
      std::vector<ArchiverRun> runs;
      for (const Description& d : inputs.descriptions) {
        runs.push_back({ArchiverOperation::kAddFile, request_.authenticity, name, std::string(d.entry_name)});
      }
      if (inputs.comment) runs.push_back({ArchiverOperation::kSetComment, false, name, ""});
      bool ok = true;
      for (const ArchiverRun& run : runs) {
        const Result<std::string> checked = CheckedDosCommandLine(run);
        if (!checked) {
          Error(name, "not run: " + checked.status().message(), false);
          ok = false;
          break;
        }
        const std::string& command_line = checked.value();
        if (request_.dry_run) {
          out_ << name << ": would run " << interpreter << ' ' << command_line << '\n';
          continue;
        }
        const Result<platform::ChildOutcome> outcome = RunWithOutputOnStandardError(interpreter, command_line);
        if (!outcome) {
          Error(name, "cannot start " + interpreter + ": " + outcome.status().message());
          ok = false;
          break;
        }
        if (!outcome->Succeeded()) {
          Error(name, "the archiver run '" + command_line + "' ended with " + platform::DescribeOutcome(*outcome),
                false);
          ok = false;
          break;
        }
      }
      if (!ok) {
        status = 1;
      } else if (!request_.dry_run) {
        out_ << name << ": added " << added << '\n';
      }
    }
    return status;
  }

 private:
  Result<platform::ChildOutcome> RunWithOutputOnStandardError(const std::string& interpreter,
                                                              const std::string& command_line) {
    out_.flush();
    err_.flush();
    std::cout.flush();
    const int saved = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
    Result<platform::ChildOutcome> outcome = platform::RunProgram(interpreter, {interpreter, command_line});
    if (saved >= 0) {
      ::dup2(saved, STDOUT_FILENO);
      ::close(saved);
    }
    return outcome;
  }

  const BatchAddRequest& request_;
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

void RemoveTemporaryFilesOnEndingSignals() {
  platform::ending_signal_cleanup::Install();
  zip::SetTemporaryFileHooks(
      {[](int dirfd, const char* name) { return platform::ending_signal_cleanup::Remember(dirfd, name); },
       [](int token) { platform::ending_signal_cleanup::Forget(token); }});
}

int RunBatchAdd(const BatchAddRequest& request, ArchiveUpdaterFactory& updaters, std::ostream& out, std::ostream& err) {
  Batch batch(request, out, err);
  Inputs inputs;
  if (!batch.ReadInputs(&inputs)) {
    batch.Error("", "no archive was changed");
    return 1;
  }
  const char* comspec = std::getenv(std::string(kInterpreterVariable).c_str());
  if (comspec != nullptr && *comspec != '\0') return batch.UpdateWithInterpreter(inputs, comspec);
  return batch.UpdateWithEngine(inputs, updaters);
}

}  // namespace tavro
