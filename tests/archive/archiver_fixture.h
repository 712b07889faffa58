#pragma once
// What the archiver tests share: a scratch current directory holding the
// two description files and a comment file, the scripted console with a
// toolkit on it, a fake ZIP update engine, and the environment the runs
// read (COMSPEC unset, DIZCMT naming the comment file), put back afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "archive/archiver_fake_updater.h"
#include "archive/run_archiver.h"
#include "screens/archiver_screen.h"
#include "state/program_state.h"
#include "support/scratch_directory.h"
#include "support/scripted_console.h"
#include "ui/toolkit.h"

namespace tavro::testing {

class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    if (const char* value = ::getenv(name)) value_ = value;
  }
  ~SavedVariable() {
    if (value_) {
      ::setenv(name_, value_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  SavedVariable(const SavedVariable&) = delete;
  SavedVariable& operator=(const SavedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> value_;
};

inline constexpr char kDiz[] = "Demo 1.0\r\nA test archive\r\n";
inline constexpr char kSdi[] = "Demo 1.0 (SDI)\r\n";
inline constexpr char kComment[] = "\x1b[1;33mDemo BBS\x1b[0m\r\n\xc9\xcd\xbb\r\n\x1a";

class ArchiverFixture : public ::testing::Test {
 protected:
  ArchiverFixture() : toolkit(console), screen(toolkit) {
    ::unsetenv("COMSPEC");
    ::setenv("DIZCMT", "comment.txt", 1);
    ScratchDirectory::Put("FILE_ID.DIZ", kDiz);
    ScratchDirectory::Put("DESC.SDI", kSdi);
    ScratchDirectory::Put("comment.txt", kComment);
    state.ZipFileName = "DEMO.ZIP";
    // The description the files hold: one there is to add.
    state.DescriptionLines[0] = "Demo 1.0";
    state.DescriptionLines[1] = "A test archive";
  }

  void SetFlags(int diz, int sdi, int authenticity, int comment) {
    state.ProcessOptions.UseDizFormat = static_cast<std::uint8_t>(diz);
    state.ProcessOptions.UseSdiFormat = static_cast<std::uint8_t>(sdi);
    state.ProcessOptions.UseAuthenticity = static_cast<std::uint8_t>(authenticity);
    state.ProcessOptions.UseZipComment = static_cast<std::uint8_t>(comment);
  }

  // Row `row` of the shown screen without its trailing blanks.
  std::string Row(int row) const {
    std::string text = console.TextAt(1, row, 80);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // The shown rows from the top down to the last one that is not blank.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= 25; ++row) rows.push_back(Row(row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  // Every cell of the shown screen has the normal attribute, and every cell
  // right of a row's text (and below the last row with text) is blank.
  void ExpectPlainScreen() const {
    const std::vector<std::string> rows = Rows();
    for (int row = 1; row <= 25; ++row) {
      const std::size_t used = row <= static_cast<int>(rows.size()) ? rows[row - 1].size() : 0;
      for (int column = 1; column <= 80; ++column) {
        const auto& cell = console.CellAt(column, row);
        EXPECT_EQ(cell.attribute, 0x07) << "cell " << column << "," << row;
        if (static_cast<std::size_t>(column) > used) {
          EXPECT_EQ(cell.character, ' ') << "cell " << column << "," << row;
        }
      }
    }
  }
  std::size_t Beeps() const { return console.OpsOf(platform::ConsoleOp::Kind::kBeep).size(); }

  SavedVariable saved_comspec{"COMSPEC"};
  SavedVariable saved_dizcmt{"DIZCMT"};
  ScratchDirectory dir;
  platform::ScriptedConsole console;
  ui::Toolkit toolkit;
  ToolkitArchiverScreen screen;  // the archiver's output on the toolkit
  FakeUpdaterFactory engine;
  ProgramState state;
};

}  // namespace tavro::testing
