#pragma once
// How each code page 437 byte is shown on this terminal: the one fallback
// policy for the grid, the final screen and every text written while the
// terminal is handed over.
//
//   1. a UTF-8 locale: the byte's Unicode glyph;
//   2. otherwise line drawing from the terminal's alternate character set,
//      where the byte has a VT100 letter and the terminal maps it (acsc);
//   3. otherwise the glyph in the locale's own character set, where it has
//      a one-column form;
//   4. otherwise an ASCII stand-in.
// No byte ever reaches the terminal as a control character: 0x00-0x1F and
// 0x7F are shown as their PC symbols (or stand-ins) like every other byte.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::platform {

struct Glyph {
  enum class Kind { kUnicode, kLineDrawing, kLocale, kAscii };
  Kind kind = Kind::kAscii;
  // kUnicode, kLocale: the glyph's code point; kAscii: the stand-in;
  // kLineDrawing: the VT100 letter (as curses draws it with A_ALTCHARSET).
  char32_t character = U' ';
  // What to write outside curses: UTF-8, the locale's bytes, the ASCII
  // character, or the terminal's line-drawing character (between the
  // switches into and out of the alternate set).
  std::string bytes;
};

// What the policy needs of the terminal and the locale.
struct GlyphTerminal {
  bool utf8 = false;
  std::string acsc;   // terminfo acsc: pairs of VT100 letter and the terminal's character
  std::string smacs;  // into the alternate character set, out of it, enable it (processed capabilities)
  std::string rmacs;
  std::string enacs;
  // The locale's multibyte form of a code point of one column, if it has one.
  std::function<std::optional<std::string>(char32_t)> locale_form;
};

class GlyphPolicy {
 public:
  explicit GlyphPolicy(const GlyphTerminal& terminal);

  const Glyph& operator[](std::uint8_t byte) const { return glyphs_[byte]; }

  // Code page 437 text for the terminal outside curses: tabs, line feeds
  // and carriage returns keep their effect, every other byte is shown as
  // its glyph.
  std::string Text(std::string_view cp437) const;
  // The same for a screen cell: every byte is a glyph.
  void AppendCell(std::string& out, std::uint8_t byte) const;
  // Written once before text that may use line drawing.
  const std::string& Prelude() const { return enacs_; }

 private:
  std::array<Glyph, 256> glyphs_{};
  std::string smacs_, rmacs_, enacs_;
};

// The locale's multibyte form of `c` when it has one of one column (wcwidth 1).
std::optional<std::string> LocaleForm(char32_t c);

}  // namespace tavro::platform
