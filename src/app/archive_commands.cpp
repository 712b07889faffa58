#include "app/archive_commands.h"

#include <langinfo.h>

#include <cstring>

#include "app/archive_check.h"
#include "app/shown_text.h"
#include "archive/archive_lookup.h"
#include "archive/archiver_run.h"
#include "archive/held_descriptions.h"
#include "archive/zip/zip_entry_reader.h"
#include "description/description_files.h"

namespace tavro {
namespace {

constexpr char kCr = 0x0D;
constexpr char kLf = 0x0A;
constexpr char kEscape = 0x1B;
constexpr std::uint8_t kRuleCharacter = 0xC4;  // a single horizontal line
constexpr std::size_t kRuleLength = kDescriptionLineLength;

// The length of the SGR sequence at text[at] (an ESC), or 0 when none starts there.
std::size_t SgrLength(std::string_view text, std::size_t at) {
  // For ESC [ 1 ; 3 1 m with the ESC at 0, the m stands at 6 and the result is 7.
  if (at + 1 >= text.size() || text[at + 1] != '[') return 0;
  for (std::size_t i = at + 2; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'm') return i - at + 1;
    if (!(c >= '0' && c <= '9') && c != ';') return 0;
  }
  // A sequence cut off by the end of the text counts as none, so its bytes are drawn as glyphs.
  return 0;
}

// The file a name means, as `tavro add` finds it: the name, with ".zip"
// added when it has no extension, or the one file that matches it in
// another letter case. Fails when several do.
Result<std::string> ArchiveToRead(const std::string& name) {
  Result<ArchiveLookup> found = LookUpArchive(name);
  if (!found) return found.status();
  return found->path;
}

}  // namespace

int RunCheck(const CheckRequest& request, std::ostream& out) {
  int status = 0;
  for (const std::string& name : request.archives) {
    const Result<std::string> path = ArchiveToRead(name);
    ArchiveCheck check;
    if (path) {
      check = CheckArchive(*path);
    } else {
      check.archive = ArchivePathWithExtension(name);
      check.error = path.status().message();
    }
    if (check.archive != name) check.given = name;
    out << (request.json ? check.Json() : check.Line()) << '\n';
    if (check.verdict() != ArchiveCheck::Verdict::kOk) status = 1;
  }
  return status;
}

std::string ShowableText(std::string_view cp437, const platform::GlyphPolicy& glyphs, bool pass_colours,
                         bool* coloured) {
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 2);
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const char c = cp437[i];
    if (c == kCr || c == kLf) {
      if (c == kCr && i + 1 < cp437.size() && cp437[i + 1] == kLf) ++i;
      out += '\n';
      continue;
    }
    if (c == kEscape && pass_colours) {
      if (const std::size_t n = SgrLength(cp437, i); n != 0) {
        out.append(cp437.substr(i, n));
        if (coloured != nullptr) *coloured = true;
        // The loop's own ++i takes the last byte of the sequence.
        i += n - 1;
        continue;
      }
    }
    glyphs.AppendCell(out, static_cast<std::uint8_t>(c));
  }
  // Text that is not empty ends in exactly one added or existing line feed, which RunShow relies
  // on when it inserts the colour reset; empty text stays empty.
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

platform::GlyphPolicy GlyphsForLocale() {
  platform::GlyphTerminal terminal;
  // Without an earlier setlocale the C locale is in force, and its code set is not UTF-8.
  terminal.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  terminal.locale_form = platform::LocaleForm;
  return platform::GlyphPolicy(terminal);
}

int RunShow(const ShowRequest& request, const platform::GlyphPolicy& glyphs, std::ostream& out, std::ostream& err) {
  const Result<std::string> path = ArchiveToRead(request.archive);
  if (!path) {
    err << "tavro: " << ShownText(ArchivePathWithExtension(request.archive)) << ": "
        << ShownText(path.status().message()) << '\n';
    return 1;
  }
  // Errors name the file read; one found under another name is said, on
  // standard error, so standard output holds only what is shown.
  const std::string name = ShownText(*path);
  Result<HeldDescriptions> held = ReadHeldDescriptions(*path, kDescriptionEntryLimit);
  if (!held) {
    err << "tavro: " << name << ": " << ShownText(held.status().message()) << '\n';
    return 1;
  }
  if (*path != request.archive)
    err << "tavro: showing " << name << " (given as " << ShownText(request.archive) << ")\n";
  // FILE_ID.DIZ, or else DESC.SDI, as a description is loaded from a directory.
  const HeldDescription* chosen = held->Chosen();
  int status = 0;
  if (chosen == nullptr) {
    err << "tavro: " << name << ": no description (" << kDizFileName << " or " << kSdiFileName << ")\n";
    status = 1;
  } else {
    if (!chosen->error.empty()) {
      err << "tavro: " << name << ": " << ShownText(chosen->error) << '\n';
      return 1;
    }
    // The end mark ends the text, as it does for every reader of description files.
    const std::string_view text = std::string_view(chosen->bytes).substr(0, chosen->bytes.find('\x1a'));
    out << ShowableText(text, glyphs);
  }
  if (held->comment && !held->comment->empty()) {
    const std::string& comment = *held->comment;
    out << ShowableText(std::string(kRuleLength, static_cast<char>(kRuleCharacter)), glyphs);
    bool coloured = false;
    std::string shown = ShowableText(comment, glyphs, request.ansi, &coloured);
    if (coloured) shown.insert(shown.size() - 1, "\x1b[0m");  // the terminal's colours back before the last line end
    out << shown;
  }
  return status;
}

}  // namespace tavro
