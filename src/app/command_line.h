#pragma once
// The program's command line: the full-screen mode with no arguments,
// --help and --version, and the batch commands `tavro add`, `tavro check`
// `tavro show` and `tavro list`.

#include <string>
#include <vector>

#include "state/status.h"

namespace tavro {

// What `tavro add` was asked to do.
struct BatchAddRequest {
  std::string diz_file;               // --diz FILE: becomes FILE_ID.DIZ ("" when not given)
  std::string sdi_file;               // --sdi FILE: becomes DESC.SDI
  std::string comment_file;           // --comment FILE: its bytes become the archive comment
                                      // (for each of the three, "-" is standard input)
  bool authenticity = false;          // --av
  bool dry_run = false;               // --dry-run
  bool keep_existing = false;         // --keep-existing: leave archives whose description keeps the rules
  bool create = false;                // --create: an archive that does not exist is made
  bool quiet = false;                 // --quiet: nothing but errors
  bool raw = false;                   // --raw: the files' bytes as they are, UTF-8 or not
  std::vector<std::string> archives;  // in the order given
};

// What `tavro check` was asked to do.
struct CheckRequest {
  bool json = false;                  // --json: one JSON object per line
  std::vector<std::string> archives;  // in the order given
};

// What `tavro show` was asked to do.
struct ShowRequest {
  bool ansi = false;  // --ansi: the comment's colour sequences reach the terminal
  std::string archive;
};

// What `tavro list` was asked to do.
struct ListRequest {
  enum class Format { kPcBoard, kFilesBbs, kDescriptIon, kJson };
  Format format = Format::kPcBoard;   // --format NAME
  bool utf8 = false;                  // --utf8: descriptions in UTF-8, not code page 437
  std::vector<std::string> archives;  // in the order given
};

struct CommandLine {
  enum class Mode { kFullScreen, kHelp, kVersion, kAdd, kCheck, kShow, kList };
  Mode mode = Mode::kFullScreen;
  BatchAddRequest add;
  CheckRequest check;
  ShowRequest show;
  ListRequest list;
};

// Reads argv (argv[0] is the program's name). A usage error comes back as
// a failed Status whose message is one line naming the option or argument
// ("unknown option '--frobnicate'"); the caller adds the hint to --help.
tavro::Result<CommandLine> ParseCommandLine(int argc, char* const argv[]);

// The name that stands for standard input in place of a file name.
inline constexpr const char* kStandardInputName = "-";

// The text of `tavro --help` and of `tavro --version`, each ending in a line end.
std::string HelpText();
std::string VersionText();

}  // namespace tavro
