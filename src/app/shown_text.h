#pragma once
// Names and texts as the batch mode prints them: a file may be named with
// any bytes, and a terminal takes some of them as controls (an ESC can
// retitle the window of whoever runs a script, or worse). So every control
// byte, every C1 control and every byte that is not part of valid UTF-8 is
// shown as a C escape ("\e", "\a", "\n", "\x9b"), and a backslash as "\\";
// the rest, UTF-8 text included, stays as it is.

#include <string>
#include <string_view>

namespace tavro {

std::string ShownText(std::string_view text);

}  // namespace tavro
