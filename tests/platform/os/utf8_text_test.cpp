// UTF-8 text files in code page 437, as the batch mode reads them.

#include "platform/os/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::platform {
namespace {

TEST(Utf8ToCp437, ConvertsAsTheEditorTakesTypedCharacters) {
  using R = Cp437Text::Replaced;
  const struct {
    const char* what;
    std::string in;
    // True says that the input stops at an arbitrary point of a longer file. A character left
    // incomplete at the end is then dropped, so C3 A9 E2 95 gives 82; with false the same bytes
    // make the whole text count as not UTF-8.
    bool cut_short;
    std::optional<std::string> out;  // nothing: left as it is
    std::vector<R> replaced;
  } cases[] = {
      {"plain ASCII needs nothing", "Great Game\r\n\x1b[1mbold\x1a", false, std::nullopt, {}},
      {"accents and box drawing",
       "caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xC2\xBD",
       false,
       "caf\x82 \xC9\xCD\xBB \xAB",
       {}},
      {"ASCII controls stay, escapes and end mark included", "\x1b[1m\xC3\xA9\t\x1a", false, "\x1b[1m\x82\t\x1a", {}},
      {"no CP437 form: '?' and its line",
       "one\r\ntwo \xE2\x82\xAC\nthree\rfour \xF0\x9F\x98\x80",
       false,
       "one\r\ntwo ?\nthree\rfour ?",
       {R{2, 0x20AC}, R{4, 0x1F600}}},
      {"only a control code's glyph: '?'", "\xE2\x98\xBA", false, "?", {R{1, 0x263A}}},
      {"a byte-order mark is dropped", "\xEF\xBB\xBFplain", false, "plain", {}},
      {"not UTF-8: taken to be CP437 already", "\xC9\xCD\xBB caf\x82", false, std::nullopt, {}},
      {"an overlong form is not UTF-8", "\xC0\xAF\xC3\xA9", false, std::nullopt, {}},
      {"a surrogate is not UTF-8", "\xED\xA0\x80\xC3\xA9", false, std::nullopt, {}},
      {"a character cut by the end is not UTF-8", "\xC3\xA9\xE2\x95", false, std::nullopt, {}},
      {"... unless the file goes on", "\xC3\xA9\xE2\x95", true, "\x82", {}},
  };
  for (const auto& c : cases) {
    const std::optional<Cp437Text> got = Utf8ToCp437(c.in, c.cut_short);
    // Stops the test on a mismatch, because c.out is dereferenced below and must hold a value
    // whenever got does.
    ASSERT_EQ(got.has_value(), c.out.has_value()) << c.what;
    if (!got) continue;
    EXPECT_EQ(got->bytes, *c.out) << c.what;
    EXPECT_EQ(got->replaced, c.replaced) << c.what;
  }
  EXPECT_EQ(CodePointName(0xE9), "U+00E9");
  EXPECT_EQ(CodePointName(0x1F600), "U+1F600");
}

}  // namespace
}  // namespace tavro::platform
