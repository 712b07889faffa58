#include "app/command_line.h"

#include <getopt.h>

#include <cstring>
#include <string_view>

#include "app/version.h"

namespace tavro {
namespace {

// Values of the long options that have no one-letter form.
enum : int { kDiz = 256, kSdi, kComment, kAuthenticity, kDryRun, kRaw };

const option kTopOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

const option kAddOptions[] = {
    {"diz", required_argument, nullptr, kDiz},
    {"sdi", required_argument, nullptr, kSdi},
    {"comment", required_argument, nullptr, kComment},
    {"av", no_argument, nullptr, kAuthenticity},
    {"dry-run", no_argument, nullptr, kDryRun},
    {"raw", no_argument, nullptr, kRaw},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

tavro::Status UsageError(std::string message) { return tavro::Status::Fail(std::move(message)); }

// The one line for an option getopt_long refused; `argument` is the
// command-line word it stopped at.
tavro::Status OptionError(const option* options, int code, std::string_view argument) {
  const std::string quoted = "'" + std::string(argument) + "'";
  if (code == ':') return UsageError("option " + quoted + " needs a file name");
  if (argument.substr(0, 2) != "--") {
    if (optopt != 0) return UsageError("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
    return UsageError("unknown option " + quoted);
  }
  const std::string_view name = argument.substr(2, argument.find('=') - 2);
  int matches = 0;
  std::string_view matched;
  for (const option* o = options; o->name != nullptr; ++o) {
    if (std::string_view(o->name).substr(0, name.size()) == name) {
      ++matches;
      matched = o->name;
    }
  }
  if (matches > 1) return UsageError("ambiguous option " + quoted);
  if (matches == 1 && argument.find('=') != std::string_view::npos) {
    return UsageError("option '--" + std::string(matched) + "' takes no value");
  }
  return UsageError("unknown option " + quoted);
}

tavro::Status ParseAdd(int argc, char* const argv[], CommandLine* line) {
  BatchAddRequest& add = line->add;
  optind = 0;  // a fresh scan (glibc)
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv, ":h", kAddOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case 'h': line->mode = CommandLine::Mode::kHelp; return tavro::Status::Ok();
      case kDiz:
      case kSdi:
      case kComment: {
        std::string& target = code == kDiz ? add.diz_file : code == kSdi ? add.sdi_file : add.comment_file;
        if (*optarg == '\0') {
          const char* name = code == kDiz ? "--diz" : code == kSdi ? "--sdi" : "--comment";
          return UsageError("option '" + std::string(name) + "' needs a file name");
        }
        target = optarg;
        break;
      }
      case kAuthenticity: add.authenticity = true; break;
      case kDryRun: add.dry_run = true; break;
      case kRaw: add.raw = true; break;
      default: return OptionError(kAddOptions, code, argv[optind - 1]);
    }
  }
  for (int i = optind; i < argc; ++i) add.archives.emplace_back(argv[i]);
  if (add.diz_file.empty() && add.sdi_file.empty() && add.comment_file.empty()) {
    return UsageError("add: nothing to do; give --diz, --sdi or --comment");
  }
  if (add.archives.empty()) return UsageError("add: no archive named");
  line->mode = CommandLine::Mode::kAdd;
  return tavro::Status::Ok();
}

}  // namespace

tavro::Result<CommandLine> ParseCommandLine(int argc, char* const argv[]) {
  CommandLine line;
  optind = 0;
  opterr = 0;
  // "+": the options of the program end at the first word that is not one,
  // which names the batch command.
  for (;;) {
    const int code = getopt_long(argc, argv, "+:hV", kTopOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case 'h': line.mode = CommandLine::Mode::kHelp; return line;
      case 'V': line.mode = CommandLine::Mode::kVersion; return line;
      default: return OptionError(kTopOptions, code, argv[optind - 1]);
    }
  }
  if (optind >= argc) return line;
  const std::string_view command = argv[optind];
  if (command != "add") return UsageError("unexpected argument '" + std::string(command) + "'");
  // argv from "add" on, "add" standing in for the program's name.
  const int first = optind;
  if (tavro::Status status = ParseAdd(argc - first, argv + first, &line); !status) return status;
  return line;
}

std::string VersionText() {
  return "tavro " + std::string(kVersionText) + " (released " + std::string(kReleaseDateText) + ")\n";
}

std::string HelpText() {
  return R"(Usage: tavro
       tavro add [--diz FILE] [--sdi FILE] [--comment FILE] [--av] [--dry-run]
                 [--raw] [--] ARCHIVE...
       tavro --help | --version

Compose a FILE_ID.DIZ / DESC.SDI description for a BBS upload, add it to a
ZIP archive and set the archive's comment: full screen with no arguments,
from scripts with `tavro add`.

Options:
  -h, --help        show this help and exit
  -V, --version     show the program's version and release date and exit

Options of `tavro add` (at least one of --diz, --sdi, --comment):
  --diz FILE        add FILE to every ARCHIVE as FILE_ID.DIZ
  --sdi FILE        add FILE to every ARCHIVE as DESC.SDI
  --comment FILE    set every ARCHIVE's comment to FILE's bytes
  --av              pass the DOS archiver's authenticity switch (-!)
  --dry-run         say what would be done and change nothing
  --raw             take the files' bytes as they are (no UTF-8 conversion)
  --                end of options: the names after it are archives
A description FILE is read as the full-screen mode reads one: ten lines of
at most 45 characters; what breaks that is cut, with a warning. A FILE in
UTF-8 is turned into code page 437 first (a character with no form there
becomes '?', with a warning); any other FILE is taken to be code page 437.

Environment:
  DIZCMT    the comment file of the full-screen mode
  COMSPEC   run this DOS command interpreter with PKZIP.EXE instead of the
            built-in archiver
  NO_COLOR  set and not empty: the monochrome look
  TERM      the terminal's type (full-screen mode)

Files:
  FILE_ID.DIZ, DESC.SDI   written in the current directory (full-screen mode,
                          and `tavro add` with COMSPEC set)
  ARCHIVE                 replaced whole by its updated copy, never in place

Exit status:
  0      done (full screen: Exit chosen; add: every archive updated)
  1      add: an archive was not updated; or there is no usable terminal
  2      a usage error
  NNN    "Runtime error NNN at PLACE.": a description file could not be
         read or written (NNN the DOS error number: 5 access denied ...)
  128+N  ended by signal N

See `man tavro` for the keys of the screens and examples.
)";
}

}  // namespace tavro
