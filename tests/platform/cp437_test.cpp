#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <string>

namespace tavro::platform::cp437 {
namespace {

TEST(Cp437, EveryByteComesBackFromItsGlyph) {
  // Starts at 1 because 0x00 cannot make the round trip: its glyph is a blank, which comes back as
  // 0x20. For the rest, success also means no two bytes share a glyph, since a shared one could
  // return only one of them.
  for (int byte = 1; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    EXPECT_EQ(FromUnicode(ToUnicode(b)), std::optional<std::uint8_t>(b)) << "byte 0x" << std::hex << byte;
  }
  EXPECT_EQ(ToUnicode(0x00), U' ');  // shown as a blank; typing a blank gives 0x20
}

// glibc's converter knows code page 437 for the printable ASCII and the upper
// half (for 0x01-0x1F and 0x7F it gives control characters, not the symbols).
TEST(Cp437, AgreesWithTheSystemConverterOnAsciiAndTheUpperHalf) {
  // The byte order is named so that iconv writes no byte order mark, which would take up the four
  // bytes meant for the character.
  iconv_t converter = iconv_open("UTF-32LE", "CP437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  for (int byte = 0x20; byte < 256; ++byte) {
    if (byte == 0x7F) continue;
    // iconv advances both pointers and lowers both counts, so they are set afresh for each byte.
    char in = static_cast<char>(byte);
    char out[4] = {};
    char* in_ptr = &in;
    char* out_ptr = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    ASSERT_NE(iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1));
    char32_t expected = 0;
    // The output is little-endian, so on a little-endian host the copy is the code point: 0x82
    // gives E9 00 00 00, read as 0xE9.
    std::memcpy(&expected, out, 4);
    EXPECT_EQ(static_cast<std::uint32_t>(ToUnicode(static_cast<std::uint8_t>(byte))),
              static_cast<std::uint32_t>(expected))
        << "byte 0x" << std::hex << byte;
  }
  iconv_close(converter);
}

struct Glyph {
  std::uint8_t byte;
  char32_t unicode;
};

// The symbols of the control bytes, and the characters the screens rely on.
TEST(Cp437, SymbolsAndScreenCharacters) {
  const Glyph cases[] = {
      {0x01, 0x263A},
      {0x02, 0x263B},
      {0x03, 0x2665},
      {0x07, 0x2022},
      {0x08, 0x25D8},
      {0x0A, 0x25D9},
      {0x10, 0x25BA},
      {0x11, 0x25C4},
      {0x18, 0x2191},
      {0x19, 0x2193},
      {0x1A, 0x2192},
      {0x1B, 0x2190},
      {0x1F, 0x25BC},
      {0x7F, 0x2302},
      {0xB0, 0x2591},
      {0xB1, 0x2592},
      {0xB2, 0x2593},
      {0xFB, 0x221A},
      {0xFE, 0x25A0},
      {0xFF, 0x00A0},
      // the frame styles' characters
      {0xDA, 0x250C},
      {0xC4, 0x2500},
      {0xBF, 0x2510},
      {0xB3, 0x2502},
      {0xB4, 0x2524},
      {0xD9, 0x2518},
      {0xC0, 0x2514},
      {0xC3, 0x251C},
      {0xC9, 0x2554},
      {0xCD, 0x2550},
      {0xBB, 0x2557},
      {0xBA, 0x2551},
      {0xB9, 0x2563},
      {0xBC, 0x255D},
      {0xC8, 0x255A},
      {0xCC, 0x2560},
      {0xD6, 0x2553},
      {0xB7, 0x2556},
      {0xB6, 0x2562},
      {0xBD, 0x255C},
      {0xD3, 0x2559},
      {0xC7, 0x255F},
      {0xD5, 0x2552},
      {0xB8, 0x2555},
      {0xB5, 0x2561},
      {0xBE, 0x255B},
      {0xD4, 0x2558},
      {0xC6, 0x255E},
  };
  for (const Glyph& c : cases) {
    // The integer casts make a mismatch print as numbers, and int{} keeps the byte from being
    // streamed as a character.
    EXPECT_EQ(static_cast<std::uint32_t>(ToUnicode(c.byte)), static_cast<std::uint32_t>(c.unicode))
        << "byte 0x" << std::hex << int{c.byte};
  }
}

TEST(Cp437, TypedCharactersWithoutACp437FormGiveNothing) {
  EXPECT_EQ(FromUnicode(0x20AC), std::nullopt);   // euro sign
  EXPECT_EQ(FromUnicode(0x4E00), std::nullopt);   // a CJK ideograph
  EXPECT_EQ(FromUnicode(0x1F600), std::nullopt);  // an emoji
  // Byte 0x01 is reached through its symbol U+263A, not through U+0001.
  EXPECT_EQ(FromUnicode(0x0001), std::nullopt);   // control characters are not glyphs
  EXPECT_EQ(FromUnicode(0x007F), std::nullopt);
  // look-alikes keyboards produce
  EXPECT_EQ(FromUnicode(0x03B2), std::optional<std::uint8_t>(0xE1));  // beta -> sharp s
  // Look-alikes work in this direction only: 0xE6 itself still shows as U+00B5.
  EXPECT_EQ(FromUnicode(0x03BC), std::optional<std::uint8_t>(0xE6));  // mu -> micro
  EXPECT_EQ(FromUnicode(0x2126), std::optional<std::uint8_t>(0xEA));  // ohm -> omega
}

TEST(Cp437, AsciiFallbackIsPrintableAndKeepsAscii) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = AsciiFallback(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte 0x" << std::hex << byte;
    // 0x7F is left out here, so it may become any printable character.
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(c, static_cast<char>(byte));
    }
  }
  // Single and double horizontals stay distinct as '-' and '=', while both verticals become '|'
  // and all corners '+'.
  const std::string frame = "\xDA\xC4\xBF\xB3\xD9\xC0\xC9\xCD\xBB\xBA\xBC\xC8";
  std::string drawn;
  for (char c : frame) drawn.push_back(AsciiFallback(static_cast<std::uint8_t>(c)));
  EXPECT_EQ(drawn, "+-+|+++=+|++");
  EXPECT_EQ(AsciiFallback(0x82), 'e');  // é
  EXPECT_EQ(AsciiFallback(0x9A), 'U');  // Ü
  EXPECT_EQ(AsciiFallback(0x00), ' ');
}

TEST(Cp437, LineDrawingUsesTheAlternateCharacterSet) {
  // Single and double lines of every frame style draw with the same VT100 letters.
  const std::string corners_and_lines[] = {
      "\xDA\xC9\xD6\xD5", "\xBF\xBB\xB7\xB8", "\xC0\xC8\xD3\xD4", "\xD9\xBC\xBD\xBE",
      "\xC3\xCC\xC7\xC6", "\xB4\xB9\xB6\xB5", "\xC4\xCD",         "\xB3\xBA",
  };
  // Paired by index with the groups above: entry 6, 'q', is expected for both 0xC4 and 0xCD. A new
  // group needs its letter at the same position.
  const char letters[] = {'l', 'k', 'm', 'j', 't', 'u', 'q', 'x'};
  for (std::size_t i = 0; i < std::size(letters); ++i) {
    for (char c : corners_and_lines[i]) {
      EXPECT_EQ(AcsLetter(static_cast<std::uint8_t>(c)), letters[i])
          << "byte 0x" << std::hex << int{static_cast<std::uint8_t>(c)};
    }
  }
  EXPECT_EQ(AcsLetter(0xB2), 'a');
  EXPECT_EQ(AcsLetter(0xDB), '0');
  // The number 0 means the byte has no line-drawing letter, unlike the character '0' expected for
  // 0xDB.
  EXPECT_EQ(AcsLetter('A'), 0);
  EXPECT_EQ(AcsLetter(0x82), 0);
}

}  // namespace
}  // namespace tavro::platform::cp437
