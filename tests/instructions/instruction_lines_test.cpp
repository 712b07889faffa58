// The instructions text: its blocks in order, the heading and its rule, the
// examples, the closing rule and the line length.
#include "instructions/instruction_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavro {
namespace {

bool Blank(const InstructionLine& line) { return line.view().find_first_not_of(' ') == std::string_view::npos; }

// The text split at its blank lines.
std::vector<std::vector<std::string>> Blocks(const std::vector<InstructionLine>& lines) {
  std::vector<std::vector<std::string>> blocks(1);
  for (const InstructionLine& line : lines) {
    if (Blank(line)) {
      blocks.emplace_back();
    } else {
      blocks.back().push_back(line.str());
    }
  }
  return blocks;
}

std::string Joined(const std::vector<std::string>& block) {
  std::string text;
  for (const std::string& line : block) text += line + "\n";
  return text;
}

TEST(InstructionLinesTest, SevenBlocksOneBlankLineApartAndNoLineOver65) {
  const std::vector<InstructionLine> lines = FillInstructionLines();
  for (const InstructionLine& line : lines) EXPECT_LE(line.size(), 65u) << line.str();
  ASSERT_FALSE(lines.empty());
  EXPECT_FALSE(Blank(lines.front()));
  const auto blocks = Blocks(lines);
  ASSERT_EQ(blocks.size(), 7u);
  for (std::size_t i = 0; i < blocks.size(); ++i)
    EXPECT_FALSE(blocks[i].empty()) << "two blank lines before block " << i + 1;

  // 1 and 2: what the program is for, what a FILE_ID.DIZ is; first lines indented by three.
  for (int b : {0, 1}) {
    const std::string& first = blocks[static_cast<std::size_t>(b)][0];
    EXPECT_EQ(first.substr(0, 3), "   ") << first;
    EXPECT_NE(first[3], ' ') << first;
  }
  const std::string purpose = Joined(blocks[0]);
  for (const char* word : {"FILE_ID.DIZ", "DESC.SDI", "ZIP"}) EXPECT_NE(purpose.find(word), std::string::npos) << word;
  EXPECT_EQ(blocks[1][0].rfind("   A FILE_ID.DIZ", 0), 0u);

  // 3: the heading over one 0xC4 under each of its characters.
  ASSERT_EQ(blocks[2].size(), 2u);
  const std::string& heading = blocks[2][0];
  const std::size_t indent = heading.find_first_not_of(' ');
  EXPECT_EQ(heading.substr(indent), "HOW TO USE TAVRO");
  EXPECT_EQ(blocks[2][1], std::string(indent, ' ') + std::string(16, '\xC4'));

  // 4 and 5: the two steps, the examples on lines of their own indented by 16.
  EXPECT_EQ(blocks[3][0].rfind("1). ", 0), 0u);
  EXPECT_EQ(blocks[4][0].rfind("2). ", 0), 0u);
  const auto& step2 = blocks[4];
  EXPECT_NE(std::find(step2.begin(), step2.end(), std::string(16, ' ') + "export DIZCMT=$HOME/comment.diz"),
            step2.end());
  EXPECT_NE(std::find(step2.begin(), step2.end(), std::string(16, ' ') + "SET DIZCMT=C:\\UTIL\\COMMENT.DIZ"),
            step2.end());

  // 6: the suggestions.
  EXPECT_EQ(blocks[5][0], "Suggestions:");
  EXPECT_GT(blocks[5].size(), 1u);

  // 7: the closing rule is the last line.
  EXPECT_EQ(blocks[6], (std::vector<std::string>{" " + std::string(64, '_')}));
  EXPECT_EQ(lines.back(), " " + std::string(64, '_'));
}

}  // namespace
}  // namespace tavro
