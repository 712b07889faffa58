/*
 * The constructor settles once, for all 256 byte values, how each is shown, so that Text and
 * AppendCell only look up ready-made bytes and append them. The locale is consulted through the
 * callback given to the constructor; LocaleForm has the shape of such a callback.
 */
#include "platform/terminal/terminal_glyphs.h"

#include <climits>
#include <cwchar>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace tavro::platform {

std::optional<std::string> LocaleForm(char32_t c) {
  const auto wide = static_cast<wchar_t>(c);
  // wcwidth gives -1 for unprintable characters, 0 for combining ones and 2 for wide ones; any of
  // these would break the column count.
  if (::wcwidth(wide) != 1) return std::nullopt;
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t n = std::wcrtomb(buffer, wide, &state);
  if (n == static_cast<std::size_t>(-1) || n == 0) return std::nullopt;
  return std::string(buffer, n);
}

GlyphPolicy::GlyphPolicy(const GlyphTerminal& terminal)
    : smacs_(terminal.smacs), rmacs_(terminal.rmacs), enacs_(terminal.utf8 ? "" : terminal.enacs) {
  const bool line_drawing = !terminal.utf8 && !terminal.smacs.empty() && !terminal.rmacs.empty();
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    Glyph& glyph = glyphs_[byte];
    const char32_t unicode = cp437::ToUnicode(byte);
    if (terminal.utf8) {
      glyph.kind = Glyph::Kind::kUnicode;
      glyph.character = unicode;
      AppendUtf8(glyph.bytes, unicode);
      continue;
    }
    if (const char letter = cp437::AcsLetter(byte); letter != 0 && line_drawing) {
      const std::string& acsc = terminal.acsc;
      // Stepping by two compares letters only, never the characters they map to: in "qqxx" the
      // letter x is found at 2 and its character at 3. An unpaired last character is ignored.
      std::size_t pair = 0;
      while (pair + 1 < acsc.size() && acsc[pair] != letter) pair += 2;
      if (pair + 1 < acsc.size()) {
        glyph.kind = Glyph::Kind::kLineDrawing;
        glyph.character = static_cast<unsigned char>(letter);
        glyph.bytes = smacs_ + acsc[pair + 1] + rmacs_;
        continue;
      }
    }
    // An empty std::function would throw when called; without one the byte falls through to ASCII.
    if (terminal.locale_form) {
      if (std::optional<std::string> form = terminal.locale_form(unicode)) {
        glyph.kind = Glyph::Kind::kLocale;
        glyph.character = unicode;
        glyph.bytes = *form;
        continue;
      }
    }
    glyph.kind = Glyph::Kind::kAscii;
    glyph.character = static_cast<unsigned char>(cp437::AsciiFallback(byte));
    glyph.bytes = std::string(1, cp437::AsciiFallback(byte));
  }
}

void GlyphPolicy::AppendCell(std::string& out, std::uint8_t byte) const { out += glyphs_[byte].bytes; }

std::string GlyphPolicy::Text(std::string_view cp437) const {
  std::string out;
  out.reserve(cp437.size());
  // Tracked per call: enacs_ goes out before the first line-drawing glyph, and not at all in text
  // without one. AppendCell never writes it, so its callers need Prelude.
  bool prelude = false;
  for (const char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\t' || byte == '\n' || byte == '\r') {
      out.push_back(c);
      continue;
    }
    const Glyph& glyph = glyphs_[byte];
    if (glyph.kind == Glyph::Kind::kLineDrawing && !prelude) {
      prelude = true;
      out += enacs_;
    }
    out += glyph.bytes;
  }
  return out;
}

}  // namespace tavro::platform
