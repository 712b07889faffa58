/*
 * Converts names between the locale's encoding and code page 437, walking the input once and
 * substituting where a character has no counterpart: a placeholder for display, the original byte
 * on the way back. The overloads without a flag ask the current locale for its codeset, so their
 * answer depends on an earlier setlocale. With the flag false, the conversion itself also goes
 * through the current locale.
 */
#include "platform/os/display_name.h"

#include <langinfo.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace tavro::platform {
namespace {

void AppendCharacter(std::string& out, char32_t c) {
  const std::optional<std::uint8_t> byte = c < 0x20 || c == 0x7F ? std::nullopt : cp437::FromUnicode(c);
  // FromUnicode gives nothing for control characters; the glyphs of
  // 0x01-0x1F and 0x7F stand for symbols, never for a control character of a name.
  out.push_back(byte && *byte >= 0x20 && *byte != 0x7F ? static_cast<char>(*byte) : kUnshownCharacter);
}

}  // namespace

std::string NameForDisplay(std::string_view name, bool utf8) {
  std::string out;
  // Enough for the whole result: a step adds one byte however long the character was, so the two
  // bytes of "Ü" in UTF-8 become one.
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    if (utf8) {
      if (const std::optional<Utf8Sequence> c = DecodeUtf8At(name, i)) {
        AppendCharacter(out, c->code_point);
        i += c->length;
      } else {
        out.push_back(kUnshownCharacter);  // a byte that starts no character
        ++i;
      }
      continue;
    }
    // Without the cast, byte 0xFF in a signed char would be -1 and be taken for EOF.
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
      // Byte 0x9A becomes U+00DC, which is appended as the two bytes C3 9C.
      AppendUtf8(out, c);
      continue;
    }
    // A fresh state for each character, so a failed conversion cannot affect the next one.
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
