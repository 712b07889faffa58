#pragma once
// `tavro list`: the file listing a BBS imports, one entry per archive, from
// the description each holds (see description/file_listing.h for the
// forms), or one JSON object per archive.

#include <ostream>

#include "app/command_line.h"

namespace tavro {

// Returns the exit status: 0 when every archive could be read, 1 when one
// could not (said on `err`; the listing leaves it out, JSON gives its
// object with the reason).
int RunList(const ListRequest& request, std::ostream& out, std::ostream& err);

}  // namespace tavro
