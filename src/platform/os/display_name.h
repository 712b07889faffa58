#pragma once
// File names as the screen shows them. A name is bytes in the locale's
// encoding (UTF-8 on most systems); the screen is code page 437. Drawing a
// name decodes it: a character with a code page 437 form is shown as that
// glyph ("Ü" as 0x9A), any other (and a byte that is no character of the
// encoding, or a control character) as "?". The name used to open the file
// keeps its bytes; only what is drawn is decoded.

#include <string>
#include <string_view>

namespace tavro::platform {

inline constexpr char kUnshownCharacter = '?';

// Decodes by the encoding of the current LC_CTYPE locale.
std::string NameForDisplay(std::string_view name);

// The same for a named encoding: "UTF-8", or a single-byte one decoded
// through the current locale's btowc (which must be that encoding).
std::string NameForDisplay(std::string_view name, bool utf8);

// The other way, for a name typed on the screen (code page 437) that is to
// name a file: each character in the locale's encoding ("\x9A" as the UTF-8
// of "Ü"). ASCII stays; a character the encoding lacks, and every byte in
// the C locale, keeps its byte.
std::string NameFromScreen(std::string_view typed);
std::string NameFromScreen(std::string_view typed, bool utf8);

}  // namespace tavro::platform
