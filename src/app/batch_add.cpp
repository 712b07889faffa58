#include "app/batch_add.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/archive_check.h"
#include "app/shown_text.h"
#include "app/staged_file.h"
#include "archive/archive_format.h"
#include "archive/archive_lookup.h"
#include "archive/archive_update.h"
#include "archive/archiver_output.h"
#include "archive/archiver_run.h"
#include "archive/builtin_archiver.h"
#include "archive/interpreter_run.h"
#include "archive/zip/zip_entry_reader.h"
#include "archive/zip/zip_file_ops.h"
#include "description/description_files.h"
#include "platform/os/ending_signal_cleanup.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/runtime_error.h"
#include "platform/os/utf8_text.h"
#include "state/program_state.h"

namespace tavro {
namespace {

constexpr std::string_view kProgramName = "tavro";
// How often an update of a new archive is tried again when the archive
// was made by someone else meanwhile.
constexpr int kCreatedMeanwhileRetries = 3;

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

bool IsStandardInput(const std::string& path) { return path == kStandardInputName; }

// "the description file desc.txt", "the comment file on standard input"
std::string Named(std::string_view what, const std::string& path) {
  return std::string(what) + (IsStandardInput(path) ? " on standard input" : " " + path);
}

// Where a warning says the problem is: "desc.txt", "(standard input)".
std::string WarningPlace(const std::string& path) {
  return IsStandardInput(path) ? "(standard input)" : ShownText(path);
}

// The first `limit` bytes of the input file at `path` ("-": standard
// input), or the batch mode's message for one it cannot use. A FIFO with
// no writer or a device named as a file is refused, never waited on.
tavro::Result<platform::FileStart> ReadInputFile(const std::string& path, std::string_view what, std::size_t limit) {
  tavro::Result<platform::FileStart> read =
      IsStandardInput(path) ? platform::ReadStandardInputUpTo(limit) : platform::ReadFileUpTo(path, limit);
  if (read) return read;
  const std::string named = Named(what, path);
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

// A warning about one line of an input file.
struct LineWarning {
  std::size_t line = 0;
  std::string text;
};

// "tavro: desc.txt:3: warning: line longer than 45 characters, cut", in
// the order of the lines (what one line got in the order it was found),
// to `out` unless it is null (--quiet).
void WriteLineWarnings(std::vector<LineWarning> warnings, const std::string& path, std::ostream* out) {
  if (out == nullptr) return;
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const LineWarning& a, const LineWarning& b) { return a.line < b.line; });
  for (const LineWarning& w : warnings) {
    *out << kProgramName << ": " << WarningPlace(path) << ':' << w.line << ": warning: " << w.text << '\n';
  }
}

// UTF-8 text in code page 437, unless `raw`; a warning for every character
// that has no form there.
std::string InCodePage437(std::string bytes, bool cut_short, bool raw, std::vector<LineWarning>& warnings) {
  if (raw) return bytes;
  std::optional<platform::Cp437Text> converted = platform::Utf8ToCp437(bytes, cut_short);
  if (!converted) return bytes;
  for (const platform::Cp437Text::Replaced& r : converted->replaced) {
    warnings.push_back({static_cast<std::size_t>(r.line),
                        platform::CodePointName(r.code_point) + " has no code page 437 form, written as ?"});
  }
  return std::move(converted->bytes);
}

// Warnings go to `warnings` unless it is null (--quiet).
tavro::Result<Description> ReadDescription(const std::string& path, std::string_view entry_name, bool raw,
                                           std::ostream* warnings) {
  tavro::Result<platform::FileStart> read = ReadInputFile(path, "description file", kDescriptionReadLimit);
  if (!read) return read.status();
  std::vector<LineWarning> line_warnings;
  read->bytes = InCodePage437(std::move(read->bytes), read->more, raw, line_warnings);
  DescriptionTextReader reader;
  if (reader.Feed(read->bytes) && read->more) {
    return tavro::Status::Fail(
        "the " + Named("description file", path) + " holds more than 1,048,576 bytes before its tenth line ends",
        EFBIG);
  }
  Description description;
  description.entry_name = entry_name;
  description.lines = reader.Finish();
  description.bytes = FormatDescriptionText(description.lines);
  for (const DescriptionProblem& problem : reader.problems()) {
    line_warnings.push_back({static_cast<std::size_t>(problem.line), DescribeProblem(problem.kind)});
  }
  WriteLineWarnings(std::move(line_warnings), path, warnings);
  // No archive gets an empty description.
  if (description.bytes.empty()) {
    return tavro::Status::Fail(
        "the " + Named("description file", path) + " holds no description (its lines are all empty)", EINVAL);
  }
  return description;
}

tavro::Result<std::string> ReadComment(const std::string& path, bool raw, std::ostream* warnings) {
  // UTF-8 takes up to four bytes for a character: that many bytes may still
  // make a comment of 65,535 once converted.
  tavro::Result<platform::FileStart> read = ReadInputFile(path, "comment file", 4 * kMaxCommentBytes);
  if (!read) return read.status();
  std::vector<LineWarning> line_warnings;
  std::string comment = read->more ? std::string() : InCodePage437(std::move(read->bytes), false, raw, line_warnings);
  WriteLineWarnings(std::move(line_warnings), path, warnings);
  if (read->more || comment.size() > kMaxCommentBytes) {
    return tavro::Status::Fail("the " + Named("comment file", path) + " holds more than 65,535 bytes", EFBIG);
  }
  return comment;
}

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
  // Both are shown escaped: they may hold any byte of a file's name.
  void Error(std::string_view subject, std::string_view reason, bool if_unnamed = true) {
    err_ << kProgramName << ": ";
    if (!subject.empty() && !(if_unnamed && Names(reason, subject))) err_ << ShownText(subject) << ": ";
    err_ << ShownText(reason) << '\n';
  }

  // A note that does not stop anything; --quiet leaves it out.
  void Warning(std::string_view text) {
    if (!request_.quiet) err_ << kProgramName << ": warning: " << ShownText(text) << '\n';
  }

  // The one line of standard output for an archive; --quiet leaves it out.
  void Report(const ArchiveLookup& archive, const std::string& given, std::string_view what) {
    if (request_.quiet) return;
    out_ << ShownText(archive.path);
    if (archive.other_case) out_ << " (given as " << ShownText(given) << ")";
    out_ << ": " << what << '\n';
    out_.flush();
  }

  // The archive `name` means, or nothing after its error is reported: an
  // archive that does not exist is made only when asked for.
  std::optional<ArchiveLookup> Archive(const std::string& name, bool adds_files) {
    Result<ArchiveLookup> found = LookUpArchive(name);
    if (!found) {
      Error(ArchivePathWithExtension(name), found.status().message(), false);
      return std::nullopt;
    }
    // A link to a name where nothing exists is said to be one.
    const std::string& target = found->missing_link_target;
    const std::string dangling = target.empty() ? "" : "a link to " + target + " that does not exist";
    if (!found->exists && !adds_files) {
      Error(found->path, "there is no such archive to comment" + (target.empty() ? "" : " (" + dangling + ")"));
      return std::nullopt;
    }
    if (!found->exists && !request_.create) {
      Error(found->path, target.empty() ? "no such archive (use --create to make a new one)"
                                        : "no such archive (" + dangling + "; use --create to make it)");
      return std::nullopt;
    }
    // A failed upload's 0 bytes are no archive, --create or not: the user
    // removes the file first.
    if (const tavro::Status length = zip::CheckArchiveFileLength(found->path); !length) {
      Error(found->path, length.message() + "; remove it to make a new archive of that name");
      return std::nullopt;
    }
    // 7z, RAR, LHA, CAB, tar and ARJ archives are read, never updated.
    if (const Result<ArchiveFormat> format = FormatOfFile(found->path);
        found->exists && format && (ReadThroughOtherReader(*format) || *format == ArchiveFormat::kArj)) {
      Error(found->path, "only ZIP archives can be updated (this is " + ArticledFormatName(*format) + ")");
      return std::nullopt;
    }
    return std::move(found.value());
  }

  // With --keep-existing, an archive whose description keeps the rules is
  // reported and left as it is.
  bool Keeps(const ArchiveLookup& archive, const std::string& given) {
    if (!request_.keep_existing || !archive.exists) return false;
    const ArchiveCheck check = CheckArchive(archive.path);
    if (check.verdict() != ArchiveCheck::Verdict::kOk) return false;
    Report(archive, given, (request_.dry_run ? "would be kept: has " : "kept: has ") + check.DescriptionNames());
    return true;
  }

  bool ReadInputs(Inputs* inputs) {
    const std::pair<const std::string*, std::string_view> files[] = {{&request_.diz_file, kDizFileName},
                                                                     {&request_.sdi_file, kSdiFileName}};
    bool ok = true;
    for (const auto& [path, entry] : files) {
      if (path->empty()) continue;
      // One file given for both is read once, and warned about once.
      if (entry == kSdiFileName && *path == request_.diz_file) {
        if (!inputs->descriptions.empty()) {
          Description copy = inputs->descriptions.front();
          copy.entry_name = entry;
          inputs->descriptions.push_back(std::move(copy));
        }
        continue;  // and a failure to read it was reported once
      }
      tavro::Result<Description> description =
          ReadDescription(*path, entry, request_.raw, request_.quiet ? nullptr : &err_);
      if (!description) {
        Error("", description.status().message());
        ok = false;
        continue;
      }
      inputs->descriptions.push_back(std::move(description.value()));
    }
    if (!request_.comment_file.empty()) {
      tavro::Result<std::string> comment =
          ReadComment(request_.comment_file, request_.raw, request_.quiet ? nullptr : &err_);
      if (!comment) {
        Error("", comment.status().message());
        ok = false;
      } else {
        inputs->comment = std::move(comment.value());
      }
    }
    return ok;
  }

  // The built-in archiver's engine: one update of each archive through `updaters`.
  int UpdateWithEngine(const Inputs& inputs, ArchiveUpdaterFactory& updaters) {
    if (request_.authenticity && !inputs.descriptions.empty()) {
      Warning("the built-in archiver has no authenticity verification (-!); adding without it");
    }
    std::vector<StagedFile> staged(inputs.descriptions.size());
    ArchiveChanges changes;
    changes.comment = inputs.comment;
    if (!request_.dry_run) {
      for (std::size_t i = 0; i < staged.size(); ++i) {
        if (tavro::Status s = staged[i].Create(inputs.descriptions[i].entry_name, inputs.descriptions[i].bytes); !s) {
          Error("", s.message());
          return 1;
        }
        changes.files.emplace_back(inputs.descriptions[i].entry_name, staged[i].path());
      }
    }
    const std::string added = WhatIsAdded(inputs);
    int status = 0;
    for (const std::string& name : request_.archives) {
      const std::optional<ArchiveLookup> archive = Archive(name, !inputs.descriptions.empty());
      if (!archive) {
        status = 1;
        continue;
      }
      if (Keeps(*archive, name)) continue;
      const std::string& path = archive->path;
      Output output(*this, *archive, name, path);
      const UpdateMode mode = request_.dry_run ? UpdateMode::kCheckOnly : UpdateMode::kWrite;
      Result<UpdateSummary> summary = UpdateArchive(updaters, path, changes, mode, output);
      // A new archive that another process made meanwhile (a second `tavro
      // add --create` of the same name) is updated as that one left it.
      for (int again = 0; again < kCreatedMeanwhileRetries && !summary && !archive->exists &&
                          summary.status().error_number() == EEXIST;
           ++again) {
        summary = UpdateArchive(updaters, path, changes, mode, output);
      }
      if (!summary) {
        Error(path, summary.status().message());
        status = 1;
        continue;
      }
      // Created: by this very update. One made by another process since the
      // lookup is one this update added to.
      const bool created = request_.dry_run ? !archive->exists : summary->created;
      std::string line =
          created ? (request_.dry_run ? "would create " : "created ") : (request_.dry_run ? "would add " : "added ");
      if (created && !archive->missing_link_target.empty())
        line += archive->missing_link_target + " (the link's target) ";
      line += created ? "with " + added : added;
      for (const std::string& note : summary->notes) line += "; " + note;
      Report(*archive, name, line);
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
      // The DOS archiver reads the comment from the file DIZCMT names;
      // one read from standard input is put in a file for it.
      if (inputs.comment) {
        std::string comment_path = request_.comment_file;
        if (IsStandardInput(comment_path)) {
          if (tavro::Status s = staged_comment_.Create("comment", *inputs.comment); !s) {
            Error("", s.message());
            return 1;
          }
          comment_path = staged_comment_.path();
        }
        ::setenv(std::string(kCommentVariable).c_str(), comment_path.c_str(), 1);
      }
    }
    const std::string added = WhatIsAdded(inputs);
    int status = 0;
    for (const std::string& given : request_.archives) {
      const std::optional<ArchiveLookup> archive = Archive(given, !inputs.descriptions.empty());
      if (!archive) {
        status = 1;
        continue;
      }
      if (Keeps(*archive, given)) continue;
      // The name the DOS archiver gets: as given, unless the archive was found in another letter case.
      const std::string& name = archive->other_case ? archive->path : given;
      std::vector<ArchiverRun> runs;
      for (const Description& d : inputs.descriptions) {
        runs.push_back({ArchiverOperation::kAddFile, request_.authenticity, name, std::string(d.entry_name)});
      }
      if (inputs.comment) runs.push_back({ArchiverOperation::kSetComment, false, name, ""});
      Output output(*this, *archive, given, name);
      bool ok = true;
      for (const ArchiverRun& run : runs) {
        if (!RunThroughInterpreter(interpreter, run, output)) {
          ok = false;
          break;
        }
      }
      if (!ok) {
        status = 1;
      } else if (!request_.dry_run) {
        Report(*archive, given, (archive->exists ? "added " : "created with ") + added);
      }
    }
    return status;
  }

 private:
  // The archiver's output for one archive: a child's output on standard
  // error, its failures as errors naming the archive. The built-in
  // archiver's lines of its work are not shown: the batch mode reports each
  // archive in one line of its own. In a dry run no child starts; the line
  // it would run is reported instead.
  class Output : public ArchiverOutput {
   public:
    // `given`: the archive as named on the command line; `name`: as errors name it.
    Output(Batch& batch, const ArchiveLookup& archive, const std::string& given, const std::string& name)
        : batch_(batch), archive_(archive), given_(given), name_(name) {}

    void WriteLine(std::string_view) override {}

    Result<platform::ChildOutcome> RunChild(const std::string& interpreter, const std::string& command_line) override {
      if (batch_.request_.dry_run) {
        batch_.Report(archive_, given_, "would run " + interpreter + ' ' + command_line);
        return platform::ChildOutcome{};
      }
      return batch_.RunWithOutputOnStandardError(interpreter, command_line);
    }

    void InterpreterFailed(const InterpreterFailure& failure) override {
      switch (failure.kind) {
        case InterpreterFailure::Kind::kNotRun: batch_.Error(name_, "not run: " + failure.reason, false); break;
        case InterpreterFailure::Kind::kCannotStart:
          batch_.Error(name_, "cannot start " + failure.interpreter + ": " + failure.reason);
          break;
        case InterpreterFailure::Kind::kEnded:
          batch_.Error(name_,
                       "the archiver run '" + failure.command_line + "' ended with " +
                           platform::DescribeOutcome(failure.outcome),
                       false);
          break;
      }
    }

   private:
    Batch& batch_;
    const ArchiveLookup& archive_;
    const std::string& given_;
    const std::string& name_;
  };

  Result<platform::ChildOutcome> RunWithOutputOnStandardError(const std::string& interpreter,
                                                              const std::string& command_line) {
    out_.flush();
    err_.flush();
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
  StagedFile staged_comment_;  // the comment for the DOS archiver, when it came from standard input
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
  // What runs that were killed left is removed before this run stages its own.
  if (!request.dry_run) static_cast<void>(RemoveLeftoverStagedFiles(StagingDirectory()));
  const std::string interpreter = CommandInterpreter();
  if (!interpreter.empty()) return batch.UpdateWithInterpreter(inputs, interpreter);
  return batch.UpdateWithEngine(inputs, updaters);
}

}  // namespace tavro
