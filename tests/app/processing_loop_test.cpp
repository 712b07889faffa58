// The processing loop on the scripted console, in a scratch current
// directory: the three ways out, a completed pass leading straight into the
// next, and what lives on from one pass to the next.
#include "app/processing_loop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "support/scratch_directory.h"
#include "support/scripted_console.h"

namespace tavro {
namespace {

using platform::ScriptedConsole;
using testing::ScratchDirectory;

class ProcessingLoopTest : public ::testing::Test {
 protected:
  ProcessingLoopTest() : toolkit(console) {
    ::unsetenv("COMSPEC");
    state.VersionText = "1.33S";
    state.ReleaseDateText = "March 29, 1994";
  }

  // The passes begun: each places the pointer in the dialog's name box.
  int Passes() const {
    int passes = 0;
    for (const auto& op : console.OpsOf(platform::ConsoleOp::Kind::kPlacePointer)) passes += op.a == 25 && op.b == 6;
    return passes;
  }

  ScratchDirectory scratch;
  ScriptedConsole console;
  ui::Toolkit toolkit;
  ProgramState state;
};

TEST_F(ProcessingLoopTest, CancellingTheFirstDialogWritesNothingAndRunsNothing) {
  ScratchDirectory::Put("A.ZIP", "");
  console.QueueKey(key::kEscape);
  RunProcessingLoop(toolkit, state);
  EXPECT_EQ(state.ProcessAborted, 1);
  EXPECT_EQ(Passes(), 1);
  EXPECT_EQ(scratch.Names(), (std::set<std::string>{"A.ZIP"}));
  // Nothing cleared the screen for an archiver run: the dialog's backdrop is still there.
  EXPECT_EQ(console.CellAt(1, 1).character, 0xDA);
  EXPECT_EQ(console.CellAt(2, 3).character, 0xB2);
  EXPECT_EQ(state.DescriptionLines[0], "Compose your FILE_ID.DIZ/DESC.SDI text here.");
}

TEST_F(ProcessingLoopTest, AnEmptyNameEndsTheLoopLikeACancel) {
  // No archive here, so with the name box emptied the dialog returns no name.
  console.QueueKeys({key::kBackspace, key::kBackspace, key::kBackspace, key::kBackspace, key::kBackspace, key::kEnter});
  RunProcessingLoop(toolkit, state);
  EXPECT_EQ(state.ProcessAborted, 1);
  EXPECT_TRUE(state.ZipFileName.empty());
  EXPECT_TRUE(scratch.Names().empty());
}

TEST_F(ProcessingLoopTest, ACompletedPassLeadsStraightIntoTheNextWithTheDescriptionItWrote) {
  state.DescriptionLines[1] = "kept from before";
  state.DescriptionLines[2] = "";
  state.DescriptionLines[3] = "line four";
  console.QueueText("new.zip");
  console.QueueKey(key::kEnter);
  console.QueueKey(key::kF10);          // the editor: on with the text as shown
  console.QueueKeys({'d', key::kF10});  // the options: neither format
  console.QueueKey(key::kEscape);
  RunProcessingLoop(toolkit, state);

  EXPECT_EQ(Passes(), 2);
  // The cancel of the second pass wrote its (empty) name too.
  EXPECT_TRUE(state.ZipFileName.empty());
  // With neither format chosen FILE_ID.DIZ is written; the empty line 3
  // stays where it stood, and the next pass loaded what was written.
  EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"),
            "Compose your FILE_ID.DIZ/DESC.SDI text here.\r\nkept from before\r\n\r\nline four\r\n");
  EXPECT_TRUE(state.DescriptionLines[2].empty());
  EXPECT_EQ(state.DescriptionLines[3], "line four");
  EXPECT_TRUE(state.DescriptionLines[4].empty());
  // No description run without a format flag, so no archive was made.
  EXPECT_EQ(scratch.Names(), (std::set<std::string>{"FILE_ID.DIZ"}));
}

TEST_F(ProcessingLoopTest, APassWithTheDizFormatAddsTheFileToTheChosenArchive) {
  console.QueueText("upload");
  console.QueueKey(key::kEnter);
  console.QueueText("Upload");  // over the prompt, which is never added
  console.QueueKey(key::kF10);
  console.QueueKey(key::kF10);  // the options as they open: the DIZ format only
  console.QueueKey(key::kEscape);
  RunProcessingLoop(toolkit, state);
  EXPECT_EQ(Passes(), 2);
  // The built-in archiver adds ".zip" to a name without an extension.
  ASSERT_EQ(scratch.Names(), (std::set<std::string>{"FILE_ID.DIZ", "upload.zip"}));
  const std::string listing = "unzip -Z1 " + (scratch.path() / "upload.zip").string() + " > listing.txt";
  ASSERT_EQ(std::system(listing.c_str()), 0);
  EXPECT_EQ(ScratchDirectory::Get("listing.txt"), "FILE_ID.DIZ\n");
}

TEST_F(ProcessingLoopTest, EveryStartBeginsWithProcessAbortedClear) {
  // Start, cancel, Start again (a new pass opens), cancel, Exit.
  console.QueueKeys({'s', key::kEscape, 's', key::kEscape, 'e'});
  EXPECT_EQ(RunMainMenuLoop(toolkit, state), 0);
  EXPECT_EQ(Passes(), 2);
}

TEST_F(ProcessingLoopTest, WithoutADescriptionFileHereTheArchivesOwnDescriptionIsTheStartText) {
  const std::string own = "SUPER GAME v2.1\r\n\r\nRequires FOSSIL.\r\n";
  ScratchDirectory::Put("file_id.diz", own);
  ASSERT_EQ(std::system("zip -q -X GAME.ZIP file_id.diz && rm file_id.diz"), 0);
  state.DescriptionLines[5] = "left from an earlier pass";
  console.QueueText("GAME.ZIP");
  console.QueueKey(key::kEnter);
  console.QueueKey(key::kF10);  // the editor: on with the start text as shown
  console.QueueKey(key::kF10);  // the options as they open: the DIZ format only
  // The second pass finds the FILE_ID.DIZ the first one wrote: that is its start text.
  console.QueueKey(key::kEscape);
  RunProcessingLoop(toolkit, state);
  EXPECT_EQ(Passes(), 2);
  EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), own);
  ASSERT_EQ(std::system("unzip -p GAME.ZIP FILE_ID.DIZ > entry.txt"), 0);
  EXPECT_EQ(ScratchDirectory::Get("entry.txt"), own);
}

TEST_F(ProcessingLoopTest, ADescriptionFileHereIsTheStartTextBeforeTheArchives) {
  ScratchDirectory::Put("FILE_ID.DIZ", "from the directory\r\n");
  ASSERT_EQ(std::system("mkdir made && printf 'from the archive\\r\\n' > made/FILE_ID.DIZ && "
                        "(cd made && zip -q -X ../GAME.ZIP FILE_ID.DIZ) && rm -r made"),
            0);
  console.QueueText("GAME.ZIP");
  console.QueueKeys({key::kEnter, key::kF10, key::kF10, key::kEscape});
  RunProcessingLoop(toolkit, state);
  EXPECT_EQ(ScratchDirectory::Get("FILE_ID.DIZ"), "from the directory\r\n");
}

// Whether row 20 of the editor says that the archive holds its own
// description: only when the archive holds one and the start text is
// another.
TEST_F(ProcessingLoopTest, TheEditorSaysWhenTheStartTextIsNotTheArchivesOwn) {
  struct Case {
    const char* what;
    const char* here;  // FILE_ID.DIZ in the start directory, or null
    const char* own;   // the archive's FILE_ID.DIZ, or null
    bool said;
  };
  const Case cases[] = {
      {"the last pass's text, the archive holds another", "BBS TOOLS v2\r\n", "SPACEWAR!\r\n", true},
      {"the last pass's text is the archive's own", "SPACEWAR!\r\n", "SPACEWAR!\r\n", false},
      {"the archive holds none", "BBS TOOLS v2\r\n", nullptr, false},
      {"no text here: the archive's own is the start text", nullptr, "SPACEWAR!\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory scratch_of_case;
    if (c.own != nullptr) {
      ASSERT_EQ(std::system(("mkdir own && printf '" + std::string(c.own) +
                             "' > own/FILE_ID.DIZ && (cd own && zip -q -X ../SPACEWAR.ZIP FILE_ID.DIZ) && rm -r own")
                                .c_str()),
                0);
    } else {
      ScratchDirectory::Put("README.TXT", "read me\n");
      ASSERT_EQ(std::system("zip -q -X SPACEWAR.ZIP README.TXT"), 0);
    }
    if (c.here != nullptr) ScratchDirectory::Put("FILE_ID.DIZ", c.here);
    std::vector<std::string> editor_rows_20;
    console.on_read = [&](const ScriptedConsole& s) {
      if (s.TextAt(23, 3, 35) == "Enter the FILE_ID.DIZ Text for File") editor_rows_20.push_back(s.TextAt(1, 20, 80));
    };
    state = ProgramState{};
    state.VersionText = "1.33S";
    console.QueueText("SPACEWAR.ZIP");
    console.QueueKeys({key::kEnter, key::kF10, 'a'});
    RunProcessingLoop(toolkit, state);
    ASSERT_FALSE(editor_rows_20.empty());
    EXPECT_EQ(editor_rows_20.front().find("SPACEWAR.ZIP holds its own description: F3 shows it") != std::string::npos,
              c.said)
        << editor_rows_20.front();
  }
}

// The titles name the file the pass works on: `game` typed takes GAME.ZIP;
// a typo makes a new archive, marked " (new)" in both titles (the
// archiver's "Created" line is the built-in archiver's tests' part).
TEST_F(ProcessingLoopTest, TheTitlesNameTheFileUsedAndMarkANewOne) {
  ScratchDirectory::Put("README.TXT", "read me\n");
  ASSERT_EQ(std::system("zip -q -X GAME.ZIP README.TXT"), 0);
  std::vector<std::string> names;  // row 4 of the editor, row 5 of the options dialog
  console.on_read = [&](const ScriptedConsole& s) {
    if (s.TextAt(23, 3, 35) == "Enter the FILE_ID.DIZ Text for File") names.push_back(s.TextAt(21, 4, 39));
    if (s.TextAt(24, 4, 34) == "Choose Processing Options for File") names.push_back(s.TextAt(21, 5, 40));
  };
  console.QueueText("game");
  console.QueueKeys({key::kEnter, key::kF10, key::kEscape});  // the options dialog's Abort
  state.ProcessAborted = 0;
  RunProcessingLoop(toolkit, state);
  console.QueueText("spacewr");
  console.QueueKeys({key::kEnter, 'x', key::kF10, 'p', key::kEscape});
  state.ProcessAborted = 0;
  RunProcessingLoop(toolkit, state);
  // Reads: the editor's F10 and the dialog's Escape; the editor's x and F10, the dialog's p.
  ASSERT_EQ(names.size(), 5u) << ::testing::PrintToString(names);
  // Centred on the 80 columns: (80 - length) / 2 cells before the name.
  EXPECT_EQ(names[0], std::string(16, ' ') + "GAME.ZIP" + std::string(15, ' '));
  EXPECT_EQ(names[1], std::string(16, ' ') + "GAME.ZIP" + std::string(16, ' '));
  EXPECT_EQ(names[2], std::string(11, ' ') + "spacewr.zip (new)" + std::string(11, ' '));
  EXPECT_EQ(names[4], std::string(11, ' ') + "spacewr.zip (new)" + std::string(12, ' '));
  EXPECT_EQ(scratch.Names(), (std::set<std::string>{"FILE_ID.DIZ", "GAME.ZIP", "README.TXT", "spacewr.zip"}));
}
}  // namespace
}  // namespace tavro
