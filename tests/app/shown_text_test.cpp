// Names printed by the batch mode: no byte of a name reaches the terminal as
// a control, and valid UTF-8 text is left readable.

#include "app/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro {
namespace {

TEST(ShownTextTest, EscapesControlsAndInvalidUtf8AndKeepsText) {
  const struct {
    std::string in;
    std::string shown;
  } cases[] = {
      {"GAME.ZIP", "GAME.ZIP"},
      {"my game (v2) & more.zip", "my game (v2) & more.zip"},
      {"evil\x1b]0;pwned\a.zip", "evil\\e]0;pwned\\a.zip"},
      {"a\nb\rc\td\b\f\v", "a\\nb\\rc\\td\\b\\f\\v"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x7f\x01\x1f", "\\x7f\\x01\\x1f"},
      {"back\\slash", "back\\\\slash"},
      // UTF-8 text stays; the 8-bit CSI alone, or encoded as U+009B, does not.
      {"Gr\xc3\xbc\xc3\x9f \xe2\x96\x91 \xf0\x9f\x8e\xae", "Gr\xc3\xbc\xc3\x9f \xe2\x96\x91 \xf0\x9f\x8e\xae"},
      {"\x9b"
       "31m",
       "\\x9b31m"},
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},
      {"\xc2\xa0", "\xc2\xa0"},
      // broken sequences: a lone lead, a cut end, an overlong form, a surrogate, beyond U+10FFFF
      {"\xc3(", "\\xc3("},
      {"end\xe2\x96", "end\\xe2\\x96"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownText(c.in), c.shown) << c.in;
}

}  // namespace
}  // namespace tavro
