#pragma once
// The listing preview of the description editor (F2): how the description
// will stand in a BBS's PCBoard-style file listing. A window over the
// editor screen holds the listing entry of the text as it stands, with the
// chosen archive's real name, size and date (for an archive that does not
// exist yet, size 0 and today's date), and one line of an entry over and
// under it in the same layout, so the columns can be seen. Any key (or a
// click) closes it and gives back the screen as it was; nothing is stored
// or changed.
//
// Look: a double-line frame on columns 1-80 (a PCBoard line is 78
// columns), as high as the listing, a blank row and the closing hint need,
// centred on the screen, the title on its top border, no shadow; the
// archive's entry in yellow on blue, the neighbouring entries in light
// grey on blue, the hint in light cyan on the frame's last row inside.

#include <string_view>

#include "description/file_listing.h"
#include "state/program_state.h"
#include "ui/toolkit.h"

namespace tavro {

// The entry the preview lists for `lines` and the archive `zip_file_name`
// (as chosen: ".zip" added, found in another letter case as the archiver
// finds it).
ListingEntry PreviewEntry(const DescriptionLineArray& lines, std::string_view zip_file_name);

// Shows the preview until a key or a click.
void ShowListingPreview(ui::Toolkit& toolkit, const DescriptionLineArray& lines, std::string_view zip_file_name);

}  // namespace tavro
