#pragma once
// Golden screens: a screen test states the whole expected 80 x 25 screen as
// 25 rows of text and 25 rows of attribute letters with a legend, and
// compares it with a grid cell by cell, so that a stray write anywhere on
// the screen fails the test.
//
// Text rows are UTF-8 with code page 437 written as the glyphs the terminal
// shows ("▓" for 0xB2, "║" for 0xBA, "■" for 0xFE ...), 80 glyphs a row; a
// blank stands for 0x20. Attribute rows hold one legend letter per cell.
// On failure the message shows, for every row that differs, the expected
// and the actual row with a line of "^" under the differing cells, first
// for the characters and then for the attributes (an attribute the legend
// has no letter for shows as "?" and is listed in hex).
//
// Expected rows can be built in code where part of the screen depends on
// the test's set-up (a scratch directory's path, say).
//
// Link: tavro_terminal (for the code page 437 table).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/grid.h"

namespace tavro::testing {

using AttributeLegend = std::map<char, std::uint8_t>;

struct GoldenScreen {
  std::vector<std::string> text;        // 25 rows of 80 glyphs
  std::vector<std::string> attributes;  // 25 rows of 80 legend letters
  AttributeLegend legend;
};

namespace golden_detail {

inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The code points of a UTF-8 text; nullopt when it is not valid UTF-8.
inline std::optional<std::u32string> DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    out.push_back(c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The byte whose glyph a code point is; the blank is 0x20 (not 0x00).
inline std::optional<std::uint8_t> ByteOfGlyph(char32_t glyph) {
  static const std::map<char32_t, std::uint8_t> bytes = [] {
    std::map<char32_t, std::uint8_t> table;
    for (int b = 0; b <= 255; ++b)
      table[platform::cp437::ToUnicode(static_cast<std::uint8_t>(b))] = static_cast<std::uint8_t>(b);
    return table;
  }();
  const auto it = bytes.find(glyph);
  if (it == bytes.end()) return std::nullopt;
  return it->second;
}

inline std::string Marks(const std::vector<bool>& differs) {
  std::string marks;
  for (bool d : differs) marks.push_back(d ? '^' : ' ');
  while (!marks.empty() && marks.back() == ' ') marks.pop_back();
  return marks;
}

inline std::string RowLabel(int row) {
  char label[16];
  std::snprintf(label, sizeof label, "row %2d ", row);
  return label;
}

}  // namespace golden_detail

// A row of the grid as UTF-8 glyphs.
inline std::string GlyphRow(const platform::Grid& grid, int row) {
  std::string out;
  for (int column = 1; column <= platform::kScreenColumns; ++column) {
    golden_detail::AppendUtf8(out, platform::cp437::ToUnicode(grid.at(column, row).character));
  }
  return out;
}

// The whole grid as 25 lines of UTF-8 glyphs.
inline std::string GlyphRows(const platform::Grid& grid) {
  std::string out;
  for (int row = 1; row <= platform::kScreenRows; ++row) out += GlyphRow(grid, row) + "\n";
  return out;
}

inline ::testing::AssertionResult MatchesGolden(const platform::Grid& grid, const GoldenScreen& golden) {
  using namespace golden_detail;
  constexpr int kColumns = platform::kScreenColumns;
  constexpr int kRows = platform::kScreenRows;
  if (golden.text.size() != kRows || golden.attributes.size() != kRows) {
    return ::testing::AssertionFailure() << "the golden screen needs " << kRows << " text rows and " << kRows
                                         << " attribute rows, not " << golden.text.size() << " and "
                                         << golden.attributes.size();
  }
  std::map<std::uint8_t, char> letter_of;
  for (const auto& [letter, attribute] : golden.legend) letter_of.emplace(attribute, letter);

  std::string text_diff;
  std::string attribute_diff;
  for (int row = 1; row <= kRows; ++row) {
    const std::string& text = golden.text[static_cast<std::size_t>(row - 1)];
    const std::string& letters = golden.attributes[static_cast<std::size_t>(row - 1)];
    const std::optional<std::u32string> glyphs = DecodeUtf8(text);
    if (!glyphs || glyphs->size() != kColumns) {
      return ::testing::AssertionFailure()
             << "golden text row " << row << " is not " << kColumns << " glyphs: \"" << text << "\"";
    }
    if (letters.size() != kColumns) {
      return ::testing::AssertionFailure()
             << "golden attribute row " << row << " is not " << kColumns << " letters: \"" << letters << "\"";
    }
    std::vector<bool> text_differs(kColumns, false);
    std::vector<bool> attribute_differs(kColumns, false);
    bool any_text = false;
    bool any_attribute = false;
    std::string actual_letters;
    std::string unknown;
    for (int column = 1; column <= kColumns; ++column) {
      const auto index = static_cast<std::size_t>(column - 1);
      const platform::Cell& cell = grid.at(column, row);
      const std::optional<std::uint8_t> expected_byte = ByteOfGlyph((*glyphs)[index]);
      if (!expected_byte) {
        return ::testing::AssertionFailure()
               << "golden text row " << row << ", column " << column << ": a glyph with no code page 437 byte";
      }
      if (*expected_byte != cell.character) text_differs[index] = any_text = true;

      const auto expected_attribute = golden.legend.find(letters[index]);
      if (expected_attribute == golden.legend.end()) {
        return ::testing::AssertionFailure() << "golden attribute row " << row << ", column " << column
                                             << ": the letter '" << letters[index] << "' is not in the legend";
      }
      const auto known = letter_of.find(cell.attribute);
      actual_letters.push_back(known != letter_of.end() ? known->second : '?');
      if (expected_attribute->second != cell.attribute) {
        attribute_differs[index] = any_attribute = true;
        char note[48];
        std::snprintf(note, sizeof note, " col %d: 0x%02X not 0x%02X;", column, cell.attribute,
                      expected_attribute->second);
        unknown += note;
      }
    }
    const std::string label = RowLabel(row);
    const std::string pad(label.size(), ' ');
    if (any_text) {
      text_diff += label + "expected |" + text + "|\n" + pad + "actual   |" + GlyphRow(grid, row) + "|\n" + pad +
                   "          " + Marks(text_differs) + "\n";
    }
    if (any_attribute) {
      attribute_diff += label + "expected |" + letters + "|\n" + pad + "actual   |" + actual_letters + "|\n" + pad +
                        "          " + Marks(attribute_differs) + "\n" + pad + unknown + "\n";
    }
  }
  if (text_diff.empty() && attribute_diff.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "the screen differs from the golden screen\n";
  if (!text_diff.empty()) failure << "characters:\n" << text_diff;
  if (!attribute_diff.empty()) {
    failure << "attributes (legend:";
    for (const auto& [letter, attribute] : golden.legend) {
      char entry[16];
      std::snprintf(entry, sizeof entry, " %c=0x%02X", letter, attribute);
      failure << entry;
    }
    failure << "):\n" << attribute_diff;
  }
  return failure;
}

}  // namespace tavro::testing
