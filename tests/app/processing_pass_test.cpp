// Whole passes of the processing loop on the scripted console, through
// every screen: the file dialog, the editor, the options dialog, the
// description files and the built-in archiver, then the next pass; and the
// abort from the options dialog back to the caller.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include "app/processing_loop.h"
#include "description/description_files.h"
#include "support/scratch_directory.h"
#include "support/scripted_console.h"
#include "support/shell_command.h"

namespace tavro {
namespace {

using platform::ConsoleOp;
using platform::ScriptedConsole;
using testing::ScratchDirectory;
using testing::ShellOutput;

constexpr char kComment[] = "\x1b[1;36mDemo BBS\x1b[0m\r\n\xc9\xcd\xbb\r\n";

class ProcessingPass : public ::testing::Test {
 protected:
  ProcessingPass() : toolkit(console) {
    ::unsetenv("COMSPEC");
    ::setenv("DIZCMT", "comment.txt", 1);
    state.VersionText = "1.33S";
    state.ReleaseDateText = "March 29, 1994";
    ScratchDirectory::Put("comment.txt", kComment);
    ScratchDirectory::Put("README.TXT", "read me\n");
    EXPECT_EQ(ShellOutput("zip -q -X ONE.ZIP README.TXT"), "");
    console.on_read = [this](const ScriptedConsole& c) { titles.push_back(c.TextAt(1, 4, 80)); };
  }
  ~ProcessingPass() override { ::unsetenv("DIZCMT"); }

  // The file dialog: the typed name replaces the mask, Enter takes it.
  void ChooseArchive(std::string_view name) {
    console.QueueText(name);
    console.QueueKey(key::kEnter);
  }
  // The editor: the default first line deleted from its start, new text, F10.
  void Describe(std::string_view text) {
    for (int i = 0; i < 44; ++i) console.QueueKey(key::kDelete);
    console.QueueText(text);
    console.QueueKey(key::kF10);
  }
  bool OptionsDialogShown() const {
    for (const std::string& row : titles) {
      if (row.find("Choose Processing Options for File") != std::string::npos) return true;
    }
    return false;
  }

  ScratchDirectory dir;
  ScriptedConsole console;
  ui::Toolkit toolkit;
  ProgramState state;
  std::vector<std::string> titles;  // row 4 as it was before each read
};

TEST_F(ProcessingPass, ThroughEveryScreenIntoTheArchiveThenTheNextPass) {
  ChooseArchive("ONE.ZIP");
  Describe("My upload 1.0");
  console.QueueKeys({'s', 'i', 'p'});  // DESC.SDI and the comment as well
  console.QueueKey(key::kEscape);      // the next pass's file dialog
  RunProcessingLoop(toolkit, state);

  EXPECT_EQ(console.PendingEvents(), 0u);
  EXPECT_EQ(state.ProcessAborted, 1);
  EXPECT_TRUE(OptionsDialogShown());
  const ProcessOptionFlags& f = state.ProcessOptions;
  EXPECT_EQ((std::vector<int>{f.UseDizFormat, f.UseSdiFormat, f.UseAuthenticity, f.UseZipComment}),
            (std::vector<int>{1, 1, 0, 1}));
  EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), "My upload 1.0\r\n");
  EXPECT_EQ(ScratchDirectory::Get("DESC.SDI"), "My upload 1.0\r\n");
  EXPECT_EQ(ShellOutput("unzip -tqq ONE.ZIP"), "");
  EXPECT_EQ(ShellOutput("zipinfo -1 ONE.ZIP"), "README.TXT\nFILE_ID.DIZ\nDESC.SDI\n");
  EXPECT_EQ(ShellOutput("unzip -p ONE.ZIP DESC.SDI"), "My upload 1.0\r\n");
  EXPECT_EQ(ShellOutput("python3 -c 'import zipfile; print(zipfile.ZipFile(\"ONE.ZIP\").comment.hex())'"),
            "1b5b313b33366d44656d6f204242531b5b306d0d0ac9cdbb0d0a\n");
  EXPECT_EQ(console.OpsOf(ConsoleOp::Kind::kBeep).size(), 1u) << "after the comment run";
  // The second pass's file dialog drew over the archiver's screen.
  EXPECT_EQ(console.CellAt(1, 1).character, 0xDA);
}

TEST_F(ProcessingPass, AbortInTheOptionsDialogWritesNothingAndKeepsTheText) {
  const std::string before = ScratchDirectory::Get("ONE.ZIP");
  ChooseArchive("ONE.ZIP");
  Describe("Typed, then aborted");
  console.QueueKey('a');
  RunProcessingLoop(toolkit, state);

  EXPECT_EQ(console.PendingEvents(), 0u) << "the loop ended with the abort";
  EXPECT_EQ(state.ProcessAborted, 1);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"ONE.ZIP", "README.TXT", "comment.txt"}));
  EXPECT_EQ(ScratchDirectory::Get("ONE.ZIP"), before);
  EXPECT_TRUE(console.OpsOf(ConsoleOp::Kind::kBeep).empty());
  EXPECT_EQ(console.TextAt(20, 4, 42), "\xB3   Choose Processing Options for File   \xB3")
      << "no archiver screen after the dialog";
  EXPECT_EQ(state.DescriptionLines[0], "Typed, then aborted");

  // A Cancel in the file dialog of the next Start (the main menu clears
  // the flag) changes nothing of it.
  state.ProcessAborted = 0;
  console.QueueKey(key::kEscape);
  RunProcessingLoop(toolkit, state);
  EXPECT_EQ(state.DescriptionLines[0], "Typed, then aborted");
}

// The SPACEWAR case: a FILE_ID.DIZ here from the last pass, an archive that
// holds its own. The text typed into the first, then aborted, is the next
// pass's start text, not the file's; row 20 says that the archive holds its
// own, F3 brings that and the line goes, and Ctrl+Z brings the typed text back.
TEST_F(ProcessingPass, AnAbortedPassKeepsItsTextForTheNextAndUndoReachesIt) {
  ScratchDirectory::Put("FILE_ID.DIZ", "BBS TOOLS v2\r\n");
  ASSERT_EQ(ShellOutput("mkdir own && printf 'SPACEWAR! The classic\\r\\n' > own/FILE_ID.DIZ"), "");
  ASSERT_EQ(ShellOutput("cd own && zip -q -X ../SPACEWAR.ZIP FILE_ID.DIZ && cd .. && rm -r own"), "");
  std::vector<std::string> rows_20;
  std::vector<std::string> lines_1;
  console.on_read = [&](const ScriptedConsole& c) {
    rows_20.push_back(c.TextAt(1, 20, 80));
    lines_1.push_back(c.TextAt(18, 9, 45));
  };
  ChooseArchive("SPACEWAR.ZIP");
  console.QueueText("NEW");     // over "BBS" in overtype mode
  console.QueueKey(key::kF10);  // on to the options
  console.QueueKey('a');        // Abort
  RunProcessingLoop(toolkit, state);
  ASSERT_EQ(state.DescriptionKept, 1);
  EXPECT_EQ(state.DescriptionLines[0], "NEW TOOLS v2");
  EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), "BBS TOOLS v2\r\n") << "Abort writes nothing";

  state.ProcessAborted = 0;
  rows_20.clear();
  lines_1.clear();
  ChooseArchive("SPACEWAR.ZIP");
  console.QueueKey(key::kF3);
  console.QueueKey(key::kCtrlZ);
  console.QueueKey(key::kF10);
  console.QueueKey('a');
  RunProcessingLoop(toolkit, state);
  const std::string note = " SPACEWAR.ZIP holds its own description: F3 shows it ";
  const std::string shade(13, '\xB2');
  // The reads: the file dialog's, then the editor's before F3, Ctrl+Z and F10.
  ASSERT_GE(rows_20.size(), 4u);
  const std::size_t editor = rows_20.size() - 4;
  EXPECT_EQ(rows_20[editor], shade + note + std::string(80 - 13 - note.size(), '\xB2'));
  EXPECT_EQ(lines_1[editor], "NEW TOOLS v2" + std::string(33, ' '));
  EXPECT_EQ(rows_20[editor + 1], std::string(80, '\xB2')) << "gone with F3";
  EXPECT_EQ(lines_1[editor + 1], "SPACEWAR! The classic" + std::string(24, ' '));
  EXPECT_EQ(lines_1[editor + 2], "NEW TOOLS v2" + std::string(33, ' ')) << "undo reaches the kept text";
  EXPECT_EQ(state.DescriptionLines[0], "NEW TOOLS v2");
}

// The undo steps go with the kept text: after an abort and a return to the
// main menu, Ctrl+Z in the next Start takes back what was typed before the
// abort; a pass that went through starts the next with none.
TEST_F(ProcessingPass, TheUndoStepsOfAnAbortedPassGoOnToTheNextStart) {
  ScratchDirectory::Put("FILE_ID.DIZ", "BBS TOOLS v2\r\n");
  EditHistory history;
  ChooseArchive("ONE.ZIP");
  console.QueueText("NEW");  // over "BBS" in overtype mode
  console.QueueKey(key::kF10);
  console.QueueKey('a');  // Abort
  RunProcessingLoop(toolkit, state, history);
  ASSERT_EQ(state.DescriptionLines[0], "NEW TOOLS v2");

  state.ProcessAborted = 0;
  ChooseArchive("ONE.ZIP");
  console.QueueKey(key::kCtrlZ);
  console.QueueKey(key::kF10);
  console.QueueKey('p');           // Process
  console.QueueKey(key::kEscape);  // the next pass's file dialog
  RunProcessingLoop(toolkit, state, history);
  EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), "BBS TOOLS v2\r\n") << "undo reached the aborted pass's typing";

  state.ProcessAborted = 0;
  ChooseArchive("ONE.ZIP");
  console.QueueKey(key::kCtrlZ);  // nothing left from the pass that went through
  console.QueueKey(key::kF10);
  console.QueueKey('a');
  RunProcessingLoop(toolkit, state, history);
  EXPECT_EQ(state.DescriptionLines[0], "BBS TOOLS v2");
}

TEST_F(ProcessingPass, AbortInTheOptionsDialogLeavesAnExistingDescriptionFileAlone) {
  ScratchDirectory::Put("FILE_ID.DIZ", "old\r\n");
  struct stat before {};
  ASSERT_EQ(::stat("FILE_ID.DIZ", &before), 0);
  ChooseArchive("ONE.ZIP");
  console.QueueText("new ");
  console.QueueKey(key::kF10);
  console.QueueKeys({'s', 'a'});  // DESC.SDI ticked, then Abort
  RunProcessingLoop(toolkit, state);

  EXPECT_EQ(state.ProcessAborted, 1);
  EXPECT_EQ(state.DescriptionLines[0], "new ");  // typed over "old", in overtype mode
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"FILE_ID.DIZ", "ONE.ZIP", "README.TXT", "comment.txt"}));
  struct stat after {};
  ASSERT_EQ(::stat("FILE_ID.DIZ", &after), 0);
  EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), "old\r\n");
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

}  // namespace
}  // namespace tavro
