#pragma once
// The program's version and release date: shown on the title screen, by
// `tavro --version`, and in the manual page and the Debian package (the build
// reads the two lines below).

#include <string_view>

namespace tavro {

inline constexpr std::string_view kVersionText = "1.33S";
inline constexpr std::string_view kReleaseDateText = "March 29, 1994";

}  // namespace tavro
