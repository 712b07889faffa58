#include "platform/os/utf8_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/cp437.h"

namespace tavro::platform {
namespace {

// The code points of `text` when it is strict UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF); nothing otherwise.
std::optional<std::u32string> DecodeUtf8(std::string_view text, bool cut_short) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    if ((lead & 0xE0) == 0xC0) {
      length = 2, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, c = lead & 0x07, minimum = 0x10000;
    } else {
      return std::nullopt;
    }
    if (i + static_cast<std::size_t>(length) > text.size()) {
      if (!cut_short) return std::nullopt;
      for (std::size_t k = i + 1; k < text.size(); ++k) {
        if ((static_cast<std::uint8_t>(text[k]) & 0xC0) != 0x80) return std::nullopt;
      }
      break;  // the file goes on beyond what was read
    }
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    out.push_back(c);
    i += static_cast<std::size_t>(length);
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
