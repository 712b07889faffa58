#include "platform/display_name.h"

#include <langinfo.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>

#include "platform/cp437.h"

namespace tavro::platform {
namespace {

void AppendCharacter(std::string& out, char32_t c) {
  const std::optional<std::uint8_t> byte = c < 0x20 || c == 0x7F ? std::nullopt : cp437::FromUnicode(c);
  // FromUnicode gives nothing for control characters; the glyphs of
  // 0x01-0x1F and 0x7F stand for symbols, never for a control character of a name.
  out.push_back(byte && *byte >= 0x20 && *byte != 0x7F ? static_cast<char>(*byte) : kUnshownCharacter);
}

// One UTF-8 character from `text` at `i`; nullopt for a byte that starts
// no valid character (then one byte is consumed).
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    more = 1, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, c = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  std::size_t j = i;
  for (int k = 0; k < more; ++k, ++j) {
    if (j >= text.size() || (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (static_cast<unsigned char>(text[j]) & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  i = j;
  return c;
}

}  // namespace

std::string NameForDisplay(std::string_view name, bool utf8) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    if (utf8) {
      const std::optional<char32_t> c = NextUtf8(name, i);
      if (c) {
        AppendCharacter(out, *c);
      } else {
        out.push_back(kUnshownCharacter);
      }
      continue;
    }
    const wint_t c = std::btowc(static_cast<unsigned char>(name[i++]));
    if (c == WEOF) {
      out.push_back(kUnshownCharacter);
    } else {
      AppendCharacter(out, static_cast<char32_t>(c));
    }
  }
  return out;
}

std::string NameForDisplay(std::string_view name) {
  return NameForDisplay(name, std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
}

}  // namespace tavro::platform
