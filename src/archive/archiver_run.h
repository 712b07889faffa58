#pragma once
// One run of the archiver as a value: what it does, on which archive, with
// which operand. The value renders the exact DOS command tail that follows
// "PKZIP.EXE" on the command line, and it is what the built-in archiver
// carries out; nothing is ever parsed back out of the rendered text, so
// blanks and shell characters in an archive name are harmless.

#include <string>
#include <string_view>

#include "state/program_state.h"
#include "state/status.h"

namespace tavro {

// The text after the program name "PKZIP.EXE", whole: it carries the
// archive's path, and a cut path names another file.
using ArchiverCommandTail = std::string;

inline constexpr std::string_view kArchiverProgram = "PKZIP.EXE";
inline constexpr std::string_view kInterpreterSwitch = "/C";
inline constexpr std::string_view kInterpreterVariable = "COMSPEC";
inline constexpr std::string_view kCommentVariable = "DIZCMT";
// The description files that the adding runs name.
inline constexpr std::string_view kDizOperand = "FILE_ID.DIZ";
inline constexpr std::string_view kSdiOperand = "DESC.SDI";
// The longest command line DOS passes to a program.
inline constexpr std::size_t kDosCommandLineLength = 126;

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
  // joined as they are.
  ArchiverCommandTail Tail() const;

  friend bool operator==(const ArchiverRun&, const ArchiverRun&) = default;
};

// "/C" + "PKZIP.EXE" + " " + tail, as the command interpreter receives it.
std::string DosCommandLine(const ArchiverCommandTail& tail);

// Characters a DOS command interpreter splits or redirects a command line
// at: a name holding one is never put on a command line unquoted.
inline constexpr std::string_view kCommandLineBreakers = " <>|\"&^";

// The DOS command line of `run`, or why it cannot be run: DOS passes at
// most 126 characters on, and a longer line would reach the interpreter cut
// (naming another archive, or none of the description file); a name holding
// one of kCommandLineBreakers would be split or redirected. Either would run
// a command that does not name the chosen file, so it is refused instead.
Result<std::string> CheckedDosCommandLine(const ArchiverRun& run);

// The archive name as archivers take it: ".zip" is added when the last
// component of the path has no dot in it.
std::string ArchivePathWithExtension(std::string_view archive_name);

}  // namespace tavro
