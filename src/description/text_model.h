#pragma once
// The word-wrapping text of the description editor, apart from drawing: the
// ten description lines, the working copy of the line under the cursor, the
// typing mode, the cursor and the view, and what every key of the text
// control does to them.
//
// Paragraph rules. A paragraph is a run of non-empty lines each of which,
// but the last, ends with a blank; its text is its lines joined with nothing
// between them. A line that does not end with a blank ends its paragraph, and
// so does an empty line.
// - Breaking: a line longer than 45 characters is broken after its last
//   blank at a position of at most 45 (the blank stays at the end of the
//   upper line), or after its 45th character when there is no such blank.
//   The part after the break goes in front of the next line's text when it
//   ends with a blank and the next line holds text; otherwise it starts a
//   line of its own, inserted after the broken line.
// - Filling: a line shorter than 45 characters that ends with a blank takes
//   the next line's leading blanks, then its first word with the blank after
//   it (its characters up to and including its first blank, or all of them),
//   as long as that fits in 45 characters and the line still ends with a
//   blank. When the next line becomes empty it is removed (line 10 becomes
//   empty) and filling goes on with the line that moved up; an empty line
//   stops it.
//   Delete just past the end of a line is the user's own join: that line
//   takes from the next one whatever its end.
// - Making room: when a line must be inserted and line 10 holds text, the
//   lowest empty line below the insertion point that stands next to another
//   empty line is removed instead, so no two paragraphs are joined; only
//   when there is none is line 10's text lost.
// - Line 10 never breaks: text pushed below it is lost, and it keeps its
//   first 45 characters. Every operation says whether it lost characters
//   (LostText), so that the control can ring the bell once.
//
// Every change to the text is one step that Undo takes back and Redo makes
// again, with the cursor and the view (at least 100 steps; characters typed
// in a row on one line are one step, a paste is one step).
//
// A paste's line ends end paragraphs while the paste is re-wrapped, so a
// pasted line is filled from the next only when it is the last one.
//
// The line under the cursor is edited in a working copy, stored into the
// lines when the cursor moves to another line, when a re-wrap passes over
// it, and when Store() is called (the control being left). Dropping the
// model without Store() (Escape) leaves the lines as they were last stored.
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

  // Edits `lines` in place; `visible_rows` lines are shown at a time (1-10).
  // The cursor starts at line 1, column 1, in overtype mode, with the view at
  // line 1. Nothing is re-wrapped until RewrapAll().
  TextModel(DescriptionLineArray& lines, int visible_rows);

  // The most undo steps kept; older ones are forgotten.
  static constexpr std::size_t kUndoSteps = 100;

  // The whole-text re-wrap of the control's set-up: the text is shown as it
  // is held, so lines longer than 45 characters are broken and line 10 is
  // cut to 45, and nothing is filled.
  EditCursor RewrapAll();

  // Replaces the whole text by `lines`, by the set-up rule, as one undoable
  // step; the cursor goes to line 1, column 1, the view to the top.
  EditCursor ReplaceText(const DescriptionLineArray& lines);

  // A pasted text, one step: inserted at the cursor in either typing mode.
  // A line end (CR, LF or CR LF) ends the line there and the text goes on
  // on a new line inserted below (on line 10 the rest of the paste is
  // dropped); a Tab is a blank and other control characters are left out.
  // Then the pasted lines are re-wrapped once. The cursor ends after the
  // last pasted character.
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

  // Line `line` (1-based) as it is shown: the working copy on the cursor line.
  std::string_view Line(int line) const;
  EditCursor cursor() const { return {cursor_line_ + 1, cursor_column_ + 1, view_top_ + 1}; }
  TypingMode mode() const { return mode_; }
  int visible_rows() const { return rows_; }
  // Whether the last operation lost characters (pushed past line 10, cut
  // past its column 45, typed past its column 45, a paste's dropped rest).
  bool LostText() const { return lost_; }
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }

 private:
  using Scratch = std::array<std::string, kLineCount>;
  // The whole state an undo step goes back to: the stored lines, the
  // working copy, the cursor and the view.
  struct Snapshot {
    std::array<std::string, kLineCount> stored;
    std::string working;
    int line = 0;
    int column = 0;
    int view_top = 0;
  };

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
  // Re-wraps the paragraph from line `from` (0-based) on, following the
  // cursor; the working copy is stored first and read again afterwards.
  // `join` is the line the user joined to the next one (Delete past its
  // end), or -1. Returns whether characters were lost.
  bool RewrapFrom(int from, int join = -1);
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
  int rows_;
  std::string working_;
  int cursor_line_ = 0;
  int cursor_column_ = 0;
  int view_top_ = 0;
  TypingMode mode_ = TypingMode::kOvertype;
  Scratch scratch_;
  bool lost_ = false;
  std::deque<Snapshot> undo_;
  std::deque<Snapshot> redo_;
  // Operations finished so far; a typing step goes on while the count shows
  // that nothing came between two typed characters.
  unsigned long operations_ = 0;
  unsigned long typing_after_ = 0;  // the count right after the last typed character
  int typing_line_ = -1;            // the line it was typed on; -1: no typing step open
};

// The paragraph rules on plain lines, for the model and its tests. `lines`
// may hold lines of any length; on return every line has at most 45
// characters. `cursor_line` and `cursor_offset` (0-based, offset up to the
// line's length) are followed through the re-wrap when given. Each returns
// whether characters were lost.
//
// The whole text as the control's set-up shows it: long lines broken, line
// 10 cut, nothing filled.
bool RewrapWholeText(std::array<std::string, kDescriptionLineCount>& lines, int* cursor_line = nullptr,
                     int* cursor_offset = nullptr);
// The re-wrap after an edit: from line `from` (0-based) to the end of its
// paragraph, and at least to line `through` (the last line of a paste).
// `join` is a line the user joined to the next one, filled first whatever
// its end, or -1.
bool RewrapParagraph(std::array<std::string, kDescriptionLineCount>& lines, int from, int* cursor_line = nullptr,
                     int* cursor_offset = nullptr, int through = -1, int join = -1);

}  // namespace tavro
