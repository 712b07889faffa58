#pragma once
// The program's command line: the full-screen mode with no arguments,
// --help and --version, and the batch mode `tavro add`.

#include <string>
#include <vector>

#include "state/status.h"

namespace tavro {

// What `tavro add` was asked to do.
struct BatchAddRequest {
  std::string diz_file;               // --diz FILE: becomes FILE_ID.DIZ ("" when not given)
  std::string sdi_file;               // --sdi FILE: becomes DESC.SDI
  std::string comment_file;           // --comment FILE: its bytes become the archive comment
  bool authenticity = false;          // --av
  bool dry_run = false;               // --dry-run
  bool raw = false;                   // --raw: the files' bytes as they are, UTF-8 or not
  std::vector<std::string> archives;  // in the order given
};

struct CommandLine {
  enum class Mode { kFullScreen, kHelp, kVersion, kAdd };
  Mode mode = Mode::kFullScreen;
  BatchAddRequest add;
};

// Reads argv (argv[0] is the program's name). A usage error comes back as
// a failed Status whose message is one line naming the option or argument
// ("unknown option '--frobnicate'"); the caller adds the hint to --help.
tavro::Result<CommandLine> ParseCommandLine(int argc, char* const argv[]);

// The text of `tavro --help` and of `tavro --version`, each ending in a line end.
std::string HelpText();
std::string VersionText();

}  // namespace tavro
