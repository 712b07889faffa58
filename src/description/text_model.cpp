#include "description/text_model.h"

#include <algorithm>

#include "platform/key_codes.h"

namespace tavro {

namespace {

constexpr int kCount = kDescriptionLineCount;
constexpr std::size_t kWidth = kDescriptionLineLength;
using Lines = std::array<std::string, kCount>;

// The cursor as the re-wrap follows it. It stays with the character it
// stands on; standing just past the end of a line, it stays just after that
// line's last character. So it follows its word down when the word is broken
// off, and up when the word moves onto the line above by filling.
struct Follow {
  int line = -1;  // -1: no cursor to follow
  int offset = 0;
};

// Inserts an empty line after line `i`; the lines below move down and the
// last line's text is lost.
void InsertEmptyAfter(Lines& lines, int i, Follow& cursor) {
  std::rotate(lines.begin() + i + 1, lines.end() - 1, lines.end());
  lines[static_cast<std::size_t>(i + 1)].clear();
  if (cursor.line > i) {
    if (cursor.line == kCount - 1) {
      // Its line was pushed out: it stays on the last line, past its end.
      cursor.offset = static_cast<int>(lines[kCount - 1].size());
    } else {
      ++cursor.line;
    }
  }
}

// Removes line `i`; the lines below move up and the last line becomes empty.
void RemoveLine(Lines& lines, int i, Follow& cursor) {
  std::rotate(lines.begin() + i, lines.begin() + i + 1, lines.end());
  lines[kCount - 1].clear();
  if (cursor.line > i) --cursor.line;
}

// Where a line longer than 45 characters is broken: after the last blank at
// a position of at most 45 that stands before the line's last character, or
// after the 45th character. Returns the length of the upper part.
std::size_t BreakPoint(const std::string& line) {
  for (std::size_t p = std::min(kWidth, line.size() - 1); p >= 1; --p) {
    if (line[p - 1] == ' ') return p;
  }
  return kWidth;
}

void Break(Lines& lines, int i, Follow& cursor) {
  std::string& line = lines[static_cast<std::size_t>(i)];
  const std::size_t k = BreakPoint(line);
  const bool next_empty = lines[static_cast<std::size_t>(i + 1)].empty();
  if (next_empty) InsertEmptyAfter(lines, i, cursor);
  std::string& next = lines[static_cast<std::size_t>(i + 1)];
  next.insert(0, line, k, std::string::npos);
  line.resize(k);
  // A cursor on the first character of the broken-off part goes down with
  // it, even when a blank typed just before it now ends the upper line.
  if (cursor.line == i && cursor.offset >= static_cast<int>(k)) {
    cursor.line = i + 1;
    cursor.offset -= static_cast<int>(k);
  }
}

void Fill(Lines& lines, int i, Follow& cursor) {
  std::string& line = lines[static_cast<std::size_t>(i)];
  while (i + 1 < kCount) {
    std::string& next = lines[static_cast<std::size_t>(i + 1)];
    if (next.empty()) return;
    // The first word with the blank after it; a leading blank alone.
    const std::size_t blank = next.find(' ');
    const std::size_t word = blank == std::string::npos ? next.size() : blank + 1;
    if (line.size() + word > kWidth) return;
    if (cursor.line == i + 1) {
      const bool moves =
          cursor.offset < static_cast<int>(word) || (word == next.size() && cursor.offset == static_cast<int>(word));
      if (moves) {
        cursor.line = i;
        cursor.offset += static_cast<int>(line.size());
      } else {
        cursor.offset -= static_cast<int>(word);
      }
    }
    line.append(next, 0, word);
    next.erase(0, word);
    if (next.empty()) RemoveLine(lines, i + 1, cursor);
  }
}

void CutLastLine(Lines& lines, Follow& cursor) {
  std::string& last = lines[kCount - 1];
  if (last.size() > kWidth) last.resize(kWidth);
  if (cursor.line == kCount - 1) cursor.offset = std::min(cursor.offset, static_cast<int>(last.size()));
}

Follow MakeFollow(const int* line, const int* offset) {
  Follow f;
  if (line != nullptr && offset != nullptr) {
    f.line = *line;
    f.offset = *offset;
  }
  return f;
}

void GiveBack(const Follow& f, int* line, int* offset) {
  if (line != nullptr && offset != nullptr) {
    *line = f.line;
    *offset = f.offset;
  }
}

}  // namespace

void RewrapWholeText(Lines& lines, int* cursor_line, int* cursor_offset) {
  Follow cursor = MakeFollow(cursor_line, cursor_offset);
  for (int i = 0; i < kCount - 1; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    if (line.size() > kWidth) {
      Break(lines, i, cursor);
    } else if (!line.empty()) {
      Fill(lines, i, cursor);
    }
  }
  CutLastLine(lines, cursor);
  GiveBack(cursor, cursor_line, cursor_offset);
}

void RewrapParagraph(Lines& lines, int from, int* cursor_line, int* cursor_offset) {
  Follow cursor = MakeFollow(cursor_line, cursor_offset);
  // Line by line to the end of the paragraph: the first empty line.
  for (int i = from; i < kCount - 1; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    if (line.empty()) break;
    if (line.size() > kWidth) {
      Break(lines, i, cursor);
    } else {
      Fill(lines, i, cursor);
    }
  }
  CutLastLine(lines, cursor);
  GiveBack(cursor, cursor_line, cursor_offset);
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

EditCursor TextModel::Finish() {
  if (cursor_line_ < view_top_) view_top_ = cursor_line_;
  if (cursor_line_ >= view_top_ + rows_) view_top_ = cursor_line_ - rows_ + 1;
  view_top_ = std::clamp(view_top_, 0, kLineCount - rows_);
  return cursor();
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
  // The re-wrap starts at the line above when it belongs to the same
  // paragraph, so a first word that now fits there moves up before anything
  // is pushed down (and nothing is lost at line 10 that would still fit).
  if (edited > 0 && !lines_[static_cast<std::size_t>(edited - 1)].empty()) return edited - 1;
  return edited;
}

void TextModel::RewrapFrom(int from) {
  LoadScratch();
  RewrapParagraph(scratch_, from, &cursor_line_, &cursor_column_);
  SaveScratch();
}

EditCursor TextModel::RewrapAll() {
  LoadScratch();
  RewrapWholeText(scratch_, &cursor_line_, &cursor_column_);
  SaveScratch();
  return Finish();
}

EditCursor TextModel::Type(std::uint8_t character) {
  // On line 10 nothing can be typed past column 45.
  if (cursor_line_ == kLineCount - 1 && cursor_column_ >= kLineLength) return Finish();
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
  if (grew || first_blank) RewrapFrom(RewrapStart(cursor_line_));
  return Finish();
}

EditCursor TextModel::ToggleMode() {
  mode_ = mode_ == TypingMode::kOvertype ? TypingMode::kInsert : TypingMode::kOvertype;
  return Finish();
}

EditCursor TextModel::Enter() {
  // Lines 9 and 10 have no room for the empty line and the line after it.
  if (cursor_line_ >= kLineCount - 2) return Finish();
  LoadScratch();
  const int line = cursor_line_;
  std::string& cut_line = scratch_[static_cast<std::size_t>(line)];
  const std::string rest = cut_line.substr(static_cast<std::size_t>(cursor_column_));
  cut_line.resize(static_cast<std::size_t>(cursor_column_));
  std::rotate(scratch_.begin() + line + 1, scratch_.end() - 1, scratch_.end());
  scratch_[static_cast<std::size_t>(line + 1)].clear();
  scratch_[static_cast<std::size_t>(line + 2)].insert(0, rest);
  cursor_line_ = line + 2;
  cursor_column_ = 0;
  RewrapParagraph(scratch_, cursor_line_, &cursor_line_, &cursor_column_);
  SaveScratch();
  return Finish();
}

EditCursor TextModel::Delete() {
  if (working_.empty()) {
    if (cursor_line_ == 0) return Finish();
    // The empty line goes; the cursor goes to just past the end of the line
    // above, except on the view's top row, where it stays.
    LoadScratch();
    Follow none;
    RemoveLine(scratch_, cursor_line_, none);
    if (cursor_line_ != view_top_) {
      --cursor_line_;
      cursor_column_ = static_cast<int>(scratch_[static_cast<std::size_t>(cursor_line_)].size());
    } else {
      cursor_column_ = 0;
    }
    SaveScratch();
    return Finish();
  }
  // Past the end nothing is deleted, but the re-wrap still runs, so the
  // next line's first word comes up when it fits.
  if (static_cast<std::size_t>(cursor_column_) < working_.size()) {
    working_.erase(static_cast<std::size_t>(cursor_column_), 1);
  }
  RewrapFrom(RewrapStart(cursor_line_));
  return Finish();
}

EditCursor TextModel::Backspace() {
  if (cursor_line_ == 0 && cursor_column_ == 0) return Finish();
  Left();
  return Delete();
}

EditCursor TextModel::Left() {
  if (cursor_column_ > 0) {
    --cursor_column_;
  } else if (cursor_line_ > 0) {
    GoToLine(cursor_line_ - 1);
    cursor_column_ = static_cast<int>(working_.size());
  }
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
    // The view moves a page down (as far as it can while full) and the
    // cursor goes to the row that page would start at.
    const int next_top = view_top_ + rows_;
    view_top_ = std::min(next_top, kLineCount - rows_);
    GoToLine(std::min(next_top, kLineCount - 1));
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
    default: return false;
  }
}

EditCursor TextModel::ReplaceText(const DescriptionLineArray& lines) {
  lines_ = lines;
  cursor_line_ = 0;
  cursor_column_ = 0;
  view_top_ = 0;
  working_ = lines_[0].str();
  return Finish();
}

}  // namespace tavro
