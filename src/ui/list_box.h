#pragma once
// A scrolling list box: a column of entries of which some rows show, one of
// them the current entry. The list asks for the text of the entries it
// shows, so a long list costs nothing to draw or to move through beyond
// its visible rows. When it holds more entries than rows, a scroll bar
// stands in the column right of it. Drawn in `ListColours`: 1st value for
// ordinary entries and empty rows, 2nd for the current entry without the
// focus, 3rd for it with the focus.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavro::ui {

class Toolkit;

class ListBox {
 public:
  using EntryText = std::function<std::string(std::size_t index)>;

  explicit ListBox(Toolkit& toolkit) : toolkit_(toolkit) {}

  void SetArea(int column, int row, int width, int rows);
  // The attribute of the scroll bar's column while the list has no scroll bar.
  void SetBackground(std::uint8_t attribute) { background_ = attribute; }
  // Shown as the only entry, highlighted, while the list is empty.
  void SetEmptyText(std::string text) { empty_text_ = std::move(text); }
  // New entries; the first one becomes current and the list scrolls to the top.
  void SetEntries(std::size_t count, EntryText text);

  std::size_t count() const { return count_; }
  std::optional<std::size_t> current() const;
  std::size_t top() const { return top_; }
  int rows() const { return rows_; }
  bool HasScrollBar() const { return count_ > static_cast<std::size_t>(rows_); }
  // The entry rows, and the scroll bar's column when there is one.
  bool Contains(int column, int row) const;
  // The screen row of an entry while it shows, else 0.
  int RowOf(std::size_t index) const;

  void SetFocus(bool focused);
  void Draw();

  // Up, Down, PgUp, PgDn, Home, End. Returns whether the key was one of them.
  bool HandleKey(int code);
  // Makes an entry current, scrolling as little as needed.
  void MoveTo(std::size_t index);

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

 private:
  void SetView(std::size_t current, std::size_t top);
  void MoveBy(long delta);
  void DrawRow(int row_index);
  void DrawScrollBar();
  int ThumbRow() const;
  std::size_t MaxTop() const;

  Toolkit& toolkit_;
  int column_ = 1;
  int row_ = 1;
  int width_ = 1;
  int rows_ = 1;
  std::uint8_t background_ = 0;
  std::string empty_text_;
  std::size_t count_ = 0;
  EntryText text_;
  std::size_t current_ = 0;
  std::size_t top_ = 0;
  bool focused_ = false;
};

}  // namespace tavro::ui
