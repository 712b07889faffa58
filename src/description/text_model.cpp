#include "description/text_model.h"

#include <algorithm>

#include "platform/key_codes.h"

namespace tavro {

namespace {

constexpr int kCount = kDescriptionLineCount;
constexpr std::size_t kWidth = kDescriptionLineLength;
using Lines = std::array<std::string, kCount>;

bool EndsWithBlank(const std::string& line) { return !line.empty() && line.back() == ' '; }

// The longest a line can be and still have characters that survive: its
// characters past 450 can never stand on one of the ten lines.
constexpr std::size_t kLongestUseful = kWidth * kCount;

// The paragraph rules at work on plain lines. It follows the cursor, and the
// last line a re-wrap must reach, through the lines that are inserted and
// removed, and notes whether characters were lost.
//
// The cursor stays with the character it stands on; standing just past the
// end of a line, it stays just after that line's last character. So it
// follows its word down when the word is broken off, and up when the word
// moves onto the line above by filling.
class Wrapper {
 public:
  Wrapper(Lines& lines, const int* line, const int* offset) : lines_(lines) {
    if (line != nullptr && offset != nullptr) {
      cursor_line_ = *line;
      cursor_offset_ = *offset;
    }
  }

  void FollowCursor(int line, int offset) {
    cursor_line_ = line;
    cursor_offset_ = offset;
  }
  void GiveBack(int* line, int* offset) const {
    if (line != nullptr && offset != nullptr) {
      *line = cursor_line_;
      *offset = cursor_offset_;
    }
  }
  bool lost() const { return lost_; }
  void set_through(int line) { through_ = line; }
  // Line `i` ends at a line end of a paste: it ends its paragraph whatever
  // its last character, for this re-wrap.
  void SetHardEnd(int i) { hard_end_[static_cast<std::size_t>(i)] = true; }

  // Makes room for a new, empty line after line `i` (0 to 8). The lines
  // below move down. The line that goes is line 10 when it is empty, else
  // the lowest empty line below the insertion point that stands next to
  // another empty line (not the cursor's: that one is in use), else line 10
  // with its text.
  void InsertEmptyAfter(int i) {
    int gone = kCount - 1;
    if (!At(kCount - 1).empty()) {
      for (int j = kCount - 2; j > i; --j) {
        if (j != cursor_line_ && At(j).empty() && (At(j - 1).empty() || At(j + 1).empty())) {
          gone = j;
          break;
        }
      }
      if (gone == kCount - 1) lost_ = true;
    }
    std::rotate(lines_.begin() + i + 1, lines_.begin() + gone, lines_.begin() + gone + 1);
    std::rotate(hard_end_.begin() + i + 1, hard_end_.begin() + gone, hard_end_.begin() + gone + 1);
    At(i + 1).clear();
    hard_end_[static_cast<std::size_t>(i + 1)] = false;
    if (cursor_line_ > i && cursor_line_ < gone) {
      ++cursor_line_;
    } else if (cursor_line_ == gone && gone == kCount - 1) {
      // Its line was pushed out: it stays on the last line, past its end.
      cursor_offset_ = static_cast<int>(At(kCount - 1).size());
    }
    if (through_ > i && through_ < gone) ++through_;
  }

  // Removes line `i`; the lines below move up and the last line becomes empty.
  void RemoveLine(int i) {
    std::rotate(lines_.begin() + i, lines_.begin() + i + 1, lines_.end());
    std::rotate(hard_end_.begin() + i, hard_end_.begin() + i + 1, hard_end_.end());
    At(kCount - 1).clear();
    hard_end_[kCount - 1] = false;
    if (cursor_line_ > i) --cursor_line_;
    if (through_ >= i && through_ > 0) --through_;
  }

  // Breaks line `i` (0 to 8), longer than 45 characters.
  void Break(int i) {
    std::string& line = At(i);
    const std::size_t k = BreakPoint(line);
    std::string rest = line.substr(k);
    line.resize(k);
    const bool hard = HardEnd(i);
    if (EndsWithBlank(rest) && !hard && !At(i + 1).empty()) {
      // The paragraph goes on: the part goes in front of the next line.
      At(i + 1).insert(0, rest);
      if (cursor_line_ == i + 1) cursor_offset_ += static_cast<int>(rest.size());
    } else {
      // The part ends its paragraph (or the next line is a gap): a line of its own.
      InsertEmptyAfter(i);
      At(i + 1) = std::move(rest);
      // The end of the paste's line is now the end of the broken-off part.
      hard_end_[static_cast<std::size_t>(i)] = false;
      hard_end_[static_cast<std::size_t>(i + 1)] = hard;
    }
    // A cursor on the first character of the broken-off part goes down with
    // it, even when a blank typed just before it now ends the upper line.
    if (cursor_line_ == i && cursor_offset_ >= static_cast<int>(k)) {
      cursor_line_ = i + 1;
      cursor_offset_ -= static_cast<int>(k);
    }
  }

  // Fills line `i` from the next one while it ends with a blank; `joined`:
  // the user joined the two lines, so the first of them takes from the next
  // whatever its end.
  void Fill(int i, bool joined) {
    std::string& line = At(i);
    while (i + 1 < kCount && (joined || GoesOn(i))) {
      std::string& next = At(i + 1);
      if (next.empty()) return;
      // The first word with the blank after it; a leading blank alone.
      const std::size_t blank = next.find(' ');
      const std::size_t word = blank == std::string::npos ? next.size() : blank + 1;
      if (line.size() + word > kWidth) return;
      if (cursor_line_ == i + 1) {
        const bool moves = cursor_offset_ < static_cast<int>(word) ||
                           (word == next.size() && cursor_offset_ == static_cast<int>(word));
        if (moves) {
          cursor_line_ = i;
          cursor_offset_ += static_cast<int>(line.size());
        } else {
          cursor_offset_ -= static_cast<int>(word);
        }
      }
      line.append(next, 0, word);
      next.erase(0, word);
      if (next.empty()) {
        RemoveLine(i + 1);
        joined = false;  // the user joined only the two lines
      }
    }
  }

  // The re-wrap after an edit, from line `from` to the end of its paragraph
  // and at least to the `through` line. `join` is filled first, whatever its end.
  void Paragraph(int from, int join) {
    if (join >= 0 && join < kCount - 1) Fill(join, true);
    for (int i = from; i < kCount - 1; ++i) {
      const std::string& line = At(i);
      if (line.size() > kWidth) {
        Break(i);
      } else if (!line.empty()) {
        Fill(i, false);
      }
      // A line that does not end with a blank ends the paragraph, unless
      // the next line must still be broken or belongs to a paste.
      const bool goes_on = GoesOn(i) || At(i + 1).size() > kWidth || i + 1 <= through_;
      if (!goes_on) break;
    }
    CutLastLine();
  }

  // The whole text as it is held: long lines broken, nothing filled.
  void WholeText() {
    for (int i = 0; i < kCount - 1; ++i) {
      if (At(i).size() > kWidth) Break(i);
    }
    CutLastLine();
  }

  void CutLastLine() {
    std::string& last = At(kCount - 1);
    if (last.size() > kWidth) {
      last.resize(kWidth);
      lost_ = true;
    }
    if (cursor_line_ == kCount - 1) cursor_offset_ = std::min(cursor_offset_, static_cast<int>(last.size()));
  }

 private:
  std::string& At(int i) { return lines_[static_cast<std::size_t>(i)]; }
  bool HardEnd(int i) const { return hard_end_[static_cast<std::size_t>(i)]; }
  // Whether line `i`'s paragraph goes on on the next line.
  bool GoesOn(int i) { return EndsWithBlank(At(i)) && !HardEnd(i); }

  // Where a line longer than 45 characters is broken: after the last blank
  // at a position of at most 45 that stands before the line's last
  // character, or after the 45th character. Returns the upper part's length.
  static std::size_t BreakPoint(const std::string& line) {
    for (std::size_t p = std::min(kWidth, line.size() - 1); p >= 1; --p) {
      if (line[p - 1] == ' ') return p;
    }
    return kWidth;
  }

  Lines& lines_;
  int cursor_line_ = -1;  // -1: no cursor to follow
  int cursor_offset_ = 0;
  int through_ = -1;
  bool lost_ = false;
  std::array<bool, kCount> hard_end_{};
};

}  // namespace

bool RewrapWholeText(Lines& lines, int* cursor_line, int* cursor_offset) {
  Wrapper wrap(lines, cursor_line, cursor_offset);
  wrap.WholeText();
  wrap.GiveBack(cursor_line, cursor_offset);
  return wrap.lost();
}

bool RewrapParagraph(Lines& lines, int from, int* cursor_line, int* cursor_offset, int through, int join) {
  Wrapper wrap(lines, cursor_line, cursor_offset);
  wrap.set_through(through);
  wrap.Paragraph(from, join);
  wrap.GiveBack(cursor_line, cursor_offset);
  return wrap.lost();
}

TextModel::TextModel(DescriptionLineArray& lines, int visible_rows)
    : lines_(lines), rows_(std::clamp(visible_rows, 1, kLineCount)), working_(lines[0].str()) {
  for (std::string& s : scratch_) s.reserve(2 * kWidth + 2);
}

void TextModel::Store() { lines_[static_cast<std::size_t>(cursor_line_)].Assign(working_); }

std::string_view TextModel::Line(int line) const {
  if (line < 1 || line > kLineCount) return {};
  if (line - 1 == cursor_line_) return working_;
  return lines_[static_cast<std::size_t>(line - 1)].view();
}

void TextModel::GoToLine(int line) {
  line = std::clamp(line, 0, kLineCount - 1);
  if (line == cursor_line_) return;
  Store();
  cursor_line_ = line;
  working_ = lines_[static_cast<std::size_t>(line)].str();
}

void TextModel::ClampColumn() { cursor_column_ = std::clamp(cursor_column_, 0, static_cast<int>(working_.size())); }

EditCursor TextModel::Finish(bool lost) {
  // The view keeps the cursor in sight. It may stand below the last full
  // page (PgDn puts line 10 on the top row); it never starts below line 10.
  if (cursor_line_ < view_top_) view_top_ = cursor_line_;
  if (cursor_line_ >= view_top_ + rows_) view_top_ = cursor_line_ - rows_ + 1;
  view_top_ = std::clamp(view_top_, 0, kLineCount - 1);
  lost_ = lost;
  ++operations_;
  return cursor();
}

TextModel::Snapshot TextModel::Capture() const {
  Snapshot snapshot;
  for (std::size_t i = 0; i < snapshot.stored.size(); ++i) snapshot.stored[i] = lines_[i].str();
  snapshot.working = working_;
  snapshot.line = cursor_line_;
  snapshot.column = cursor_column_;
  snapshot.view_top = view_top_;
  return snapshot;
}

void TextModel::Restore(const Snapshot& snapshot) {
  for (std::size_t i = 0; i < snapshot.stored.size(); ++i) lines_[i].Assign(snapshot.stored[i]);
  working_ = snapshot.working;
  cursor_line_ = snapshot.line;
  cursor_column_ = snapshot.column;
  view_top_ = snapshot.view_top;
}

bool TextModel::SameText(const Snapshot& snapshot) const {
  // The text as shown: the working copy on the cursor line.
  for (int i = 0; i < kLineCount; ++i) {
    const std::string& then = i == snapshot.line ? snapshot.working : snapshot.stored[static_cast<std::size_t>(i)];
    if (then != Line(i + 1)) return false;
  }
  return true;
}

template <typename Change>
EditCursor TextModel::Edit(bool typing, Change change) {
  Snapshot before = Capture();
  const int line = cursor_line_;
  const bool continues = typing && typing_line_ == line && typing_after_ == operations_;
  const bool lost = change();
  if (!SameText(before)) {
    redo_.clear();
    if (!continues) {
      undo_.push_back(std::move(before));
      if (undo_.size() > kUndoSteps) undo_.pop_front();
    }
  }
  const EditCursor now = Finish(lost);
  typing_line_ = typing ? line : -1;
  typing_after_ = operations_;
  return now;
}

EditCursor TextModel::Undo() {
  if (undo_.empty()) return Finish();
  redo_.push_back(Capture());
  Restore(undo_.back());
  undo_.pop_back();
  return Finish();
}

EditCursor TextModel::Redo() {
  if (redo_.empty()) return Finish();
  undo_.push_back(Capture());
  Restore(redo_.back());
  redo_.pop_back();
  return Finish();
}

void TextModel::LoadScratch() {
  // The working copy may be one character longer than a stored line can be.
  for (std::size_t i = 0; i < scratch_.size(); ++i) scratch_[i].assign(lines_[i].view());
  scratch_[static_cast<std::size_t>(cursor_line_)].assign(working_);
}

void TextModel::SaveScratch() {
  for (std::size_t i = 0; i < scratch_.size(); ++i) lines_[i].Assign(scratch_[i]);
  working_ = lines_[static_cast<std::size_t>(cursor_line_)].str();
  ClampColumn();
}

int TextModel::RewrapStart(int edited) const {
  // The re-wrap starts at the line above when the edited line continues its
  // paragraph, so a first word that now fits there moves up before anything
  // is pushed down (and nothing is lost at line 10 that would still fit).
  if (edited > 0 && EndsWithBlank(lines_[static_cast<std::size_t>(edited - 1)].str())) return edited - 1;
  return edited;
}

bool TextModel::RewrapFrom(int from, int join) {
  LoadScratch();
  const bool lost = RewrapParagraph(scratch_, from, &cursor_line_, &cursor_column_, -1, join);
  SaveScratch();
  return lost;
}

EditCursor TextModel::RewrapAll() {
  LoadScratch();
  RewrapWholeText(scratch_, &cursor_line_, &cursor_column_);
  SaveScratch();
  return Finish();
}

EditCursor TextModel::ReplaceText(const DescriptionLineArray& lines) {
  return Edit(false, [&] {
    for (std::size_t i = 0; i < scratch_.size(); ++i) scratch_[i].assign(lines[i].view());
    cursor_line_ = 0;
    cursor_column_ = 0;
    view_top_ = 0;
    const bool lost = RewrapWholeText(scratch_);
    SaveScratch();
    return lost;
  });
}

EditCursor TextModel::Paste(std::string_view text) {
  return Edit(false, [&] {
    LoadScratch();
    Wrapper wrap(scratch_, nullptr, nullptr);
    bool dropped = false;
    int line = cursor_line_;
    const int first = line;
    std::string& start = scratch_[static_cast<std::size_t>(line)];
    const std::string tail = start.substr(static_cast<std::size_t>(cursor_column_));
    start.resize(static_cast<std::size_t>(cursor_column_));
    bool after_cr = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte == '\n' && after_cr) {
        after_cr = false;  // the LF of a CR LF
        continue;
      }
      after_cr = byte == '\r';
      if (byte == '\r' || byte == '\n') {
        if (line == kLineCount - 1) {
          // No line below line 10: the rest of the paste is dropped.
          const std::string_view rest = text.substr(at);
          dropped = std::any_of(rest.begin(), rest.end(),
                                [](char c) { return c == '\t' || static_cast<unsigned char>(c) >= 32; });
          break;
        }
        wrap.SetHardEnd(line);
        wrap.InsertEmptyAfter(line);
        ++line;
        continue;
      }
      // A Tab is a blank; other control characters are not text.
      if (byte < 32 && byte != '\t') continue;
      std::string& into = scratch_[static_cast<std::size_t>(line)];
      if (into.size() >= kLongestUseful) {
        dropped = true;
        continue;
      }
      into.push_back(byte == '\t' ? ' ' : static_cast<char>(byte));
    }
    std::string& end = scratch_[static_cast<std::size_t>(line)];
    wrap.FollowCursor(line, static_cast<int>(end.size()));
    end += tail;
    // One re-wrap over every pasted line, from the first (or the line above
    // it when the paragraph goes on from there) to the end of the paragraph.
    const int from = first > 0 && EndsWithBlank(scratch_[static_cast<std::size_t>(first - 1)]) ? first - 1 : first;
    wrap.set_through(line);
    wrap.Paragraph(from, -1);
    wrap.GiveBack(&cursor_line_, &cursor_column_);
    SaveScratch();
    return dropped || wrap.lost();
  });
}

EditCursor TextModel::Type(std::uint8_t character) {
  // On line 10 nothing can be typed past column 45: the character is lost.
  if (cursor_line_ == kLineCount - 1 && cursor_column_ >= kLineLength) {
    const bool typing = typing_after_ == operations_;
    const EditCursor now = Finish(true);
    if (typing) typing_after_ = operations_;  // the typing step stays open
    return now;
  }
  return Edit(true, [&] {
    const auto at = static_cast<std::size_t>(cursor_column_);
    const char c = static_cast<char>(character);
    if (mode_ == TypingMode::kOvertype && at < working_.size()) {
      working_[at] = c;
    } else {
      working_.insert(at, 1, c);
    }
    ++cursor_column_;
    const bool grew = working_.size() > kWidth;
    // "The line's first blank": no blank stands before the one typed, so the
    // line's first word has changed and may now fit on the line above. Not on
    // the view's top row, whose line above is out of sight.
    const bool first_blank = c == ' ' && working_.find(' ') == at && cursor_line_ != view_top_;
    if (grew || first_blank) return RewrapFrom(RewrapStart(cursor_line_));
    return false;
  });
}

EditCursor TextModel::ToggleMode() {
  mode_ = mode_ == TypingMode::kOvertype ? TypingMode::kInsert : TypingMode::kOvertype;
  return Finish();
}

EditCursor TextModel::Enter() {
  // Lines 9 and 10 have no room for the empty line and the line after it.
  if (cursor_line_ >= kLineCount - 2) return Finish();
  return Edit(false, [&] {
    LoadScratch();
    const int line = cursor_line_;
    std::string& cut_line = scratch_[static_cast<std::size_t>(line)];
    const std::string rest = cut_line.substr(static_cast<std::size_t>(cursor_column_));
    cut_line.resize(static_cast<std::size_t>(cursor_column_));
    Wrapper room(scratch_, nullptr, nullptr);
    room.InsertEmptyAfter(line);
    // The cut-off part goes in front of the line after the empty one when it
    // continues a paragraph there (it ends with a blank) or that line is
    // empty; else it ends its paragraph and starts a line of its own.
    std::string& after = scratch_[static_cast<std::size_t>(line + 2)];
    if (rest.empty() || EndsWithBlank(rest) || after.empty()) {
      after.insert(0, rest);
    } else {
      room.InsertEmptyAfter(line + 1);
      scratch_[static_cast<std::size_t>(line + 2)] = rest;
    }
    cursor_line_ = line + 2;
    cursor_column_ = 0;
    const bool lost = RewrapParagraph(scratch_, cursor_line_, &cursor_line_, &cursor_column_);
    SaveScratch();
    return room.lost() || lost;
  });
}

bool TextModel::DeleteHere() {
  if (working_.empty()) {
    if (cursor_line_ == 0) return false;
    // The empty line goes; the cursor goes to just past the end of the line
    // above, except on the view's top row, where it stays.
    LoadScratch();
    Wrapper text(scratch_, nullptr, nullptr);
    text.RemoveLine(cursor_line_);
    if (cursor_line_ != view_top_) {
      --cursor_line_;
      cursor_column_ = static_cast<int>(scratch_[static_cast<std::size_t>(cursor_line_)].size());
    } else {
      cursor_column_ = 0;
    }
    SaveScratch();
    return false;
  }
  if (static_cast<std::size_t>(cursor_column_) < working_.size()) {
    working_.erase(static_cast<std::size_t>(cursor_column_), 1);
    return RewrapFrom(RewrapStart(cursor_line_));
  }
  // Just past the end: the user joins this line and the next one.
  return RewrapFrom(RewrapStart(cursor_line_), cursor_line_);
}

EditCursor TextModel::Delete() {
  return Edit(false, [&] { return DeleteHere(); });
}

EditCursor TextModel::Backspace() {
  if (cursor_line_ == 0 && cursor_column_ == 0) return Finish();
  // Left followed by Delete, as one step.
  return Edit(false, [&] {
    StepLeft();
    return DeleteHere();
  });
}

void TextModel::StepLeft() {
  if (cursor_column_ > 0) {
    --cursor_column_;
  } else if (cursor_line_ > 0) {
    GoToLine(cursor_line_ - 1);
    cursor_column_ = static_cast<int>(working_.size());
  }
}

EditCursor TextModel::Left() {
  StepLeft();
  return Finish();
}

EditCursor TextModel::Right() {
  if (static_cast<std::size_t>(cursor_column_) < working_.size()) {
    ++cursor_column_;
  } else if (cursor_line_ < kLineCount - 1) {
    GoToLine(cursor_line_ + 1);
    cursor_column_ = 0;
  }
  return Finish();
}

EditCursor TextModel::Up() {
  GoToLine(cursor_line_ - 1);
  ClampColumn();
  return Finish();
}

EditCursor TextModel::Down() {
  GoToLine(cursor_line_ + 1);
  ClampColumn();
  return Finish();
}

EditCursor TextModel::Home() {
  cursor_column_ = 0;
  return Finish();
}

EditCursor TextModel::End() {
  cursor_column_ = static_cast<int>(working_.size());
  return Finish();
}

EditCursor TextModel::PageUp() {
  if (view_top_ == 0) {
    // Already on the first page: to its top row.
    GoToLine(0);
  } else {
    const int row = cursor_line_ - view_top_;
    view_top_ = std::max(0, view_top_ - rows_);
    GoToLine(view_top_ + row);
  }
  ClampColumn();
  return Finish();
}

EditCursor TextModel::PageDown() {
  if (view_top_ + rows_ >= kLineCount) {
    // The view shows line 10 already.
    GoToLine(kLineCount - 1);
  } else {
    // The view moves a page down, even when that leaves rows below line 10
    // empty, and the cursor goes to its top row.
    view_top_ += rows_;
    GoToLine(view_top_);
  }
  ClampColumn();
  return Finish();
}

EditCursor TextModel::FirstLine() {
  GoToLine(0);
  cursor_column_ = 0;
  return Finish();
}

EditCursor TextModel::LastLine() {
  // Line 10, keeping the column as the other vertical moves do.
  GoToLine(kLineCount - 1);
  ClampColumn();
  return Finish();
}

EditCursor TextModel::MoveTo(int line, int column) {
  GoToLine(std::clamp(line, 1, kLineCount) - 1);
  cursor_column_ = std::max(column, 1) - 1;
  ClampColumn();
  return Finish();
}

bool TextModel::HandleKey(int code) {
  if (code >= 32 && code <= 255) {
    Type(static_cast<std::uint8_t>(code));
    return true;
  }
  switch (code) {
    case key::kInsert: ToggleMode(); return true;
    case key::kEnter: Enter(); return true;
    case key::kBackspace: Backspace(); return true;
    case key::kDelete: Delete(); return true;
    case key::kLeft: Left(); return true;
    case key::kRight: Right(); return true;
    case key::kUp: Up(); return true;
    case key::kDown: Down(); return true;
    case key::kHome: Home(); return true;
    case key::kEnd: End(); return true;
    case key::kPgUp: PageUp(); return true;
    case key::kPgDn: PageDown(); return true;
    case key::kCtrlPgUp: FirstLine(); return true;
    case key::kCtrlPgDn: LastLine(); return true;
    case key::kCtrlZ: Undo(); return true;
    case key::kCtrlY: Redo(); return true;
    default: return false;
  }
}

}  // namespace tavro
