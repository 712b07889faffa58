#pragma once
// The word-wrapping text of the description editor, apart from drawing: the
// ten description lines, the working copy of the line under the cursor, the
// typing mode, the cursor and the view, and what every key of the text
// control does to them.
//
// Line ends. Every line end is hard or soft, held beside the lines. A hard
// end ends a paragraph; a soft end, made only by wrapping, means the
// paragraph goes on in the next line, and it lets text flow across only
// while its line ends with a blank: while it does not (a character typed
// after the final blank, that blank deleted), it acts as hard, and it flows
// again once the line ends with a blank. An empty line, the line above an
// empty line and line 10 always have hard ends. Typing or deleting a
// character never makes an end soft and never joins two lines, so nothing
// is ever glued across a line end the screen shows.
// - Breaking: a line longer than 45 characters is broken after its last
//   blank at a position of at most 45 that stands before its last
//   character (the blank stays at the end of the upper line). When its end
//   flows and the next line holds text, the part after the break goes in
//   front of the next line's text; otherwise it becomes a line of its own
//   below, taking over the line's end, and the broken line's end becomes
//   soft; blanks alone after the break (padding past column 45) are dropped
//   instead. A line with no such blank is cut after its 45th character and
//   the rest becomes a line of its own, both ends hard: a word longer than
//   a line never flows.
// - Filling: a line whose end flows takes from the next line its leading
//   blanks, then its first word with the blank after it (all of it when it
//   has no blank), while that fits in 45 characters. A line emptied by
//   filling is removed and its end taken over; a hard end stops it.
// - Joining is the user's act: Delete just past the end of a line (or
//   Backspace at column 1 below an end that does not flow) puts the next
//   line's text right after this one's, and the joined line keeps the next
//   line's end.
// - Making room: when a line must be inserted, line 10 gives way when it is
//   empty, else the lowest empty line below the insertion point that stands
//   next to another empty line, so no two paragraphs are joined; only when
//   there is none is line 10's text lost.
// - Line 10 never breaks: text pushed below it is lost, and it keeps its
//   first 45 characters. Every operation says whether it lost characters
//   (LostText), so that the control can ring the bell once.
//
// The untouched prompt in line 1 is a placeholder: the first change to the
// text (typing, a paste, Enter, Delete, Backspace) empties line 1 first;
// Backspace or Delete on it only does that. Moving the cursor and F3 leave
// it, and Undo brings it back.
//
// Every change to the text is one step that Undo takes back and Redo makes
// again, with the line ends, the cursor and the view (at least 100 steps;
// characters typed in a row on one line are one step, a paste is one step).
// The steps live in an EditHistory that outlives one showing of the editor,
// so the typing that Escape drops can be brought back.
//
// The line under the cursor is edited in a working copy, stored into the
// lines when the cursor moves to another line, when a re-wrap passes over
// it, and when Store() is called (the control being left). DropWorkingCopy()
// (Escape) leaves the lines as they were last stored, as one undoable step.
//
// After every operation: ten lines of at most 45 characters, the working copy
// at most 45 characters, the cursor on line 1-10 and on column 1 to one past
// its line's end, and the view showing the cursor (it may leave rows below
// line 10 empty, never start below it).

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "state/program_state.h"

namespace tavro {

enum class TypingMode { kOvertype, kInsert };

// The whole state an undo step goes back to: the stored lines and their
// ends, the working copy, the cursor and the view.
struct EditSnapshot {
  std::array<std::string, kDescriptionLineCount> stored;
  DescriptionLineEndArray ends{};
  std::string working;
  int line = 0;
  int column = 0;
  int view_top = 0;
};

// The undo and redo steps of one description, kept across the showings of
// the editor in one pass.
struct EditHistory {
  std::deque<EditSnapshot> undo;
  std::deque<EditSnapshot> redo;
};

// Where the cursor stands and which line the view starts at, all 1-based.
struct EditCursor {
  int line = 1;
  int column = 1;
  int view_top = 1;
  friend bool operator==(const EditCursor&, const EditCursor&) = default;
};

class TextModel {
 public:
  static constexpr int kLineCount = kDescriptionLineCount;
  static constexpr int kLineLength = static_cast<int>(kDescriptionLineLength);

  // Edits `lines` and their `ends` in place, keeping its steps in
  // `history`; `visible_rows` lines are shown at a time (1-10). The cursor
  // starts at line 1, column 1, in overtype mode, with the view at line 1.
  // Nothing is re-wrapped until RewrapAll().
  TextModel(DescriptionLineArray& lines, DescriptionLineEndArray& ends, EditHistory& history, int visible_rows);

  // The most undo steps kept; older ones are forgotten.
  static constexpr std::size_t kUndoSteps = 100;

  // The whole-text re-wrap of the control's set-up: the text is shown as it
  // is held, so lines longer than 45 characters are broken and line 10 is
  // cut to 45, and nothing is filled.
  EditCursor RewrapAll();

  // Replaces the whole text by `lines`, with their ends as read from a file,
  // by the set-up rule, as one undoable step; the cursor goes to line 1,
  // column 1, the view to the top.
  EditCursor ReplaceText(const DescriptionLineArray& lines);

  // A pasted text, one step: inserted at the cursor in either typing mode.
  // A line end (CR, LF or CR LF) ends the line there with a hard end and
  // the text goes on on a new line inserted below (on line 10 the rest of
  // the paste is dropped); a Tab is a blank and other control characters
  // are left out. The rest of the old line follows the last pasted line,
  // with the old line's end. Then the pasted lines are re-wrapped once, to
  // the end of the last one's paragraph. The cursor ends after the last
  // pasted character.
  EditCursor Paste(std::string_view text);

  EditCursor Undo();
  EditCursor Redo();

  // A key of the text control (a character 32-255, Enter, Backspace, Delete,
  // Insert, the movement keys, Ctrl+Z and Ctrl+Y). Returns false, changing
  // nothing, for any other key.
  bool HandleKey(int code);

  EditCursor Type(std::uint8_t character);
  EditCursor ToggleMode();
  EditCursor Enter();
  EditCursor Backspace();
  EditCursor Delete();
  EditCursor Left();
  EditCursor Right();
  EditCursor Up();
  EditCursor Down();
  EditCursor Home();
  EditCursor End();
  EditCursor PageUp();
  EditCursor PageDown();
  EditCursor FirstLine();  // Ctrl+PgUp
  EditCursor LastLine();   // Ctrl+PgDn
  // A click on the text: the line and column clicked (1-based, any values;
  // they are brought into the text), or just past the end of a shorter line.
  EditCursor MoveTo(int line, int column);
  // The scroll bar's actions: one line up or down, keeping the column.
  EditCursor LineUp() { return Up(); }
  EditCursor LineDown() { return Down(); }

  // Stores the working copy of the cursor line into the lines.
  void Store();
  // Escape: the working copy goes back to the stored line, as one step
  // that Undo (in this showing or the next) takes back.
  void DropWorkingCopy();

  // Line `line` (1-based) as it is shown: the working copy on the cursor line.
  std::string_view Line(int line) const;
  // How line `line` (1-based) ends.
  LineEnd End(int line) const;
  EditCursor cursor() const { return {cursor_line_ + 1, cursor_column_ + 1, view_top_ + 1}; }
  TypingMode mode() const { return mode_; }
  int visible_rows() const { return rows_; }
  // Whether the last operation lost characters (pushed past line 10, cut
  // past its column 45, typed past its column 45, a paste's dropped rest).
  bool LostText() const { return lost_; }
  bool CanUndo() const { return !history_.undo.empty(); }
  bool CanRedo() const { return !history_.redo.empty(); }

 private:
  using Scratch = std::array<std::string, kLineCount>;
  using Snapshot = EditSnapshot;

  // Puts the cursor on another line, storing the working copy first.
  void GoToLine(int line);
  void ClampColumn();
  // Ends every operation: the view follows the cursor; `lost` is what
  // LostText() then says.
  EditCursor Finish(bool lost = false);
  // Runs `change` (which returns whether characters were lost) as one
  // undoable step; a typed character continues the step of the characters
  // typed just before it on the same line.
  template <typename Change>
  EditCursor Edit(bool typing, Change change);
  void PushStep(Snapshot before);
  // Re-wraps the paragraph from line `from` (0-based) on, following the
  // cursor; the working copy is stored first and read again afterwards.
  // `join` is the line the user joins to the next one (Delete past its
  // end), or -1. Returns whether characters were lost.
  bool RewrapFrom(int from, int join = -1);
  // Whether line 1 holds the untouched prompt; RemovePrompt empties line 1.
  bool PromptUntouched() const;
  void RemovePrompt();
  // Whether line `line` (0-based) flows into the next, as stored.
  bool Flows(int line) const;
  // Delete's work, without finishing the operation; returns whether
  // characters were lost.
  bool DeleteHere();
  // Left's move, without finishing the operation.
  void StepLeft();
  // The line a re-wrap after an edit of line `edited` starts at.
  int RewrapStart(int edited) const;
  void LoadScratch();
  void SaveScratch();
  Snapshot Capture() const;
  void Restore(const Snapshot& snapshot);
  bool SameText(const Snapshot& snapshot) const;

  DescriptionLineArray& lines_;
  DescriptionLineEndArray& ends_;
  EditHistory& history_;
  int rows_;
  std::string working_;
  int cursor_line_ = 0;
  int cursor_column_ = 0;
  int view_top_ = 0;
  TypingMode mode_ = TypingMode::kOvertype;
  Scratch scratch_;
  DescriptionLineEndArray scratch_ends_{};
  bool lost_ = false;
  // Operations finished so far; a typing step goes on while the count shows
  // that nothing came between two typed characters.
  unsigned long operations_ = 0;
  unsigned long typing_after_ = 0;  // the count right after the last typed character
  int typing_line_ = -1;            // the line it was typed on; -1: no typing step open
  Snapshot run_start_;              // the state before the open typing step
  bool run_pushed_ = false;         // whether that step is on the undo list yet
};

// The paragraph rules on plain lines and their ends, for the model and its
// tests. `lines` may hold lines of any length; on return every line has at
// most 45 characters and the ends are as the rules above leave them.
// `cursor_line` and `cursor_offset` (0-based, offset up to the line's
// length) are followed through the re-wrap when given. Each returns whether
// characters were lost.
using PlainLines = std::array<std::string, kDescriptionLineCount>;
//
// The whole text as the control's set-up shows it: long lines broken, line
// 10 cut, nothing filled.
bool RewrapWholeText(PlainLines& lines, DescriptionLineEndArray& ends, int* cursor_line = nullptr,
                     int* cursor_offset = nullptr);
// The re-wrap after an edit: from line `from` (0-based) to the end of its
// paragraph, and at least to line `through` (the last line of a paste).
// `join` is a line the user joins to the next one first, or -1.
bool RewrapParagraph(PlainLines& lines, DescriptionLineEndArray& ends, int from, int* cursor_line = nullptr,
                     int* cursor_offset = nullptr, int through = -1, int join = -1);

}  // namespace tavro
