#pragma once
// The word-wrapping text of the description editor, apart from drawing: the
// ten description lines, the working copy of the line under the cursor, the
// typing mode, the cursor and the view, and what every key of the text
// control does to them.
//
// Paragraph rules. A run of consecutive non-empty lines is a paragraph; its
// text is its lines joined with nothing between them, and an empty line
// separates paragraphs.
// - Breaking: a line longer than 45 characters is broken after its last
//   blank at a position of at most 45 (the blank stays at the end of the
//   upper line), or after its 45th character when there is no such blank.
//   The part after the break goes in front of the next line's text as it is;
//   when the next line is empty, an empty line is first inserted after the
//   broken line (line 10's text is lost), so the paragraph gap stays and the
//   broken-off part starts a line of its own.
// - Filling: a non-empty line shorter than 45 characters takes the next
//   line's first word with the blank after it (its characters up to and
//   including its first blank, or all of them) while the result has at most
//   45 characters; a leading blank counts as a word of its own. When the
//   next line becomes empty it is removed (line 10 becomes empty) and filling
//   goes on with the line that moved up; an empty line stops it.
// - Line 10 never breaks: text pushed below it is lost, and it keeps its
//   first 45 characters.
//
// The line under the cursor is edited in a working copy, stored into the
// lines when the cursor moves to another line, when a re-wrap passes over
// it, and when Store() is called (the control being left). Dropping the
// model without Store() (Escape) leaves the lines as they were last stored.
//
// After every operation: ten lines of at most 45 characters, the working copy
// at most 45 characters, the cursor on line 1-10 and on column 1 to one past
// its line's end, and the view showing the cursor.

#include <array>
#include <cstdint>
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

  // The whole-text re-wrap of the control's set-up: lines 1 to 9 in order are
  // broken or filled against the next line, then line 10 is cut to 45.
  EditCursor RewrapAll();

  // A key of the text control (a character 32-255, Enter, Backspace, Delete,
  // Insert and the movement keys). Returns false, changing nothing, for any
  // other key.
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

 private:
  using Scratch = std::array<std::string, kLineCount>;
  // A cursor followed through a re-wrap: 0-based line and offset.
  struct Tracked {
    int line;
    int offset;
  };

  // Puts the cursor on another line, storing the working copy first.
  void GoToLine(int line);
  void ClampColumn();
  EditCursor Finish();
  // Re-wraps the paragraph from line `from` (0-based) on, following the
  // cursor; the working copy is stored first and read again afterwards.
  void RewrapFrom(int from);
  // The line a re-wrap after an edit of line `edited` starts at.
  int RewrapStart(int edited) const;
  void LoadScratch();
  void SaveScratch();

  DescriptionLineArray& lines_;
  int rows_;
  std::string working_;
  int cursor_line_ = 0;
  int cursor_column_ = 0;
  int view_top_ = 0;
  TypingMode mode_ = TypingMode::kOvertype;
  Scratch scratch_;

 public:
  // Replaces the whole text by `lines` (the archive's own description, F3):
  // the cursor goes to line 1, column 1, with the view at line 1; the typing
  // mode stays.
  EditCursor ReplaceText(const DescriptionLineArray& lines);
};

// The paragraph rules on plain lines, for the model and its tests. `lines`
// may hold lines of any length; on return every line has at most 45
// characters. `cursor_line` and `cursor_offset` (0-based, offset up to the
// line's length) are followed through the re-wrap when given.
void RewrapWholeText(std::array<std::string, kDescriptionLineCount>& lines, int* cursor_line = nullptr,
                     int* cursor_offset = nullptr);
void RewrapParagraph(std::array<std::string, kDescriptionLineCount>& lines, int from, int* cursor_line = nullptr,
                     int* cursor_offset = nullptr);

}  // namespace tavro
