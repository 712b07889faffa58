// The file dialog as a widget: browsing, masks, the POSIX mapping of
// names, scrolling, the status line, help, the name box and the window
// switches. Screen cells are those of the dialog at (17,4)-(63,23): name
// box on row 6 from column 20, file list at columns 20-32 and directory
// list at columns 35-49 on rows 9-19, buttons at column 52 on rows 6, 9
// and 12, directory line on row 21 and status line on row 22 from column 18.
#include "ui/file_dialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/os/directory.h"
#include "platform/os/display_name.h"
#include "screens/choose_zip_file.h"
#include "support/deep_directory.h"
#include "ui/file_dialog_fixture.h"

namespace tavro::ui {
namespace {

using tavro::SetUpZipFileDialog;
using testing::DialogConsole;
using testing::ScratchTree;

constexpr int kFileColumn = 20;
constexpr int kDirectoryColumn = 35;
constexpr int kFirstListRow = 9;
constexpr int kStatusRow = 22;

std::vector<std::string> Names(const NameList& list) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.size(); ++i) names.emplace_back(list[i]);
  return names;
}

// The subdirectories in the order the directory holds them, read independently of the dialog.
std::vector<std::string> SubdirectoriesOf(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(FileDialogTest, BrowsesIntoASubdirectoryAndBackWithoutChangingTheWorkingDirectory) {
  ScratchTree tree;
  tree.File("A.ZIP");
  tree.Directory("OTHER");
  tree.Directory("SUB");
  tree.File("SUB/X.ZIP");
  const std::string working = platform::WorkingDirectory();
  const std::vector<std::string> order = SubdirectoriesOf(tree.root());

  DialogConsole ui;
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
  // To the directory list; "s" moves to the next entry starting with S.
  ui.console.QueueKeys({key::kTab, key::kTab, 's'});
  const std::size_t enter = 3;
  ui.console.QueueKeys({key::kEnter, key::kEnter, key::kEscape});
  EXPECT_EQ(dialog.Run(), kDialogCancelled);

  // Before browsing: "[..]" first, then the subdirectories in the directory's order.
  EXPECT_EQ(ui.TextBefore(0, kDirectoryColumn, 9, 15), " [..]          ");
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(ui.TextBefore(0, kDirectoryColumn, 10 + static_cast<int>(i), 15), ListBox::Fit("[" + order[i] + "]", 15));
  }
  // In SUB: its file, its directory line, and only "[..]" to go back.
  EXPECT_EQ(ui.TextBefore(enter + 1, kFileColumn, 9, 13), " X.ZIP       ");
  EXPECT_EQ(ui.TextBefore(enter + 1, 18, 21, 45), ListBox::Fit(tree.Path("SUB"), 46).substr(1));
  EXPECT_EQ(ui.TextBefore(enter + 1, kDirectoryColumn, 9, 15), " [..]          ");
  EXPECT_EQ(ui.TextBefore(enter + 1, kDirectoryColumn, 10, 15), std::string(15, ' '));
  // "[..]" leads back.
  EXPECT_EQ(dialog.directory(), tree.root());
  EXPECT_EQ(Names(dialog.files()), std::vector<std::string>{"A.ZIP"});
  EXPECT_EQ(platform::WorkingDirectory(), working);
}

// A start directory whose path is longer than PATH_MAX (5,000 bytes): its
// files are listed with their details, "[..]" leads out and its entry back
// in, and the archive picked there is named in full.
TEST(FileDialogTest, ListsAStartDirectoryLongerThanPathMax) {
  ScratchTree tree;
  testing::DeepDirectory deep(tree.root(), 5000);
  deep.File("GAME.ZIP", std::string(1234, 'x'));
  DialogConsole ui;
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, deep.path());
  const std::size_t out = 2, in = 4;
  ui.console.QueueKeys({key::kTab, key::kTab, key::kEnter, key::kDown, key::kEnter, key::kShiftTab, key::kF10});
  EXPECT_EQ(dialog.Run(), kDialogAccepted);
  EXPECT_EQ(ui.TextBefore(0, kFileColumn, kFirstListRow, 13), " GAME.ZIP    ");
  EXPECT_EQ(ui.TextBefore(0, 18, kStatusRow, 9), " GAME.ZIP");
  EXPECT_EQ(ui.TextBefore(0, 18, kStatusRow, 45).substr(14, 11), "       1234");  // the size, flush right
  EXPECT_EQ(ui.TextBefore(0, 18, 21, 45), "..." + deep.path().substr(deep.path().size() - 42));
  EXPECT_EQ(ui.TextBefore(0, kDirectoryColumn, kFirstListRow, 15), " [..]          ");
  // Out: the directory above lists the deep one; and back in.
  EXPECT_EQ(ui.TextBefore(out + 1, kDirectoryColumn, kFirstListRow + 1, 15),
            ListBox::Fit("[" + deep.component() + "]", 15));
  EXPECT_EQ(ui.TextBefore(in + 1, kFileColumn, kFirstListRow, 13), " GAME.ZIP    ");
  EXPECT_EQ(dialog.directory(), deep.path());
  EXPECT_EQ(dialog.ChosenName(), deep.path() + "/GAME.ZIP");

  // Started there, the dialog names the archive from the working
  // directory: a path the system cannot open whole would be of no use.
  const int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const std::size_t cut = deep.path().rfind('/', 4000);  // two pieces the system takes
  const int there = ::open(deep.path().substr(0, cut).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(there, 0);
  ASSERT_EQ(::fchdir(there), 0);
  ASSERT_EQ(::chdir(deep.path().c_str() + cut + 1), 0);
  ::close(there);
  DialogConsole started_there;
  FileDialog here(started_there.toolkit);
  SetUpZipFileDialog(here, started_there.toolkit, "");
  started_there.console.QueueKeys({key::kTab, key::kF10});
  const int result = here.Run();
  const std::string chosen = here.ChosenName();
  const std::string shown = here.directory();
  ASSERT_EQ(::fchdir(back), 0);
  ::close(back);
  EXPECT_EQ(result, kDialogAccepted);
  EXPECT_EQ(shown, deep.path());
  EXPECT_EQ(chosen, "GAME.ZIP");
}

TEST(FileDialogTest, DoubleClickOnADirectoryEntersItAndTwoSlowClicksDoNot) {
  ScratchTree tree;
  tree.Directory("SUB");
  tree.File("SUB/X.ZIP");
  for (bool slow : {true, false}) {
    DialogConsole ui;
    FileDialog dialog(ui.toolkit);
    SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
    ui.console.QueueClick(40, 10);  // [SUB], the entry after "[..]"
    if (slow) ui.console.QueuePause(kDoubleClickMs + 1);
    ui.console.QueueClick(40, 10);
    ui.console.QueueKey(key::kEscape);
    dialog.Run();
    EXPECT_EQ(dialog.directory(), slow ? tree.root() : tree.Path("SUB")) << (slow ? "slow" : "double");
  }
}

TEST(FileDialogTest, DoubleClickOnAFileAcceptsIt) {
  ScratchTree tree;
  tree.File("A.ZIP");
  tree.File("B.ZIP");
  DialogConsole ui;
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
  ui.console.QueueClick(25, 10);
  ui.console.QueueClick(25, 10);
  EXPECT_EQ(dialog.Run(), kDialogAccepted);
  EXPECT_EQ(dialog.ChosenName(), tree.Path("A.ZIP"));
}

TEST(FileDialogTest, ATypedNameMeansTheDirectoryTheDialogShows) {
  ScratchTree tree;
  tree.Directory("SUB");
  tree.File("SUB/GAME.ZIP");
  testing::WorkingDirectoryScope here(tree.root());
  const std::vector<int> into_sub = {key::kTab, key::kTab, 's', key::kEnter, key::kShiftTab, key::kShiftTab};
  const std::vector<int> and_back = {key::kTab, key::kTab, key::kHome, key::kEnter, key::kShiftTab, key::kShiftTab};
  struct Case {
    std::vector<std::vector<int>> browse;
    std::string typed;
    std::string chosen;
  };
  const std::vector<Case> cases = {
      {{}, "GAME.ZIP", "GAME.ZIP"},  // in the start directory: exactly as typed
      {{into_sub}, "GAME.ZIP", tree.Path("SUB/GAME.ZIP")},
      {{into_sub}, "new", tree.Path("SUB/new")},
      {{into_sub}, "/elsewhere/A.ZIP", "/elsewhere/A.ZIP"},
      {{into_sub, and_back}, "GAME.ZIP", "GAME.ZIP"},
  };
  for (const Case& c : cases) {
    DialogConsole ui;
    FileDialog dialog(ui.toolkit);
    SetUpZipFileDialog(dialog, ui.toolkit, "");
    for (const std::vector<int>& keys : c.browse) {
      for (int code : keys) ui.console.QueueKey(code);
    }
    ui.console.QueueText(c.typed);
    ui.console.QueueKey(key::kEnter);
    EXPECT_EQ(dialog.Run(), kDialogAccepted) << c.typed;
    EXPECT_EQ(dialog.ChosenName(), c.chosen) << c.typed << " after " << c.browse.size() << " moves";
  }
}

TEST(FileDialogTest, MasksInTheNameBox) {
  ScratchTree tree;
  tree.File("A.ZIP");
  tree.File("T.TXT");
  tree.Directory("ARC");
  tree.File("ARC/X.ZIP");
  tree.File("ARC/Y.TXT");
  struct Case {
    std::string typed;
    std::vector<int> then;  // after the text
    bool ends;              // the keys end the dialog (with the name typed)
    std::string directory;
    std::string box;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {"ARC/*.zip", {key::kEnter}, false, tree.Path("ARC"), "*.zip", {"X.ZIP"}},
      {tree.Path("ARC") + "/*.TXT", {key::kEnter}, false, tree.Path("ARC"), "*.TXT", {"Y.TXT"}},
      {"ARC//", {key::kEnd, '*', key::kEnter}, false, tree.Path("ARC"), "*", {"Y.TXT", "X.ZIP"}},
      {"nowhere/*.ZIP", {key::kEnter}, false, tree.root(), "nowhere/*.ZIP", {"A.ZIP"}},  // stays where it was
      {"*.TXT", {key::kTab}, false, tree.root(), "*.TXT", {"T.TXT"}},      // leaving the box applies a changed mask
      {"NEW.ZIP", {key::kTab}, false, tree.root(), "NEW.ZIP", {"A.ZIP"}},  // a name does not
      {"ARC/", {key::kEnter}, true, "", "", {}},                           // a name, not a mask: it ends the dialog
  };
  for (const Case& c : cases) {
    DialogConsole ui;
    FileDialog dialog(ui.toolkit);
    SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
    ui.console.QueueText(c.typed);
    for (int code : c.then) ui.console.QueueKey(code);
    ui.console.QueueKey(key::kEscape);
    EXPECT_EQ(dialog.Run(), c.ends ? kDialogAccepted : kDialogCancelled) << c.typed;
    if (c.ends) {
      EXPECT_EQ(ui.console.PendingEvents(), 1u) << c.typed;
      // The dialog shows another directory than the working one: the name means that one.
      EXPECT_EQ(dialog.ChosenName(), tree.Path(c.typed));
      continue;
    }
    EXPECT_EQ(ui.console.PendingEvents(), 0u) << c.typed << ": the dialog stayed open";
    EXPECT_EQ(dialog.directory(), c.directory) << c.typed;
    EXPECT_EQ(dialog.name_text(), c.box) << c.typed;
    EXPECT_EQ(Names(dialog.files()), c.files) << c.typed;
    // The name box and the directory line show the outcome.
    const std::size_t last = ui.frames.size() - 1;
    EXPECT_EQ(ui.TextBefore(last, 20, 6, static_cast<int>(c.box.size())), c.box) << c.typed;
    EXPECT_EQ(ui.TextBefore(last, 18, 21, static_cast<int>(c.directory.size())), c.directory) << c.typed;
  }
}

TEST(FileDialogTest, ListsWhatThePosixNamesAllow) {
  ScratchTree tree;
  tree.File("b.zip");
  tree.File("Mixed.Zip");
  tree.File(".dot.zip");
  tree.File("plain.txt");
  tree.Link("b.zip", "link.zip");
  tree.Link("nowhere", "dead.zip");
  tree.Directory("D.ZIP");  // a directory never counts as a file
  tree.Directory(".config");
  tree.Link("D.ZIP", "dirlink");
  ASSERT_EQ(::mkfifo(tree.Path("fifo.zip").c_str(), 0600), 0);

  for (std::uint8_t attributes : {std::uint8_t{47}, std::uint8_t{0}}) {
    DialogConsole ui;
    FileDialog dialog(ui.toolkit);
    SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
    dialog.SetFileAttributes(attributes);
    ui.console.QueueKey(key::kEscape);
    dialog.Run();
    const bool hidden = attributes != 0;
    std::vector<std::string> files = {"Mixed.Zip", "link.zip", "b.zip"};
    if (hidden) files.push_back(".dot.zip");
    EXPECT_EQ(Names(dialog.files()), files);
    const std::vector<std::string> listed = Names(dialog.directories());
    std::set<std::string> directories(listed.begin(), listed.end());
    std::set<std::string> expected = {"D.ZIP", "dirlink"};
    if (hidden) expected.insert(".config");
    EXPECT_EQ(directories, expected);
  }
}

TEST(FileDialogTest, TheRootHasNoParentEntry) {
  DialogConsole ui;
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, "/");
  ui.console.QueueKey(key::kEscape);
  dialog.Run();
  EXPECT_EQ(dialog.directory(), "/");
  EXPECT_NE(ui.TextBefore(0, kDirectoryColumn, 9, 5), " [..]");
  EXPECT_EQ(ui.TextBefore(0, 18, 21, 2), "/ ");
}

TEST(FileDialogTest, LongNamesAreCutOnScreenAndReturnedWhole) {
  ScratchTree tree;
  tree.File("A_VERY_LONG_ARCHIVE_NAME.ZIP");
  tree.Directory("a_long_directory_name");
  DialogConsole ui;
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
  ui.console.QueueKey(key::kF10);
  EXPECT_EQ(dialog.Run(), kDialogAccepted);
  EXPECT_EQ(ui.TextBefore(0, kFileColumn, 9, 13), " A_VERY_LONG\xAF");
  EXPECT_EQ(ui.TextBefore(0, kDirectoryColumn, 10, 15), " [a_long_direc\xAF");
  EXPECT_EQ(ui.CellBefore(0, 33, 9).attribute, 0x1B);  // the column beside the list stays the window's
  EXPECT_EQ(dialog.ChosenName(), tree.Path("A_VERY_LONG_ARCHIVE_NAME.ZIP"));
}

// Names are bytes of the locale's encoding: the screen shows their code
// page 437 glyphs ("?" where there is none); the chosen name keeps the bytes.
TEST(FileDialogTest, Utf8NamesAreDrawnAsTheirGlyphsAndReturnedAsTheirBytes) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  ScratchTree tree;
  tree.File(
      "\xC3\x9C"
      "BER.ZIP");                               // U with diaeresis
  tree.Directory("\xC3\x84rger-\xE2\x82\xAC");  // A with diaeresis, the euro sign
  DialogConsole ui;
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
  ui.console.QueueKey(key::kF10);
  EXPECT_EQ(dialog.Run(), kDialogAccepted);
  std::setlocale(LC_CTYPE, before.c_str());
  EXPECT_EQ(ui.TextBefore(0, kFileColumn, 9, 10),
            " \x9A"
            "BER.ZIP ");
  EXPECT_EQ(ui.TextBefore(0, kDirectoryColumn, 10, 10), " [\x8Erger-?]");
  EXPECT_EQ(ui.TextBefore(0, 18, kStatusRow, 9),
            " \x9A"
            "BER.ZIP");
  EXPECT_EQ(dialog.ChosenName(), tree.Path("\xC3\x9C"
                                           "BER.ZIP"));
}

// A name typed in the name box is code page 437; the file it names is in
// the locale's encoding.
TEST(FileDialogTest, ATypedNameNamesTheFileInTheLocalesEncoding) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  ScratchTree tree;
  DialogConsole ui;
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
  for (int i = 0; i < 5; ++i) ui.console.QueueKey(key::kBackspace);  // the mask "*.ZIP"
  ui.console.QueueText(
      "\x9A"
      "BER.zip");
  ui.console.QueueKey(key::kEnter);
  EXPECT_EQ(dialog.Run(), kDialogAccepted);
  const std::string chosen = dialog.ChosenName();
  std::setlocale(LC_CTYPE, before.c_str());
  // in the directory the dialog shows, as every typed relative name
  EXPECT_EQ(chosen, tree.Path("\xC3\x9C"
                              "BER.zip"));
  EXPECT_EQ(platform::NameFromScreen("\x9A"
                                     "BER.zip",
                                     false),
            "\x9A"
            "BER.zip");  // the C locale: as typed
}

// The row (9-19) of the highlighted entry and the text of the list's first row.
int HighlightRow(const DialogConsole& ui, std::size_t event) {
  for (int row = kFirstListRow; row < kFirstListRow + 11; ++row) {
    if (ui.CellBefore(event, kFileColumn + 1, row).attribute == 0x2F) return row;
  }
  return 0;
}

TEST(FileDialogTest, LongListsScrollByKeysAndMouse) {
  ScratchTree tree;
  for (int i = 0; i < 30; ++i) tree.File("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ZIP");
  // Descending: entry k is F(29-k).
  auto entry = [](int k) { return " F" + std::string(29 - k < 10 ? "0" : "") + std::to_string(29 - k) + ".ZIP"; };
  struct Step {
    std::vector<int> keys;  // or a click when keys is empty
    int click_column, click_row;
    int current, top;
    int wheel = 0;  // with no keys: notches of the wheel on the click's cell instead of a click
  };
  const std::vector<Step> steps = {
      {{key::kTab}, 0, 0, 0, 0},
      {{key::kPgDn}, 0, 0, 11, 11},
      {{key::kEnd}, 0, 0, 29, 19},
      {{key::kUp}, 0, 0, 28, 19},  // no scrolling while the entry shows
      {{key::kPgUp}, 0, 0, 17, 8},
      {{key::kHome}, 0, 0, 0, 0},
      {{key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown,
        key::kDown, key::kDown},
       0,
       0,
       11,
       1},
      {{}, 33, 19, 12, 2},                      // the scroll bar's down arrow
      {{}, 33, 9, 11, 2},                       // its up arrow
      {{}, 33, 18, 22, 13},                     // its track below the thumb: a page
      {{}, 25, 12, 16, 13},                     // an entry
      {{key::kEnd, key::kDown}, 0, 0, 29, 19},  // nothing past the end
      // The wheel scrolls three entries a notch; the current entry stays in view.
      {{}, 25, 12, 26, 16, -1},
      {{}, 25, 12, 23, 13, -1},
      {{}, 25, 9, 17, 7, -2},   // two notches
      {{}, 33, 15, 14, 4, -1},  // on the scroll bar too
      {{}, 25, 12, 10, 0, -3},  // no further than the first entry
      {{}, 40, 12, 10, 0, +1},  // on the other list: this one stays
      {{}, 25, 12, 10, 3, +1},
      {{}, 25, 3, 10, 3, +1},  // off the lists: nothing
  };
  DialogConsole ui;
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
  std::vector<std::size_t> after;  // the event index before which each step's result shows
  std::size_t events = 0;
  for (const Step& step : steps) {
    if (step.wheel != 0) {
      ui.console.QueueWheel(step.click_column, step.click_row, step.wheel);
      events += static_cast<std::size_t>(std::abs(step.wheel));
    } else if (step.keys.empty()) {
      ui.console.QueuePause(kDoubleClickMs + 1);
      ui.console.QueueClick(step.click_column, step.click_row);
      events += 2;
    } else {
      for (int code : step.keys) ui.console.QueueKey(code);
      events += step.keys.size();
    }
    after.push_back(events);
  }
  ui.console.QueueKey(key::kEscape);
  dialog.Run();

  ASSERT_EQ(ui.frames.size(), events + 1);
  EXPECT_EQ(ui.CellBefore(0, 33, 9).character, 0x1E);
  EXPECT_EQ(ui.CellBefore(0, 33, 19).character, 0x1F);
  for (std::size_t s = 0; s < steps.size(); ++s) {
    const Step& step = steps[s];
    const std::size_t at = after[s];
    EXPECT_EQ(ui.TextBefore(at, kFileColumn, 9, 8), entry(step.top)) << "step " << s;
    EXPECT_EQ(HighlightRow(ui, at), 9 + step.current - step.top) << "step " << s;
    EXPECT_EQ(ui.TextBefore(at, 18, kStatusRow, 8), entry(step.current)) << "step " << s;
  }
}

// The scroll bar's thumb (0xFE) follows the current entry over the nine
// cells between the arrows (rows 10 to 18): the first entry on the first
// cell, the last on the last, evenly between.
TEST(FileDialogTest, TheScrollBarsThumbFollowsTheCurrentEntry) {
  ScratchTree tree;
  for (int i = 0; i < 30; ++i) tree.File("F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ZIP");
  DialogConsole ui;
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
  struct Step {
    int key;
    int current;    // the entry current after the key
    int thumb_row;  // 10 + current * 8 / 29
  };
  const Step steps[] = {
      {key::kTab, 0, 10},  {key::kDown, 1, 10},  {key::kDown, 2, 10}, {key::kDown, 3, 10},
      {key::kDown, 4, 11}, {key::kPgDn, 15, 14}, {key::kEnd, 29, 18}, {key::kUp, 28, 17},
  };
  for (const Step& step : steps) ui.console.QueueKey(step.key);
  ui.console.QueueKey(key::kEscape);
  dialog.Run();
  for (std::size_t k = 0; k < std::size(steps); ++k) {
    for (int row = 10; row <= 18; ++row) {
      EXPECT_EQ(ui.CellBefore(k + 1, 33, row).character, row == steps[k].thumb_row ? 0xFE : 0xB0)
          << "entry " << steps[k].current << ", row " << row;
      EXPECT_EQ(ui.CellBefore(k + 1, 33, row).attribute, 0x20) << "row " << row;
    }
  }
}

TEST(FileDialogTest, StatusLineShowsReadingSortingThenTheHighlightedFile) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  ScratchTree tree;
  tree.File("C.ZIP", std::string(1234, 'x'));
  tree.File(".H.ZIP");
  const timeval times[2] = {{764'936'100, 0}, {764'936'100, 0}};  // March 29, 1994, 10:15
  ASSERT_EQ(::utimes(tree.Path("C.ZIP").c_str(), times), 0);
  ASSERT_EQ(::utimes(tree.Path(".H.ZIP").c_str(), times), 0);
  ASSERT_EQ(::chmod(tree.Path("C.ZIP").c_str(), 0444), 0);

  DialogConsole ui;
  std::vector<std::string> status_lines;
  ui.console.on_present = [&](const platform::Grid& grid) {
    std::string line;
    for (int column = 18; column <= 62; ++column)
      line.push_back(static_cast<char>(grid.at(column, kStatusRow).character));
    if (status_lines.empty() || status_lines.back() != line) status_lines.push_back(line);
  };
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
  ui.console.QueueKeys({key::kTab, key::kDown, key::kEscape});
  dialog.Run();

  const std::string c_zip = " C.ZIP               1234 03-29-1994 10:15 R ";
  const std::string h_zip = " .H.ZIP                 0 03-29-1994 10:15 H ";
  ASSERT_GE(status_lines.size(), 3u);
  EXPECT_EQ(status_lines[0].substr(0, 16), "Reading files...");
  EXPECT_EQ(status_lines[1].substr(0, 16), "Sorting files...");
  EXPECT_EQ(status_lines[2], c_zip);
  EXPECT_EQ(ui.TextBefore(2, 18, kStatusRow, 45), h_zip);  // Down in the list
  EXPECT_EQ(ui.CellBefore(0, 18, kStatusRow).attribute, 0x1B);
}

TEST(FileDialogTest, HelpShowsItsBoxAndGivesTheScreenBack) {
  ScratchTree tree;
  tree.File("C.ZIP");
  DialogConsole ui;
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
  ui.console.QueueKeys({key::AltLetter('H'), key::kEnter});
  ui.console.QueueClick(54, 12);  // the Help button
  ui.console.QueueKeys({key::kEscape, key::kEscape});
  EXPECT_EQ(dialog.Run(), kDialogCancelled);
  ASSERT_EQ(ui.frames.size(), 6u);

  for (std::size_t shown : {std::size_t{1}, std::size_t{4}}) {
    int title_row = 0;
    for (int row = 1; row <= 25 && title_row == 0; ++row) {
      for (int column = 1; column <= 66; ++column) {
        if (ui.TextBefore(shown, column, row, 14) == "File Load Help") title_row = row;
      }
    }
    ASSERT_NE(title_row, 0) << "event " << shown;
    // A blank row, eight lines of text, a blank row, the OK button.
    int text_rows = 0;
    for (int row = title_row + 1; row <= title_row + 10; ++row) {
      const std::string text = ui.TextBefore(shown, 19, row, 43);
      if (text.find_first_not_of(' ') != std::string::npos) ++text_rows;
    }
    EXPECT_EQ(text_rows, 8) << "event " << shown;
    EXPECT_NE(ui.TextBefore(shown, 19, title_row + 11, 43).find("   OK   "), std::string::npos);
  }
  // Closed, the box leaves the dialog as it was, with the focus on Help.
  for (int row = 4; row <= 24; ++row) {
    for (int column = 17; column <= 65; ++column) {
      if (row == 6 || row == 12 || (row == 5 && column < 30)) continue;  // name box, buttons, label: focus moved
      EXPECT_EQ(ui.CellBefore(2, column, row), ui.CellBefore(0, column, row)) << column << "," << row;
    }
  }
  EXPECT_EQ(ui.CellBefore(2, 52, 12).attribute, 0x2F);
  EXPECT_EQ(ui.CellBefore(2, 20, 6).attribute, 0x30);
}

TEST(FileDialogTest, NameBox) {
  ScratchTree tree;
  struct Case {
    std::vector<int> keys;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{'t', 'e', 's', 't'}, "test"},  // the first key replaces "*.ZIP"
      {{key::kLeft, 'x'}, "*.ZIxP"},   // not after another key
      {{key::kBackspace, key::kHome, key::kDelete}, ".ZI"},
      {{key::kTab, key::kShiftTab, 'q'}, "q"},    // again when the box gains the focus
      {{'*', '.', 'Q', key::kF10, 'Z'}, "*.QZ"},  // not after a refused F10, which keeps the focus
  };
  for (const Case& c : cases) {
    DialogConsole ui;
    FileDialog dialog(ui.toolkit);
    SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
    for (int code : c.keys) ui.console.QueueKey(code);
    ui.console.QueueKey(key::kEscape);
    dialog.Run();
    EXPECT_EQ(dialog.name_text(), c.text);
  }

  // At most 75 characters; the 30 columns show the end of the text, the cursor after it.
  DialogConsole ui;
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
  ui.console.QueueText(std::string(50, 'a') + std::string(30, 'b'));
  ui.console.QueueKey(key::kEscape);
  ui.console.on_read = [&](const platform::ScriptedConsole& console) {
    ui.frames.push_back(console.Screen());
    if (console.PendingEvents() == 1) {
      EXPECT_EQ(console.TextAt(20, 6, 30), std::string(4, 'a') + std::string(25, 'b') + " ");
      EXPECT_EQ(console.CursorColumn(), 49);
      EXPECT_EQ(console.CursorRow(), 6);
    }
  };
  dialog.Run();
  EXPECT_EQ(dialog.name_text(), std::string(50, 'a') + std::string(25, 'b'));
}

TEST(FileDialogTest, ButtonsByMouse) {
  ScratchTree tree;
  tree.File("C.ZIP");
  struct Case {
    int column, row;
    int result;
  };
  for (const Case& c : {Case{52, 6, kDialogAccepted}, Case{59, 9, kDialogCancelled}}) {
    DialogConsole ui;
    FileDialog dialog(ui.toolkit);
    SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
    ui.console.QueueClick(c.column, c.row);
    EXPECT_EQ(dialog.Run(), c.result);
  }
}

TEST(FileDialogTest, WindowSwitches) {
  ScratchTree tree;
  tree.File("C.ZIP");
  struct Case {
    const char* name;
    bool movable, close_button, restore;
    std::vector<int> keys;
    bool drag;
    int dx, dy;
  };
  const std::vector<Case> cases = {
      {"dragged", true, false, true, {}, true, 2, 2},
      {"fixed", false, false, true, {}, true, 0, 0},
      {"moved by keys",
       true,
       false,
       true,
       {key::kCtrlF5, key::kRight, key::kRight, key::kDown, key::kEnter},
       false,
       2,
       1},
      {"fixed against keys", false, false, true, {key::kCtrlF5, key::kRight}, false, 0, 0},
      {"close button", false, true, true, {}, false, 0, 0},
      {"left behind", false, false, false, {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    DialogConsole ui;
    ui.toolkit.FillScreen(0x0F, 0xB2);
    FileDialog dialog(ui.toolkit);
    SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
    dialog.SetMovable(c.movable);
    dialog.SetCloseButton(c.close_button);
    dialog.SetRestoreOnClose(c.restore);
    for (int code : c.keys) ui.console.QueueKey(code);
    if (c.drag) {
      ui.console.QueuePress(30, 4);
      ui.console.QueueDrag(32, 6);
      ui.console.QueueRelease(32, 6);
    }
    if (c.close_button) {
      ui.console.QueuePress(20, 4);
    } else {
      ui.console.QueueKey(key::kEscape);
    }
    EXPECT_EQ(dialog.Run(), kDialogCancelled) << c.name;
    EXPECT_EQ(ui.console.PendingEvents(), 0u) << c.name;
    const std::size_t last = ui.frames.size() - 1;
    EXPECT_EQ(dialog.rectangle(), (Rect{17 + c.dx, 4 + c.dy, 63 + c.dx, 23 + c.dy})) << c.name;
    EXPECT_EQ(ui.TextBefore(last, 20 + c.dx, 5 + c.dy, 5), "Name:") << c.name;
    EXPECT_EQ(ui.CellBefore(last, 17 + c.dx, 4 + c.dy).character, 0xD6) << c.name;
    EXPECT_EQ(ui.TextBefore(last, 19 + c.dx, 4 + c.dy, 3), c.close_button ? "[\xFE]" : "\xC4\xC4\xC4") << c.name;
    // After closing, the cells beneath come back only when the window restores them.
    EXPECT_EQ(ui.console.CellAt(17 + c.dx, 4 + c.dy).character, c.restore ? 0xB2 : 0xD6) << c.name;
    if (c.dx != 0) {
      EXPECT_EQ(ui.console.CellAt(17, 4).character, 0xB2) << c.name;
    }
  }
}

// After Ctrl+F5 only the arrow keys move the window, other keys do nothing,
// and Enter or Escape ends moving without reaching the dialog: a file name
// in the name box is not accepted by that Enter, nor is the dialog
// cancelled by that Escape.
TEST(FileDialogTest, EnterOrEscapeEndsMovingAndTheDialogStaysOpen) {
  ScratchTree tree;
  tree.File("C.ZIP");
  for (int end : {key::kEnter, key::kEscape}) {
    const std::string name = end == key::kEnter ? "Enter" : "Escape";
    DialogConsole ui;
    ui.toolkit.FillScreen(0x0F, 0xB2);
    FileDialog dialog(ui.toolkit);
    SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
    dialog.SetMovable(true);
    ui.console.QueueText("C.ZIP");
    ui.console.QueueKeys({key::kCtrlF5, key::kRight, 'a', key::kRight, end});
    const std::size_t after_end = 10;  // the event read after the one that ends moving
    ui.console.QueueKeys({key::kLeft, key::kF10});
    EXPECT_EQ(dialog.Run(), kDialogAccepted) << name;
    EXPECT_EQ(ui.console.PendingEvents(), 0u) << name;
    EXPECT_EQ(dialog.name_text(), "C.ZIP") << name;
    // Moved two columns; the Left after moving went to the name box.
    EXPECT_EQ(dialog.rectangle(), (Rect{19, 4, 65, 23})) << name;
    EXPECT_EQ(ui.CellBefore(after_end, 19, 4).character, 0xD6) << name;
    EXPECT_EQ(ui.TextBefore(after_end, 22, 5, 5), "Name:") << name;
    EXPECT_EQ(ui.TextBefore(after_end, 22, 6, 6), "C.ZIP ") << name;
    EXPECT_EQ(ui.CellBefore(after_end, 17, 4).character, 0xB2) << name;
  }
}

TEST(FileDialogTest, ADirectoryThatCannotBeReadLeavesTheDialogWhereItWas) {
  ScratchTree tree;
  tree.File("A.ZIP");
  tree.Directory("GONE");
  DialogConsole ui;
  FileDialog dialog(ui.toolkit);
  SetUpZipFileDialog(dialog, ui.toolkit, tree.root());
  ui.console.QueueKeys({key::kTab, key::kTab, key::kDown, key::kEnter, key::kEscape});
  ui.console.on_read = [&](const platform::ScriptedConsole& console) {
    ui.frames.push_back(console.Screen());
    if (ui.frames.size() == 4) std::filesystem::remove(tree.Path("GONE"));  // before Enter on [GONE]
  };
  dialog.Run();
  EXPECT_EQ(dialog.directory(), tree.root());
  EXPECT_EQ(Names(dialog.files()), std::vector<std::string>{"A.ZIP"});
  EXPECT_EQ(ui.TextBefore(4, kDirectoryColumn, 10, 7), " [GONE]");
  EXPECT_EQ(ui.TextBefore(4, 18, kStatusRow, 6), " A.ZIP");
}

}  // namespace
}  // namespace tavro::ui
