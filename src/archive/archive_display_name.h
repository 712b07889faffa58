#pragma once
// The name of an archive shown under the titles of the editor and the
// options dialog: its file name as it is, without its directory.

#include <string>
#include <string_view>

namespace tavro {

// The part after the last "/" (or "\" or ":", as a DOS path has them),
// bytes unchanged: no part is cut and no dot is added; the screen decodes it for drawing (platform::NameForDisplay)
// and cuts it to its panel (Screen::WriteCentredCut).
std::string ArchiveDisplayName(std::string_view path);

}  // namespace tavro
