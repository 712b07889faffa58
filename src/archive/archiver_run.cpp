#include "archive/archiver_run.h"

namespace tavro {

ArchiverRun ArchiverRun::AddFile(const ProgramState& state, std::string_view file_name) {
  ArchiverRun run;
  run.operation = ArchiverOperation::kAddFile;
  run.authenticity = state.ProcessOptions.UseAuthenticity != 0;
  run.archive_name = state.ZipFileName.str();
  run.file_name = std::string(file_name);
  return run;
}

ArchiverRun ArchiverRun::SetComment(const ProgramState& state) {
  ArchiverRun run;
  run.operation = ArchiverOperation::kSetComment;
  run.archive_name = state.ZipFileName.str();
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
  return ArchiverCommandTail(tail);
}

std::string DosCommandLine(const ArchiverCommandTail& tail) {
  std::string line(kInterpreterSwitch);
  line += kArchiverProgram;
  line += ' ';
  line += tail.view();
  if (line.size() > kDosCommandLineLength) line.resize(kDosCommandLineLength);
  return line;
}

std::string ArchivePathWithExtension(std::string_view archive_name) {
  const std::size_t slash = archive_name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? archive_name : archive_name.substr(slash + 1);
  std::string path(archive_name);
  if (!last.empty() && last.find('.') == std::string_view::npos) path += ".zip";
  return path;
}

}  // namespace tavro
