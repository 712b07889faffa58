// The one glyph policy for every byte the terminal console writes.
#include "platform/terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::platform {
namespace {

// A Latin-1 terminal: one-column characters up to U+00FF.
std::optional<std::string> Latin1(char32_t c) {
  // U+0080 to U+009F are refused along with the low controls and DEL, so byte 0x9B gets a locale
  // form through its glyph, U+00A2, and not through its own number.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0xFF) return std::nullopt;
  return std::string(1, static_cast<char>(c));
}

// Both settings of utf8 carry the same line drawing strings, so a differing result comes from that
// flag alone. The switch strings are printable, which lets expected text spell them out and lets a
// search cut them from the output.
GlyphTerminal Vt100(bool utf8) {
  GlyphTerminal terminal;
  terminal.utf8 = utf8;
  // Pairs of a line drawing name and the character to send for it, here the same character twice.
  // There is no pair for y, the terminfo name of the less-or-equal sign, which is why byte 0xF3
  // has to fall through to ASCII.
  terminal.acsc = "``aaffggjjkkllmmnnqqttuuvvwwxx~~";
  terminal.smacs = "<SO>";
  terminal.rmacs = "<SI>";
  terminal.enacs = "<EA>";
  terminal.locale_form = Latin1;
  return terminal;
}

TEST(GlyphPolicy, EachByteTakesTheFirstFormTheTerminalCanShow) {
  struct Case {
    const char* what;
    bool utf8;
    std::uint8_t byte;
    Glyph::Kind kind;
    std::string bytes;
  };
  using K = Glyph::Kind;
  // The order of preference is UTF-8, line drawing, locale, ASCII. Byte 0xCD shows the first two
  // steps: a true double line with UTF-8, otherwise q, the single line, between the switches.
  const Case cases[] = {
      {"UTF-8: the glyph of a control code", true, 0x1B, K::kUnicode, "\xE2\x86\x90"},
      {"UTF-8: a double line", true, 0xCD, K::kUnicode, "\xE2\x95\x90"},
      {"UTF-8: NUL is a blank", true, 0x00, K::kUnicode, " "},
      {"line drawing: a corner", false, 0xDA, K::kLineDrawing, "<SO>l<SI>"},
      {"line drawing: a double line drawn single", false, 0xCD, K::kLineDrawing, "<SO>q<SI>"},
      {"line drawing the terminal lacks, nor the locale: ASCII", false, 0xF3, K::kAscii, "<"},
      {"the locale: an accented letter", false, 0x82, K::kLocale, "\xE9"},
      {"the locale: the pilcrow of byte 0x14", false, 0x14, K::kLocale, "\xB6"},
      {"ASCII: the smiley", false, 0x01, K::kAscii, "o"},
      {"ASCII: ESC is never written as itself", false, 0x1B, K::kAscii, "<"},
      {"BEL: its bullet, drawn", false, 0x07, K::kLineDrawing, "<SO>~<SI>"},
      {"ASCII: DEL", false, 0x7F, K::kAscii, "^"},
      {"the CSI byte 0x9B: its cent sign", false, 0x9B, K::kLocale, "\xA2"},
      {"plain ASCII stays", false, 'A', K::kLocale, "A"},
  };
  const GlyphPolicy utf8(Vt100(true));
  const GlyphPolicy latin1(Vt100(false));
  for (const Case& c : cases) {
    const Glyph& glyph = (c.utf8 ? utf8 : latin1)[c.byte];
    EXPECT_EQ(glyph.kind, c.kind) << c.what;
    EXPECT_EQ(glyph.bytes, c.bytes) << c.what;
  }
}

TEST(GlyphPolicy, NoByteIsWrittenAsAControlCharacter) {
  GlyphTerminal ascii_only;
  ascii_only.locale_form = [](char32_t c) -> std::optional<std::string> {
    if (c < 0x20 || c >= 0x7F) return std::nullopt;
    return std::string(1, static_cast<char>(c));
  };
  for (const GlyphTerminal& terminal : {Vt100(true), Vt100(false), ascii_only}) {
    const GlyphPolicy policy(terminal);
    for (int byte = 0; byte < 256; ++byte) {
      // A copy, because the switches are cut out of it below.
      std::string bytes = policy[static_cast<std::uint8_t>(byte)].bytes;
      // The switches into and out of the alternate set are the terminal's own.
      for (const std::string& own : {terminal.smacs, terminal.rmacs}) {
        // An empty string is found at offset 0 and erasing it removes nothing, so the loop below
        // would never end.
        if (own.empty()) continue;
        for (std::size_t at; (at = bytes.find(own)) != std::string::npos;) bytes.erase(at, own.size());
      }
      // Without this an empty form would pass, as the loop below would have nothing to look at.
      ASSERT_FALSE(bytes.empty()) << byte;
      for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes 0x80 to 0x9F are controls in a single-byte set but ordinary continuation bytes in
        // UTF-8: the left arrow is E2 86 90.
        EXPECT_TRUE(b >= 0x20 && b != 0x7F && !(terminal.utf8 == false && b >= 0x80 && b < 0xA0))
            << "byte " << byte << " writes " << static_cast<int>(b);
      }
    }
  }
}

TEST(GlyphPolicy, TextKeepsLineEndsAndTabsAndShowsTheRest) {
  const GlyphPolicy utf8(Vt100(true));
  // ESC and BEL turn into an arrow and a bullet, so what would have been a title sequence arrives
  // as readable text.
  EXPECT_EQ(utf8.Text("a\tb\r\nc\x1B]0;x\x07"), "a\tb\r\nc\xE2\x86\x90]0;x\xE2\x80\xA2");
  const GlyphPolicy latin1(Vt100(false));
  // Line drawing switches the alternate set on once, before its first use.
  EXPECT_EQ(latin1.Text("\xDA\xC4\xBF\r\n"), "<EA><SO>l<SI><SO>q<SI><SO>k<SI>\r\n");
  // Text that draws no lines gets no enacs string either.
  EXPECT_EQ(latin1.Text("plain"), "plain");
}

}  // namespace
}  // namespace tavro::platform
