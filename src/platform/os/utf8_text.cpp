#include "platform/os/utf8_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace tavro::platform {
namespace {

// The code points of `text` when it is strict UTF-8; nothing otherwise. With
// `cut_short`, the text may end inside a character (the file goes on beyond
// what was read).
std::optional<std::u32string> DecodeUtf8(std::string_view text, bool cut_short) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::optional<Utf8Sequence> c = DecodeUtf8At(text, i);
    if (!c) {
      if (cut_short && IsUtf8CutShort(text, i)) break;
      return std::nullopt;
    }
    out.push_back(c->code_point);
    i += c->length;
  }
  return out;
}

}  // namespace

std::optional<Cp437Text> Utf8ToCp437(std::string_view text, bool cut_short) {
  const std::optional<std::u32string> decoded = DecodeUtf8(text, cut_short);
  if (!decoded) return std::nullopt;
  std::u32string_view characters = *decoded;
  if (!characters.empty() && characters.front() == 0xFEFF) characters.remove_prefix(1);
  bool beyond_ascii = characters.size() != decoded->size();
  for (const char32_t c : characters) beyond_ascii = beyond_ascii || c >= 0x80;
  if (!beyond_ascii) return std::nullopt;

  Cp437Text result;
  result.bytes.reserve(characters.size());
  int line = 1;
  bool after_cr = false;
  for (const char32_t c : characters) {
    if (c == '\n' && after_cr) {
      after_cr = false;
      result.bytes.push_back('\n');
      continue;  // the LF of a CR LF ends no further line
    }
    after_cr = c == '\r';
    if (c < 0x80) {
      result.bytes.push_back(static_cast<char>(c));
      if (c == '\r' || c == '\n') ++line;
      continue;
    }
    // As a typed character: only a byte that shows as a printable glyph.
    const std::optional<std::uint8_t> byte = cp437::FromUnicode(c);
    if (byte && *byte >= 0x20 && *byte != 0x7F) {
      result.bytes.push_back(static_cast<char>(*byte));
    } else {
      result.bytes.push_back('?');
      result.replaced.push_back({line, c});
    }
  }
  return result;
}

std::string CodePointName(char32_t code_point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

}  // namespace tavro::platform
