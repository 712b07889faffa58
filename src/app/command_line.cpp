/*
 * Turns argv into a CommandLine or into a failed Status with a one-line usage message, and holds
 * the help and version texts. ParseCommandLine scans the program's own options first, then hands
 * the rest of argv to the parser of the batch command it finds there. That parser runs getopt_long
 * over its own option table, fills its request in the shared CommandLine and sets its command's
 * mode last, after its checks. getopt keeps its position in global variables, so a scan has to
 * reset them first, and two scans cannot overlap or run in several threads.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <cstring>
#include <string_view>

#include "app/version.h"

namespace tavro {
namespace {

// Values of the long options that have no one-letter form.
enum : int {
  // Starts above every character code, so these values cannot be mistaken for 'h', 'q' or 'V', nor
  // for the '?' and ':' that getopt_long returns on errors.
  kDiz = 256,
  kSdi,
  kComment,
  kAuthenticity,
  kDryRun,
  kKeepExisting,
  kCreate,
  kRaw,
  kJson,
  kAnsi,
  kFormat,
  kUtf8
};

// Ends with an all-zero entry, as the other tables do: getopt_long and the loop in OptionError
// both stop at the null name, so a new option goes before it.
const option kTopOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Long names may be abbreviated while they stay unique, so a new name here can make a short
// spelling ambiguous: --c already fits both --comment and --create, while --cr is enough for the
// second.
const option kAddOptions[] = {
    {"diz", required_argument, nullptr, kDiz},
    {"sdi", required_argument, nullptr, kSdi},
    {"comment", required_argument, nullptr, kComment},
    {"av", no_argument, nullptr, kAuthenticity},
    {"dry-run", no_argument, nullptr, kDryRun},
    {"keep-existing", no_argument, nullptr, kKeepExisting},
    {"create", no_argument, nullptr, kCreate},
    {"quiet", no_argument, nullptr, 'q'},
    {"raw", no_argument, nullptr, kRaw},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

const option kCheckOptions[] = {
    {"json", no_argument, nullptr, kJson},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

const option kShowOptions[] = {
    {"ansi", no_argument, nullptr, kAnsi},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

const option kListOptions[] = {
    {"format", required_argument, nullptr, kFormat},
    {"utf8", no_argument, nullptr, kUtf8},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// The message carries neither the program's name nor a line end; main prints both around it, with
// the hint to --help.
tavro::Status UsageError(std::string message) { return tavro::Status::Fail(std::move(message)); }

// The one line for an option getopt_long refused; `argument` is the
// command-line word it stopped at.
tavro::Status OptionError(const option* options, int code, std::string_view argument) {
  const std::string quoted = "'" + std::string(argument) + "'";
  // The ':' at the head of the option strings makes getopt_long return ':' for a missing value
  // instead of '?'. `tavro add --diz` with nothing after it ends up here.
  if (code == ':') return UsageError("option " + quoted + " needs a file name");
  if (argument.substr(0, 2) != "--") {
    // optopt holds the refused letter, so `-qx` is reported as '-x' and not as the whole word.
    if (optopt != 0) return UsageError("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
    return UsageError("unknown option " + quoted);
  }
  // For "--js=1" the '=' is at 4, so the name is the 2 characters "js". Without a '=' the count is
  // npos - 2, which substr cuts down to the rest of the word.
  const std::string_view name = argument.substr(2, argument.find('=') - 2);
  int matches = 0;
  std::string_view matched;
  // getopt_long gives the same '?' for an unknown, an ambiguous and a wrongly valued option.
  // Counting the table names that begin with the typed one tells them apart again: "--c" of `tavro
  // add` counts 2, "--js" of `tavro check` counts 1.
  for (const option* o = options; o->name != nullptr; ++o) {
    if (std::string_view(o->name).substr(0, name.size()) == name) {
      ++matches;
      matched = o->name;
    }
  }
  if (matches > 1) return UsageError("ambiguous option " + quoted);
  // One match and a '=' means a flag was given a value: "--js=1" is answered with the full name,
  // "option '--json' takes no value".
  if (matches == 1 && argument.find('=') != std::string_view::npos) {
    return UsageError("option '--" + std::string(matched) + "' takes no value");
  }
  return UsageError("unknown option " + quoted);
}

// Whether `word` is one of the ways getopt accepts to write an option:
// "-h", "--help" or an abbreviation of it.
bool Spells(std::string_view word, std::string_view long_name, char short_name) {
  if (word.size() == 2 && word[0] == '-' && word[1] == short_name) return true;
  // The size test keeps a bare "--", which ends the options, from passing as an empty
  // abbreviation. A word longer than the name fails too, since substr stops at the name's end:
  // "help" is not "helpx".
  return word.size() > 2 && word.substr(0, 2) == "--" && long_name.substr(0, word.size() - 2) == word.substr(2);
}

// --help and --version answer alone: any other word with them is a usage
// error. argv[0] is the program's name (or "add").
tavro::Status Alone(int argc, char* const argv[], std::string_view long_name, char short_name) {
  // Only the first spelling is let through, so a repeated --help is refused like any other word.
  // The whole argv is walked again because getopt may have accepted options before this one: `-q
  // --help` fails on '-q'.
  bool seen = false;
  for (int i = 1; i < argc; ++i) {
    if (!seen && Spells(argv[i], long_name, short_name)) {
      seen = true;
      continue;
    }
    return UsageError("unexpected argument '" + std::string(argv[i]) + "'");
  }
  return tavro::Status::Ok();
}

// Expects "add" in argv[0] and the command's own words after it. If an option is given twice, the
// last value stands. On failure the request may be half filled, but ParseCommandLine then returns
// the Status and drops it.
tavro::Status ParseAdd(int argc, char* const argv[], CommandLine* line) {
  BatchAddRequest& add = line->add;
  optind = 0;  // a fresh scan (glibc)
  // Silences getopt's own message on standard error; the returned Status is the one report.
  opterr = 0;
  for (;;) {
    // With no '+' in the option string, glibc lets options follow archive names: it moves the
    // names behind the options as it scans, so `GAME.ZIP --av` works.
    const int code = getopt_long(argc, argv, ":hq", kAddOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case 'h': {
        if (tavro::Status alone = Alone(argc, argv, "help", 'h'); !alone) return alone;
        line->mode = CommandLine::Mode::kHelp;
        return tavro::Status::Ok();
      }
      case kDiz:
      case kSdi:
      case kComment: {
        // The three file options differ only in the field they fill, so one reference picks it and
        // the empty-name check is shared.
        std::string& target = code == kDiz ? add.diz_file : code == kSdi ? add.sdi_file : add.comment_file;
        // "--diz=" gives an empty value. It has to be refused here, because an empty field means
        // "not given" in the checks below and the option would be silently dropped.
        if (*optarg == '\0') {
          const char* name = code == kDiz ? "--diz" : code == kSdi ? "--sdi" : "--comment";
          return UsageError("option '" + std::string(name) + "' needs a file name");
        }
        target = optarg;
        break;
      }
      case kAuthenticity: add.authenticity = true; break;
      case kDryRun: add.dry_run = true; break;
      case kKeepExisting: add.keep_existing = true; break;
      case kCreate: add.create = true; break;
      case 'q': add.quiet = true; break;
      case kRaw: add.raw = true; break;
      // By now optind has moved past the refused word, hence the - 1.
      default: return OptionError(kAddOptions, code, argv[optind - 1]);
    }
  }
  // The names start at optind once the scan is over. After a "--", words beginning with '-' are
  // names too.
  for (int i = optind; i < argc; ++i) add.archives.emplace_back(argv[i]);
  if (add.diz_file.empty() && add.sdi_file.empty() && add.comment_file.empty()) {
    return UsageError("add: nothing to do; give --diz, --sdi or --comment");
  }
  if (add.archives.empty()) return UsageError("add: no archive named");
  // Each comparison adds 0 or 1. `--diz - --sdi -` gives 2 and is refused, as the first reader
  // would use up the input and leave nothing for the second.
  const int from_input = (add.diz_file == kStandardInputName) + (add.sdi_file == kStandardInputName) +
                         (add.comment_file == kStandardInputName);
  if (from_input > 1) return UsageError("add: standard input ('-') can be read for one option only");
  line->mode = CommandLine::Mode::kAdd;
  return tavro::Status::Ok();
}

// `tavro check` and `tavro show`: flags only, then archive names.
// Returns the names after the options, or the usage error.
tavro::Result<std::vector<std::string>> ParseFlags(int argc, char* const argv[], const option* options,
                                                   CommandLine* line, bool* flag) {
  // The scan in ParseCommandLine has already moved optind, so it is reset before this argv is
  // read.
  optind = 0;
  opterr = 0;
  std::vector<std::string> names;
  for (;;) {
    const int code = getopt_long(argc, argv, ":h", options, nullptr);
    if (code == -1) break;
    // Help is signalled through the mode, with an empty list of names. Callers must therefore test
    // the mode before they complain that no archive was named.
    if (code == 'h') {
      line->mode = CommandLine::Mode::kHelp;
      return names;
    }
    // Each of the two values stands in the table of one caller only, so the flag passed in is the
    // one that belongs to it.
    if (code == kJson || code == kAnsi) {
      *flag = true;
      continue;
    }
    return OptionError(options, code, argv[optind - 1]);
  }
  for (int i = optind; i < argc; ++i) names.emplace_back(argv[i]);
  return names;
}

tavro::Status ParseCheck(int argc, char* const argv[], CommandLine* line) {
  tavro::Result<std::vector<std::string>> names = ParseFlags(argc, argv, kCheckOptions, line, &line->check.json);
  if (!names) return names.status();
  // Has to come before the empty test, or `tavro check --help` would be answered with "no archive
  // named".
  if (line->mode == CommandLine::Mode::kHelp) return tavro::Status::Ok();
  if (names->empty()) return UsageError("check: no archive named");
  line->check.archives = std::move(*names);
  line->mode = CommandLine::Mode::kCheck;
  return tavro::Status::Ok();
}

tavro::Status ParseShow(int argc, char* const argv[], CommandLine* line) {
  tavro::Result<std::vector<std::string>> names = ParseFlags(argc, argv, kShowOptions, line, &line->show.ansi);
  if (!names) return names.status();
  if (line->mode == CommandLine::Mode::kHelp) return tavro::Status::Ok();
  if (names->empty()) return UsageError("show: no archive named");
  // Quotes the second name, so a file name with a blank that the shell split in two is easy to
  // spot.
  if (names->size() > 1) return UsageError("show: one archive at a time ('" + (*names)[1] + "' is a second)");
  line->show.archive = std::move(names->front());
  line->mode = CommandLine::Mode::kShow;
  return tavro::Status::Ok();
}

tavro::Status ParseList(int argc, char* const argv[], CommandLine* line) {
  ListRequest& list = line->list;
  optind = 0;
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv, ":h", kListOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      // Answers as soon as the scan reaches it, whatever other words are there; ParseAdd instead
      // refuses --help beside other words.
      case 'h': line->mode = CommandLine::Mode::kHelp; return tavro::Status::Ok();
      case kUtf8: list.utf8 = true; break;
      case kFormat: {
        // Format names must match exactly, with no abbreviation or other letter case. A new format
        // needs a branch here, its name in the message below and a line in HelpText.
        const std::string_view name = optarg;
        if (name == "pcboard") {
          list.format = ListRequest::Format::kPcBoard;
        } else if (name == "files.bbs") {
          list.format = ListRequest::Format::kFilesBbs;
        } else if (name == "descript.ion") {
          list.format = ListRequest::Format::kDescriptIon;
        } else if (name == "json") {
          list.format = ListRequest::Format::kJson;
        } else {
          return UsageError("list: unknown format '" + std::string(name) +
                            "' (pcboard, files.bbs, descript.ion or json)");
        }
        break;
      }
      default:
        // Handled before OptionError, whose text for a missing value speaks of a file name.
        if (code == ':') return UsageError("option '--format' needs a format name");
        return OptionError(kListOptions, code, argv[optind - 1]);
    }
  }
  for (int i = optind; i < argc; ++i) list.archives.emplace_back(argv[i]);
  if (list.archives.empty()) return UsageError("list: no archive named");
  line->mode = CommandLine::Mode::kList;
  return tavro::Status::Ok();
}

}  // namespace

// An untouched CommandLine has the mode kFullScreen, so returning it as it is selects the
// full-screen mode.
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
      case 'h':
      case 'V': {
        // Both look at the full argv, so `tavro --help add` is a usage error naming 'add'.
        if (tavro::Status alone = code == 'h' ? Alone(argc, argv, "help", 'h') : Alone(argc, argv, "version", 'V');
            !alone) {
          return alone;
        }
        line.mode = code == 'h' ? CommandLine::Mode::kHelp : CommandLine::Mode::kVersion;
        return line;
      }
      default: return OptionError(kTopOptions, code, argv[optind - 1]);
    }
  }
  // Reached with no arguments at all, and also with a lone "--", which getopt skips.
  if (optind >= argc) return line;
  const std::string_view command = argv[optind];
  // argv from the command on, the command standing in for the program's name.
  const int first = optind;
  // Stays null for a word that is no command, which is then reported. Commands are matched whole,
  // unlike long options.
  tavro::Status (*parse)(int, char* const[], CommandLine*) = nullptr;
  if (command == "add") parse = ParseAdd;
  if (command == "check") parse = ParseCheck;
  if (command == "show") parse = ParseShow;
  if (command == "list") parse = ParseList;
  if (parse == nullptr) return UsageError("unexpected argument '" + std::string(command) + "'");
  // For `tavro add --diz F A.ZIP` argc is 5 and first is 1, so ParseAdd gets 4 words with "add" as
  // argv[0], the one getopt skips.
  if (tavro::Status status = parse(argc - first, argv + first, &line); !status) return status;
  return line;
}

std::string VersionText() {
  return "tavro " + std::string(kVersionText) +
         "\n"
         "Copyright (C) 2026 the TAVRO developers.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Printed exactly as laid out, blanks included. The text must not contain a closing parenthesis
// directly followed by a double quote, which would end the raw string. It is kept by hand, so a
// change to the option tables has to be repeated here.
std::string HelpText() {
  return R"(Usage: tavro
       tavro add [--diz FILE] [--sdi FILE] [--comment FILE] [--av] [--create]
                 [--dry-run] [--keep-existing] [-q] [--raw] [--] ARCHIVE...
       tavro check [--json] [--] ARCHIVE...
       tavro show [--ansi] [--] ARCHIVE
       tavro list [--format pcboard|files.bbs|descript.ion|json] [--utf8]
                  [--] ARCHIVE...
       tavro --help | --version

Compose a FILE_ID.DIZ / DESC.SDI description for a BBS upload, add it to a
ZIP archive and set the archive's comment: full screen with no arguments,
from scripts with `tavro add`. `tavro check` says which archives lack a
description that keeps the rules, and why; `tavro show` prints one;
`tavro list` makes the file listing a BBS imports from the descriptions.

Options:
  -h, --help        show this help and exit
  -V, --version     show the program's version and licence and exit

Options of `tavro add` (at least one of --diz, --sdi, --comment):
  --diz FILE        add FILE to every ARCHIVE as FILE_ID.DIZ
  --sdi FILE        add FILE to every ARCHIVE as DESC.SDI
  --comment FILE    set every ARCHIVE's comment to FILE's bytes
  --av              pass the DOS archiver's authenticity switch (-!)
  --create          make an ARCHIVE that does not exist (otherwise an error)
  --dry-run         say what would be done and change nothing
  --keep-existing   leave every ARCHIVE that already holds a description
                    keeping the rules exactly as it is ("kept: has FILE_ID.DIZ")
  -q, --quiet       print nothing but errors
  --raw             take the files' bytes as they are (no UTF-8 conversion)
  --                end of options: the names after it are archives
A description FILE is read as the full-screen mode reads one: ten lines of
at most 45 characters; what breaks that is cut, with a warning. A FILE in
UTF-8 is turned into code page 437 first (a character with no form there
becomes '?', with a warning); any other FILE is taken to be code page 437.
A FILE of '-' is standard input (for one of the three options). An ARCHIVE
without an extension gets .zip; one that does not exist under its exact name
but under one name in another letter case (GAME.ZIP for game.zip) is that
archive.

`tavro check` reads every ARCHIVE (found as `tavro add` finds it), changes
nothing, and prints one line for each: the file read, what it holds and
which rules its FILE_ID.DIZ / DESC.SDI breaks (no text, more than ten lines,
a line over 45 characters, text after 0x1A, LF-only or mixed line ends, two
names in different letter cases, encrypted).
  --json            one JSON object per line instead

`tavro show` prints ARCHIVE's description and, after a rule, its comment,
with control bytes shown as code page 437 characters.
  --ansi            pass the comment's colour sequences (ESC [ ... m) through

`tavro check`, `tavro show` and `tavro list` read ZIP archives, and the
description of 7z, RAR, LHA/LZH, CAB and tar archives (compressed or not);
ARJ archives cannot be read. `tavro add` updates ZIP archives only.

`tavro list` prints a file listing entry for each ARCHIVE from its
FILE_ID.DIZ (else DESC.SDI), lines ending in CR LF:
  --format pcboard       PCBoard DIR columns: name, size, date MM-DD-YY, the
                         description from column 34, further lines as
                         31 blanks and '| ' (the default)
  --format files.bbs     the name, then the description, further lines
                         indented to its column
  --format descript.ion  one line per file, the lines joined with blanks
  --format json          one JSON object per line (LF ends)
  --utf8                 descriptions in UTF-8 rather than code page 437

Environment:
  DIZCMT    the comment file of the full-screen mode
  COMSPEC   run this DOS command interpreter with PKZIP.EXE instead of the
            built-in archiver
  NO_COLOR  set and not empty: the monochrome look
  TERM      the terminal's type (full-screen mode)
  ESCDELAY  milliseconds to wait after Escape for the rest of a key (200)

Files:
  FILE_ID.DIZ, DESC.SDI   written in the current directory (full-screen mode,
                          and `tavro add` with COMSPEC set)
  ARCHIVE                 replaced whole by its updated copy, never in place

Exit status:
  0      done (full screen: Exit chosen; add: every archive updated or kept;
         check: every archive has a description that keeps the rules)
  1      add: an archive was not updated; check: one has no description, or
         one that breaks the rules, or cannot be read; show: no description;
         list: an archive could not be read; a write error on standard
         output; or there is no usable terminal
  2      a usage error
  NNN    "Runtime error NNN at PLACE.": a description file could not be
         read or written (NNN the DOS error number: 5 access denied ...)
  128+N  ended by signal N

See `man tavro` for the keys of the screens and examples.
)";
}

}  // namespace tavro
