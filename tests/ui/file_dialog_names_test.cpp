// File names in the file dialog: masks, the file list's order and the
// chosen-name rule.
#include "ui/file_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavro::ui {
namespace {

TEST(FileMaskTest, SplitsADirectoryPartOff) {
  struct Case {
    const char* text;
    ParsedMask expected;
  };
  const Case cases[] = {
      {"*.ZIP", {"", "*.ZIP"}},
      {"/srv/uploads/*.zip", {"/srv/uploads", "*.zip"}},
      {"ARC/*.ZIP", {"ARC", "*.ZIP"}},
      {"../*.ZIP", {"..", "*.ZIP"}},
      {"/*.ZIP", {"/", "*.ZIP"}},        // the root keeps its "/"
      {"arc//*.ZIP", {"arc", "*.ZIP"}},  // trailing "/" dropped
      {"arc/", {"arc", "*.*"}},          // an empty name part is every file
      {"/", {"/", "*.*"}},
      {"", {"", "*.*"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseMask(c.text), c.expected) << c.text;
}

TEST(FileMaskTest, MatchesWithoutRegardToCase) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.ZIP", "GAME.ZIP", true},
      {"*.ZIP", "game.zip", true},
      {"*.zip", "Game.Zip", true},
      {"*.ZIP", ".hidden.zip", true},
      {"*.ZIP", "old.zip.bak", false},
      {"*.ZIP", "ZIP", false},
      {"*.ZIP", "a.zipx", false},
      {"?.ZIP", "A.ZIP", true},
      {"?.ZIP", "AB.ZIP", false},
      {"A*B?.T*", "aXXbc.txt", true},
      {"*A*A", "AbAbA", true},
      {"*.*", "README", true},  // as on DOS: ".*" also takes names without an extension
      {"DATA.*", "data", true},
      {"DATA.*", "DATAX", false},
      {"[A].ZIP", "[a].zip", true},     // brackets are plain characters
      {"\x8E.ZIP", "\x84.zip", false},  // only ASCII letters fold
  };
  for (const Case& c : cases) EXPECT_EQ(MaskMatches(c.mask, c.name), c.matches) << c.mask << " " << c.name;
  EXPECT_TRUE(IsMask("*.ZIP"));
  EXPECT_TRUE(IsMask("A?.ZIP"));
  EXPECT_FALSE(IsMask("NEW.ZIP"));
  EXPECT_FALSE(IsMask(""));
}

std::vector<std::string> Sorted(std::vector<std::string> names, FileSortKey key, SortDirection direction) {
  NameList list;
  for (const std::string& name : names) list.Add(name);
  list.Sort(key, direction);
  std::vector<std::string> sorted;
  for (std::size_t i = 0; i < list.size(); ++i) sorted.emplace_back(list[i]);
  return sorted;
}

// Z before A by name; equal names by extension, also descending; the name
// is compared before the extension, so "A-B.ZIP" follows "AB.ZIP" and
// precedes "A.ZIP"; case does not count.
TEST(FileOrderTest, DescendingByNameThenExtension) {
  const std::vector<std::string> names = {"A.ZIP", "b.arj", "A-B.ZIP", "C.zip", "B.ZOO", "AB.ZIP", "B.ZIP", ".profile"};
  EXPECT_EQ(Sorted(names, FileSortKey::kName, SortDirection::kDescending),
            (std::vector<std::string>{"C.zip", "B.ZOO", "B.ZIP", "b.arj", "AB.ZIP", "A-B.ZIP", "A.ZIP", ".profile"}));
  EXPECT_EQ(Sorted(names, FileSortKey::kName, SortDirection::kAscending),
            (std::vector<std::string>{".profile", "A.ZIP", "A-B.ZIP", "AB.ZIP", "b.arj", "B.ZIP", "B.ZOO", "C.zip"}));
  EXPECT_EQ(Sorted({"Z.ARJ", "A.ZIP", "M.LZH"}, FileSortKey::kExtension, SortDirection::kAscending),
            (std::vector<std::string>{"Z.ARJ", "M.LZH", "A.ZIP"}));
  EXPECT_EQ(Sorted({"2", "1", "3"}, FileSortKey::kNone, SortDirection::kDescending),
            (std::vector<std::string>{"3", "1", "2"}));
  // Names that differ only in case keep one order whichever comes first.
  EXPECT_EQ(Sorted({"a.zip", "A.ZIP"}, FileSortKey::kName, SortDirection::kDescending),
            Sorted({"A.ZIP", "a.zip"}, FileSortKey::kName, SortDirection::kDescending));
}

TEST(ChosenNameTest, TypedNameWinsElseDirectoryAndHighlightedFile) {
  struct Case {
    const char* box;
    const char* directory;
    std::optional<std::string_view> highlighted;
    const char* expected;
  };
  const Case cases[] = {
      {"test", "/home/u/uploads", "C.ZIP", "test"},          // exactly as typed
      {"NEW.ZIP", "/home/u/uploads", "B.ZIP", "NEW.ZIP"},    // typed, then a pick from the list
      {"../x/Arc.zip", "/home/u", "B.ZIP", "../x/Arc.zip"},  // no path resolved
      {"*.ZIP", "/home/u/uploads", "C.ZIP", "/home/u/uploads/C.ZIP"},
      {"*.ZIP", "/", "X.ZIP", "/X.ZIP"},  // no doubled separator in the root
      {"A?.ZIP", "/srv", "AB.ZIP", "/srv/AB.ZIP"},
      {"", "/srv", "AB.ZIP", "/srv/AB.ZIP"},  // an empty box is no name
      {"*.ZIP", "/srv", std::nullopt, ""},    // "No Files"
      {"", "/srv", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChosenFileName(c.box, c.directory, c.highlighted), c.expected) << "box \"" << c.box << "\"";
  }
}

}  // namespace
}  // namespace tavro::ui
