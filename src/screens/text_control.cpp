/*
 * Puts a text model on the screen as a form control: it turns keys, pastes, clicks and wheel
 * notches into model calls and then draws the whole control again. The model owns the cursor, the
 * view's top line and the wrapping, while the control keeps only geometry and pointers to the
 * caller's lines, line ends and history. The model exists only once lines are attached, so most
 * entry points test for it first. Every layout builds a new model, which is why the set-up calls
 * belong before any editing.
 */
#include "screens/text_control.h"

#include <algorithm>
#include <cstdlib>

#include "platform/key_codes.h"

namespace tavro {

namespace {

constexpr int kFocusedFrameStyle = 2;    // double line
constexpr int kUnfocusedFrameStyle = 1;  // single line

}  // namespace

TextControl::TextControl(ui::Toolkit& toolkit, int left, int top, int width, int height)
    : toolkit_(toolkit), outer_{left, top, left + width - 1, top + height - 1} {
  Layout();
}

// Derives text area and scroll bar from the outer area. The editor's control at (17,8), 48 by 11,
// covers (17,8)-(64,18); framed, the text gets (18,9)-(62,17), exactly the 45 columns of a full
// line, and the bar gets column 63. Nine rows for ten lines means the view must scroll.
void TextControl::Layout() {
  const ui::Rect inner =
      framed_ ? ui::Rect{outer_.left + 1, outer_.top + 1, outer_.right - 1, outer_.bottom - 1} : outer_;
  text_area_ = {inner.left, inner.top, inner.right - 1, inner.bottom};
  scroll_bar_.SetPlace(inner.right, inner.top, inner.height());
  // Replaces any earlier model, cursor and view included; the view height is kept at 1 or more
  // even for a tiny area.
  if (lines_ != nullptr) model_.emplace(*lines_, *ends_, *history_, std::max(1, text_area_.height()));
}

// Only the addresses are kept, so all three objects must outlive the control.
void TextControl::AttachLines(DescriptionLineArray& lines, DescriptionLineEndArray& ends, EditHistory& history) {
  lines_ = &lines;
  ends_ = &ends;
  history_ = &history;
  Layout();
}

void TextControl::FrameOn() {
  framed_ = true;
  Layout();
}

void TextControl::Rewrap() {
  if (model_) model_->RewrapAll();
}

// Needs attached lines: it reads the model without a test, so callers check first.
int TextControl::Thumb() const {
  // The mark follows the cursor line: track cell (n * track) div 10 for line
  // n of lines 1 to 9, the last cell for line 10.
  return ui::ScrollBar::ThumbForView(model_->cursor().line, TextModel::kLineCount, scroll_bar_.track_length());
}

void TextControl::Draw(bool focused) {
  focused_ = focused;
  const ui::ControlColourSet& colours = toolkit_.colours();
  if (framed_) {
    const std::uint8_t frame = colours.FrameColours.text(focused);
    toolkit_.FrameBox(outer_, frame, focused ? kFocusedFrameStyle : kUnfocusedFrameStyle);
  }
  const std::uint8_t text = focused ? colours.EditColours.normal_hot : colours.EditColours.normal;
  if (model_) {
    const int top = model_->cursor().view_top;
    const auto width = static_cast<std::size_t>(text_area_.width());
    std::string shown;
    for (int row = 0; row < text_area_.height(); ++row) {
      // Cut, then padded to the full width, so a shortened line leaves no old characters behind.
      shown.assign(model_->Line(top + row).substr(0, width));
      shown.resize(width, ' ');
      toolkit_.Write(text_area_.left, text_area_.top + row, text, shown);
    }
  } else {
    toolkit_.FillArea(text_area_, text, ' ');
  }
  if (focused && model_) {
    scroll_bar_.Draw(toolkit_, text, Thumb());
  } else {
    scroll_bar_.DrawBlank(toolkit_, text);
  }
}

void TextControl::Leave() {
  if (model_) model_->Store();
}

bool TextControl::HandleKey(int key, ui::Form& form) {
  // Tested before the model, which therefore never sees the leave key; 0 stands for no leave key
  // set.
  if (leave_key_ != 0 && key == leave_key_) {
    form.FocusNext();
    return true;
  }
  if (!model_ || !model_->HandleKey(key)) return false;
  // Everything is drawn, not just the cursor line, since wrapping can change other lines too.
  Draw(true);
  RingWhenLost();
  return true;
}

bool TextControl::HandlePaste(std::string_view text, ui::Form& form) {
  (void)form;
  if (!model_) return false;
  model_->Paste(text);
  Draw(true);
  RingWhenLost();
  return true;
}

void TextControl::RingWhenLost() {
  // Text is never lost silently: one bell for the key or paste that lost it.
  if (model_->LostText()) toolkit_.Bell();
}

// The arrows move one line and return. Page and thumb presses share the code below, which goes to
// the pressed place and keeps the column.
void TextControl::ClickScrollBar(int column, int row) {
  const ui::ScrollPress press = scroll_bar_.Press(column, row, Thumb());
  switch (press.kind) {
    case ui::ScrollPress::Kind::kNone: return;
    case ui::ScrollPress::Kind::kLineUp: model_->LineUp(); return;
    case ui::ScrollPress::Kind::kLineDown: model_->LineDown(); return;
    case ui::ScrollPress::Kind::kPageUp:
    case ui::ScrollPress::Kind::kPageDown:
    case ui::ScrollPress::Kind::kThumb: break;
  }
  const EditCursor now = model_->cursor();
  if (press.track_index <= 0) {
    model_->MoveTo(1, now.column);
  } else if (press.track_index >= press.track_length - 1) {
    model_->MoveTo(TextModel::kLineCount, now.column);
  } else {
    // Another cell: to the first line whose mark stands on it, so the mark
    // lands where the user clicked and the view follows.
    for (int line = 1; line <= TextModel::kLineCount; ++line) {
      if (ui::ScrollBar::ThumbForView(line, TextModel::kLineCount, press.track_length) >= press.track_index) {
        model_->MoveTo(line, now.column);
        break;
      }
    }
  }
}

bool TextControl::HandleMouse(const ui::Event& event, bool had_focus, ui::Form& form) {
  (void)form;
  if (!event.IsPress() || !model_) return false;
  // A click that brings the focus only brings the focus: the cursor stays.
  if (!had_focus) return true;
  if (text_area_.Contains(event.column, event.row)) {
    const int top = model_->cursor().view_top;
    model_->MoveTo(top + event.row - text_area_.top, event.column - text_area_.left + 1);
  } else if (scroll_bar_.Contains(event.column, event.row)) {
    ClickScrollBar(event.column, event.row);
  } else {
    return false;
  }
  Draw(true);
  return true;
}

bool TextControl::HandleWheel(int notches, ui::Form& form) {
  if (!model_ || notches == 0) return false;
  const int key = notches < 0 ? key::kUp : key::kDown;
  for (int notch = 0; notch < std::abs(notches); ++notch) model_->HandleKey(key);
  // The wheel may turn while another control has the focus, so the form is asked instead of
  // assuming it.
  Draw(form.HasFocus(*this));
  return true;
}

std::optional<ui::TextCursor> TextControl::Cursor() const {
  if (!model_) return std::nullopt;
  const EditCursor c = model_->cursor();
  ui::TextCursor cursor;
  cursor.shape =
      model_->mode() == TypingMode::kInsert ? platform::CursorShape::kInsert : platform::CursorShape::kNormal;
  cursor.column = text_area_.left + c.column - 1;
  cursor.row = text_area_.top + c.line - c.view_top;
  return cursor;
}

}  // namespace tavro
