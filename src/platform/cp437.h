#pragma once
// Code page 437, the character set of the program's screen, against Unicode.
// Every byte has a glyph: 0x01-0x1F and 0x7F show the classic PC symbols
// (smileys, card suits, arrows, the house), 0x80-0xFF the accented letters,
// box drawing, shades and mathematical signs. 0x00 shows as a blank.

#include <cstdint>
#include <optional>

namespace tavro::platform::cp437 {

// The glyph shown for a byte (0x00 gives U+0020).
char32_t ToUnicode(std::uint8_t byte);

// The byte whose glyph is `code_point`, for typed characters. Also accepts a
// few look-alikes that keyboards produce (Greek beta for sharp s, micro sign
// and Greek mu, ohm sign, n-ary summation). Control characters and anything
// without a CP437 form give nullopt.
std::optional<std::uint8_t> FromUnicode(char32_t code_point);

// A printable ASCII character that stands for the byte where the terminal
// can show nothing better: box drawing as + - | =, shades as . : #,
// accented letters as their base letter.
char AsciiFallback(std::uint8_t byte);

// The VT100 alternate-character-set letter (as in terminfo's acsc) that
// draws the byte: 'q' horizontal line, 'l' upper-left corner, 'a' checker
// board and so on. Double lines map to the single-line letters. 0 where the
// alternate character set has no such symbol.
char AcsLetter(std::uint8_t byte);

}  // namespace tavro::platform::cp437
