#pragma once
// Strict UTF-8, once for the whole program: decoding one sequence (no
// overlong forms, no UTF-16 surrogates, nothing past U+10FFFF) and encoding
// one code point. File names, pasted and typed text, batch input and the
// terminal's glyphs all go through these.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::platform {

struct Utf8Sequence {
  char32_t code_point = 0;
  std::size_t length = 0;  // in bytes, 1 to 4
};

// The sequence that starts at text[at] (at < text.size()), or nothing when
// no valid one starts there (a sequence cut short by the end of `text`
// included).
std::optional<Utf8Sequence> DecodeUtf8At(std::string_view text, std::size_t at);

// Whether text[at..] is the valid start of a sequence that the end of
// `text` cuts short (a lead byte and fewer continuation bytes than it needs).
bool IsUtf8CutShort(std::string_view text, std::size_t at);

void AppendUtf8(std::string& out, char32_t c);

}  // namespace tavro::platform
