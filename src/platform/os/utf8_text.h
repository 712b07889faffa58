#pragma once
// Text files written in UTF-8 (as editors on Linux write them) turned into
// the code page 437 the description files and comments hold.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::platform {

struct Cp437Text {
  // A character that has no printable code page 437 form, written as '?'.
  struct Replaced {
    int line;  // 1-based; a CR, an LF or a CR LF ends a line
    char32_t code_point;
    friend bool operator==(const Replaced&, const Replaced&) = default;
  };
  std::string bytes;
  std::vector<Replaced> replaced;
};

// When `text` is valid UTF-8 and holds a character beyond ASCII: the text in
// code page 437, every ASCII byte as it is and every other character as the
// editor takes a typed one (its CP437 byte; '?' for a character without a
// printable form). A leading byte-order mark is dropped. With `cut_short`
// (the text is the start of a longer file), a character cut by the end is
// left out. Otherwise nothing: plain ASCII needs nothing, and bytes that are
// not UTF-8 are taken to be code page 437 already.
std::optional<Cp437Text> Utf8ToCp437(std::string_view text, bool cut_short = false);

// "U+00E9".
std::string CodePointName(char32_t code_point);

}  // namespace tavro::platform
