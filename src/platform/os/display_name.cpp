#include "platform/os/display_name.h"

#include <langinfo.h>

#include <climits>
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

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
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

std::string NameFromScreen(std::string_view typed, bool utf8) {
  std::string out;
  out.reserve(typed.size());
  for (const char byte : typed) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code < 0x80) {
      out.push_back(byte);
      continue;
    }
    const char32_t c = cp437::ToUnicode(code);
    if (utf8) {
      AppendUtf8(out, c);
      continue;
    }
    std::mbstate_t state{};
    char encoded[MB_LEN_MAX];
    const std::size_t length = std::wcrtomb(encoded, static_cast<wchar_t>(c), &state);
    if (length == static_cast<std::size_t>(-1)) {
      out.push_back(byte);
    } else {
      out.append(encoded, length);
    }
  }
  return out;
}

std::string NameFromScreen(std::string_view typed) {
  return NameFromScreen(typed, std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
}

std::string NameForDisplay(std::string_view name) {
  return NameForDisplay(name, std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
}

}  // namespace tavro::platform
