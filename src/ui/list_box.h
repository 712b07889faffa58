#pragma once
// A scrolling list box, a form control: a column of entries of which some
// rows show, one of them the current entry. The list asks for the text of
// the entries it shows, so a long list costs nothing to draw or to move
// through beyond its visible rows. When it holds more entries than rows, a
// scroll bar (its own glyphs: 0x1E and 0x1F arrows, a 0xB0 track and a
// 0xFE thumb that follows the current entry) stands in the column right of
// it. Drawn in `ListColours`: 1st value for ordinary entries and empty
// rows, 2nd for the current entry without the focus, 3rd for it with the
// focus. An optional label above it is drawn in `FrameColours` (1st value,
// or the 3rd while the list has the focus).
//
// Keys while focused: Up, Down, PgUp, PgDn, Home, End move; Enter chooses
// the current entry; a letter or digit moves to the next entry whose search
// name starts with it. A press on an entry makes it current, a double click
// chooses it, and dragging from it moves through the list; a press on the
// scroll bar moves by one entry (arrows) or a page (track); the mouse wheel
// scrolls the list.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/form.h"
#include "ui/label.h"
#include "ui/scroll_bar.h"

namespace tavro::ui {

class ListBox : public Control {
 public:
  using EntryText = std::function<std::string(std::size_t index)>;
  // The name an entry is found by with a letter key; empty: never found.
  using SearchName = std::function<std::string_view(std::size_t index)>;

  explicit ListBox(Toolkit& toolkit);

  void SetArea(int column, int row, int width, int rows);
  // The attribute of the scroll bar's column while the list has no scroll bar.
  void SetBackground(std::uint8_t attribute) { background_ = attribute; }
  // Shown as the only entry, highlighted, while the list is empty.
  void SetEmptyText(std::string text) { empty_text_ = std::move(text); }
  void SetLabel(int column, int row, std::string text);
  // New entries; the first one becomes current and the list scrolls to the
  // top. Nothing is drawn.
  void SetEntries(std::size_t count, EntryText text);
  void SetSearchNames(SearchName names) { search_names_ = std::move(names); }
  // Enter, or a double click on an entry: the entry chosen.
  void SetOnChoose(std::function<void(std::size_t entry, Form& form)> on_choose) { on_choose_ = std::move(on_choose); }
  // After the current entry has changed and been drawn.
  void SetOnMove(std::function<void()> on_move) { on_move_ = std::move(on_move); }

  std::size_t count() const { return count_; }
  std::optional<std::size_t> current() const;
  std::size_t top() const { return top_; }
  int rows() const { return rows_; }
  bool HasScrollBar() const { return count_ > static_cast<std::size_t>(rows_); }
  // The screen row of an entry while it shows, else 0.
  int RowOf(std::size_t index) const;

  // Makes an entry current, scrolling as little as needed.
  void MoveTo(std::size_t index);
  // Up, Down, PgUp, PgDn, Home, End. Returns whether the key was one of them.
  bool Move(int code);

  enum class Hit { kNothing, kEntry, kEmptyRow, kScrollBar };
  // A press of the left button: on an entry it becomes current; on the
  // scroll bar its arrows move by one and its track by a page; kNothing
  // when the press is not on the list.
  Hit Press(int column, int row);
  // The pointer moved with the button held after a press on an entry: the
  // entry under it becomes current; above or below the list, it scrolls by one.
  void Drag(int column, int row);

  // The text of an entry fitted to the list's width: one blank, then the
  // text; a text too long for it is cut and ends in a "»".
  static std::string Fit(std::string_view text, int width);

  // --- Control ---
  void Draw(bool focused) override;
  bool HandleKey(int key, Form& form) override;
  // The entry rows, and the scroll bar's column when there is one.
  bool Contains(int column, int row) const override;
  bool HandleMouse(const Event& event, bool had_focus, Form& form) override;
  // Scrolls kWheelEntries entries a notch; the current entry stays in view.
  bool HandleWheel(int notches, Form& form) override;
  static constexpr int kWheelEntries = 3;

 private:
  void SetView(std::size_t current, std::size_t top);
  void MoveBy(long delta);
  bool Search(int code);
  void DrawRows();
  void DrawRow(int row_index);
  void DrawScrollBar();
  int Thumb() const;
  std::size_t MaxTop() const;

  Toolkit& toolkit_;
  int column_ = 1;
  int row_ = 1;
  int width_ = 1;
  int rows_ = 1;
  ScrollBar bar_;
  std::uint8_t background_ = 0;
  std::string empty_text_;
  Label label_;
  std::size_t count_ = 0;
  EntryText text_;
  SearchName search_names_;
  std::function<void(std::size_t, Form&)> on_choose_;
  std::function<void()> on_move_;
  std::size_t current_ = 0;
  std::size_t top_ = 0;
  bool focused_ = false;
  bool tracking_ = false;  // the button went down on an entry and is held
};

}  // namespace tavro::ui
