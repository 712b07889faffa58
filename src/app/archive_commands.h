#pragma once
// The commands that read archives and change nothing: `tavro check`, one
// report line per archive, and `tavro show`, an archive's description and
// comment made safe for the terminal.

#include <ostream>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "platform/terminal/terminal_glyphs.h"

namespace tavro {

// Returns the exit status: 0 when every archive holds a description that
// keeps the rules, 1 otherwise.
int RunCheck(const CheckRequest& request, std::ostream& out);

// Code page 437 text for standard output: CR, LF and CR LF end lines (each
// written as a line feed), every other byte is written as its glyph, so
// nothing reaches the terminal as a control. With `pass_colours`, SGR
// sequences (ESC [ digits and semicolons m) are written as they are, and
// `*coloured` is set when one was.
std::string ShowableText(std::string_view cp437, const platform::GlyphPolicy& glyphs, bool pass_colours = false,
                         bool* coloured = nullptr);

// The glyphs for standard output in the current locale (LC_CTYPE as set).
platform::GlyphPolicy GlyphsForLocale();

// Returns the exit status: 0 when the description was shown, 1 when the
// archive holds none or cannot be read (said on `err`).
int RunShow(const ShowRequest& request, const platform::GlyphPolicy& glyphs, std::ostream& out, std::ostream& err);

}  // namespace tavro
