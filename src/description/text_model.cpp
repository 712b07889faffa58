#include "description/text_model.h"

#include <algorithm>

#include "description/line_ends.h"
#include "platform/key_codes.h"

namespace tavro {

namespace {

constexpr int kCount = kDescriptionLineCount;
constexpr std::size_t kWidth = kDescriptionLineLength;
using Lines = PlainLines;
using Ends = DescriptionLineEndArray;

bool EndsWithBlank(std::string_view line) { return !line.empty() && line.back() == ' '; }
bool OnlyBlanks(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The longest a line can be and still have characters that survive: its
// characters past 450 can never stand on one of the ten lines.
constexpr std::size_t kLongestUseful = kWidth * kCount;

// An empty line, the line above an empty line and line 10 end hard: no
// paragraph goes on across a gap or below the last line.
void SettleEnds(const Lines& lines, Ends& ends) {
  for (int i = 0; i < kCount; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (i == kCount - 1 || lines[at].empty() || lines[at + 1].empty()) ends[at] = LineEnd::kHard;
  }
}

// The paragraph rules at work on plain lines and their ends. It follows the
// cursor, and the last line a re-wrap must reach, through the lines that are
// inserted and removed, and notes whether characters were lost.
//
// The cursor stays with the character it stands on; standing just past the
// end of a line, it stays just after that line's last character. So it
// follows its word down when the word is broken off, and up when the word
// moves onto the line above by filling.
class Wrapper {
 public:
  Wrapper(Lines& lines, Ends& ends, const int* line, const int* offset) : lines_(lines), ends_(ends) {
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
  void SetEnd(int i, LineEnd end) { ends_[static_cast<std::size_t>(i)] = end; }
  LineEnd EndOf(int i) const { return ends_[static_cast<std::size_t>(i)]; }

  // Whether line `i` flows into the next: a soft end while the line ends
  // with a blank.
  bool Flows(int i) const { return i < kCount - 1 && EndOf(i) == LineEnd::kSoft && EndsWithBlank(Text(i)); }

  // Makes room for a new, empty line with a hard end after line `i` (0 to
  // 8). The lines below move down with their ends. The line that goes is
  // line 10 when it is empty, else the lowest empty line below the
  // insertion point that stands next to another empty line (not the
  // cursor's: that one is in use), else line 10 with its text.
  void InsertEmptyAfter(int i) {
    const int gone = LineThatGivesWay(i);
    if (gone == kCount - 1 && !At(kCount - 1).empty()) lost_ = true;
    std::rotate(lines_.begin() + i + 1, lines_.begin() + gone, lines_.begin() + gone + 1);
    std::rotate(ends_.begin() + i + 1, ends_.begin() + gone, ends_.begin() + gone + 1);
    At(i + 1).clear();
    SetEnd(i + 1, LineEnd::kHard);
    if (cursor_line_ > i && cursor_line_ < gone) {
      ++cursor_line_;
    } else if (cursor_line_ == gone && gone == kCount - 1) {
      // Its line was pushed out: it stays on the last line, past its end.
      cursor_offset_ = static_cast<int>(At(kCount - 1).size());
    }
    if (through_ > i && through_ < gone) ++through_;
  }

  // Removes line `i`; the lines below move up with their ends and the last
  // line becomes empty.
  void RemoveLine(int i) {
    std::rotate(lines_.begin() + i, lines_.begin() + i + 1, lines_.end());
    std::rotate(ends_.begin() + i, ends_.begin() + i + 1, ends_.end());
    At(kCount - 1).clear();
    SetEnd(kCount - 1, LineEnd::kHard);
    if (cursor_line_ > i) --cursor_line_;
    if (through_ >= i && through_ > 0) --through_;
  }

  // Breaks line `i` (0 to 8), longer than 45 characters.
  void Break(int i) {
    std::string& line = At(i);
    const std::size_t blank_break = BlankBreakPoint(line);
    const std::size_t k = blank_break == 0 ? kWidth : blank_break;
    const bool flows = Flows(i);
    std::string rest = line.substr(k);
    line.resize(k);
    bool rest_kept = true;
    if (OnlyBlanks(rest)) {
      // Blanks alone past the break are padding: dropped, the end kept.
      rest_kept = false;
    } else if (blank_break == 0) {
      // One word longer than a line: cut, and neither part flows.
      InsertEmptyAfter(i);
      At(i + 1) = std::move(rest);
      SetEnd(i, LineEnd::kHard);
    } else if (flows && !At(i + 1).empty()) {
      // The paragraph goes on: the part goes in front of the next line.
      At(i + 1).insert(0, rest);
      if (cursor_line_ == i + 1) cursor_offset_ += static_cast<int>(rest.size());
    } else {
      // A line of its own, which takes over the line's end; the broken line
      // now ends with the blank it broke at, and flows into it.
      const LineEnd end = EndOf(i);
      InsertEmptyAfter(i);
      At(i + 1) = std::move(rest);
      SetEnd(i + 1, end);
      SetEnd(i, LineEnd::kSoft);
    }
    // A cursor on the first character of the broken-off part goes down with
    // it, even when a blank typed just before it now ends the upper line.
    if (cursor_line_ == i && cursor_offset_ >= static_cast<int>(k)) {
      if (rest_kept) {
        cursor_line_ = i + 1;
        cursor_offset_ -= static_cast<int>(k);
      } else {
        cursor_offset_ = static_cast<int>(k);
      }
    }
  }

  // Fills line `i` from the next one while it flows.
  void Fill(int i) {
    std::string& line = At(i);
    while (i + 1 < kCount && Flows(i)) {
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
        // The emptied line goes, and its end with it onto this line.
        SetEnd(i, EndOf(i + 1));
        RemoveLine(i + 1);
      }
    }
  }

  // The user's join: line `i + 1`'s text right after line `i`'s, nothing
  // between; the joined line keeps the next line's end.
  void Join(int i) {
    if (i + 1 >= kCount) return;
    if (cursor_line_ == i + 1) {
      cursor_line_ = i;
      cursor_offset_ += static_cast<int>(At(i).size());
    }
    At(i) += At(i + 1);
    SetEnd(i, EndOf(i + 1));
    RemoveLine(i + 1);
  }

  // The re-wrap after an edit, from line `from` to the end of its paragraph
  // and at least to the `through` line. `join` is joined to the next first.
  void Paragraph(int from, int join) {
    if (join >= 0) Join(join);
    for (int i = from; i < kCount - 1; ++i) {
      const std::string& line = At(i);
      if (line.size() > kWidth) {
        Break(i);
      } else if (!line.empty()) {
        Fill(i);
      }
      // The paragraph ends where the line does not flow, unless the next
      // line must still be broken or belongs to a paste.
      const bool goes_on = Flows(i) || At(i + 1).size() > kWidth || i + 1 <= through_;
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
      if (!OnlyBlanks(std::string_view(last).substr(kWidth))) lost_ = true;
      last.resize(kWidth);
    }
    if (cursor_line_ == kCount - 1) cursor_offset_ = std::min(cursor_offset_, static_cast<int>(last.size()));
  }

 private:
  std::string& At(int i) { return lines_[static_cast<std::size_t>(i)]; }
  const std::string& Text(int i) const { return lines_[static_cast<std::size_t>(i)]; }

  int LineThatGivesWay(int i) const {
    if (Text(kCount - 1).empty()) return kCount - 1;
    for (int j = kCount - 2; j > i; --j) {
      if (j != cursor_line_ && Text(j).empty() && (Text(j - 1).empty() || Text(j + 1).empty())) return j;
    }
    return kCount - 1;
  }

  // Where a line longer than 45 characters is broken at a blank: after the
  // last blank at a position of at most 45 that stands before the line's
  // last character. Returns the upper part's length, or 0 when there is no
  // such blank.
  static std::size_t BlankBreakPoint(const std::string& line) {
    for (std::size_t p = std::min(kWidth, line.size() - 1); p >= 1; --p) {
      if (line[p - 1] == ' ') return p;
    }
    return 0;
  }

  Lines& lines_;
  Ends& ends_;
  int cursor_line_ = -1;  // -1: no cursor to follow
  int cursor_offset_ = 0;
  int through_ = -1;
  bool lost_ = false;
};

}  // namespace

bool RewrapWholeText(Lines& lines, Ends& ends, int* cursor_line, int* cursor_offset) {
  Wrapper wrap(lines, ends, cursor_line, cursor_offset);
  wrap.WholeText();
  wrap.GiveBack(cursor_line, cursor_offset);
  SettleEnds(lines, ends);
  return wrap.lost();
}

bool RewrapParagraph(Lines& lines, Ends& ends, int from, int* cursor_line, int* cursor_offset, int through, int join) {
  Wrapper wrap(lines, ends, cursor_line, cursor_offset);
  wrap.set_through(through);
  wrap.Paragraph(from, join);
  wrap.GiveBack(cursor_line, cursor_offset);
  SettleEnds(lines, ends);
  return wrap.lost();
}

TextModel::TextModel(DescriptionLineArray& lines, DescriptionLineEndArray& ends, EditHistory& history, int visible_rows)
    : lines_(lines),
      ends_(ends),
      history_(history),
      rows_(std::clamp(visible_rows, 1, kLineCount)),
      working_(lines[0].str()) {
  for (std::string& s : scratch_) s.reserve(2 * kWidth + 2);
}

void TextModel::Store() { lines_[static_cast<std::size_t>(cursor_line_)].Assign(working_); }

void TextModel::DropWorkingCopy() {
  const std::string& stored = lines_[static_cast<std::size_t>(cursor_line_)].str();
  if (working_ == stored) return;
  PushStep(Capture());
  working_ = stored;
  ClampColumn();
  typing_line_ = -1;
  Finish();
}

std::string_view TextModel::Line(int line) const {
  if (line < 1 || line > kLineCount) return {};
  if (line - 1 == cursor_line_) return working_;
  return lines_[static_cast<std::size_t>(line - 1)].view();
}

LineEnd TextModel::End(int line) const {
  if (line < 1 || line > kLineCount) return LineEnd::kHard;
  return ends_[static_cast<std::size_t>(line - 1)];
}

bool TextModel::Flows(int line) const {
  if (line < 0 || line >= kLineCount - 1) return false;
  const auto at = static_cast<std::size_t>(line);
  return ends_[at] == LineEnd::kSoft && EndsWithBlank(Line(line + 1));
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
  snapshot.ends = ends_;
  snapshot.working = working_;
  snapshot.line = cursor_line_;
  snapshot.column = cursor_column_;
  snapshot.view_top = view_top_;
  return snapshot;
}

void TextModel::Restore(const Snapshot& snapshot) {
  for (std::size_t i = 0; i < snapshot.stored.size(); ++i) lines_[i].Assign(snapshot.stored[i]);
  ends_ = snapshot.ends;
  working_ = snapshot.working;
  cursor_line_ = snapshot.line;
  cursor_column_ = snapshot.column;
  view_top_ = snapshot.view_top;
}

bool TextModel::SameText(const Snapshot& snapshot) const {
  // The text as shown (the working copy on the cursor line) and its ends.
  if (snapshot.ends != ends_) return false;
  for (int i = 0; i < kLineCount; ++i) {
    const std::string& then = i == snapshot.line ? snapshot.working : snapshot.stored[static_cast<std::size_t>(i)];
    if (then != Line(i + 1)) return false;
  }
  return true;
}

void TextModel::PushStep(Snapshot before) {
  history_.redo.clear();
  history_.undo.push_back(std::move(before));
  if (history_.undo.size() > kUndoSteps) history_.undo.pop_front();
}

template <typename Change>
EditCursor TextModel::Edit(bool typing, Change change) {
  Snapshot before = Capture();
  const int line = cursor_line_;
  const bool continues = typing && typing_line_ == line && typing_after_ == operations_;
  bool lost = false;
  if (PromptUntouched()) {
    // The prompt is a placeholder: the change goes to the text without it.
    RemovePrompt();
    lost = change(/*prompt_removed=*/true);
  } else {
    lost = change(/*prompt_removed=*/false);
  }
  if (!SameText(before)) {
    if (!continues) {
      PushStep(std::move(before));
    } else if (!run_pushed_) {
      // The run's first keys changed nothing (a character overtyped by
      // itself): the step starts from before them.
      PushStep(std::move(run_start_));
    }
    run_pushed_ = true;
  } else if (!continues) {
    run_start_ = std::move(before);
    run_pushed_ = false;
  }
  const EditCursor now = Finish(lost);
  typing_line_ = typing ? line : -1;
  typing_after_ = operations_;
  return now;
}

EditCursor TextModel::Undo() {
  if (history_.undo.empty()) return Finish();
  history_.redo.push_back(Capture());
  Restore(history_.undo.back());
  history_.undo.pop_back();
  return Finish();
}

EditCursor TextModel::Redo() {
  if (history_.redo.empty()) return Finish();
  history_.undo.push_back(Capture());
  Restore(history_.redo.back());
  history_.redo.pop_back();
  return Finish();
}

bool TextModel::PromptUntouched() const { return Line(1) == kDefaultFirstLine; }

void TextModel::RemovePrompt() {
  // Line 1 is emptied where it stands, so nothing else on the screen moves.
  lines_[0].Assign("");
  ends_[0] = LineEnd::kHard;
  if (cursor_line_ == 0) {
    working_.clear();
    cursor_column_ = 0;
  }
}

void TextModel::LoadScratch() {
  // The working copy may be one character longer than a stored line can be.
  for (std::size_t i = 0; i < scratch_.size(); ++i) scratch_[i].assign(lines_[i].view());
  scratch_[static_cast<std::size_t>(cursor_line_)].assign(working_);
  scratch_ends_ = ends_;
}

void TextModel::SaveScratch() {
  SettleEnds(scratch_, scratch_ends_);
  for (std::size_t i = 0; i < scratch_.size(); ++i) lines_[i].Assign(scratch_[i]);
  ends_ = scratch_ends_;
  working_ = lines_[static_cast<std::size_t>(cursor_line_)].str();
  ClampColumn();
}

int TextModel::RewrapStart(int edited) const {
  // The re-wrap starts at the line above when that line flows into the
  // edited one, so a first word that now fits there moves up before
  // anything is pushed down (and nothing is lost at line 10 that would
  // still fit).
  if (edited > 0 && Flows(edited - 1)) return edited - 1;
  return edited;
}

bool TextModel::RewrapFrom(int from, int join) {
  LoadScratch();
  const bool lost = RewrapParagraph(scratch_, scratch_ends_, from, &cursor_line_, &cursor_column_, -1, join);
  SaveScratch();
  return lost;
}

EditCursor TextModel::RewrapAll() {
  LoadScratch();
  RewrapWholeText(scratch_, scratch_ends_, &cursor_line_, &cursor_column_);
  SaveScratch();
  return Finish();
}

EditCursor TextModel::ReplaceText(const DescriptionLineArray& lines) {
  Snapshot before = Capture();
  for (std::size_t i = 0; i < scratch_.size(); ++i) scratch_[i].assign(lines[i].view());
  scratch_ends_ = LineEndsAsRead(lines);
  cursor_line_ = 0;
  cursor_column_ = 0;
  view_top_ = 0;
  const bool lost = RewrapWholeText(scratch_, scratch_ends_);
  SaveScratch();
  if (!SameText(before)) PushStep(std::move(before));
  typing_line_ = -1;
  return Finish(lost);
}

EditCursor TextModel::Paste(std::string_view text) {
  return Edit(false, [&](bool) {
    LoadScratch();
    Wrapper wrap(scratch_, scratch_ends_, nullptr, nullptr);
    bool dropped = false;
    int line = cursor_line_;
    const int first = line;
    const LineEnd old_end = wrap.EndOf(line);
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
        // A pasted line end is a hard end.
        wrap.SetEnd(line, LineEnd::kHard);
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
    wrap.SetEnd(line, old_end);
    // One re-wrap over every pasted line, from the first (or the line above
    // it when that flows into it) to the end of the last one's paragraph.
    const int from = first > 0 && wrap.Flows(first - 1) ? first - 1 : first;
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
  return Edit(true, [&](bool) {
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
  return Edit(false, [&](bool) {
    if (cursor_line_ >= kLineCount - 2) return false;
    LoadScratch();
    const Scratch lines_before = scratch_;
    const DescriptionLineEndArray ends_before = scratch_ends_;
    const int line = cursor_line_;
    const int column = cursor_column_;
    Wrapper wrap(scratch_, scratch_ends_, nullptr, nullptr);
    std::string& cut_line = scratch_[static_cast<std::size_t>(line)];
    const std::string rest = cut_line.substr(static_cast<std::size_t>(column));
    cut_line.resize(static_cast<std::size_t>(column));
    const LineEnd old_end = wrap.EndOf(line);
    wrap.SetEnd(line, LineEnd::kHard);
    // The empty line, then the cut-off part as a line of its own with the
    // old line's end (so a cut inside a paragraph flows on below).
    wrap.InsertEmptyAfter(line);
    if (!rest.empty()) {
      wrap.InsertEmptyAfter(line + 1);
      scratch_[static_cast<std::size_t>(line + 2)] = rest;
      wrap.SetEnd(line + 2, old_end);
    }
    int cursor_line = line + 2;
    int cursor_offset = 0;
    const bool lost =
        wrap.lost() || RewrapParagraph(scratch_, scratch_ends_, cursor_line, &cursor_line, &cursor_offset);
    if (lost) {
      // No room for the lines Enter needs: nothing changes, and the bell rings.
      scratch_ = lines_before;
      scratch_ends_ = ends_before;
      return true;
    }
    cursor_line_ = cursor_line;
    cursor_column_ = cursor_offset;
    SaveScratch();
    return false;
  });
}

bool TextModel::DeleteHere() {
  if (working_.empty()) {
    // The empty line goes, line 1 too. The cursor goes to just past the end
    // of the line above, except on line 1 and on the view's top row, where
    // it stays.
    LoadScratch();
    Wrapper text(scratch_, scratch_ends_, nullptr, nullptr);
    text.RemoveLine(cursor_line_);
    if (cursor_line_ != 0 && cursor_line_ != view_top_) {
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
  // Just past the end: an empty line below goes; else the user joins the
  // next line to this one.
  if (cursor_line_ == kLineCount - 1) return false;
  if (lines_[static_cast<std::size_t>(cursor_line_ + 1)].empty()) {
    LoadScratch();
    Wrapper text(scratch_, scratch_ends_, nullptr, nullptr);
    text.RemoveLine(cursor_line_ + 1);
    SaveScratch();
    return false;
  }
  return RewrapFrom(cursor_line_, cursor_line_);
}

EditCursor TextModel::Delete() {
  const bool on_prompt = cursor_line_ == 0 && PromptUntouched();
  return Edit(false, [&](bool prompt_removed) {
    // Delete on the prompt only takes the prompt away.
    if (prompt_removed && on_prompt) return false;
    return DeleteHere();
  });
}

EditCursor TextModel::Backspace() {
  const bool on_prompt = cursor_line_ == 0 && PromptUntouched();
  if (cursor_line_ == 0 && cursor_column_ == 0 && !on_prompt) return Finish();
  return Edit(false, [&](bool prompt_removed) {
    // Backspace anywhere on the prompt only takes the prompt away.
    if (prompt_removed && on_prompt) return false;
    if (cursor_column_ == 0 && cursor_line_ == 0) return false;
    if (cursor_column_ == 0 && Flows(cursor_line_ - 1)) {
      // Below a line that flows into this one a join changes nothing: the
      // blank at the end of the line above goes, and the words stay apart.
      GoToLine(cursor_line_ - 1);
      cursor_column_ = static_cast<int>(working_.size()) - 1;
      return DeleteHere();
    }
    // Left followed by Delete.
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
