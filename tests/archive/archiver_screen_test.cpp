// RunArchiver on the scripted console with the built-in archiver over a
// fake engine: which runs happen in which order, the clears, the comment
// run's top line, the beep, nothing at all after an abort, and the pause
// after a failed run.

#include <gtest/gtest.h>

#include <algorithm>

#include "archive/archiver_fixture.h"

namespace tavro {
namespace {

using platform::ConsoleOp;

// Drives RunArchiver against the fixture's fake engine, so a test can check the calls in
// engine.log and look at the screen in the middle of a run. The two vectors gain one element per
// commit, in run order, with index 0 for the first commit, and they stay empty unless WatchCommits
// was called before RunArchiver.
class ArchiverScreen : public testing::ArchiverFixture {
 protected:
  // Something on the screen that a clear must remove.
  void PaintOldScreen() {
    // ExpectPlainScreen wants attribute 0x07 and blanks, so a cell left over from this fill fails
    // on both counts. Present puts the fill on the console before the log is emptied, which keeps
    // these operations out of the counts taken later.
    toolkit.FillScreen(0x1F, 'x');
    toolkit.Present();
    console.ClearLog();
  }
  // Records the shown rows and the beeps so far at each commit of the fake engine.
  void WatchCommits() {
    // The fake calls this hook before it looks for an injected failure and before it stores
    // anything, so the rows are those of a run still under way. The line with the outcome, such as
    // "  Adding: FILE_ID.DIZ", is not there yet for the current run.
    engine.on_commit = [this](const std::string&) {
      rows_at_commit.push_back(Rows());
      beeps_at_commit.push_back(Beeps());
    };
  }

  std::vector<std::vector<std::string>> rows_at_commit;
  std::vector<std::size_t> beeps_at_commit;
};

TEST_F(ArchiverScreen, OnlyDizClearsTheScreenRunsOnceAndDoesNotBeep) {
  PaintOldScreen();
  SetFlags(1, 0, 0, 0);
  RunArchiver(toolkit, state, engine);
  // PaintOldScreen emptied the log, so the one hide counted here belongs to this call of
  // RunArchiver.
  EXPECT_EQ(console.OpsOf(ConsoleOp::Kind::kHidePointer).size(), 1u);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Creating ZIP: DEMO.ZIP", "  Adding: FILE_ID.DIZ",
                                              "  Created DEMO.ZIP, a new archive."}));
  ExpectPlainScreen();
  EXPECT_EQ(Beeps(), 0u);
  EXPECT_EQ(engine.log,
            (std::vector<std::string>{"create DEMO.ZIP", "put FILE_ID.DIZ FILE_ID.DIZ", "commit DEMO.ZIP"}));
  ASSERT_EQ(engine.archives["DEMO.ZIP"].entries.size(), 1u);
  // The fake read these bytes from FILE_ID.DIZ on disk, where the fixture put kDiz, and not from
  // the description lines in the state.
  EXPECT_EQ(engine.archives["DEMO.ZIP"].entries[0].second, testing::kDiz);
}

TEST_F(ArchiverScreen, AllFourFlagsRunThreeTimesClearingBeforeTheFirstAndTheThird) {
  PaintOldScreen();
  SetFlags(1, 1, 1, 1);
  WatchCommits();
  RunArchiver(toolkit, state, engine);

  // The fake logs the length of the comment: 7 + 8 + 4 + 2 + 3 + 2 + 1 = 27 bytes for the colour
  // sequence, the name, the reset, a line end, three high bytes, a line end and 0x1A. A reader
  // that stopped at the 0x1A would give 26.
  EXPECT_EQ(engine.log, (std::vector<std::string>{"create DEMO.ZIP", "put FILE_ID.DIZ FILE_ID.DIZ", "commit DEMO.ZIP",
                                                  "create DEMO.ZIP", "put DESC.SDI DESC.SDI", "commit DEMO.ZIP",
                                                  "create DEMO.ZIP", "comment 27", "commit DEMO.ZIP"}));
  const std::string no_authenticity = "  Authenticity verification (-!) is not available here; adding without it.";
  ASSERT_EQ(rows_at_commit.size(), 3u);
  // Run 2's output follows run 1's on the same screen.
  EXPECT_EQ(rows_at_commit[1], (std::vector<std::string>{"Creating ZIP: DEMO.ZIP", no_authenticity,
                                                         "  Adding: FILE_ID.DIZ", "  Created DEMO.ZIP, a new archive.",
                                                         "Updating ZIP: DEMO.ZIP", no_authenticity}));
  // Run 3 starts on a cleared screen with its tail on the top line, without "-!".
  EXPECT_EQ(rows_at_commit[2], (std::vector<std::string>{"DEMO.ZIP -z < %DIZCMT%", "Commenting ZIP: DEMO.ZIP"}));
  // Only the last row is new since the third commit, because the outcome is written once the
  // commit has succeeded.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"DEMO.ZIP -z < %DIZCMT%", "Commenting ZIP: DEMO.ZIP",
                                              "  Comment set from comment.txt (27 bytes)."}));
  ExpectPlainScreen();
  // No run may beep before its commit; together with the next two checks this puts the single beep
  // after all the output.
  EXPECT_EQ(beeps_at_commit, (std::vector<std::size_t>{0, 0, 0}));
  EXPECT_EQ(Beeps(), 1u);
  EXPECT_EQ(console.Log().back().kind, ConsoleOp::Kind::kBeep) << "the beep comes last";
  EXPECT_EQ(engine.archives["DEMO.ZIP"].comment, testing::kComment);
  // The comment run begins with a copy of the stored archive, so the two entries added before it
  // must still be there.
  EXPECT_EQ(engine.archives["DEMO.ZIP"].entries.size(), 2u);
}

TEST_F(ArchiverScreen, SdiAndCommentOnly) {
  PaintOldScreen();
  SetFlags(0, 1, 0, 1);
  WatchCommits();
  RunArchiver(toolkit, state, engine);
  EXPECT_EQ(engine.log, (std::vector<std::string>{"create DEMO.ZIP", "put DESC.SDI DESC.SDI", "commit DEMO.ZIP",
                                                  "create DEMO.ZIP", "comment 27", "commit DEMO.ZIP"}));
  ASSERT_EQ(rows_at_commit.size(), 2u);
  // The old screen of 'x' is gone although the FILE_ID.DIZ run was left out, so the first clear
  // does not depend on that run.
  EXPECT_EQ(rows_at_commit[0], (std::vector<std::string>{"Creating ZIP: DEMO.ZIP"}));
  // The line saying the archive was created is missing here, which shows the second clear, the one
  // before the comment run.
  EXPECT_EQ(rows_at_commit[1], (std::vector<std::string>{"DEMO.ZIP -z < %DIZCMT%", "Commenting ZIP: DEMO.ZIP"}));
  EXPECT_EQ(Beeps(), 1u);
}

TEST_F(ArchiverScreen, WithoutFormatFlagsNoDescriptionRunIsMade) {
  PaintOldScreen();
  // Authenticity only changes how a description is added, so on its own it starts no run.
  SetFlags(0, 0, 1, 0);
  RunArchiver(toolkit, state, engine);
  EXPECT_TRUE(engine.log.empty());
  EXPECT_TRUE(Rows().empty()) << "the screen is cleared all the same";
  ExpectPlainScreen();
  EXPECT_EQ(Beeps(), 0u);

  // The second half goes on with the same console and engine. The first half logged no call and
  // made no beep, so the expected log and the count of 1 hold for this run alone.
  SetFlags(0, 0, 0, 1);
  // The archive must exist both on disk and in the fake's map, as it would after a real commit.
  testing::ScratchDirectory::Put("DEMO.ZIP", "an archive");
  engine.archives["DEMO.ZIP"] = {};
  RunArchiver(toolkit, state, engine);
  EXPECT_EQ(engine.log, (std::vector<std::string>{"create DEMO.ZIP", "comment 27", "commit DEMO.ZIP"}));
  EXPECT_EQ(Beeps(), 1u);
}

TEST_F(ArchiverScreen, AFailedRunWaitsForAKeyBeforeTheNextRun) {
  SetFlags(1, 1, 0, 0);
  // The key 0 means the first updater created. The second run gets index 1 and commits normally.
  engine.fail_commit[0] = "cannot write DEMO.ZIP: No space left on device";
  std::vector<std::size_t> pending_at_create;
  // The hook also runs for the commit that fails, so there are two samples: 3 events waiting at
  // the first commit, and 0 at the second because the pause between them took the drag, the
  // release and the key.
  engine.on_commit = [&](const std::string&) { pending_at_create.push_back(console.PendingEvents()); };
  // Mouse movement and a release do not end the pause; the key does.
  console.QueueDrag(5, 5);
  console.QueueRelease(5, 5);
  console.QueueKey('x');
  RunArchiver(toolkit, state, engine);

  EXPECT_EQ(pending_at_create, (std::vector<std::size_t>{3, 0})) << "run 2 starts after the key";
  // The failed commit stored nothing, so the second run says "Creating" again. Both runs share one
  // screen, since only the comment run clears it in between.
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "Creating ZIP: DEMO.ZIP", "  Error: cannot write DEMO.ZIP: No space left on device",
                        "  DEMO.ZIP was not created.", "Press any key to continue . . .", "Creating ZIP: DEMO.ZIP",
                        "  Adding: DESC.SDI", "  Created DEMO.ZIP, a new archive."}));
  ExpectPlainScreen();
  EXPECT_TRUE(engine.archives["DEMO.ZIP"].entries.size() == 1 &&
              engine.archives["DEMO.ZIP"].entries[0].first == "DESC.SDI");
}

TEST_F(ArchiverScreen, AMousePressEndsThePauseAndTheBeepFollowsIt) {
  SetFlags(0, 0, 0, 1);
  ::unsetenv("DIZCMT");
  // 99 is a value the beep count will not reach here, so the check against 0 also fails if the
  // hook never ran.
  std::size_t beeps_when_key_read = 99;
  console.on_read = [&](const platform::ScriptedConsole&) { beeps_when_key_read = Beeps(); };
  console.QueuePress(40, 12);
  RunArchiver(toolkit, state, engine);
  EXPECT_EQ(console.PendingEvents(), 0u);
  EXPECT_EQ(beeps_when_key_read, 0u);
  EXPECT_EQ(Beeps(), 1u);
  // With no DEMO.ZIP on disk, the comment run gives the reason alone, without a line about the
  // state of the archive.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"DEMO.ZIP -z < %DIZCMT%", "Commenting ZIP: DEMO.ZIP",
                                              "  Error: DIZCMT is not set, so there is no comment file to read.",
                                              "Press any key to continue . . ."}));
  // The comment file is looked for before an updater is created, so a missing DIZCMT leaves no
  // "create" in the log.
  EXPECT_TRUE(engine.log.empty());
}

// An empty description, or the prompt left as it was, is never added: the
// lines say why, the pause follows, and the comment is still set.
TEST_F(ArchiverScreen, AnEmptyOrPromptDescriptionIsNotAddedButTheCommentIsSet) {
  struct Case {
    const char* what;
    std::vector<const char*> lines;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"empty", {}, "the description is empty."},
      {"the prompt alone",
       {"Compose your FILE_ID.DIZ/DESC.SDI text here."},
       "the description is still the prompt line."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The engine and the console live through all the cases, so both logs are emptied to let the
    // expected calls and the beep count start from nothing.
    engine.log.clear();
    console.ClearLog();
    state.DescriptionLines = {};
    for (std::size_t i = 0; i < c.lines.size(); ++i) state.DescriptionLines[i] = c.lines[i];
    testing::ScratchDirectory::Put("DEMO.ZIP", "an archive");
    // Drops the comment the previous case stored, so each case starts with an archive that has no
    // entries and no comment.
    engine.archives["DEMO.ZIP"] = {};
    SetFlags(1, 1, 0, 1);
    std::vector<std::string> rows_at_key;
    // The rows must be caught while the pause reads its key, because the comment run that follows
    // clears the screen.
    console.on_read = [&](const platform::ScriptedConsole&) { rows_at_key = Rows(); };
    // One key is enough for two refused descriptions: both lines are written first and a single
    // pause follows them.
    console.QueueKey('x');
    RunArchiver(toolkit, state, engine);
    EXPECT_EQ(console.PendingEvents(), 0u) << "the pause read the key";
    EXPECT_EQ(rows_at_key,
              (std::vector<std::string>{std::string("FILE_ID.DIZ is not added to DEMO.ZIP: ") + c.why,
                                        std::string("DESC.SDI is not added to DEMO.ZIP: ") + c.why,
                                        "  Type the description in the editor first; DEMO.ZIP was left as it was.",
                                        "Press any key to continue . . ."}));
    // A refused description never reaches the engine, so the only "create" is that of the comment
    // run.
    EXPECT_EQ(engine.log, (std::vector<std::string>{"create DEMO.ZIP", "comment 27", "commit DEMO.ZIP"}));
    EXPECT_EQ(Beeps(), 1u);
  }
  // What is not the prompt alone is added: the prompt with more lines, or
  // the prompt with one letter typed over.
  for (const char* first :
       {"Compose your FILE_ID.DIZ/DESC.SDI text here.", "Xompose your FILE_ID.DIZ/DESC.SDI text here."}) {
    SCOPED_TRACE(first);
    engine.log.clear();
    state.DescriptionLines = {};
    state.DescriptionLines[0] = first;
    // The unchanged prompt gets its extra text in the tenth line, with eight empty lines between,
    // so a check that stopped at the first empty line would wrongly refuse it. The text starting
    // with 'X' stays alone, to show that one changed letter is enough.
    if (first[0] == 'C') state.DescriptionLines[9] = "Uploaded by SysOp";
    SetFlags(1, 0, 0, 0);
    RunArchiver(toolkit, state, engine);
    EXPECT_EQ(engine.log,
              (std::vector<std::string>{"create DEMO.ZIP", "put FILE_ID.DIZ FILE_ID.DIZ", "commit DEMO.ZIP"}));
  }
}

// Messages in 80 columns: broken at the last blank that fits, going on after
// two blanks; only a word longer than a line is cut.
TEST(BreakAtBlanks, BreaksAtTheLastBlankThatFitsAndCutsOnlyAWordLongerThanALine) {
  // Exactly the screen's width, so this text must come back as one line; a limit that was off by
  // one would break it.
  const std::string words80 = "a 80-column line of words that fits the screen exactly, not one column more....!";
  ASSERT_EQ(words80.size(), 80u);
  // Longer than a line, so it must be cut. After the two blanks of a continued line there is room
  // for 78 characters, which leaves 22 for the line after it.
  const std::string name(100, 'N');
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"short", "  Adding FILE_ID.DIZ", {"  Adding FILE_ID.DIZ"}},
      {"80 columns", words80, {words80}},
      {"a long reason",
       "  Error: cannot write the new archive beside UPLOADS/DEMO.ZIP: no space left on device, so the old one stays",
       {"  Error: cannot write the new archive beside UPLOADS/DEMO.ZIP: no space left on",
        "  device, so the old one stays"}},
      {"a long name",
       "FILE_ID.DIZ is not added to " + name + ".ZIP: the description is empty.",
       {"FILE_ID.DIZ is not added to", "  " + name.substr(0, 78),
        "  " + name.substr(78) + ".ZIP: the description is empty."}},
      {"blanks at the break", std::string(75, 'w') + "    and on", {std::string(75, 'w'), "  and on"}},
      {"an indent of its own is no break",
       "  " + std::string(90, 'i'),
       {"  " + std::string(78, 'i'), "  " + std::string(12, 'i')}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BreakAtBlanks(c.text), c.lines) << c.what;
  }
}

// The lines that say a description is not added, and a failure's reason,
// on the screen.
TEST_F(ArchiverScreen, MessagesBreakAtBlanksAndGoOnIndented) {
  const std::string name = "THE_BEST_OF_THE_BULLETIN_BOARD_SCENE_VOLUME_ONE_1994.ZIP";
  // The expected breaks depend on this length. The first row would need 27 + 1 + 57 = 85 columns
  // with the name and its colon, so the name moves down; there "is" ends in column 78 and "empty."
  // no longer fits.
  ASSERT_EQ(name.size(), 56u);
  testing::ScratchDirectory::Put(name, "an archive");
  state.ZipFileName = name;
  state.DescriptionLines = {};
  SetFlags(1, 0, 0, 0);
  std::vector<std::string> rows_at_key;
  console.on_read = [&](const platform::ScriptedConsole&) { rows_at_key = Rows(); };
  console.QueueKey('x');
  RunArchiver(toolkit, state, engine);
  EXPECT_EQ(rows_at_key,
            (std::vector<std::string>{"FILE_ID.DIZ is not added to", "  " + name + ": the description is", "  empty.",
                                      "  Type the description in the editor first;",
                                      "  " + name + " was left as it was.", "Press any key to continue . . ."}));

  state.ZipFileName = "DEMO.ZIP";
  state.DescriptionLines[0] = "Demo 1.0";
  engine.archives["DEMO.ZIP"] = {};
  // Index 0 still applies, because the refused description above never created an updater.
  engine.fail_commit[0] =
      "cannot write the new archive beside UPLOADS/DEMO.ZIP: no space left on device, so the old one stays";
  console.QueueKey('x');
  RunArchiver(toolkit, state, engine);
  // The hook set above fills rows_at_key again. The error is searched for by its start, so the
  // rows above it do not matter here.
  const auto error = std::find_if(rows_at_key.begin(), rows_at_key.end(),
                                  [](const std::string& row) { return row.starts_with("  Error: "); });
  ASSERT_NE(error, rows_at_key.end());
  // Makes sure there is a row after the error before error[1] is read.
  ASSERT_LT(error + 1, rows_at_key.end());
  EXPECT_EQ(error[0], "  Error: cannot write the new archive beside UPLOADS/DEMO.ZIP: no space left on");
  EXPECT_EQ(error[1], "  device, so the old one stays");
}

}  // namespace
}  // namespace tavro
