/*
 * Keeps what follows a path's last separator: "C:\BBS\GAME.ZIP" gives "GAME.ZIP".
 */
#include "archive/archive_display_name.h"

namespace tavro {

std::string ArchiveDisplayName(std::string_view path) {
  const std::size_t last_separator = path.find_last_of("/\\:");
  return std::string(last_separator == std::string_view::npos ? path : path.substr(last_separator + 1));
}

}  // namespace tavro
