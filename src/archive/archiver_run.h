#pragma once
// One run of the archiver as a value: what it does, on which archive, with
// which operand. The value renders the exact DOS command tail that follows
// "PKZIP.EXE" on the command line, and it is what the built-in archiver
// carries out; nothing is ever parsed back out of the rendered text, so
// blanks and shell characters in an archive name are harmless.

#include <string>
#include <string_view>

#include "state/bounded_text.h"
#include "state/program_state.h"

namespace tavro {

// The text after the program name "PKZIP.EXE": at most 255 characters.
using ArchiverCommandTail = BoundedText<255>;

inline constexpr std::string_view kArchiverProgram = "PKZIP.EXE";
inline constexpr std::string_view kInterpreterSwitch = "/C";
inline constexpr std::string_view kInterpreterVariable = "COMSPEC";
inline constexpr std::string_view kCommentVariable = "DIZCMT";
// The description files that the adding runs name.
inline constexpr std::string_view kDizOperand = "FILE_ID.DIZ";
inline constexpr std::string_view kSdiOperand = "DESC.SDI";
// The longest command line DOS passes to a program, and the longest path.
inline constexpr std::size_t kDosCommandLineLength = 126;
inline constexpr std::size_t kDosProgramPathLength = 79;

enum class ArchiverOperation {
  kAddFile,     // "-a": add or replace a file of the current directory
  kSetComment,  // "-z < %DIZCMT%": the comment from the file named by DIZCMT
};

struct ArchiverRun {
  ArchiverOperation operation = ArchiverOperation::kAddFile;
  bool authenticity = false;  // "-! "; adding only
  std::string archive_name;   // ZipFileName exactly as chosen
  std::string file_name;      // adding: "FILE_ID.DIZ" or "DESC.SDI"

  static ArchiverRun AddFile(const ProgramState& state, std::string_view file_name);
  static ArchiverRun SetComment(const ProgramState& state);

  // "-a " [+ "-! "] + archive + " " + file, or archive + " -z < %DIZCMT%",
  // joined as they are and cut to 255 characters.
  ArchiverCommandTail Tail() const;

  friend bool operator==(const ArchiverRun&, const ArchiverRun&) = default;
};

// "/C" + "PKZIP.EXE" + " " + tail, cut to the 126 characters DOS passes on.
std::string DosCommandLine(const ArchiverCommandTail& tail);

// The archive name as archivers take it: ".zip" is added when the last
// component of the path has no dot in it.
std::string ArchivePathWithExtension(std::string_view archive_name);

}  // namespace tavro
