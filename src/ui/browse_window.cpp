/*
 * Shows borrowed lines of text in a modal window and scrolls them until the user closes it. Run
 * builds a new Window from the settings and gives control to a form with two participants, the
 * frame and the view. The view passes keys, presses and drags to the owner's handlers, which move
 * top_ and left_, the first shown line and column, both counted from 1. ScrollTo and
 * ScrollColumnTo repaint only when the position really changes. The lines must outlive Run, and
 * the window stays until Release or the destructor.
 */
#include "ui/browse_window.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "ui/modal.h"

namespace tavro::ui {

namespace {

inline constexpr std::uint8_t kArrowLeft = 0x1B;
inline constexpr std::uint8_t kArrowRight = 0x1A;

}  // namespace

BrowseWindow::BrowseWindow(Toolkit& toolkit) : toolkit_(toolkit), form_(toolkit) {
  settings_.area = {1, 1, platform::kScreenColumns, platform::kScreenRows};
  // The close button gives the same result as Escape and F10 do in View::HandleKey, so the form
  // ends alike for each.
  frame_.SetCloseResult(kFormFinished);
  form_.Add(frame_);
  form_.Add(view_);
}

BrowseWindow::~BrowseWindow() { Release(); }

void BrowseWindow::SetLines(std::span<const std::string_view> lines, int width) {
  lines_ = lines;
  width_ = std::max(width, 0);
}

void BrowseWindow::SetScrollBars(bool vertical, bool horizontal) {
  vertical_bar_ = vertical;
  horizontal_bar_ = horizontal;
}

// A limit of 0 means that none is fixed, and column_limit works it out from the text width.
void BrowseWindow::SetHorizontalLimit(int column) { horizontal_limit_ = std::max(column, 0); }

// Resizing and zooming change only the live window's area, so that one counts as soon as the
// window exists; the settings keep the area for the next Run.
Rect BrowseWindow::rectangle() const { return window_ ? window_->settings().area : settings_.area; }

int BrowseWindow::text_rows() const { return rectangle().height() - 2; }

int BrowseWindow::text_columns() const { return rectangle().width() - 2; }

int BrowseWindow::column_limit() const {
  if (horizontal_limit_ > 0) return horizontal_limit_;
  // The largest first column that still fills the window: 100 characters in 67 text columns give
  // 34, and columns 34 to 100 are then shown.
  return std::max(1, width_ - text_columns() + 1);
}

ScrollBar BrowseWindow::vertical_bar() const {
  const Rect a = rectangle();
  return ScrollBar(a.right, a.top + 1, a.height() - 2);
}

int BrowseWindow::SliderCell() const {
  return ScrollBar::ThumbForView(top_, line_count(), vertical_bar().track_length());
}

// --- drawing ---

void BrowseWindow::PaintContents() {
  PaintText();
  PaintVerticalBar();
  PaintHorizontalBar();
}

void BrowseWindow::PaintText() {
  const Rect a = rectangle();
  const int columns = text_columns();
  std::string row_text;
  for (int r = 0; r < text_rows(); ++r) {
    row_text.assign(static_cast<std::size_t>(columns), ' ');
    // The index counts from 0. Rows beyond the last line, and lines that end before the first
    // shown column, stay blank and so wipe the earlier contents.
    const long index = top_ - 1 + r;
    if (index >= 0 && index < line_count()) {
      std::string_view line = lines_[static_cast<std::size_t>(index)];
      line = line.substr(0, std::min(line.size(), static_cast<std::size_t>(width_)));
      const auto skip = static_cast<std::size_t>(left_ - 1);
      if (skip < line.size()) {
        line.remove_prefix(skip);
        line.copy(row_text.data(), std::min(line.size(), row_text.size()));
      }
    }
    toolkit_.Write(a.left + 1, a.top + 1 + r, settings_.colours.body, row_text);
  }
}

void BrowseWindow::PaintVerticalBar() {
  if (!vertical_bar_) return;
  vertical_bar().Draw(toolkit_, settings_.colours.border, SliderCell());
}

void BrowseWindow::PaintHorizontalBar() {
  if (!horizontal_bar_) return;
  const Rect a = rectangle();
  // Two border columns and two arrows are taken off: a window 69 wide has a track of 65 cells, at
  // indexes 1 to 65 of the bar text.
  const int track = a.width() - 4;
  const int slider =
      ScrollBar::ThumbForPosition(static_cast<std::size_t>(left_ - 1), static_cast<std::size_t>(column_limit()), track);
  std::string bar(static_cast<std::size_t>(a.width() - 2), static_cast<char>(kScrollTrack));
  bar.front() = static_cast<char>(kArrowLeft);
  bar.back() = static_cast<char>(kArrowRight);
  bar[static_cast<std::size_t>(1 + slider)] = static_cast<char>(kScrollThumb);
  toolkit_.Write(a.left + 1, a.bottom, settings_.colours.border, bar);
}

// --- running ---

void BrowseWindow::Run() {
  ModalGuard guard(toolkit_);
  toolkit_.CursorOff();
  top_ = 1;
  left_ = 1;
  held_ = Held::kNothing;
  zoomed_ = false;
  // Set-up changes since an earlier run take effect: the window is made anew.
  window_.reset();
  // An area set too small grows to the right and downwards; its top left corner stays.
  settings_.area.right = std::max(settings_.area.right, settings_.area.left + kBrowseMinimumColumns - 1);
  settings_.area.bottom = std::max(settings_.area.bottom, settings_.area.top + kBrowseMinimumRows - 1);
  window_ = std::make_unique<Window>(toolkit_, settings_);
  // The callback has to be in place before Draw, or the first drawing would lack the text.
  window_->SetPaintContents([this] { PaintContents(); });
  frame_.SetWindow(window_.get());
  frame_.SetOnBorderDoubleClick(zoomable_ ? std::function<void()>([this] { ToggleZoom(); }) : nullptr);
  window_->Draw();
  form_.Open();
  form_.RunOpened();
}

void BrowseWindow::Release() {
  // The frame lets go of its pointer before the window is destroyed. The destructor calls this
  // too, perhaps a second time, when window_ is already empty.
  frame_.SetWindow(nullptr);
  window_.reset();
}

bool BrowseWindow::View::HandleKey(int key, Form& form) {
  // The owner returns true just for Escape and F10. Other keys count as handled even when they do
  // nothing.
  if (owner_.HandleKey(key)) form.EndWith(kFormFinished);
  return true;
}

bool BrowseWindow::View::HandleMouse(const Event& event, bool had_focus, Form& form) {
  (void)had_focus;
  (void)form;
  switch (event.kind) {
    case Event::Kind::kMousePress: owner_.HandlePress(event); break;
    case Event::Kind::kMouseDrag: owner_.HandleDrag(event); break;
    // Any other mouse event, such as a release, ends the drag.
    default: owner_.held_ = Held::kNothing; break;
  }
  return true;
}

bool BrowseWindow::View::HandleWheel(int notches, Form& form) {
  (void)form;
  // Three lines a notch, within the limits of Up and Down.
  owner_.ScrollTo(std::clamp(owner_.top_ + 3L * notches, 1L, std::max(1L, owner_.line_count())));
  return true;
}

bool BrowseWindow::HandleKey(int code) {
  const long n = line_count();
  const long rows = text_rows();
  switch (code) {
    case key::kUp:
      if (top_ > 1) ScrollTo(top_ - 1);
      break;
    case key::kDown:
      // Until the last line stands alone on the top row.
      if (top_ < n) ScrollTo(top_ + 1);
      break;
    case key::kPgUp:
      if (top_ > 1) ScrollTo(std::max(1L, top_ - rows));
      break;
    case key::kPgDn:
      // Only while the last line is below the window.
      if (top_ + rows - 1 < n) ScrollTo(top_ + rows);
      break;
    case key::kCtrlPgUp: ScrollTo(1); break;
    case key::kCtrlPgDn:
      // The last line on the bottom row; a text shorter than the window stays at line 1.
      ScrollTo(std::max(1L, n - rows + 1));
      break;
    // No range check is needed for columns, since ScrollColumnTo clamps; ScrollTo does not, so the
    // line keys check for themselves.
    case key::kLeft: ScrollColumnTo(left_ - 1); break;
    case key::kRight: ScrollColumnTo(left_ + 1); break;
    case key::kHome: ScrollColumnTo(1); break;
    case key::kEnd: ScrollColumnTo(column_limit()); break;
    case key::kEscape:
    case key::kF10: return true;
    default: break;
  }
  return false;
}

// A press anywhere but on the window's frame (which the frame participant takes).
void BrowseWindow::HandlePress(const Event& event) {
  const Rect a = rectangle();
  const int column = event.column;
  const int row = event.row;
  held_ = Held::kNothing;

  const ScrollBar bar = vertical_bar();
  if (vertical_bar_ && bar.Contains(column, row)) {
    const ScrollPress press = bar.Press(column, row, SliderCell());
    if (press.kind == ScrollPress::Kind::kLineUp) {
      HandleKey(key::kUp);
    } else if (press.kind == ScrollPress::Kind::kLineDown) {
      HandleKey(key::kDown);
    } else {
      // A press between the arrows jumps there at once and holds the track, so that later drags go
      // on scrolling.
      SetTopFromTrack(row);
      held_ = Held::kVerticalTrack;
    }
    return;
  }
  if (horizontal_bar_ && row == a.bottom && column > a.left && column < a.right) {
    if (column == a.left + 1) {
      HandleKey(key::kLeft);
    } else if (column == a.right - 1) {
      HandleKey(key::kRight);
    } else {
      SetColumnFromTrack(column);
      held_ = Held::kHorizontalTrack;
    }
    return;
  }
  if (resizable_ && column == a.right && row == a.bottom) held_ = Held::kCorner;
}

void BrowseWindow::HandleDrag(const Event& event) {
  const Rect a = rectangle();
  switch (held_) {
    // Clamping keeps a pointer dragged past an arrow on the first or last track cell.
    case Held::kVerticalTrack: SetTopFromTrack(std::clamp(event.row, a.top + 2, a.bottom - 2)); break;
    case Held::kHorizontalTrack: SetColumnFromTrack(std::clamp(event.column, a.left + 2, a.right - 2)); break;
    case Held::kCorner: {
      Rect area = a;
      area.right = std::clamp(event.column, a.left + kBrowseMinimumColumns - 1, platform::kScreenColumns);
      area.bottom = std::clamp(event.row, a.top + kBrowseMinimumRows - 1, platform::kScreenRows);
      if (area != a) {
        // Sizing by hand ends the zoomed state, so the next double click zooms again and does not
        // restore the old area.
        zoomed_ = false;
        Reshape(area);
      }
      break;
    }
    case Held::kNothing: break;
  }
}

// Takes the line unchecked: callers pass at least 1 and, unless the text is empty, at most the
// line count.
void BrowseWindow::ScrollTo(long top) {
  if (top == top_) return;
  top_ = top;
  PaintText();
  PaintVerticalBar();
}

void BrowseWindow::ScrollColumnTo(int left) {
  left = std::clamp(left, 1, column_limit());
  if (left == left_) return;
  left_ = left;
  PaintText();
  PaintHorizontalBar();
}

// A press on row y of the track (18 cells from the window's top + 2) goes
// to line N x (y - (top + 1)) div 18, at least 1: the track's first cell
// gives line 1 whatever the length of the text (the formula alone would
// give line 3 of 59 there), and its last cell gives line N.
void BrowseWindow::SetTopFromTrack(int row) {
  const long cell = row - (rectangle().top + 1);
  const long track = vertical_bar().track_length();
  if (track <= 0) return;
  ScrollTo(cell <= 1 ? 1L : std::max(1L, line_count() * cell / track));
}

void BrowseWindow::SetColumnFromTrack(int column) {
  const Rect a = rectangle();
  const int track = a.width() - 4;  // between the arrows
  const int cell = column - (a.left + 2);
  if (track <= 1) return;
  // Cells count from 0 here, so dividing by track - 1 makes the last cell reach the limit exactly:
  // with limit 34 and 65 cells, cell 0 gives column 1, cell 32 gives 17 and cell 64 gives 34. A
  // track of one cell would divide by zero.
  ScrollColumnTo(1 + (column_limit() - 1) * cell / (track - 1));
}

void BrowseWindow::Reshape(const Rect& area) {
  window_->SetArea(area);  // draws the contents in the new shape
  // A wider window lowers the computed limit: 100 characters at first column 34 have to move back
  // to 23 when the text columns grow from 67 to 78.
  const int left = std::clamp(left_, 1, column_limit());
  if (left != left_) ScrollColumnTo(left);
}

void BrowseWindow::ToggleZoom() {
  if (zoomed_) {
    zoomed_ = false;
    Reshape(unzoomed_);
  } else {
    // Saved before Reshape, which changes what rectangle returns.
    unzoomed_ = rectangle();
    zoomed_ = true;
    Reshape({1, 1, platform::kScreenColumns, platform::kScreenRows});
  }
}

}  // namespace tavro::ui
