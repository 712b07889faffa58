/*
 * Turns the program's state into a value for one archiver run and renders that value as DOS text.
 * AddFile and SetComment copy what the run needs, Tail renders it, and CheckedDosCommandLine
 * builds the full line once both names have passed, then checks its length. Nothing here touches a
 * file or starts a program.
 */
#include "archive/archiver_run.h"

namespace tavro {

ArchiverRun ArchiverRun::AddFile(const ProgramState& state, std::string_view file_name) {
  ArchiverRun run;
  run.operation = ArchiverOperation::kAddFile;
  run.authenticity = state.ProcessOptions.UseAuthenticity != 0;
  run.archive_name = state.ZipFileName;
  run.file_name = std::string(file_name);
  return run;
}

ArchiverRun ArchiverRun::SetComment(const ProgramState& state) {
  ArchiverRun run;
  run.operation = ArchiverOperation::kSetComment;
  run.archive_name = state.ZipFileName;
  return run;
}

ArchiverCommandTail ArchiverRun::Tail() const {
  std::string tail;
  switch (operation) {
    case ArchiverOperation::kAddFile:
      tail = "-a ";
      if (authenticity) tail += "-! ";
      tail += archive_name;
      tail += ' ';
      tail += file_name;
      break;
    case ArchiverOperation::kSetComment:
      tail = archive_name;
      tail += " -z < %";
      tail += kCommentVariable;
      tail += '%';
      break;
  }
  return tail;
}

std::string DosCommandLine(const ArchiverCommandTail& tail) {
  std::string line(kInterpreterSwitch);
  line += kArchiverProgram;
  line += ' ';
  line += tail;
  return line;
}

Result<std::string> CheckedDosCommandLine(const ArchiverRun& run) {
  const std::pair<std::string_view, const std::string*> names[] = {{"archive", &run.archive_name},
                                                                   {"file", &run.file_name}};
  // The names are checked rather than the finished line, because the comment tail holds blanks and
  // a "<" of its own that must stay. A comment run leaves file_name empty, which passes.
  for (const auto& [what, name] : names) {
    const std::size_t at = name->find_first_of(kCommandLineBreakers);
    if (at == std::string::npos) continue;
    const std::string character = (*name)[at] == ' ' ? std::string("a blank") : "\"" + name->substr(at, 1) + "\"";
    return Status::Fail("the " + std::string(what) + " name " + *name + " holds " + character +
                        ", which the command interpreter would split or redirect at");
  }
  std::string line = DosCommandLine(run.Tail());
  // A line of exactly 126 characters passes. "/CPKZIP.EXE " takes 12, so adding FILE_ID.DIZ
  // without the switch leaves 99 for the archive name: 12 + 3 + 99 + 1 + 11.
  if (line.size() > kDosCommandLineLength) {
    return Status::Fail("the command line would be " + std::to_string(line.size()) +
                        " characters long, and DOS passes only " + std::to_string(kDosCommandLineLength) + " on");
  }
  return line;
}

std::string ArchivePathWithExtension(std::string_view archive_name) {
  const std::size_t slash = archive_name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? archive_name : archive_name.substr(slash + 1);
  std::string path(archive_name);
  // "out.d/pack" becomes "out.d/pack.zip", as a directory's dot does not count; "pack." and a path
  // ending in a slash stay unchanged.
  if (!last.empty() && last.find('.') == std::string_view::npos) path += ".zip";
  return path;
}

}  // namespace tavro
