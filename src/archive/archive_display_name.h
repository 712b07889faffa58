#pragma once
// The short name of an archive shown under the titles of the editor and
// the options dialog: the name part of the path (at most 8 characters),
// ".", and the extension without its dot (at most 3 characters).

#include <string>
#include <string_view>

namespace tavro {

// The directory part (up to and including the last "/", "\" or ":") is
// dropped; the name part runs to the first "." after it and keeps 8
// characters; the extension part (from that "." on) keeps 4 characters,
// and loses its leading dot unless it is just ".". A path without an
// extension shows as its name followed by ".".
std::string ArchiveDisplayName(std::string_view path);

}  // namespace tavro
