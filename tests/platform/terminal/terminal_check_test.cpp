// Which terminfo entry stands in for a TERM this host does not know.
#include "platform/terminal/terminal_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavro::platform {
namespace {

// A family name counts only when it is the whole TERM or is followed by a separator: "st-meta"
// finds an entry, "stterm" and "footloose" do not. The "-256color" ending outranks the family, so
// "putty-256color" gives "xterm-256color" where "putty-sco" gives "xterm"; with nothing before it,
// that ending gives no entry.
TEST(TerminalFamilyEntry, NamesTheFamilysEntry) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"xterm-kitty", "xterm-256color"},
      {"xterm-ghostty", "xterm-256color"},
      {"st-256color", "xterm-256color"},
      {"putty-256color", "xterm-256color"},  // a 256-colour name first
      {"kitty", "xterm-256color"},
      {"alacritty", "xterm-256color"},
      {"alacritty-direct", "xterm-256color"},
      {"foot", "xterm-256color"},
      {"foot-extra", "xterm-256color"},
      {"st", "xterm-256color"},
      {"st-meta", "xterm-256color"},
      {"screen.xterm-new", "screen"},
      {"tmux-direct", "tmux"},
      {"rxvt-unicode", "rxvt"},
      {"putty", "xterm"},
      {"putty-sco", "xterm"},
      // No family: refused as before.
      {"xterm", std::nullopt},
      {"stterm", std::nullopt},
      {"footloose", std::nullopt},
      {"-256color", std::nullopt},
      {"vt52", std::nullopt},
      {"dumb", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [term, entry] : cases) EXPECT_EQ(TerminalFamilyEntry(term), entry) << "TERM=" << term;
}

TEST(TerminalFamilyEntry, AKnownTermIsUsedAsItIsAndAnUnknownFamilyIsNotReplaced) {
  // These checks depend on the host's terminfo database, which must hold "xterm-256color".
  EXPECT_EQ(ResolveTerminalType("xterm-256color").entry, "xterm-256color");
  EXPECT_FALSE(ResolveTerminalType("xterm-256color").substituted);
  // The made-up suffix keeps any host from knowing this name, so the lookup has to fall back to
  // the family's entry.
  const TerminalType kitty = ResolveTerminalType("xterm-no-such-variant-here");
  EXPECT_EQ(kitty.entry, "xterm-256color");
  EXPECT_TRUE(kitty.substituted);
  // A false flag does not mean the terminal is known: an unknown name without a family leaves it
  // false too.
  EXPECT_FALSE(ResolveTerminalType("no-such-terminal-type").substituted);
  EXPECT_FALSE(ResolveTerminalType("dumb").substituted);
  EXPECT_EQ(SubstitutionNotice("xterm-kitty", "xterm-256color"),
            "TERM=xterm-kitty is unknown here; used xterm-256color");
}

}  // namespace
}  // namespace tavro::platform
