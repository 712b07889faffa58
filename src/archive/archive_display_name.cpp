#include "archive/archive_display_name.h"

#include <algorithm>

namespace tavro {

std::string ArchiveDisplayName(std::string_view path) {
  const std::size_t last_separator = path.find_last_of("/\\:");
  const std::string_view file = last_separator == std::string_view::npos ? path : path.substr(last_separator + 1);
  const std::size_t dot = file.find('.');
  std::string_view name = file.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
  name = name.substr(0, std::min<std::size_t>(name.size(), 8));
  extension = extension.substr(0, std::min<std::size_t>(extension.size(), 4));
  if (!extension.empty() && extension != ".") extension.remove_prefix(1);
  std::string shown(name);
  shown += '.';
  shown += extension;
  return shown;
}

}  // namespace tavro
