#pragma once
// A read-only text window over an array of lines: it shows the lines from
// a top line T (and a first column), scrolls by keys, by its scroll bars and
// the mouse, can be moved (Ctrl+F5 and the arrow keys, or by dragging its
// top border), resized (dragging its bottom-right corner) and zoomed to the
// whole screen (a double click on its top border) where that is allowed,
// and closes with Escape, F10 or its close button. No line is current or
// highlighted: the window only scrolls.
//
// Set it up after creating it and before running it; Run browses until the
// user closes the window, and Release (or destroying the object) puts back
// what lay beneath it. It runs as a form: the window's frame (close button,
// moving, and zooming by a double click on the top border), then the text
// with its scroll bars, which has the focus and takes the mouse everywhere
// else (the wheel scrolls wherever the pointer is).
//
// Geometry, relative to the window's rectangle (left, top, right, bottom):
// the text fills the interior (left+1, top+1)-(right-1, bottom-1); the
// vertical scroll bar stands on the right border from top+1 (up arrow) to
// bottom-1 (down arrow); the horizontal one on the bottom border from
// left+1 (left arrow) to right-1 (right arrow). Every coordinate follows the
// window when it moves.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "ui/control_colours.h"
#include "ui/form.h"
#include "ui/screen.h"
#include "ui/scroll_bar.h"
#include "ui/toolkit.h"
#include "ui/window.h"
#include "ui/window_frame_control.h"

namespace tavro::ui {

class BrowseWindow {
 public:
  explicit BrowseWindow(Toolkit& toolkit);
  ~BrowseWindow();
  BrowseWindow(const BrowseWindow&) = delete;
  BrowseWindow& operator=(const BrowseWindow&) = delete;

  // --- set-up ---

  // The lines to show, each cut to `width` characters. The lines are not
  // copied: they must outlive the window's run.
  void SetLines(std::span<const std::string_view> lines, int width);
  void SetScrollBars(bool vertical, bool horizontal);
  // The highest first column the text can be scrolled to; 1 keeps it from
  // ever scrolling sideways. Without a limit (or with 0) it is the one that
  // shows the end of a line of the full width.
  void SetHorizontalLimit(int column);
  void SetResizable(bool on) { resizable_ = on; }
  void SetZoomable(bool on) { zoomable_ = on; }
  void SetTitle(std::string title) { settings_.title = std::move(title); }
  void SetRectangle(const Rect& area) { settings_.area = area; }
  void SetFrameStyle(int style) { settings_.frame_style = style; }
  void SetColours(const WindowColours& colours) { settings_.colours = colours; }

  // --- running ---

  // Draws the window at line 1, column 1, and browses until the user closes
  // it. The text cursor is hidden meanwhile and given back afterwards.
  void Run();
  // Removes the window; the cells beneath it show what they showed before.
  void Release();

  // --- what it shows ---

  long top_line() const { return top_; }      // T, 1-based
  int first_column() const { return left_; }  // 1-based
  Rect rectangle() const;
  int text_rows() const;
  int text_columns() const;
  // The cells of the scroll bars in the window's present place.
  ScrollBar vertical_bar() const;
  // The slider's track cell (0-based) for the present top line.
  int SliderCell() const;

 private:
  long line_count() const { return static_cast<long>(lines_.size()); }
  int column_limit() const;

  void PaintContents();
  void PaintText();
  void PaintVerticalBar();
  void PaintHorizontalBar();
  void Refresh();

  // The text and its scroll bars as the form's control.
  class View : public Control {
   public:
    explicit View(BrowseWindow& owner) : owner_(owner) {}
    void Draw(bool) override { owner_.PaintContents(); }
    bool HandleKey(int key, Form& form) override;
    bool Contains(int, int) const override { return true; }
    bool HandleMouse(const Event& event, bool had_focus, Form& form) override;
    bool HandleWheel(int notches, Form& form) override;

   private:
    BrowseWindow& owner_;
  };

  // Returns true when the key closes the window.
  bool HandleKey(int code);
  void HandlePress(const Event& event);
  void HandleDrag(const Event& event);
  void ScrollTo(long top);
  void ScrollColumnTo(int left);
  void SetTopFromTrack(int row);
  void SetColumnFromTrack(int column);
  void Reshape(const Rect& area);
  void ToggleZoom();

  Toolkit& toolkit_;
  WindowSettings settings_;
  std::unique_ptr<Window> window_;
  WindowFrameControl frame_;
  View view_{*this};
  Form form_;
  std::span<const std::string_view> lines_;
  int width_ = 0;
  bool vertical_bar_ = true;
  bool horizontal_bar_ = false;
  int horizontal_limit_ = 0;  // 0: no limit set
  bool resizable_ = true;
  bool zoomable_ = true;
  long top_ = 1;
  int left_ = 1;

  // The mouse, while the button is held.
  enum class Held { kNothing, kVerticalTrack, kHorizontalTrack, kCorner };
  Held held_ = Held::kNothing;
  bool zoomed_ = false;
  Rect unzoomed_;  // the rectangle to go back to from the zoomed window
};

// The smallest window: the frame, a close button and a scroll bar's arrows
// need this many columns and rows.
inline constexpr int kBrowseMinimumColumns = 12;
inline constexpr int kBrowseMinimumRows = 5;

}  // namespace tavro::ui
