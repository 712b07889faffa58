#pragma once
// How the lines of a description end when all there is is their text (a
// file, the archive's own description): the rules that decide which ends
// read as soft, and so which trailing blanks writing must drop for a line
// to read back as it was held.

#include "state/program_state.h"

namespace tavro {

// The line ends of a description read from a file, where only the text
// tells: a line's end is soft only when the line looks like a wrap, and
// hard when in doubt. It looks like a wrap when it ends with a blank and
// holds more than blanks, the next line starts with a non-blank and holds a
// blank between two non-blanks (so a rule of line drawing or one long word
// is no continuation), and the next line's first word with the blank after
// it would not have fitted after the line's text and one blank. Line 10's
// end is hard. So wrapped lines read back as they were typed, and art padded
// with blanks, or a title with a stray blank over a rule, reads as hard lines.
DescriptionLineEndArray LineEndsAsRead(const DescriptionLineArray& lines);
// Whether line `line` (0-based, 0 to 8) would read back with a soft end.
bool ReadsAsWrapped(const DescriptionLineArray& lines, int line);

// The lines to write for `lines` held with `ends`: a line whose end does
// not flow (hard, or soft without a final blank) but would read back as
// soft loses its trailing blanks, decided from the last line up against the
// next line as written; every other line as held.
DescriptionLineArray LinesToWrite(const DescriptionLineArray& lines, const DescriptionLineEndArray& ends);

}  // namespace tavro
