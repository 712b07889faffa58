#pragma once
// The framed, word-wrapping text control on which the description is typed:
// a form control over the text model. Set up in this order: create (outer
// area), AttachLines, FrameOn, Rewrap, SetLeaveKey.
//
// Look: the frame on the border of the outer area, double line in
// FrameColours' 3rd value with the focus, single line in the 1st without;
// the text in EditColours' 2nd value with the focus, the 1st without, each
// line followed by blanks to the width; the column right of the text holds
// the scroll bar with the focus and is blank without it. The scroll bar's
// mark follows the cursor line. The text cursor is the underline in
// overtype mode and the block of insert mode.
//
// Input: the keys of the text model (Ctrl+Z and Ctrl+Y undo and redo); the
// leave key asks the form to move the focus on; a pasted text goes to the
// model as one paste, and the control is drawn once afterwards. A key or
// paste that loses characters rings the bell once. A left
// click on the text moves the cursor there, on the scroll bar it moves a
// line or to a place; a click that gives the control the focus only does that.
// The mouse wheel moves the cursor a line a notch.

#include <optional>
#include <string>
#include <string_view>

#include "description/text_model.h"
#include "ui/form.h"
#include "ui/scroll_bar.h"

namespace tavro {

class TextControl : public ui::Control {
 public:
  // The outer area: left column, top row, width, height.
  TextControl(ui::Toolkit& toolkit, int left, int top, int width, int height);

  // The lines and their ends edited in place (all ten of at most 45
  // characters), the steps kept in `history`.
  void AttachLines(DescriptionLineArray& lines, DescriptionLineEndArray& ends, EditHistory& history);
  // The frame on the border of the outer area; the text area is the area
  // inside it less its rightmost column, which holds the scroll bar.
  void FrameOn();
  // The whole text re-wrapped once (the control's set-up).
  void Rewrap();
  void SetLeaveKey(int code) { leave_key_ = code; }

  // The model, for the screen and the tests (present once lines are attached).
  TextModel& model() { return *model_; }
  const TextModel& model() const { return *model_; }
  ui::Rect text_area() const { return text_area_; }

  // --- ui::Control ---
  void Draw(bool focused) override;
  void Leave() override;
  bool HandleKey(int key, ui::Form& form) override;
  bool HandlePaste(std::string_view text, ui::Form& form) override;
  bool Contains(int column, int row) const override { return outer_.Contains(column, row); }
  bool HandleMouse(const ui::Event& event, bool had_focus, ui::Form& form) override;
  // A line up or down a notch, as Up and Down move (the view following).
  bool HandleWheel(int notches, ui::Form& form) override;
  std::optional<ui::TextCursor> Cursor() const override;

 private:
  void Layout();
  // The scroll bar's mark for the cursor line, as a cell of its track.
  int Thumb() const;
  void ClickScrollBar(int column, int row);
  void RingWhenLost();

  ui::Toolkit& toolkit_;
  ui::Rect outer_;
  bool framed_ = false;
  ui::Rect text_area_;
  ui::ScrollBar scroll_bar_;
  DescriptionLineArray* lines_ = nullptr;
  DescriptionLineEndArray* ends_ = nullptr;
  EditHistory* history_ = nullptr;
  std::optional<TextModel> model_;
  int leave_key_ = 0;
  bool focused_ = false;
};

}  // namespace tavro
