/*
 * Holds the program's help text as a table fixed at compile time and turns it into a vector of
 * bounded lines on request. The table keeps one entry per screen line, already broken and indented
 * by hand, so nothing here wraps or aligns text. A compile-time check ties the table to the line
 * length that the bounded type is declared with, and the one function then walks the table from
 * top to bottom. No state changes between calls, so calls need no order and their results do not
 * depend on each other.
 */
#include "instructions/instruction_lines.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tavro {

namespace {

// The heading's rule is one 0xC4 under each of its 16 characters; the text
// is code page 437, as the screen shows it.
constexpr auto kText = std::to_array<std::string_view>({
    "   TAVRO creates the description files FILE_ID.DIZ and/or",
    "DESC.SDI and inserts them into ZIP archives. More and more",
    "bulletin boards use such files to tell what a ZIP file holds.",
    "",
    "   A FILE_ID.DIZ is a short description of the files or programs",
    "inside a .ZIP file. Board operators read it and show it",
    "automatically in their file directories, where users and",
    "operators alike see from it what the archive holds.",
    "",
    "                        HOW TO USE TAVRO",
    "                        \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    "",
    "1). Make sure that tavro is on your PATH (installed with make",
    "    install or from the Debian package), or start it by its full",
    "    path. Without that, errors can occur: the shell cannot find",
    "    the program when you start it in the directory of your ZIP",
    "    files. Keep it with your everyday utilities, in ~/bin or",
    "    /usr/local/bin, say. TAVRO updates the archives itself and",
    "    needs no PKZIP. If you run the DOS archiver PKZIP.EXE under",
    "    an emulator or a wrapper, set COMSPEC to the program that",
    "    runs its DOS commands: TAVRO then hands that program the",
    "    command line /CPKZIP.EXE ..., and PKZIP.EXE has to be in the",
    "    DOS path there.",
    "",
    "2). For the automatic ZIP comment, add the environment variable",
    "    DIZCMT to your shell's profile (~/.profile, say) as an export",
    "    command that gives the full path of the ZIP comment file.",
    "    Example, for the comment file comment.diz in your home",
    "    directory:",
    "                export DIZCMT=$HOME/comment.diz",
    "    The command can also be typed at the shell prompt instead; it",
    "    then holds only for that shell and has to be typed again in",
    "    every new one. With the DOS archiver, set DIZCMT in",
    "    AUTOEXEC.BAT the DOS way:",
    "                SET DIZCMT=C:\\UTIL\\COMMENT.DIZ",
    "    The automatic ZIP comment works only when DIZCMT is set and",
    "    the file exists at that path. The comment file holds a text",
    "    of your choice, which is inserted into the ZIP file when you",
    "    check Insert Auto Zip Comment File in the processing options.",
    "",
    "Suggestions:",
    "  - Run TAVRO from the directory that holds the ZIP files to be",
    "    processed: it writes FILE_ID.DIZ and DESC.SDI there.",
    "  - A ZIP file that already holds a FILE_ID.DIZ (or DESC.SDI)",
    "    gives the editor its start text when that directory has no",
    "    description file. F3 in the editor puts the archive's own",
    "    description in place of the text at any time.",
    "  - F2 in the editor shows how the description will stand in a",
    "    board's file listing (PCBoard's DIR columns), with the",
    "    archive's name, size and date; any key closes it. For the",
    "    listing itself, run tavro list on the archives.",
    "  - Use no graphic characters or fancy formatting in the",
    "    description, because its alignment is not kept: boards show",
    "    it their own way.",
    "  - In the description editor, typing over the prompt on line 1",
    "    replaces it. Words wrap by themselves at column 45, and only",
    "    wrapped lines flow on as you edit; a line you end with Enter",
    "    stays as it is. Delete at the end of a line joins the next",
    "    line to it. Ctrl+Z takes back the last change to the text",
    "    and Ctrl+Y makes it again.",
    "  - Make sure the disk has room for a second copy of the ZIP file",
    "    being processed: TAVRO writes the updated archive beside the",
    "    old one and only then puts it in the old one's place.",
    "  - A ZIP file that already carries another party's authenticity",
    "    verification has to be unzipped and zipped again with your",
    "    own.",
    "  - This version offers a switch for PKZIP's authenticity",
    "    verification (Enable Authenticity Verification). It works",
    "    only with the DOS archiver through COMSPEC: the built-in",
    "    archiver says that it cannot add it and adds the description",
    "    file all the same.",
    "",
    " ________________________________________________________________",
});

// The check runs in the compiler, so a line edited past the limit stops the build instead of
// reaching the screen. Size counts bytes after escapes are resolved: a doubled backslash counts 1,
// and the heading's rule counts 16 for its escapes, not the 64 characters typed. An accented
// letter typed as UTF-8 would count 2 or more and show as that many glyphs, so such characters
// need their one-byte code as an escape. A comma left out between two entries joins them into one
// line; that is caught here only when the sum exceeds 65, so one lost after an empty entry passes
// unnoticed.
static_assert(std::ranges::all_of(kText, [](std::string_view line) { return line.size() <= kInstructionLineLength; }),
              "an instructions line is at most 65 characters");

}  // namespace

// Builds the list entry by entry in table order, so position i of the result is entry i of the
// table, blank lines included. The caller owns the vector and may change it without touching the
// table.
std::vector<InstructionLine> FillInstructionLines() {
  std::vector<InstructionLine> lines;
  // The final count is known, so one allocation is enough and no entry is moved while the list
  // grows.
  lines.reserve(kText.size());
  // Each view points into a string literal, which lives as long as the program, so the source text
  // cannot go away under an entry.
  for (std::string_view text : kText) lines.emplace_back(text);
  return lines;
}

}  // namespace tavro
